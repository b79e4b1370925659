# Both directions with Info-ZIP zip and unzip as the archivers.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip

UNZIP_LINE='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'
ZIP_LINE='ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"'

# config DIR FIELD: the "^"-separated lines of FIELD, with UNZIP and ZIPA
# standing for the Info-ZIP lines, after TMPDIR tmp/ and SKIPFILE files.bbs.
config() {
  local dir=$1 l out=("TMPDIR tmp/" "SKIPFILE files.bbs")
  IFS='^' read -r -a lines <<< "$2"
  for l in "${lines[@]}"; do
    case $l in UNZIP) l=$UNZIP_LINE ;; ZIPA) l=$ZIP_LINE ;; esac
    out+=("$l")
  done
  cfg "$dir" "${out[@]}"
}
# ending FIELD: a log line ending, "^" starting a new line.
split_lines() { ENDING=(""); [ -n "$1" ] && IFS='^' read -r -a ENDING <<< "$1"; return 0; }
# status_of FIELD: the exit status of a run on one archive with these lines: 1 when
# it names a program that is not there (its start fails, an error of the run), else 0.
status_of() { case $1 in *no-such-archiver*) echo 1 ;; *) echo 0 ;; esac; }
# names DIR: the names a directory holds, hidden ones included.
names() { ( cd "$1" && LC_ALL=C ls -A ); }

# ---------------------------------------------------------------------------
# DIZ2BBS, one archive per area, exact list bytes and log lines.
# Rows: file | FILE_ID.DIZ in it (printf format; "-": none) |
#       FILES.BBS before ("-": none) | configuration | FILES.BBS after | log ending
# An ending of SKIP means the file leaves no trace at all.
while IFS='|' read -r name diz list conf want ending; do
  [ -z "$name" ] && continue
  d=$(fresh d2b); mkdir "$d/tmp" "$d/area"
  case $name in *.zip|*.ZIP) mkzip "$d/area/$name" "$diz" ;; *) printf -- "$diz" > "$d/area/$name" ;; esac
  [ "$list" != - ] && printf -- "$list" > "$d/area/FILES.BBS"
  config "$d" "$conf"
  run "$d" area/
  label="DIZ2BBS '$name' ($conf)"
  rc_is "$label" "$(status_of "$conf")"
  # A list made by the program is files.bbs; an existing FILES.BBS is used.
  if [ "$list" = - ]; then made=files.bbs other=FILES.BBS; else made=FILES.BBS other=files.bbs; fi
  if [ "$want" = - ]; then
    check "$label: no list made" test ! -e "$d/area/$made"
  else
    printf -- "$want" > "$ROOT/.want"
    same "$label: list" "$ROOT/.want" "$d/area/$made"
  fi
  check "$label: no second list" test ! -e "$d/area/$other"
  if [ "$ending" = SKIP ]; then
    log_is "$label" "$d" "$NEW" "$START" "[T] [-] -> Parsing area/" "$END" ""
  else
    split_lines "$ending"
    log_is "$label" "$d" "$NEW" "$START" "[T] [-] -> Parsing area/" \
      "[T] [-] -> Searching for desc of $name${ENDING[0]}" "${ENDING[@]:1}" "$END" ""
  fi
  tr -d '\r' < "$d/kelmoor.log" > "$ROOT/.log-lf"
  same "$label: console as the log" "$ROOT/.log-lf" "$OUT"
  check "$label: scratch files removed" test -z "$(names "$d/tmp")"
  check "$label: archive names stay names" test ! -e "$d/pwned" -a ! -e "$d/area/pwned"
