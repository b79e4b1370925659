# Names near the 255-character limit of a path, with the real zip and unzip:
# one that fits is listed once and gets its description back; one whose path
# would have to be cut is left alone with an error line, on every pass.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip

d=$(fresh long)
mkdir "$d/area" "$d/tmp"
fits=$(printf 'F%.0s' $(seq 150)).zip        # long, but it and its parameter lines fit
long=$(printf 'L%.0s' $(seq 247)).zip        # "area/" + 251 = 256 characters
mkzip "$d/area/$fits" 'Fits\r\n'
mkzip "$d/area/$long" 'Too long\r\n'
: > "$d/area/files.bbs"
cfg "$d" 'TMPDIR tmp/' 'DESCNOFOUND "none"' 'SKIPFILE files.bbs' \
  'DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"' \
  'ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"'

run "$d" area/
run "$d" area/
rc_is "DIZ2BBS twice" 0
same_text "DIZ2BBS twice: one entry, the long name left out" "$fits Fits"$'\r\n' "$d/area/files.bbs"
check "DIZ2BBS: error line for the long name" \
  sh -c "[ \"\$(grep -c '\[err\] Path too long, file left alone: area/LLL' '$d/kelmoor.log')\" = 2 ]"
check "DIZ2BBS: the name that fits is listed on the second pass" \
  grep -q "$fits - already existing" "$d/kelmoor.log"

# BBS2DIZ: the archive that fits gets its entry back once its description is gone.
zip -q -d "$d/area/$fits" FILE_ID.DIZ
cp "$d/area/$long" "$ROOT/.before"
run "$d" area/ -BBS2DIZ
rc_is "BBS2DIZ" 0
unzip -p -C "$d/area/$fits" file_id.diz > "$ROOT/.diz" 2>/dev/null
same_text "BBS2DIZ: description of the name that fits" "Fits"$'\r\n' "$ROOT/.diz"
same "BBS2DIZ: the long name's archive unchanged" "$ROOT/.before" "$d/area/$long"
check "BBS2DIZ: error line for the long name" grep -q '\[err\] Path too long, file left alone: area/LLL' "$OUT"

finish
