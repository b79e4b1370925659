# Arguments as a Windows child really gets them, and Cyrillic names on the
# command line. kelwin, started as the dearchiver with "argv FILE ...", appends
# its argv as its own C runtime split it; then an archive named in code page 866
# goes through both directions with the real unzip and zip.
. "$(dirname "$0")/lib.bash"

# run_case NAME: runs the function NAME once more when wine's CreateProcess
# failed with its spurious error 1359 (which real Windows does not give), and
# says so; a second such failure counts as a failure.
run_case() {
  local tries=0
  while :; do
    "$1"
    tries=$((tries + 1))
    if ! grep -qs -e 'Unknown error' -e ': 1359' out.txt wine-err.txt; then return 0; fi
    if [ $tries -ge 2 ]; then fail "$1: wine's CreateProcess failed twice"; return 1; fi
    echo "$1: wine's CreateProcess failed (1359); the case runs once more"
  done
}

# --- values with blanks, backslashes and padding, side by side and alone: a
# field's blanks separate, the value's own stay inside its argument.
MYTMP="$ROOTW\\my tmp\\"
values_case() {
  rm -rf area "my tmp" args.txt && mkdir -p area "my tmp"
  echo x > "area/my game.zip"
  printf '%s\r\n' "TMPDIR $MYTMP" "TMPNAME file id.diz" \
    "DEARCHIVER $KELWINW zip \"argv args.txt @File @tmpDir@tmpName\"" \
    "DEARCHIVER $KELWINW zip \"argv args.txt @tmpDir a\\\\b\\ @FDiz(14,L) -x@Space-y\"" \
    "DEARCHIVER $KELWINW zip \"argv args.txt @File(40,R)\"" \
    "[DIZ2BBS]" "$ROOTW\\area\\" > kelmoor.cfg
  kel
}
run_case values_case
# @tmpDir names the pass's private directory inside TMPDIR: KEL and five hex digits.
printf '%s\n' "[$ROOTW\\area\\my game.zip][$MYTMP""KEL*\\file id.diz]" \
  "[$MYTMP""KEL*\\][a\\\\b\\][file_id.diz][-x][-y]" \
  "[$ROOTW\\area\\my game.zip]" > expected.txt
tr -d '\r' < args.txt 2> /dev/null | sed -E 's/\\KEL[0-9A-F]{5}\\/\\KEL*\\/g' > got.txt
equals "values: the private scratch directory is gone" "" "$(ls -A "my tmp")"
same "the child's argv: each value one argument, as it is" expected.txt got.txt
equals "values: exit code" 0 "$RC"

# --- the width-field examples (tests/data/width-fields.txt): the value ARC.ZIP
# as DIZNAME, each row a template whose program prints what it got.
widths_case() {
  rm -rf warea args.txt && mkdir warea && echo x > warea/a.zip
  local lines=("DIZNAME ARC.ZIP" "DESCNOFOUND none") templ arguments
  : > expected.txt
  while IFS='|' read -r templ arguments; do
    case $templ in '#'*|'') continue ;; esac
    lines+=("DEARCHIVER $KELWINW zip \"${templ//@File/@FDiz}\"")
    [ "$arguments" = - ] || echo "$arguments" >> expected.txt
  done < "$(dirname "$0")/../data/width-fields.txt"
  printf '%s\r\n' "${lines[@]}" "[DIZ2BBS]" "$ROOTW\\warea\\" > kelmoor.cfg
  (export KELWIN_ARGV=args.txt; kel)
}
run_case widths_case
perl -0pe 's/\n\r/<LF><CR>/g' args.txt > got.txt 2> /dev/null
same "the width fields: the child's argv, row by row" expected.txt got.txt
equals "the width fields: a template past 255 characters is not started" \
  "$(grep -c '|-$' "$(dirname "$0")/../data/width-fields.txt")" \
  "$(grep -c 'Parameters for .* too long, not started' kelmoor.log)"

# --- the rules the split of templates and the tests' table (tests/cmdline_rules.h)
# are written from hold in the C runtime of a real Windows program: raw command
# lines through kelwin, the "" and backslash cases among them.
# Rows: raw arguments after "kelwin argv FILE" | the argv they give.
while IFS='|' read -r raw expected; do
  rm -f raw.txt
  printf '%s' "\"$ROOTW\\kelwin.exe\" argv raw.txt $raw" > cmdline.txt
  "$WINE" "$KELWIN" console "$CONSOLE_TITLE" cmdline.txt out.txt > kelwin.txt 2> wine-err.txt < /dev/null
  equals "the C runtime splits [$raw]" "$expected" "$(tr -d '\r\n' < raw.txt 2> /dev/null)"