done <<'ROWS'
FOO.ZIP|Great game\r\n\r\nMore\r\n|-|UNZIP|FOO.ZIP        Great game\r\n              \r\n              More\r\n| - ok
FOO.ZIP|-|-|UNZIP^DESCNOFOUND No description|FOO.ZIP       No description\r\n| - not found, using default description
FOO.ZIP|-|-|UNZIP|| - not found
FOO.ZIP|-|FILES.BBS     the list\r\n|UNZIP|FILES.BBS     the list\r\n| - not found
ABCDEFGHIJ.ZIP|Fourteen\r\n|-|UNZIP|ABCDEFGHIJ.ZIP Fourteen\r\n| - ok
ABCDEFGHIJ.ZIP|-|-|UNZIP^DESCNOFOUND None|ABCDEFGHIJ.ZIP None\r\n| - not found, using default description
ABCDEFGHIJK.ZIP|Fifteen\r\n|-|UNZIP|ABCDEFGHIJK.ZIP Fifteen\r\n| - ok
EMPTY.ZIP||-|UNZIP|EMPTY.ZIP      \r\n| - ok
LF.ZIP|One\nTwo\n|-|UNZIP|LF.ZIP         One\r\n              Two\r\n| - ok
CYR.ZIP|\x88\xa3\xe0\xa0 \x8d\xae\xa2\xa0\xef\r\n\xa2\xe2\xae\xe0\xa0\xef \xe1\xe2\xe0\xae\xaa\xa0\r\n|-|UNZIP|CYR.ZIP        \x88\xa3\xe0\xa0 \x8d\xae\xa2\xa0\xef\r\n              \xa2\xe2\xae\xe0\xa0\xef \xe1\xe2\xe0\xae\xaa\xa0\r\n| - ok
BIN.ZIP|A\x01\x02\tB\rC\n\xff\xfe\x00Z\n\x1aafter\r\n|-|UNZIP|BIN.ZIP        A\x01\x02\tBC\r\n              \xff\xfe\x00Z\r\n| - ok
FOO.ZIP|A\r\nB\r\n|-|UNZIP^DESCPOS 20|FOO.ZIP              A\r\n                    B\r\n| - ok
FOO.ZIP|A\r\nLong second line\r\n|-|UNZIP^MAXDESCLEN 4|FOO.ZIP        A\r\n              Long\r\n| - ok
my game.zip|Two words\r\n|-|UNZIP|my game.zip    Two words\r\n| - ok
;semi.zip|Semi\r\n|-|UNZIP|;semi.zip      Semi\r\n| - ok
-dash.zip|Dash\r\n|-|UNZIP|-dash.zip      Dash\r\n| - ok
q"uote.zip|Quote\r\n|-|UNZIP|q"uote.zip     Quote\r\n| - ok
$(touch pwned).zip|Dollar\r\n|-|UNZIP|$(touch pwned).zip Dollar\r\n| - ok
@tmpDir.zip|Macro\r\n|-|UNZIP|@tmpDir.zip    Macro\r\n| - ok
@Space(9).zip|Field\r\n|-|UNZIP|@Space(9).zip  Field\r\n| - ok
back\new.zip|Back\r\n|-|UNZIP|back\\new.zip   Back\r\n| - ok
NEW.ZIP|New\r\n|OLD.ZIP       Old\r\n\x1a|UNZIP|OLD.ZIP       Old\r\nNEW.ZIP        New\r\n| - ok
NEW.ZIP|-|OLD.ZIP       Old\r\n\x1a\x1ajunk|UNZIP|OLD.ZIP       Old\r\n| - not found
FOO.ZIP|Great\r\n|X.ZIP         x\r\n              foo.zip is great\r\n|UNZIP|X.ZIP         x\r\n              foo.zip is great\r\nFOO.ZIP        Great\r\n| - ok
FOO.ZIP|Great\r\n|x y\r\n  FOO.ZIP\r\n|UNZIP|x y\r\n  FOO.ZIP\r\nFOO.ZIP        Great\r\n| - ok
FOO.ZIP|Great\r\n|FOO.ZIP       listed\r\n|UNZIP|FOO.ZIP       listed\r\n| - already existing...
NEW.ZIP|New\r\n|OLD.ZIP       Old|UNZIP|OLD.ZIP       Old\r\nNEW.ZIP        New\r\n| - ok
NEW.ZIP|New\r\n|OLD.ZIP       Old\x1a|UNZIP|OLD.ZIP       Old\r\nNEW.ZIP        New\r\n| - ok
NEW.ZIP|New\r\n|OLD.ZIP       Old\r|UNZIP|OLD.ZIP       Old\r\nNEW.ZIP        New\r\n| - ok
NEW.ZIP|New\r\n|OLD.ZIP       Old\n|UNZIP|OLD.ZIP       Old\nNEW.ZIP        New\r\n| - ok
FOO.ZIP|Desc\r\n|-|DEARCHIVER /usr/bin/no-such-archiver zip "x"^UNZIP|FOO.ZIP        Desc\r\n|[T][err] File /usr/bin/no-such-archiver not found^ - ok
FOO.ZIP|Desc\r\n|-|DEARCHIVER /usr/bin/false zip "x"^DESCNOFOUND None|FOO.ZIP       None\r\n| - not found, using default description
FOO.ZIP|Desc\r\n|-|DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d other/"|| - not found
README.TXT|text\r\n|-|UNZIP^SKIPFILE readme.txt^DESCNOFOUND Text|-|SKIP
README.TXT.BAK|text\r\n|-|UNZIP^SKIPFILE readme.txt^DESCNOFOUND Text|README.TXT.BAK Text\r\n| - not found, using default description
ROWS

