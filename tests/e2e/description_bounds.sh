# Descriptions bounded, with the real zip and unzip: DIZ2BBS takes at most
# MAXDESCLINES lines of an extracted FILE_ID.DIZ from its first MAXEXTRACT bytes,
# BBS2DIZ writes at most MAXDESCLINES lines into an archive; the log lines say so.
# Over the real lists the defaults change nothing.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip

UNZIP_LINE='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'
ZIP_LINE='ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"'
LISTS=$(cd "$(dirname "$0")/.." && pwd)/data/real-lists
B14=$(printf '%14s' '')

# zipdiz ARCHIVE: a zip holding payload.txt and FILE_ID.DIZ, the bytes on standard input.
zipdiz() {
  local src
  src=$(mktemp -d "$ROOT/.src.XXXXXX")
  echo "payload" > "$src/payload.txt"
  cat > "$src/FILE_ID.DIZ"
  ( cd "$src" && zip -q -X out.zip FILE_ID.DIZ payload.txt )
  mv "$src/out.zip" "$1"
  rm -rf "$src"
}
# entry NAME: the DIZ2BBS entry of NAME (of at most 14 characters; DESCPOS 14,
# MAXDESCLEN 240) for the description lines on standard input: the first whole
# behind the name padded to 15 characters, each later one's first 240 characters
# behind 14 blanks, every line cut at 255.
entry() {
  LC_ALL=C awk -v name="$1" -v b14="$B14" '
    { sub(/\r$/, "") }
    NR == 1 { line = sprintf("%-15s", name) $0 }
    NR > 1 { line = b14 substr($0, 1, 240) }
    { printf "%s\r\n", substr(line, 1, 255) }'
}
# numbered N: N lines "Line 00001 of the text" (22 characters and CR LF each);
# empty N: N empty lines; bare N C: N bytes C.
numbered() { seq -f 'Line %05g of the text' "$1" | sed 's/$/\r/'; }
empty() { yes $'\r' | head -n "$1"; }
bare() { head -c "$1" /dev/zero | tr '\0' "$2"; }

# ---------------------------------------------------------------------------
# DIZ2BBS: one archive per row, its entry and log line exact.
# Rows: archive | how its FILE_ID.DIZ is made | key lines ("^" between) |
#       lines the entry takes ("all": every one, "bytes N": those of the first N bytes) | log ending
while IFS='|' read -r name make keys take ending; do
  d=$(fresh d2b); mkdir "$d/tmp" "$d/area"
  eval "$make" > "$ROOT/.diz"
  zipdiz "$d/area/$name" < "$ROOT/.diz"
  extra=()
  [ "$keys" != - ] && IFS='^' read -r -a extra <<< "$keys"
  cfg "$d" "TMPDIR tmp/" "SKIPFILE files.bbs" "${extra[@]}" "$UNZIP_LINE"
  run "$d" area/
  label="DIZ2BBS $name ($keys)"
  rc_is "$label" 0
  case $take in
    all) cat "$ROOT/.diz" ;;
    bytes*) head -c "${take#bytes }" "$ROOT/.diz" ;;
    *) head -n "$take" "$ROOT/.diz" ;;
  esac | entry "$name" > "$ROOT/.want"
  same "$label: entry" "$ROOT/.want" "$d/area/files.bbs"
  log_is "$label" "$d" "$NEW" "$START" "[T] [-] -> Parsing area/" \
    "[T] [-] -> Searching for desc of $name$ending" "$END" ""
