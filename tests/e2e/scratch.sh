# The scratch directory. What it holds from one file to the next: an archive
# carrying FILE_ID.DIZ and file_id.diz leaves neither behind, so no later archive
# takes its text (DIZ2BBS) or is passed over as described (BBS2DIZ), one file at a
# time and with files side by side, with a private scratch directory and in the
# current directory across runs. And a TMPDIR too long for it: the path too long.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip

UNZIP_LINE='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'
ZIP_LINE='ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"'
TWIN_LINE='differ only in letter case'

# twin_zip ARCHIVE: FILE_ID.DIZ says "upper", file_id.diz "lower".
twin_zip() {
  local src; src=$(mktemp -d "$ROOT/.twin.XXXXXX")
  printf 'upper\r\n' > "$src/FILE_ID.DIZ"; printf 'lower\r\n' > "$src/file_id.diz"
  ( cd "$src" && zip -q -X out.zip FILE_ID.DIZ file_id.diz )
  mv "$src/out.zip" "$1"; rm -rf "$src"
}

# area DIR COUNT: COUNT zip archives in DIR, the one the directory search meets
# first (as ls -f reads it) carrying the twins, the others no description; their
# names in the order met go into $met.
area() {
  local dir=$1 i
  mkdir -p "$dir"
  for i in $(seq -w 1 "$2"); do : > "$dir/n$i.zip"; done
  mapfile -t met < <(ls -f "$dir" | grep '\.zip$')
  twin_zip "$dir/${met[0]}"
  for i in "${met[@]:1}"; do mkzip "$dir/$i" -; done
}

# no_twin_text LABEL FILE: neither twin's text reached FILE.
no_twin_text() { check "$1" test -z "$(grep -ail -e upper -e lower "$2")"; }

# Thirteen archives: with JOBS 4 eight are in flight, and the ninth takes the
# scratch directory the twin archive had.
for jobs in 1 4; do
  d=$(fresh "jobs$jobs"); mkdir "$d/t"
  area "$d/d" 13
  cfg "$d" "JOBS $jobs" "TMPDIR t/" "DESCNOFOUND none" "SKIPFILE files.bbs" "$UNZIP_LINE" "$ZIP_LINE"
  run "$d" d/
  check "DIZ2BBS, JOBS $jobs: the twin error line" \
    grep -qE "desc of ${met[0]} .*$TWIN_LINE, file left alone[.][.]" "$d/kelmoor.log"
  expected=
  for n in "${met[@]:1}"; do expected+=$(printf '%-13s %s' "$n" none)$'\r\n'; done
  LC_ALL=C sort "$d/d/files.bbs" > "$ROOT/.got"
  printf '%s' "$expected" | LC_ALL=C sort > "$ROOT/.expected"
  same "DIZ2BBS, JOBS $jobs: every other archive gets the default" "$ROOT/.expected" "$ROOT/.got"
  no_twin_text "DIZ2BBS, JOBS $jobs: no twin's text listed" "$d/d/files.bbs"
  check "DIZ2BBS, JOBS $jobs: scratch removed" test -z "$(ls -A "$d/t")"

  # BBS2DIZ over a list naming every archive: the twin archive is left alone, every
  # other one gets its description.
  list=
  for n in "${met[@]}"; do list+=$(printf '%-13s %s' "$n" "Text of $n")$'\r\n'; done
  printf '%s' "$list" > "$d/d/files.bbs"
  cp "$d/d/${met[0]}" "$ROOT/.twin"
  rm -f "$d/kelmoor.log"
  run "$d" d/ -bbs2diz
  check "BBS2DIZ, JOBS $jobs: the twin error line" \
    grep -qE "desc of d/${met[0]} .*$TWIN_LINE, archive left alone[.][.]" "$d/kelmoor.log"
  check "BBS2DIZ, JOBS $jobs: no archive passed over" test -z "$(grep -F '....skip' "$d/kelmoor.log")"
  same "BBS2DIZ, JOBS $jobs: the twin archive unchanged" "$ROOT/.twin" "$d/d/${met[0]}"
  for n in "${met[@]:1}"; do
    unzip -p "$d/d/$n" file_id.diz > "$ROOT/.got" 2>/dev/null
    same_text "BBS2DIZ, JOBS $jobs: $n described" "Text of $n"$'\r\n' "$ROOT/.got"
  done
  check "BBS2DIZ, JOBS $jobs: scratch removed" test -z "$(ls -A "$d/t")"