# Long lines: the entry line is cut to 255, a continuation line to DESCPOS
# blanks and MAXDESCLEN characters; a 3000-character list line is no trouble.
d=$(fresh d2b-long); mkdir "$d/tmp" "$d/area"
A300=$(printf 'A%.0s' $(seq 300)); B300=$(printf 'B%.0s' $(seq 300))
mkzip "$d/area/LONG.ZIP" "$A300\r\n$B300\r\n"
{ printf 'OLD.ZIP       '; printf 'x%.0s' $(seq 3000); printf ' LONG.ZIP\r\n'; } > "$d/area/FILES.BBS"
cp "$d/area/FILES.BBS" "$ROOT/.want"
config "$d" UNZIP
run "$d" area/
{ printf 'LONG.ZIP       %s\r\n' "${A300:0:240}"; printf '              %s\r\n' "${B300:0:240}"; } >> "$ROOT/.want"
same "DIZ2BBS long lines: list" "$ROOT/.want" "$d/area/FILES.BBS"
log_is "DIZ2BBS long lines" "$d" "$NEW" "$START" "[T] [-] -> Parsing area/" "[T] [-] -> Searching for desc of LONG.ZIP - ok" "$END" ""

# Hidden files and subdirectories are never visited; a stale file_id.diz in
# the scratch directory is not taken for an archive's description.
d=$(fresh d2b-hidden); mkdir -p "$d/tmp" "$d/area/sub.zip"
mkzip "$d/area/NODIZ.ZIP" -
mkzip "$d/area/.hidden.zip" 'Hidden\r\n'
mkzip "$d/area/sub.zip/IN.ZIP" 'In sub\r\n'
printf 'Stale\r\n' > "$d/tmp/file_id.diz"
config "$d" "UNZIP^DESCNOFOUND none"
run "$d" area/
same_text "DIZ2BBS hidden, subdirectory, stale scratch: list" $'NODIZ.ZIP     none\r\n' "$d/area/files.bbs"
log_is "DIZ2BBS hidden, subdirectory, stale scratch" "$d" "$NEW" "$START" "[T] [-] -> Parsing area/" \
  "[T] [-] -> Searching for desc of NODIZ.ZIP - not found, using default description" "$END" ""

