# Both directions with the real Info-ZIP zip and unzip, started through kelwin
# (which hands them Unix paths), on directories named by Windows paths.
. "$(dirname "$0")/lib.bash"

UNZIP="DEARCHIVER $KELWINW zip \"run Z:\\usr\\bin\\unzip -o -qq -C -j @File @FDiz -d @tmpDir\""
ZIP="ARCHIVER $KELWINW zip \"run Z:\\usr\\bin\\zip -q -j @File @FDiz\""

# zip_with ARCHIVE [DESCRIPTION]: an archive holding readme.txt, and FILE_ID.DIZ
# with DESCRIPTION (CR LF lines separated by "|") when one is given.
zip_with() {
  local dir
  dir=$(mktemp -d "$ROOT/.zip.XXXXXX")
  echo "some text" > "$dir/readme.txt"
  if [ $# -gt 1 ]; then printf '%s\r\n' "${2//|/$'\r\n'}" | sed 's/\r$//' | sed 's/$/\r/' > "$dir/FILE_ID.DIZ"; fi
  (cd "$dir" && zip -q -X "$ROOT/$1" ./*) && rm -rf "$dir"
}

# --- DIZ2BBS on a drive-letter directory: described, undescribed, listed,
# hidden and system files, a subdirectory, an archive with blanks in its name.
mkdir -p area/sub tmp
zip_with "area/GAME.ZIP" "Great game|More"
zip_with "area/PLAIN.ZIP"
zip_with "area/OLD.ZIP" "Old one"
zip_with "area/my game.zip" "Blank name"
zip_with "area/HIDDEN.ZIP" "Hidden"
zip_with "area/SYSTEM.ZIP" "System"
setfattr -n user.DOSATTRIB -v '"0x2"' area/HIDDEN.ZIP
setfattr -n user.DOSATTRIB -v '"0x4"' area/SYSTEM.ZIP
zip_with "area/RDONLY.ZIP" "Read only"
chmod 444 area/RDONLY.ZIP
# The list ends with an end-of-file character, which the first append removes.
printf 'OLD.ZIP        Listed before\r\n\032' > area/FILES.BBS
printf '%s\r\n' "$UNZIP" "TMPDIR tmp\\" "DESCNOFOUND No description" \
  "SKIPFILE FILES.BBS" "SKIPFILE falles.bbs" "[DIZ2BBS]" "$ROOTW\\area\\" > kelmoor.cfg
kel
equals "DIZ2BBS exit code" 0 "$RC"
# Entries come in the directory's order: compare them as sorted records, an
# entry line with its continuation lines, each byte of the layout exact.
entries() { awk '{sub(/\r$/, "")} /^ / {rec = rec "|" $0; next} {if (NR > 1) print rec; rec = $0} END {print rec}' "$1" | LC_ALL=C sort; }
printf '%s\n' "GAME.ZIP       Great game|              More" "OLD.ZIP        Listed before" \
  "PLAIN.ZIP     No description" "RDONLY.ZIP     Read only" "my game.zip    Blank name" | LC_ALL=C sort > expected.bbs
entries area/FILES.BBS > got.bbs
same "DIZ2BBS: FILES.BBS entries" expected.bbs got.bbs
equals "DIZ2BBS: FILES.BBS keeps CR LF line ends" 6 "$(grep -c $'\r$' area/FILES.BBS)"
equals "DIZ2BBS: end-of-file character removed" 0 "$(tr -cd '\032' < area/FILES.BBS | wc -c)"
equals "DIZ2BBS: old entry stays first" "OLD.ZIP        Listed before" "$(head -1 area/FILES.BBS | tr -d '\r')"
P="[T] [-] -> Parsing $ROOTW\\area\\"
masked kelmoor.log | grep -F -- '-> Searching for desc of' | sed 's/\r$//' | sort > got.lines
sort > expected.lines <<EOL
[T] [-] -> Searching for desc of GAME.ZIP - ok
[T] [-] -> Searching for desc of OLD.ZIP - already existing...
[T] [-] -> Searching for desc of PLAIN.ZIP - not found, using default description
[T] [-] -> Searching for desc of RDONLY.ZIP - ok
[T] [-] -> Searching for desc of my game.zip - ok
EOL
same "DIZ2BBS: one log line per ordinary file" expected.lines got.lines
equals "DIZ2BBS: parsing line" "1" "$(masked kelmoor.log | grep -cxF -- "$P"$'\r')"
equals "DIZ2BBS: snapshot removed" "" "$(ls tmp area | grep -i falles)"
equals "DIZ2BBS: scratch description removed" "" "$(ls tmp)"
# The console carries the same lines as the log (CR LF on Win32).
same "DIZ2BBS: console = log" <(masked kelmoor.log) <(masked out.txt)

# A second run finds every name listed, the one with a blank included, and adds nothing.
cp area/FILES.BBS before.bbs
kel
same "DIZ2BBS again: list unchanged" before.bbs area/FILES.BBS
equals "DIZ2BBS again: all listed" 5 "$(masked out.txt | grep -c 'already existing')"

# --- BBS2DIZ on a relative directory with backslashes, single-directory mode.
rm -rf area2 && mkdir area2
zip_with "area2/NEW.ZIP"
zip_with "area2/DONE.ZIP" "Has one"
zip_with "area2/TWO.ZIP"
zip_with "area2/ODD.ZIP"
printf '%s\r\n' "NEW.ZIP        New game" "               second line" \
  "TWO.ZIP        Two" "DONE.ZIP       Listed" > area2/FILES.BBS
printf '%s\r\n' "$UNZIP" "$ZIP" "TMPDIR tmp\\" "DESCNOFOUND none here" > kelmoor.cfg
rm -f kelmoor.log
kel 'area2\' -BBS2DIZ
equals "BBS2DIZ exit code" 0 "$RC"
equals "BBS2DIZ: NEW.ZIP got its entry (continuation from column 14)" "New game|  second line" \
  "$(unzip -p -C area2/NEW.ZIP FILE_ID.DIZ | tr -d '\r' | paste -sd'|')"
equals "BBS2DIZ: TWO.ZIP got its own entry, not NEW's" "Two" \
  "$(unzip -p -C area2/TWO.ZIP FILE_ID.DIZ | tr -d '\r' | paste -sd'|')"
equals "BBS2DIZ: ODD.ZIP got the default description" "none here" \
  "$(unzip -p -C area2/ODD.ZIP FILE_ID.DIZ | tr -d '\r' | paste -sd'|')"
equals "BBS2DIZ: DONE.ZIP kept its description" "Has one" \
  "$(unzip -p -C area2/DONE.ZIP FILE_ID.DIZ | tr -d '\r' | paste -sd'|')"
equals "BBS2DIZ: DONE.ZIP skipped" 1 \
  "$(masked kelmoor.log | grep -cF -- "searching for desc of area2\\DONE.ZIP ....skip")"
equals "BBS2DIZ: three archives updated" 3 "$(masked kelmoor.log | grep -c 'adding desctiption')"

# --- BBS2DIZ without a description list: the run-time error stop, exit code 2.
rm -rf area3 && mkdir area3 && zip_with "area3/A.ZIP"
rm -f kelmoor.log
kel "$ROOTW\\area3\\" -bbs2diz
equals "no list: exit code" 2 "$RC"
equals "no list: stop message" 1 "$(tr -d '\r' < out.txt | grep -cE 'Runtime error 2 at [0-9A-F]{8,16}$')"
equals "no list: no End.. line" 0 "$(grep -c 'End\.\.' kelmoor.log)"

finish