done

# TMPDIR empty: the scratch name lies in the current directory, which outlives the
# run (unzip extracts there by default); the twins are gone when the run ends, and
# the next run's archive is its own.
d=$(fresh here)
mkdir "$d/one" "$d/two"
twin_zip "$d/one/TWIN.ZIP"; mkzip "$d/two/PLAIN.ZIP" -
cfg "$d" "DESCNOFOUND none" "SKIPFILE files.bbs" 'DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz"'
run "$d" one/
check "TMPDIR empty: the twin error line" grep -qF "$TWIN_LINE, file left alone.." "$d/kelmoor.log"
check "TMPDIR empty: no description file left" test -z "$(ls "$d" | grep -i '^file_id\.diz$')"
run "$d" two/
same_text "TMPDIR empty: the next run's archive gets the default" "$(printf '%-13s %s' PLAIN.ZIP none)"$'\r\n' "$d/two/files.bbs"

# A TMPDIR of LEN characters (relative, as the configuration line holds it whole):
# the pass's directory kelmoor.XXXXXX/ (15) and file_id.diz (11) behind it must fit
# in 255, else the directory is left alone as for any path too long. (Where it
# fits, the archivers' parameter lines do not: they are not started.)
long_dir() {  # long_dir LEN: a relative directory path of LEN characters, "/" last, made in $d
  local left=$1 path=
  while [ "$left" -gt 0 ]; do
    local n=$((left > 101 ? 100 : left - 1))
    [ $((left - n - 1)) = 1 ] && n=$((n - 1))  # no component of length 0
    path+=$(printf 'L%.0s' $(seq "$n"))/; left=$((left - n - 1))
  done
  mkdir -p "$d/$path"; printf '%s' "$path"
}
d=$(fresh long)
mkdir "$d/area"; mkzip "$d/area/A.ZIP" 'Own\r\n'
for len in 229 230 240 241 248; do
  t=$(long_dir $len)
  check "TMPDIR of $len characters: made" test ${#t} = "$len"
  cfg "$d" "TMPDIR $t" "DESCNOFOUND none" "SKIPFILE files.bbs" "$UNZIP_LINE" "$ZIP_LINE"
  for direction in "" -bbs2diz; do
    rm -f "$d/kelmoor.log" "$d/area/files.bbs"
    [ "$direction" = -bbs2diz ] && printf 'A.ZIP         Listed\r\n' > "$d/area/files.bbs"
    run "$d" area/ $direction
    if [ $len -le 229 ]; then
      check "TMPDIR of $len characters ${direction:-diz2bbs}: the archive looked at" grep -q 'earching for desc of' "$d/kelmoor.log"
      check "TMPDIR of $len characters ${direction:-diz2bbs}: not left alone" test -z "$(grep -F 'left alone' "$d/kelmoor.log")"
    else
      check "TMPDIR of $len characters ${direction:-diz2bbs}: path too long" \
        grep -qF '[err] Path too long, directory left alone: area/' "$d/kelmoor.log"
      check "TMPDIR of $len characters ${direction:-diz2bbs}: no other error line" test "$(grep -c '\[err\]' "$d/kelmoor.log")" = 1
    fi
  done
  check "TMPDIR of $len characters: nothing left in it" test -z "$(find "$d/$t" -mindepth 1 -print -quit)"
done

finish