# An empty TMPDIR: the scratch files lie in the current directory. The first
# run imports, the second finds everything listed, a name with blanks too.
d=$(fresh d2b-notmp); mkdir "$d/area"
mkzip "$d/area/A.ZIP" 'Alpha\r\n'
mkzip "$d/area/my game.zip" 'Beta\r\n'
cfg "$d" 'DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz"' "SKIPFILE files.bbs"
run "$d" area/
run "$d" area/
LC_ALL=C sort "$d/area/files.bbs" > "$ROOT/.got"
same_text "DIZ2BBS empty TMPDIR: list" $'A.ZIP          Alpha\r\nmy game.zip    Beta\r\n' "$ROOT/.got"
log_sorted_is "DIZ2BBS empty TMPDIR, twice" "$d" "$NEW" "$START" "[T] [-] -> Parsing area/" \
  "[T] [-] -> Searching for desc of A.ZIP - ok" "[T] [-] -> Searching for desc of my game.zip - ok" "$END" "" \
  "$START" "[T] [-] -> Parsing area/" "[T] [-] -> Searching for desc of A.ZIP - already existing..." \
  "[T] [-] -> Searching for desc of my game.zip - already existing..." "$END" ""
check "DIZ2BBS empty TMPDIR: scratch files gone" test ! -e "$d/falles.bbs" -a ! -e "$d/file_id.diz" -a ! -e "$d/FILE_ID.DIZ"

# A list snapshot that cannot be made while the directory has a list: an
# error line, nothing imported, no entry doubled.
while IFS='|' read -r why conf; do
  d=$(fresh d2b-nosnap); mkdir -p "$d/area" "$d/tmp/sub"
  mkzip "$d/area/OLD.ZIP" 'Old\r\n'
  mkzip "$d/area/NEW.ZIP" 'New\r\n'
  printf 'OLD.ZIP       Old\r\n' > "$d/area/FILES.BBS"
  config "$d" "UNZIP^$conf"
  run "$d" area/
  rc_is "DIZ2BBS no snapshot ($why)" 1
  same_text "DIZ2BBS no snapshot ($why): list unchanged" $'OLD.ZIP       Old\r\n' "$d/area/FILES.BBS"
  check "DIZ2BBS no snapshot ($why): error line" grep -q '\[err\] ' "$d/kelmoor.log"
  check "DIZ2BBS no snapshot ($why): nothing imported" test -z "$(grep 'Searching for desc' "$d/kelmoor.log")"
done <<'ROWS'
missing TMPDIR|TMPDIR missing/
snapshot in a missing directory|TMPDIR tmp/^FBBSTMPNAME sub/falles.bbs
ROWS

# ---------------------------------------------------------------------------
# BBS2DIZ, one archive and its FILES.BBS per area.
# Rows: file | FILE_ID.DIZ in it ("-": none) | FILES.BBS | configuration |
#       file_id.diz member afterwards (SAME: archive unchanged) | log ending
while IFS='|' read -r name diz list conf want ending; do
  [ -z "$name" ] && continue
  d=$(fresh b2d); mkdir "$d/tmp" "$d/area"
  case $name in *.zip|*.ZIP) mkzip "$d/area/$name" "$diz" ;; *) printf -- "$diz" > "$d/area/$name" ;; esac
  printf -- "$list" > "$d/area/FILES.BBS"
  cp "$d/area/$name" "$ROOT/.before"
  before=$(names "$d/area")
  config "$d" "$conf"
  run "$d" area/ -BBS2DIZ
  label="BBS2DIZ '$name' ($conf)"
  rc_is "$label" "$(status_of "$conf")"
  if [ "$want" = SAME ]; then
    same "$label: archive unchanged" "$ROOT/.before" "$d/area/$name"
  else
    printf -- "$want" > "$ROOT/.want"
    unzip -p "$d/area/$name" file_id.diz > "$ROOT/.got" 2>/dev/null
    same "$label: file_id.diz" "$ROOT/.want" "$ROOT/.got"
    check "$label: payload kept" test "$(unzip -p "$d/area/$name" payload.txt)" = "payload of $name"
  fi
  check "$label: no other file in the area" test "$before" = "$(names "$d/area")"
  check "$label: names stay names" test ! -e "$d/pwned" -a ! -e "$d/area/pwned"
  split_lines "$ending"
  log_sorted_is "$label" "$d" "$NEW" "$START" "[T] [-] -> Parsing area/" \
    "[T] [-] -> searching for desc of area/FILES.BBS" \
    "[T] [-] -> searching for desc of area/$name${ENDING[0]}" "${ENDING[@]:1}" "$END" ""
