# Run modes, configuration cases and messages of kelmoor.exe: the log (CR LF)
# and the console (CR LF on Win32) carry the same lines.
. "$(dirname "$0")/lib.bash"

CANT="[T] ! I can't make log file!!!.."
D() { printf '%s\n' "[T] [-] -> Parsing $1" "[T] [-] -> Searching for desc of files.bbs - not found"; }
NOOP="DEARCHIVER $KELWINW zzz \"title unused.txt\""

# --- no configuration: the log is made, started and ended; a second run appends.
kel
equals "no configuration: exit code" 0 "$RC"
lines_are "first run: log" kelmoor.log "$NEW" "$START" "$END" ""
lines_are "first run: console" out.txt "$NEW" "$START" "$END" ""
kel
lines_are "second run appends" kelmoor.log "$NEW" "$START" "$END" "" "$START" "$END" ""
lines_are "second run: console" out.txt "$START" "$END" ""

# The stamp is the local date and time.
today=$(date +%d.%m.%y)
equals "stamp: today's date" 1 "$(head -1 kelmoor.log | grep -c "^ $today [0-2][0-9]:[0-5][0-9]:[0-5][0-9] ")"

# --- sections on a drive-letter and a relative directory, SELFLOG with a
# drive-letter path above them: the other file gets the whole run.
rm -f kelmoor.log
mkdir -p a b logs && : > a/files.bbs && : > b/files.bbs
printf '%s\r\n' "$NOOP" "SELFLOG $ROOTW\\logs\\run.log" "[DIZ2BBS]" "$ROOTW\\a\\" "b\\" > kelmoor.cfg
kel
mapfile -t da < <(D "$ROOTW\\a\\")
mapfile -t db < <(D 'b\')
lines_are "SELFLOG above sections" logs/run.log "$NEW" "$START" "${da[@]}" "${db[@]}" "$END" ""
equals "SELFLOG above sections: kelmoor.log untouched" "" "$(ls kelmoor.log 2>/dev/null)"

# --- single-directory mode: the sections do not run, key lines below them do.
rm -rf logs/run.log
printf '%s\r\n' "[DIZ2BBS]" "$ROOTW\\a\\" "[END]" "$NOOP" > kelmoor.cfg
kel 'b\'
lines_are "single directory" kelmoor.log "$NEW" "$START" "${db[@]}" "$END" ""

# --- a log that can be neither opened nor created: console only, exit code 1.
rm -f kelmoor.log
printf '%s\r\n' "$NOOP" "SELFLOG Z:\\no\\such\\dir\\x.log" "[DIZ2BBS]" "b\\" > kelmoor.cfg
kel
equals "unavailable log: exit code" 1 "$RC"
lines_are "unavailable log: console only" out.txt "$CANT" "$CANT" "${db[@]}" "$CANT"
equals "unavailable log: kelmoor.log untouched" "" "$(ls kelmoor.log 2>/dev/null)"

# --- programs that cannot be started, each reported in words: a missing
# directory (3), a missing file (2), a path without its extension (2), a file
# that is no program (an unknown code).
mkdir -p c && echo x > c/A.ZIP && echo "no program" > bad.exe
KELWIN_NOEXT=${KELWINW%.exe}
printf '%s\r\n' "DEARCHIVER Z:\\no\\such\\dir\\unzip.exe zip \"x\"" "DEARCHIVER $ROOTW\\missing.exe zip \"x\"" \
  "DEARCHIVER $KELWIN_NOEXT zip \"x\"" "DEARCHIVER $ROOTW\\bad.exe zip \"x\"" > kelmoor.cfg
rm -f kelmoor.log
KEL_UNKNOWN_EXPECTED=1 kel 'c\'
equals "DEARCHIVER that cannot start (DIZ2BBS): exit code" 1 "$RC"
lines_are "DEARCHIVER that cannot start (DIZ2BBS)" kelmoor.log "$NEW" "$START" "[T] [-] -> Parsing c\\" \
  "[T] [-] -> Searching for desc of A.ZIP[T][err] Path to file Z:\\no\\such\\dir\\unzip.exe not found" \
  "[T][err] File $ROOTW\\missing.exe not found" "[T][err] File $KELWIN_NOEXT not found" \
  "[T][err] Unknown error... =)" " - not found" "$END" ""
rm -f kelmoor.log
KEL_UNKNOWN_EXPECTED=1 kel 'c\' -BBS2DIZ
equals "DEARCHIVER that cannot start (BBS2DIZ): exit code, told on the console only" 1 "$RC"
lines_are "DEARCHIVER that cannot start (BBS2DIZ): console only" out.txt "$NEW" "$START" "[T] [-] -> Parsing c\\" \
  "[T] [-] -> searching for desc of c\\A.ZIPPath to file Z:\\no\\such\\dir\\unzip.exe not found" \
  "File $ROOTW\\missing.exe not found" "File $KELWIN_NOEXT not found" "Unknown error... =)" "" \
  "[T] [-] -> searching for desc of c\\files.bbs" "$END" ""

# --- a started program shares the console: the line begun before it starts
# is out before the program writes, and the program's output comes next.
rm -rf kelmoor.log c/files.bbs
printf '%s\r\n' "DEARCHIVER $KELWINW zip \"run Z:\\bin\\echo from-the-child\"" > kelmoor.cfg
kel 'c\'
{ crlf "$NEW" "$START" "[T] [-] -> Parsing c\\"
  printf '%s\n' "[T] [-] -> Searching for desc of A.ZIPfrom-the-child"
  crlf " - not found" "$END" ""; } > expected.txt
same "started program shares the console" expected.txt <(masked out.txt)

finish