done <<'ROWS'
a b  c|[a][b][c]
"my game.zip" x|[my game.zip][x]
a\\b\c d\|[a\\b\c][d\]
\"quoted\"|["quoted"]
"a\\" b|[a\][b]
"a\\\" b"|[a\" b]
a\\\\"b c"|[a\\b c]
a""b ""|[ab][]
"a""b"|[a"b]
"a "" b" c|[a " b][c]
""""|["]
"""x y"|["x y]
"C:\my tmp\\""file id.diz"|[C:\my tmp\"file id.diz]
ROWS

# --- Cyrillic names: the archivers' command lines in the ANSI code page. wine
# takes its code pages from LC_ALL (ANSI 1251, OEM 866 for Russian) and needs
# the Unix locale itself for UTF-8 file names: one is built here when missing.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; then
  mkdir -p "$ROOT/locale"
  localedef -i ru_RU -f UTF-8 "$ROOT/locale/ru_RU.UTF-8" > /dev/null 2>&1 || fail "cannot build the ru_RU.UTF-8 locale (package locales)"
  export LOCPATH=$ROOT/locale
fi
UNZIP="DEARCHIVER $KELWINW zip \"run Z:\\usr\\bin\\unzip -o -qq -C -j @File @FDiz -d @tmpDir\""
ZIP="ARCHIVER $KELWINW zip \"run Z:\\usr\\bin\\zip -q -j @File @FDiz\""
cp866() { printf '%s' "$1" | iconv -f UTF-8 -t CP866; }

# zip_with ARCHIVE [DESCRIPTION]: an archive holding readme.txt, and FILE_ID.DIZ
# holding DESCRIPTION when one is given.
zip_with() {
  local dir
  dir=$(mktemp -d "$ROOT/.zip.XXXXXX")
  echo "some text" > "$dir/readme.txt"
  [ $# -gt 1 ] && printf '%s\r\n' "$2" > "$dir/FILE_ID.DIZ"
  (cd "$dir" && zip -q -X "$ROOT/$1" ./*) && rm -rf "$dir"
}
russian() { ({ export LC_ALL=ru_RU.UTF-8; } 2> /dev/null; kel "$@"); }

diz2bbs_case() {
  rm -rf d tmp && mkdir -p d tmp
  zip_with "d/игра.zip" "Cyrillic name"
  zip_with "d/game.zip" "Latin name"
  printf '%s\r\n' "$UNZIP" "TMPDIR tmp\\" "DESCNOFOUND none" "SKIPFILE files.bbs" "SKIPFILE falles.bbs" > kelmoor.cfg
  : > d/files.bbs
  rm -f kelmoor.log
  russian 'd\'
}
run_case diz2bbs_case
{ cp866 "игра.zip       Cyrillic name"; printf '\r\n'; printf 'game.zip       Latin name\r\n'; } | LC_ALL=C sort > expected.txt
LC_ALL=C sort d/files.bbs > got.txt
same "DIZ2BBS: the Cyrillic archive's description imported under its code page 866 name" expected.txt got.txt
equals "DIZ2BBS: both ok" 2 "$(masked kelmoor.log | grep -c -- ' - ok')"
equals "DIZ2BBS: the Cyrillic one among them" 1 "$(masked kelmoor.log | grep -cF -- "$(cp866 'игра.zip') - ok")"

bbs2diz_case() {
  rm -rf b tmp && mkdir -p b tmp
  zip_with "b/игра.zip"
  zip_with "b/game.zip"
  { cp866 "игра.zip  Cyrillic entry"; printf '\r\n'; printf 'game.zip  Latin entry\r\n'; } > b/files.bbs
  printf '%s\r\n' "$UNZIP" "$ZIP" "TMPDIR tmp\\" > kelmoor.cfg
  rm -f kelmoor.log
  russian 'b\' -BBS2DIZ
}
run_case bbs2diz_case
equals "BBS2DIZ: the Cyrillic archive got its entry" "Cyrillic entry" "$(unzip -p "b/игра.zip" file_id.diz 2>&1 | tr -d '\r')"
equals "BBS2DIZ: the Latin one too" "Latin entry" "$(unzip -p b/game.zip file_id.diz 2>&1 | tr -d '\r')"
equals "BBS2DIZ: no archive made under another name" "files.bbs game.zip игра.zip" "$(cd b && LC_ALL=C ls | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
equals "BBS2DIZ: both added" 2 "$(masked kelmoor.log | grep -c 'adding desctiption')"

finish