done <<'ROWS'
EMPTY.ZIP|empty 10000|-|100| - ok, description cut at 100 lines
EMPTY.ZIP|empty 10000|MAXDESCLINES 7|7| - ok, description cut at 7 lines
EMPTY.ZIP|empty 10000|MAXDESCLINES 0^MAXEXTRACT 0|all| - ok
BOMB.ZIP|bare 10000000 '\n'|-|100| - ok, description cut at 100 lines
TEXT.ZIP|numbered 99|-|all| - ok
TEXT.ZIP|numbered 100|-|all| - ok
TEXT.ZIP|numbered 101|-|100| - ok, description cut at 100 lines
TEXT.ZIP|numbered 5000|MAXDESCLINES 0^MAXEXTRACT 1000|bytes 1000| - ok, extraction cut at 1000 bytes
TEXT.ZIP|numbered 5000|MAXDESCLINES 0^MAXEXTRACT 1010|bytes 1010| - ok, extraction cut at 1010 bytes
LONG.ZIP|bare 300000 x|-|bytes 262144| - ok, extraction cut at 262144 bytes
ROWS

# JOBS: the same entries and log lines as one at a time.
for jobs in 1 4; do
  d=$(fresh jobs$jobs); mkdir "$d/tmp" "$d/area"
  for n in 1 2 3 4 5 6; do  # 90 lines reached in 510 to 2160 bytes
    { numbered $((n * 15)); empty 100; } | zipdiz "$d/area/F$n.ZIP"
  done
  cfg "$d" "TMPDIR tmp/" "SKIPFILE files.bbs" "JOBS $jobs" "MAXDESCLINES 90" "MAXEXTRACT 1500" "$UNZIP_LINE"
  run "$d" area/
  rc_is "DIZ2BBS JOBS $jobs" 0
done
for f in area/files.bbs kelmoor.log; do
  masked "$ROOT/jobs1/$f" | grep -v 'JOBS' | LC_ALL=C sort > "$ROOT/.one"
  masked "$ROOT/jobs4/$f" | grep -v 'JOBS' | LC_ALL=C sort > "$ROOT/.four"
  same "DIZ2BBS JOBS 4 as JOBS 1: $f" "$ROOT/.one" "$ROOT/.four"
done
check "DIZ2BBS JOBS: cut in lines" test "$(grep -c 'description cut at 90 lines' "$ROOT/jobs4/kelmoor.log")" = 3
check "DIZ2BBS JOBS: cut in bytes" test "$(grep -c 'extraction cut at 1500 bytes' "$ROOT/jobs4/kelmoor.log")" = 3

# ---------------------------------------------------------------------------
# BBS2DIZ: an entry longer than the bound gives a FILE_ID.DIZ of exactly as many
# lines. Rows: entry lines | key line | lines written | log ending of the archive
while IFS='|' read -r lines key written ending; do
  d=$(fresh b2d); mkdir "$d/tmp" "$d/area"
  mkzip "$d/area/LONG.ZIP" -
  { printf 'LONG.ZIP      line 1\r\n'; seq -f '             line %g' 2 "$lines" | sed 's/$/\r/'
    printf 'NEXT.ZIP      x\r\n'; } > "$d/area/FILES.BBS"
  keys=()
  [ "$key" != - ] && keys=("$key")
  cfg "$d" "TMPDIR tmp/" "${keys[@]}" "$ZIP_LINE" "[BBS2DIZ]" "area/" "[END]"
  run "$d"
  rc_is "BBS2DIZ $lines lines ($key)" 0
  seq -f 'line %g' "$written" | sed 's/$/\r/' > "$ROOT/.want"
  unzip -p "$d/area/LONG.ZIP" file_id.diz > "$ROOT/.got" 2>/dev/null
  same "BBS2DIZ $lines lines ($key): FILE_ID.DIZ" "$ROOT/.want" "$ROOT/.got"
  masked "$d/kelmoor.log" | grep -F 'LONG.ZIP' > "$ROOT/.got"
  crlf "[T] [-] -> searching for desc of area/LONG.ZIP$ending" > "$ROOT/.want"
  same "BBS2DIZ $lines lines ($key): log line" "$ROOT/.want" "$ROOT/.got"
done <<'ROWS'
150|-|100|, description cut at 100 lines, adding desctiption
100|-|100|, adding desctiption
12|MAXDESCLINES 12|12|, adding desctiption
13|MAXDESCLINES 12|12|, description cut at 12 lines, adding desctiption
1100|MAXDESCLINES 0|1024|, description cut at 1024 lines, adding desctiption
ROWS