done <<'ROWS'
FOO.ZIP|-|BAR.ZIP       other\r\nFOO.ZIP       Great game\r\n              second line\r\n\r\n              not this\r\n|UNZIP^ZIPA|Great game\r\n second line\r\n|, adding desctiption
foo.zip|-|FOO.ZIP  [12] Best game\r\n              [3 dl] x\r\n  short\r\n\tTAB.ZIP\r\n|UNZIP^ZIPA| Best game\r\n x\r\n\r\n|, adding desctiption
FOO.ZIP|-|FOO.ZIP       Uploaded by a user\r\n              Real text\r\n|UNZIP^ZIPA^SKIPLINE uploaded BY A USER| Real text\r\n|, adding desctiption
FOO.ZIP|-|BAR.ZIP  FOO.ZIP\r\n|UNZIP^ZIPA^DESCNOFOUND No desc|No desc\r\n|, adding desctiption
FOO.ZIP|-|BAR.ZIP  x\r\n|UNZIP^ZIPA|\r\n|, adding desctiption
FOO.ZIP|Old\r\n|FOO.ZIP  New\r\n|UNZIP^ZIPA|SAME| ....skip
my game.zip|-|my game.zip  Two\r\n|UNZIP^ZIPA^DESCNOFOUND Nothing|Two\r\n|, adding desctiption
;semi.zip|-|;semi.zip  Semi\r\n|UNZIP^ZIPA|Semi\r\n|, adding desctiption
-dash.zip|-|-dash.zip  Dash\r\n|UNZIP^ZIPA|Dash\r\n|, adding desctiption
q"uote.zip|-|q"uote.zip  Quote\r\n|UNZIP^ZIPA|Quote\r\n|, adding desctiption
$(touch pwned).zip|-|$(touch  pwned).zip\r\n|UNZIP^ZIPA^DESCNOFOUND Dollar|Dollar\r\n|, adding desctiption
@tmpDir.zip|-|@tmpDir.zip  Macro\r\n|UNZIP^ZIPA|Macro\r\n|, adding desctiption
back\new.zip|-|back\\new.zip  Back\r\n|UNZIP^ZIPA|Back\r\n|, adding desctiption
CYR.ZIP|-|CYR.ZIP       \x88\xa3\xe0\xa0\r\n|UNZIP^ZIPA|\x88\xa3\xe0\xa0\r\n|, adding desctiption
FOO.ZIP|-|FOO.ZIP  x\r\n|UNZIP^ARCHIVER /usr/bin/no-such-archiver zip "x"|SAME|, adding desctiption^[T]File /usr/bin/no-such-archiver not found
FOO.ZIP|-|FOO.ZIP  x\r\n|UNZIP^ARCHIVER /usr/bin/false zip "x"|SAME|, adding desctiption
FOO.ZIP|-|FOO.ZIP  x\r\n|UNZIP^ZIPA^ZIPA|x\r\n|, adding desctiption^, adding desctiption
FOO.ZIP|-|FOO.ZIP  Added\r\n|DEARCHIVER /usr/bin/no-such-archiver zip "x"^ZIPA|Added\r\n|, adding desctiption
FOO.ZIP|Had one\r\n|FOO.ZIP  Added\r\n|DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d other/"^ZIPA|Added\r\n|, adding desctiption
FOO.ARJ|not a zip|FOO.ARJ  x\r\n|UNZIP^ZIPA|SAME|
ROWS

