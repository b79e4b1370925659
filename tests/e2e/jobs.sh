# JOBS 8 against JOBS 1 with the real archivers of the sample lines (zip and unzip,
# 7-Zip, ARJ, ARC, lhasa): both directions over a mixed area give the same lists,
# the same archive members and the same log, and none of the lines falls back.
. "$(dirname "$0")/lib/common.bash"
. "$(dirname "$0")/lib/formats.bash"
require zip zip
require unzip unzip
require 7z p7zip-full
require arj arj
require arc arc
require nomarch nomarch
require lhasa lhasa

# contents KIND ARCHIVE: every member's name and checksum, as the format's own tool
# extracts them.
contents() {
  local kind=$1 archive=$2 t
  t=$(mktemp -d "$ROOT/.x.XXXXXX")
  ( cd "$t" && case $kind in
      zip) unzip -qq "$archive" ;;
      7z) 7z x -y -bso0 -bsp0 "$archive" ;;
      arj) arj x -y "$archive" ;;
      arc) nomarch "$archive" ;;
      lzh) lhasa xq "$archive" ;;
    esac > /dev/null 2>&1
    find . -type f -exec md5sum {} + | LC_ALL=C sort -k2 )
  rm -rf "$t"
}

pristine=$(fresh pristine)
mkdir -p "$pristine/new" "$pristine/old" "$pristine/tmp"
kinds=(zip 7z arj arc lzh)
list=
for n in 1 2 3 4 5 6 7 8; do
  for kind in "${kinds[@]}"; do
    name=F$n$kind.$kind
    [ "$kind" = arc ] && name=F${n}A.arc   # ARC keeps names of 8.3
    if [ $((n % 3)) = 0 ]; then
      "make_$kind" "$pristine/new/$name" -
      "make_$kind" "$pristine/old/$name" -
    else
      "make_$kind" "$pristine/new/$name" "Desc of $name\r\nline two $n\r\n"
      "make_$kind" "$pristine/old/$name" "Had $name\r\n"
    fi
    [ $((n % 2)) = 0 ] && list+=$(printf '%-14s %s\r\n             more for %s' "$name" "Listed $n" "$name")$'\r\n'
  done
done
printf '%s' "$list" > "$pristine/old/FILES.BBS"

lines=("TMPDIR tmp/" "DESCNOFOUND No description" "SKIPFILE files.bbs" "DIZNAME FILE_ID.DIZ" "TMPNAME FILE_ID.DIZ"
  'DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'
  'ARCHIVER   /usr/bin/zip   zip "-q -j @File @FDiz"'
  'DEARCHIVER /usr/bin/7z 7z "e -y -bso0 -bsp0 -ssc- -o@tmpDir @File @FDiz"'
  'ARCHIVER   /usr/bin/7z 7z "a -y -bso0 -bsp0 @File @FDiz"'
  'DEARCHIVER /usr/bin/arj arj "e -y -i @File @tmpDir @FDiz"'
  'ARCHIVER   /usr/bin/arj arj "a -y -i -e @File @FDiz"'
  'DEARCHIVER /usr/bin/arc arc "xow @File @tmpDir@FDiz"'
  'ARCHIVER   /usr/bin/arc arc "aw @File @FDiz"'
  'DEARCHIVER /usr/bin/lhasa lzh "xqfw=@tmpDir @File file_id.diz FILE_ID.DIZ"')

# result JOBS: runs both directions on a fresh copy, prints what it left.
result() {
  rm -rf "$ROOT/w"; cp -a "$pristine" "$ROOT/w"
  cfg "$ROOT/w" "JOBS $1" "${lines[@]}" "[BBS2DIZ]" "old/" "[DIZ2BBS]" "new/" "[END]"
  run "$ROOT/w"
  echo "exit $RC"
  for f in "$ROOT"/w/new/* "$ROOT"/w/old/*; do
    echo "== ${f#"$ROOT"/w/}"
    case $f in
      *.zip) contents zip "$f" ;; *.7z) contents 7z "$f" ;; *.arj) contents arj "$f" ;;
      *.arc) contents arc "$f" ;; *.lzh) contents lzh "$f" ;; *) cat "$f" ;;
    esac
  done
  echo "== tmp"; ls -A "$ROOT/w/tmp"
  echo "== log"; masked "$ROOT/w/kelmoor.log"
}

result 1 > "$ROOT/one.txt"
for jobs in 2 8; do
  result $jobs > "$ROOT/many.txt"
  same "JOBS $jobs gives what JOBS 1 gives" "$ROOT/one.txt" "$ROOT/many.txt"
done
check "the run did both directions" grep -q 'adding desctiption' "$ROOT/one.txt"
check "the run imported descriptions" grep -q ' - ok' "$ROOT/one.txt"
check "no line fell back to one file at a time" bash -c "! grep -q 'one file at a time' '$ROOT/many.txt'"
finish
