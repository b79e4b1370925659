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
rc_is "DIZ2BBS twice" 1  # a file left alone
same_text "DIZ2BBS twice: one entry, the long name left out" "$fits Fits"$'\r\n' "$d/area/files.bbs"
check "DIZ2BBS: error line for the long name" \
  sh -c "[ \"\$(grep -c '\[err\] Path too long, file left alone: area/LLL' '$d/kelmoor.log')\" = 2 ]"
check "DIZ2BBS: the name that fits is listed on the second pass" \
  grep -q "$fits - already existing" "$d/kelmoor.log"

# BBS2DIZ: the archive that fits gets its entry back once its description is gone.
zip -q -d "$d/area/$fits" FILE_ID.DIZ
cp "$d/area/$long" "$ROOT/.before"
run "$d" area/ -BBS2DIZ
rc_is "BBS2DIZ" 1
unzip -p -C "$d/area/$fits" file_id.diz > "$ROOT/.diz" 2>/dev/null
same_text "BBS2DIZ: description of the name that fits" "Fits"$'\r\n' "$ROOT/.diz"
same "BBS2DIZ: the long name's archive unchanged" "$ROOT/.before" "$d/area/$long"
check "BBS2DIZ: error line for the long name" grep -q '\[err\] Path too long, file left alone: area/LLL' "$OUT"

# Directories whose paths do not fit: one of 248 characters, where the list's path
# (files.bbs behind it) would be cut to ".../files.b", and one of 274 given as the
# argument, which would be cut to 255. Both are left alone with an error line.
d=$(fresh longdir)
mkdir "$d/tmp"
seg=$(printf 'S%.0s' $(seq 120))
dir248="$seg/$(printf 'T%.0s' $(seq 126))/"    # 120 + 1 + 126 + 1 = 248
dir274="$seg/$(printf 'U%.0s' $(seq 152))/"    # 274
mkdir -p "$d/$dir248" "$d/$dir274" "$d/${dir274:0:255}"
for x in "$dir248" "$dir274" "${dir274:0:255}"; do mkzip "$d/$x/a.zip" 'A\r\n'; done
cfg "$d" 'TMPDIR tmp/' 'DESCNOFOUND "none"' \
  'DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"' \
  'ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"'
for x in "$dir248" "$dir274"; do
  for direction in "" -BBS2DIZ; do
    rm -f "$d/kelmoor.log"
    run "$d" "$x" $direction
    rc_is "${#x} characters $direction" 1
    check "${#x} characters $direction: error line" grep -q -F '[err] Path too long, directory left alone: SSS' "$d/kelmoor.log"
    check "${#x} characters $direction: no file looked at" sh -c "! grep -q 'earching for desc' '$d/kelmoor.log'"
  done
done
check "no list under a cut name" test -z "$(find "$d" -name 'files.b*' -print -quit)"
unzip -p -C "$d/${dir274:0:255}/a.zip" file_id.diz > "$ROOT/.diz" 2>/dev/null
same_text "the directory of the cut name unchanged" "A"$'\r\n' "$ROOT/.diz"

finish