# The console gets the start failure of a DEARCHIVER behind the open line;
# the log never sees it, and the exit status tells it.
d=$(fresh b2d-console); mkdir "$d/tmp" "$d/area"
mkzip "$d/area/FOO.ZIP" -
printf 'FOO.ZIP  x\r\n' > "$d/area/FILES.BBS"
cfg "$d" "TMPDIR tmp/" 'DEARCHIVER /usr/bin/no-such-archiver zip "x"' "$ZIP_LINE"
run "$d" area/ -bbs2diz
rc_is "BBS2DIZ console: a start failed" 1
masked "$OUT" > "$ROOT/.got"
check "BBS2DIZ console: start failure behind the line" grep -qxF '[T] [-] -> searching for desc of area/FOO.ZIPFile /usr/bin/no-such-archiver not found' "$ROOT/.got"
check "BBS2DIZ console: line ended by the update" grep -qxF ', adding desctiption' "$ROOT/.got"
check "BBS2DIZ log: no start failure" test -z "$(grep 'no/such' "$d/kelmoor.log")"

# The description written for one archive must not make the next one look
# described (empty TMPDIR: the scratch name is the description file's name).
d=$(fresh b2d-mend); mkdir "$d/area"
for n in A B C; do mkzip "$d/area/$n.ZIP" -; done
printf 'A.ZIP  Alpha\r\nB.ZIP  Beta\r\nC.ZIP  Gamma\r\n' > "$d/area/FILES.BBS"
printf 'Leftover\r\n' > "$d/file_id.diz"
cfg "$d" 'DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz"' "$ZIP_LINE"
run "$d" area/ -BBS2DIZ
for n in A:Alpha B:Beta C:Gamma; do
  unzip -p "$d/area/${n%%:*}.ZIP" file_id.diz > "$ROOT/.got" 2>/dev/null
  same_text "BBS2DIZ empty TMPDIR: ${n%%:*}.ZIP described" "${n#*:}"$'\r\n' "$ROOT/.got"
done
check "BBS2DIZ empty TMPDIR: no skip" test -z "$(grep -F '....skip' "$d/kelmoor.log")"
# A second run finds every archive described.
run "$d" area/ -BBS2DIZ
check "BBS2DIZ second run: three skips" test "$(grep -cF 'ZIP ....skip' "$d/kelmoor.log")" = 3

# Hidden files and subdirectories are never visited.
d=$(fresh b2d-hidden); mkdir -p "$d/tmp" "$d/area/sub.zip"
mkzip "$d/area/.hidden.zip" -
mkzip "$d/area/sub.zip/IN.ZIP" -
cp "$d/area/.hidden.zip" "$ROOT/.hidden"
printf '.hidden.zip  x\r\n' > "$d/area/FILES.BBS"
config "$d" "UNZIP^ZIPA"
run "$d" area/ -BBS2DIZ
same "BBS2DIZ hidden: archive unchanged" "$ROOT/.hidden" "$d/area/.hidden.zip"
log_is "BBS2DIZ hidden" "$d" "$NEW" "$START" "[T] [-] -> Parsing area/" "[T] [-] -> searching for desc of area/FILES.BBS" "$END" ""

# No description list: the run-time error stop, exit code 2, archive unchanged.
d=$(fresh b2d-nolist); mkdir "$d/tmp" "$d/area"
mkzip "$d/area/FOO.ZIP" -
cp "$d/area/FOO.ZIP" "$ROOT/.before"
config "$d" "UNZIP^ZIPA"
run "$d" area/ -BBS2DIZ
rc_is "BBS2DIZ without a list" 2
check "BBS2DIZ without a list: message" grep -q 'area/FOO.ZIPRuntime error 2 at ' "$OUT"
same "BBS2DIZ without a list: archive unchanged" "$ROOT/.before" "$d/area/FOO.ZIP"
check "BBS2DIZ without a list: log kept, no End.." sh -c "grep -q 'Parsing area/' '$d/kelmoor.log' && ! grep -q 'End\.\.' '$d/kelmoor.log'"

finish
