# Other Debian archivers whose command lines fit the template macros:
# 7-Zip (p7zip-full), ARJ (arj) and LHA extraction (lhasa). Each is tested
# when its program is on the machine.
. "$(dirname "$0")/lib/common.bash"
. "$(dirname "$0")/lib/mklzh.bash"

START="[T]$BANNER: started.."
NEW='[T] * Made new log file'
END='[T]End..'

# make_<kind> ARCHIVE DIZ_FORMAT: an archive with payload.txt and, unless the
# format is "-", a FILE_ID.DIZ. read_<kind> ARCHIVE: the description member
# that the ARCHIVER added.
in_src() { # in_src DIZ_FORMAT COMMAND...: runs COMMAND in a source directory
  local fmt=$1 src; shift
  src=$(mktemp -d "$ROOT/.src.XXXXXX")
  echo payload > "$src/payload.txt"
  set -- "$@" payload.txt
  if [ "$fmt" != - ]; then printf -- "$fmt" > "$src/FILE_ID.DIZ"; set -- "$@" FILE_ID.DIZ; fi
  ( cd "$src" && "$@" > /dev/null )
  SRC=$src
}
make_7z() { in_src "$2" 7z a -bso0 -bsp0 out.7z; mv "$SRC/out.7z" "$1"; rm -rf "$SRC"; }
read_7z() { 7z e -so -bso0 -bsp0 "$1" file_id.diz 2>/dev/null; }
make_arj() { in_src "$2" arj a -y -i out.arj; mv "$SRC/out.arj" "$1"; rm -rf "$SRC"; }
read_arj() {
  local t; t=$(mktemp -d "$ROOT/.x.XXXXXX")
  arj e -y -i "$1" "$t/" FILE_ID.DIZ > /dev/null 2>&1; cat "$t/FILE_ID.DIZ" 2>/dev/null; rm -rf "$t"
}
make_lzh() {
  local src; src=$(mktemp -d "$ROOT/.src.XXXXXX")
  echo payload > "$src/payload.txt"
  if [ "$2" != - ]; then printf -- "$2" > "$src/FILE_ID.DIZ"; mklzh "$1" "$src/FILE_ID.DIZ" "$src/payload.txt"
  else mklzh "$1" "$src/payload.txt"; fi
  rm -rf "$src"
}

# Rows: kind | program | extension | DEARCHIVER line | ARCHIVER line ("-": none) | other lines
while IFS='|' read -r kind prog ext dearc arc extra; do
  if ! command -v "$prog" > /dev/null; then
    echo "SKIP: $kind: $prog is not installed"
    continue
  fi
  A=A.$ext B=B.$ext
  pad() { printf '%-14s' "$1"; }

  # DIZ2BBS: one area with a described archive, one with an undescribed one.
  d=$(fresh "$kind-d2b"); mkdir -p "$d/tmp" "$d/a" "$d/b"
  "make_$kind" "$d/a/$A" 'Desc one\r\n\r\nDesc two\r\n'
  "make_$kind" "$d/b/$B" -
  cfg "$d" "TMPDIR tmp/" "$dearc" "SKIPFILE files.bbs" "DESCNOFOUND No description" "$extra" \
    "[DIZ2BBS]" "a/" "b/"
  run "$d"
  rc_is "$kind DIZ2BBS" 0
  same_text "$kind DIZ2BBS: described" "$(pad "$A") Desc one"$'\r\n'"$(pad '')"$'\r\n'"$(pad '')Desc two"$'\r\n' "$d/a/files.bbs"
  same_text "$kind DIZ2BBS: default" "$(pad "$B")No description"$'\r\n' "$d/b/files.bbs"
  log_is "$kind DIZ2BBS" "$d" "$NEW" "$START" "[T] [-] -> Parsing a/" "[T] [-] -> Searching for desc of $A - ok" \
    "[T] [-] -> Parsing b/" "[T] [-] -> Searching for desc of $B - not found, using default description" "$END" ""
  check "$kind DIZ2BBS: scratch emptied" test -z "$(ls -A "$d/tmp")"

  [ "$arc" = - ] && continue
  # BBS2DIZ: the undescribed archive gets its entry, the described one is skipped.
  d=$(fresh "$kind-b2d"); mkdir -p "$d/tmp" "$d/a"
  "make_$kind" "$d/a/$A" 'Had one\r\n'
  "make_$kind" "$d/a/$B" -
  cp "$d/a/$A" "$ROOT/.before"
  printf '%s\r\n' "$(pad "$A") Listed A" "$(pad "$B") [3] Listed B" "$(pad '')second line" > "$d/a/FILES.BBS"
  cfg "$d" "TMPDIR tmp/" "$dearc" "$arc" "$extra"
  run "$d" a/ -BBS2DIZ
  rc_is "$kind BBS2DIZ" 0
  same "$kind BBS2DIZ: described archive unchanged" "$ROOT/.before" "$d/a/$A"
  "read_$kind" "$d/a/$B" > "$ROOT/.got"
  same_text "$kind BBS2DIZ: description added" $' Listed B\r\n second line\r\n' "$ROOT/.got"
  log_sorted_is "$kind BBS2DIZ" "$d" "$NEW" "$START" "[T] [-] -> Parsing a/" \
    "[T] [-] -> searching for desc of a/$A ....skip" \
    "[T] [-] -> searching for desc of a/$B, adding desctiption" \
    "[T] [-] -> searching for desc of a/FILES.BBS" "$END" ""
  check "$kind BBS2DIZ: scratch emptied" test -z "$(ls -A "$d/tmp")"
done <<'ROWS'
7z|7z|7Z|DEARCHIVER /usr/bin/7z 7z "e -y -bso0 -bsp0 -ssc- -o@tmpDir @File @FDiz"|ARCHIVER /usr/bin/7z 7z "a -y -bso0 -bsp0 @File @FDiz"|
arj|arj|ARJ|DEARCHIVER /usr/bin/arj arj "e -y -i @File @tmpDir @FDiz"|ARCHIVER /usr/bin/arj arj "a -y -i -e @File @FDiz"|DIZNAME FILE_ID.DIZ
lzh|lhasa|LZH|DEARCHIVER /usr/bin/lhasa lzh "xqw=@tmpDir @File @FDiz"|-|
ROWS

finish
