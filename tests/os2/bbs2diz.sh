# bbs2diz.sh — BBS2DIZ on the OS/2 build with OS/2 paths and real zip and
# unzip: single-directory mode, names found without regard to letter case,
# the run-time error stop for a directory without a description list.
source "$(dirname "$0")/lib.sh"

mkdir -p Area Bare tmp src
crlf "readme" > src/README.TXT
(cd src && zip -q ../Area/game.zip README.TXT)
crlf "Already here" > src/FILE_ID.DIZ
(cd src && zip -q ../Area/Done.Zip FILE_ID.DIZ README.TXT)
crlf "GAME.ZIP      A fine game" "             More text" "DONE.ZIP      Has one" > Area/Files.Bbs
cp Area/game.zip Bare/X.ZIP

cat > kelmoor.cfg <<CFG
TMPDIR "$W\\tmp\\"
DEARCHIVER $W\\unzipw zip "-o -qq -C -j @File @tmpName -d @tmpDir"
ARCHIVER $W\\zipw zip "-q -j @File @FDiz"
CFG
out=$("$KELMOOR" "$W\\area\\" -BbS2dIz); rc=$?
expect_eq "exit code" 0 "$rc"
expect_eq "description added" "A fine game"$'\r\n'"More text"$'\r' "$(unzip -p Area/game.zip file_id.diz)"
expect_eq "members" "README.TXT file_id.diz" "$(unzip -Z1 Area/game.zip | sort | tr '\n' ' ' | sed 's/ $//')"
expect_eq "described archive untouched" "Already here"$'\r' "$(unzip -p Area/Done.Zip FILE_ID.DIZ)"
expect_eq "described archive members" 2 "$(unzip -Z1 Area/Done.Zip | wc -l)"
expect_has "skip" "Done.Zip ....skip" "$out"
expect_has "log names the build" "-= kelmoor =- [v0.1.OS2]: started.." "$(cat kelmoor.log)"

# No description list: reading it fails, the run-time error stop ends the run.
out=$("$KELMOOR" "$W\\BARE\\" -bbs2diz); rc=$?
expect_eq "error stop exit code" 2 "$rc"
expect_has "error stop message" "Runtime error 2 at " "$out"
expect_eq "archive untouched" "README.TXT" "$(unzip -Z1 Bare/X.ZIP)"

# A DEARCHIVER that cannot be started is reported in words, and the run goes on,
# ending with exit status 1.
cat > kelmoor.cfg <<CFG
TMPDIR "$W\\tmp\\"
DEARCHIVER $W\\NOSUCH.EXE zip "@File"
CFG
out=$("$KELMOOR" "$W\\Area\\" -bbs2diz); rc=$?
expect_eq "missing dearchiver exit code" 1 "$rc"
expect_has "missing dearchiver" "File $W\\NOSUCH.EXE not found" "$out"
finish
