# Files and directories the program may not write: run as an ordinary user
# (as nobody through setpriv when the tests run as root).
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip

if [ "$(id -u)" = 0 ]; then
  require setpriv util-linux
  AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  AS=()
fi
chmod 755 "$ROOT"
# A build tree under a private home is out of nobody's reach: run a copy.
if ! "${AS[@]}" test -x "$KEL"; then
  cp "$KEL" "$ROOT/kelmoor" && chmod 755 "$ROOT/kelmoor" && KEL=$ROOT/kelmoor
fi
if ! "${AS[@]}" test -x "$KEL"; then echo "SKIP: nobody cannot run $KEL"; exit 77; fi
UNZIP_LINE='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'

# area NAME: a scratch directory the user may write, with tmp/ and area/.
area() {
  local d; d=$(fresh "$1"); mkdir "$d/tmp" "$d/area"
  chmod 777 "$d" "$d/tmp" "$d/area"
  echo "$d"
}
run_as() {
  local dir=$1; shift
  OUT=$ROOT/.out ERR=$ROOT/.err
  ( cd "$dir" && exec "${AS[@]}" "$KEL" "$@" ) < /dev/null > "$OUT" 2> "$ERR"
  RC=$?
}

# A log file that can be read but not appended to: the run-time error stop.
d=$(area rolog)
printf 'old\r\n' > "$d/kelmoor.log"; chmod 444 "$d/kelmoor.log"
run_as "$d"
rc_is "read-only log" 5
check "read-only log: message" grep -q '^Runtime error 5 at ' "$OUT"
same_text "read-only log: unchanged" $'old\r\n' "$d/kelmoor.log"

# The list snapshot cannot be made (a read-only list is opened for reading and
# writing; a TMPDIR the user may not write takes no scratch directory): an error
# line and nothing imported, no entry doubled. A file another user left at the
# snapshot's name in TMPDIR is no obstacle: the snapshot lies in a directory of
# the run's own.
while IFS='|' read -r why; do
  d=$(area "nosnap")
  mkzip "$d/area/OLD.ZIP" 'Old\r\n'; mkzip "$d/area/NEW.ZIP" 'New\r\n'
  printf 'OLD.ZIP       Old\r\n' > "$d/area/FILES.BBS"
  case $why in
    "read-only list") chmod 444 "$d/area/FILES.BBS" ;;
    "read-only TMPDIR") chmod 666 "$d/area/FILES.BBS"; chmod 555 "$d/tmp" ;;
  esac
  cfg "$d" "TMPDIR tmp/" "$UNZIP_LINE" "SKIPFILE files.bbs"
  run_as "$d" area/
  rc_is "DIZ2BBS, $why" 1  # the directory left alone
  same_text "DIZ2BBS, $why: list unchanged" $'OLD.ZIP       Old\r\n' "$d/area/FILES.BBS"
  check "DIZ2BBS, $why: error line" grep -q '\[err\] ' "$d/kelmoor.log"
  check "DIZ2BBS, $why: nothing imported" test -z "$(grep 'Searching for desc' "$d/kelmoor.log")"
  [ "$why" = "read-only TMPDIR" ] && check "DIZ2BBS, $why: why" grep -q "can't make scratch directory, directory left alone" "$d/kelmoor.log"
  chmod 755 "$d/tmp"
done <<'ROWS'
read-only list
read-only TMPDIR
ROWS

# A directory where the list cannot be created: an error line per file, the
# pass goes on, nothing is extracted.
d=$(area nolist)
mkzip "$d/area/A.ZIP" 'Alpha\r\n'
chmod 555 "$d/area"
cfg "$d" "TMPDIR tmp/" "$UNZIP_LINE"
run_as "$d" area/
rc_is "DIZ2BBS, list cannot be made" 1
log_is "DIZ2BBS, list cannot be made" "$d" "$NEW" "$START" "[T] [-] -> Parsing area/" \
  "[T] [-] -> Searching for desc of A.ZIP[T][err] Access to file area/files.bbs denied" "$END" ""
check "DIZ2BBS, list cannot be made: nothing extracted" test -z "$(ls -A "$d/tmp")"
chmod 755 "$d/area"

finish
