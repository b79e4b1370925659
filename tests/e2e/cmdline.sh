# The command line of the real program: --help and --version answer on standard
# output without reading kelmoor.cfg or writing a log; a directory named without
# its "/" is that directory; one that is not there gets one error line, with its
# "/" or without.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip

NOOP='DEARCHIVER /usr/bin/true zzz "x"'

# --- the options: the configuration would open other.log at once if it were read
d=$(fresh options)
cfg "$d" "SELFLOG other.log" "[DIZ2BBS]" "./"
for opt in --help -h /? --version -V; do
  run "$d" "$opt"
  rc_is "$opt" 0
  check "$opt: nothing on standard error" test ! -s "$ERR"
  check "$opt: no log" test ! -e "$d/kelmoor.log" -a ! -e "$d/other.log"
  check "$opt: the banner first" test "$(head -n 1 "$OUT")" = "$BANNER"
  case $opt in
    --version|-V) same_text "$opt: the banner only" "$BANNER"$'\n' "$OUT" ;;
    *) for fact in 'kelmoor DIRECTORY/ ' '-BBS2DIZ' 'kelmoor.cfg is read from the current directory' \
                   'kelmoor.log' 'Exit status: 0' 'Runtime error N' '--version | -V'; do
         check "$opt: tells '$fact'" grep -qF -- "$fact" "$OUT"
       done
       check "$opt: lines fit 80 columns" test "$(awk 'length > 79' "$OUT" | wc -l)" = 0 ;;
  esac
done
check "options: the directory is as it was" test "$(ls -A "$d")" = kelmoor.cfg
run "$d" -h; cp "$OUT" "$ROOT/.help"
for args in --help /? "--help -bbs2diz"; do
  run "$d" $args
  same "$args prints what -h prints" "$ROOT/.help" "$OUT"
done

# --- a directory without its "/": on the command line and as a section line
d=$(fresh noslash)
mkdir "$d/area" "$d/tmp"
mkzip "$d/area/NEW.ZIP" 'New archive\r\n'
: > "$d/area/files.bbs"
UNZIP_LINE='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'
cfg "$d" "TMPDIR tmp/" "$UNZIP_LINE" "SKIPFILE files.bbs"
run "$d" area
rc_is "area without /" 0
log_is "area without /" "$d" "$NEW" "$START" "[T] [-] -> Parsing area/" \
  "[T] [-] -> Searching for desc of NEW.ZIP - ok" "$END" ""
same_text "area without /: imported" "$(printf '%-15s%s\r' NEW.ZIP 'New archive')"$'\n' "$d/area/files.bbs"

d2=$(fresh section)
mkdir "$d2/area" "$d2/tmp"
mkzip "$d2/area/NEW.ZIP" 'New archive\r\n'
cfg "$d2" "TMPDIR tmp/" "$UNZIP_LINE" "SKIPFILE files.bbs" "[DIZ2BBS]" "area" "$ROOT/section/area"
run "$d2"
rc_is "section line without /" 0
check "section line without /: relative" grep -q "Parsing area/"$'\r' "$d2/kelmoor.log"
check "section line without /: absolute" grep -q "Parsing $ROOT/section/area/"$'\r' "$d2/kelmoor.log"
same_text "section line without /: imported once" "$(printf '%-15s%s\r' NEW.ZIP 'New archive')"$'\n' "$d2/area/files.bbs"

# "." and ".." are directories too.
run "$d/area" . 
rc_is "." 0
check ". is ./" grep -q "Parsing \./"$'\r' "$d/area/kelmoor.log"

# A prefix that names no directory keeps its meaning: the names that begin
# with it, joined to it as given (so area/DO finds DOOM.ZIP as area/DODOOM.ZIP).
d=$(fresh prefix)
mkdir "$d/area" "$d/tmp"
mkzip "$d/area/DOOM.ZIP" 'Doom\r\n'
mkzip "$d/area/QUAKE.ZIP" 'Quake\r\n'
cfg "$d" "TMPDIR tmp/" "$UNZIP_LINE" "SKIPFILE files.bbs"
run "$d" area/DO
rc_is "prefix" 0
log_is "prefix: the names it begins, joined as given" "$d" "$NEW" "$START" "[T] [-] -> Parsing area/DO" \
  "[T] [-] -> Searching for desc of DODOOM.ZIP - not found" "$END" ""

# --- a directory that is not there: one error line naming it, exit code 1,
# with its "/" or without (a text that names nothing is no prefix); for a text
# whose directory part is not there, that part.
d=$(fresh missing)
cfg "$d" "$NOOP"
for arg in "$ROOT/nonexistent/|$ROOT/nonexistent/|$ROOT/nonexistent/" \
           "$ROOT/nonexistent|$ROOT/nonexistent/|$ROOT/nonexistent/" \
           "nonexistent|nonexistent/|nonexistent/" \
           "$ROOT/nonexistent/x|$ROOT/nonexistent/x|$ROOT/nonexistent/"; do
  IFS='|' read -r text parsed missing <<< "$arg"
  rm -f "$d/kelmoor.log"
  run "$d" "$text" -bbs2diz
  rc_is "missing $text" 1
  log_is "missing $text" "$d" "$NEW" "$START" "[T] [-] -> Parsing $parsed" \
    "[T][err] Directory $missing not found" "$END" ""
done
for line in "$ROOT/nonexistent" "$ROOT/nonexistent/"; do
  rm -f "$d/kelmoor.log"
  cfg "$d" "$NOOP" "[DIZ2BBS]" "$line" "[END]"
  run "$d"
  rc_is "missing section line $line" 1
  check "missing section line $line: one error line" \
    test "$(grep -c "\[err\] Directory $ROOT/nonexistent/ not found" "$d/kelmoor.log")" = 1
  check "missing section line $line: no other" test "$(grep -c 'err' "$d/kelmoor.log")" = 1
done
check "missing section line: nothing made" test ! -e "$ROOT/nonexistent"

finish
