# diz2bbs.sh — DIZ2BBS on the OS/2 build with OS/2 paths and real unzip: a
# section run and a single-directory run, names as stored, the list appended.
source "$(dirname "$0")/lib.sh"

mkdir -p Area/Work tmp src
crlf "Great game" "" "More" > src/FILE_ID.DIZ
(cd src && zip -q ../Area/Game.Zip FILE_ID.DIZ)
crlf "readme" > src/README.TXT
(cd src && zip -q ../Area/PLAIN.ZIP README.TXT)
(cd src && zip -q "../Area/My Game.zip" FILE_ID.DIZ)
cp Area/PLAIN.ZIP Area/Old.zip
mkdir Area/Sub.zip                                # a directory is no file
printf 'OLD.ZIP       Old one\r\n\x1a' > Area/FILES.BBS

cat > kelmoor.cfg <<CFG
TMPDIR "$W\\tmp\\"
DESCNOFOUND "No description"
DEARCHIVER $W\\unzipw zip "-o -qq -C -j @File @FDiz -d @tmpDir"
SKIPFILE files.bbs
[DIZ2BBS]
$W\\area\\
CFG
out=$("$KELMOOR"); rc=$?
expect_eq "exit code" 0 "$rc"
list=$(cat Area/FILES.BBS)
pad() { printf '%-*s' "$1" "$2"; }
# The old entry stays, the end-of-file character goes, new names as stored.
expect_eq "first line" "OLD.ZIP       Old one"$'\r' "$(head -n1 Area/FILES.BBS)"
expect_has "Game.Zip entry" "$(pad 15 Game.Zip)Great game"$'\r\n'"$(pad 14 '')"$'\r\n'"$(pad 14 '')More"$'\r\n' "$list"$'\n'
expect_has "default description" "$(pad 14 PLAIN.ZIP)No description"$'\r' "$list"
expect_has "name with a blank" "My Game.zip    Great game"$'\r' "$list"
expect_eq "entries" 4 "$(grep -c '^[^ ]' Area/FILES.BBS)"
expect_eq "no end-of-file character" 0 "$(tr -cd '\032' < Area/FILES.BBS | wc -c)"
expect_eq "only one list" "FILES.BBS" "$(cd Area && ls | grep -i '^files.bbs$')"
expect_has "listed one" " [-] -> Searching for desc of Old.zip - already existing..." "$out"
expect_has "ok line" " [-] -> Searching for desc of Game.Zip - ok" "$out"
expect_has "console line end" $'\r\n' "$out"
expect_eq "scratch files gone" "" "$(ls tmp)"
expect_has "log" "-= kelmoor =- [v0.1.OS2]" "$(cat kelmoor.log)"

# A second run finds every file listed, whatever the letter case (a name
# with a blank never counts as listed, so it leaves first).
rm "Area/My Game.zip"
before=$(cat Area/FILES.BBS)
"$KELMOOR" > /dev/null
expect_eq "second run adds nothing" "$before" "$(cat Area/FILES.BBS)"

# Single-directory mode: the directory comes from the command line, quoted
# because it holds a blank; the list is created where none was.
mkdir "Area/Work Dir"
cp Area/Game.Zip "Area/Work Dir/NEW.ZIP"
cat > kelmoor.cfg <<CFG
TMPDIR "$W\\tmp\\"
DEARCHIVER $W\\unzipw zip "-o -qq -C -j @File @FDiz -d @tmpDir"
DEARCHIVER /bin/echo zip "-n CHILD"
CFG
out=$("$KELMOOR" "$W\\AREA\\WORK DIR\\"); rc=$?
# The begun line is on the console before the started program writes.
expect_has "console order" "Searching for desc of NEW.ZIPCHILD - ok" "$out"
expect_eq "single directory exit code" 0 "$rc"
expect_eq "new list" "$(pad 15 NEW.ZIP)Great game"$'\r\n'"$(pad 14 '')"$'\r\n'"$(pad 14 '')More"$'\r' \
  "$(cat "Area/Work Dir/files.bbs")"
finish