# ---------------------------------------------------------------------------
# The real lists: every ZIP entry through both directions, with the defaults and
# with no bounds at all, gives the same descriptions and entries, and no log line
# tells of a cut.
mkzip "$ROOT/.plain.zip" -
for bounds in defaults none; do
  d=$(fresh real-$bounds); mkdir "$d/tmp" "$d/back"
  sections=() back=()
  for list in "$LISTS"/*.bbs; do
    area=$(basename "$list" .bbs)
    mkdir "$d/$area"
    cp "$list" "$d/$area/FILES.BBS"
    tr -d '\r' < "$list" | LC_ALL=C grep -a -oE '^[A-Za-z0-9_$&!#%@^-]+\.[Zz][Ii][Pp]( |$)' |
      tr -d ' ' | LC_ALL=C sort -uf | while read -r n; do cp "$ROOT/.plain.zip" "$d/$area/$n"; done
    sections+=("$area/") back+=("back/$area/")
    mkdir "$d/back/$area"
  done
  keys=()
  [ "$bounds" = none ] && keys=("MAXDESCLINES 0" "MAXEXTRACT 0")
  cfg "$d" "TMPDIR tmp/" "${keys[@]}" "$UNZIP_LINE" "$ZIP_LINE" "SKIPFILE FILES.BBS" "SKIPFILE files.bbs" \
    "[BBS2DIZ]" "${sections[@]}" "[END]"
  run "$d"
  rc_is "real lists, BBS2DIZ ($bounds)" 0
  for a in "$d"/files_bbs-*/*.[Zz][Ii][Pp]; do
    printf '== %s\r\n' "${a#"$d"/}"; unzip -p "$a" file_id.diz
    mv "$a" "$d/back/${a#"$d"/}"
  done > "$ROOT/.b2d-$bounds"
  cfg "$d" "TMPDIR tmp/" "${keys[@]}" "$UNZIP_LINE" "SKIPFILE files.bbs" "[DIZ2BBS]" "${back[@]}" "[END]"
  run "$d"
  rc_is "real lists, DIZ2BBS ($bounds)" 0
  check "real lists ($bounds): no cut told" test "$(grep -c 'cut at' "$d/kelmoor.log")" = 0
done
check "real lists: ZIP entries described" test "$(grep -c '^== ' "$ROOT/.b2d-defaults")" -ge 450
same "real lists: BBS2DIZ's descriptions as without bounds" "$ROOT/.b2d-none" "$ROOT/.b2d-defaults"
cat "$ROOT"/real-none/back/*/files.bbs | LC_ALL=C sort > "$ROOT/.none"
cat "$ROOT"/real-defaults/back/*/files.bbs | LC_ALL=C sort > "$ROOT/.defaults"
same "real lists: DIZ2BBS's entries as without bounds" "$ROOT/.none" "$ROOT/.defaults"

# The longest real entry (17 lines) comes back whole: its first line after the
# name and its blanks, each later line from column 14 on.
BIG=$LISTS/files_bbs-expanding_your_bbs-david_wolfe-1995.bbs
{ sed -n '/^GOC100\.ZIP /{s/^GOC100\.ZIP *//p;q}' "$BIG"
  sed -n '/^GOC100\.ZIP /,/^[^ ]/{/^ /p}' "$BIG" | cut -c14-; } | entry GOC100.ZIP > "$ROOT/.want"
check "real lists: the longest entry has 17 lines" test "$(wc -l < "$ROOT/.want")" = 17
grep -a -A16 '^GOC100.ZIP ' "$ROOT/real-defaults/back/$(basename "$BIG" .bbs)/files.bbs" > "$ROOT/.got"
same "real lists: the longest entry through both directions" "$ROOT/.want" "$ROOT/.got"

finish
