# One file area holding every format of the sample configuration, run through
# both directions twice with the archiver lines of examples/kelmoor.cfg: each
# archive gets its description once, and the second run changes nothing.
. "$(dirname "$0")/lib/common.bash"
. "$(dirname "$0")/lib/formats.bash"
for p in zip:zip unzip:unzip 7z:p7zip-full arj:arj arc:arc nomarch:nomarch lhasa:lhasa \
  jlha:jlha-utils unar:unar; do
  require "${p%%:*}" "${p#*:}"
done

# The sample's ARCHIVER and DEARCHIVER lines, the commented ones included.
mapfile -t LINES < <(tr -d '\r' < "$(dirname "$0")/../../examples/kelmoor.cfg" |
  sed -nE 's/^(; )?((DE)?ARCHIVER .*)$/\2/p' | while IFS= read -r l; do from_source "$l"; done)
check "sample lines found" test "${#LINES[@]}" -ge 16

pad() { printf '%-14s' "$1"; }
md5_same() { ( cd "$1" && md5sum --quiet -c "$2" ); }  # md5_same DIR SUMS
d=$(fresh mixed); mkdir -p "$d/tmp" "$d/area"

# Per format: NAME1 carries a description (its member named as given), NAME2
# carries none and is listed; the sample adds to no RAR or ZOO archive.
# kind | extension | member name in the described archive | an ARCHIVER serves it
while IFS='|' read -r kind ext member writable; do
  "make_$kind" "$d/area/${kind^^}1.$ext" "${kind^^} one\r\nits second line\r\n" "$member"
  "make_$kind" "$d/area/${kind^^}2.$ext" -
  printf '%s\r\n' "$(pad "${kind^^}2.$ext") Listed ${kind^^}" "$(pad '')listed second line" >> "$d/area/FILES.BBS"
  KINDS+=("$kind:$ext:$writable")
done <<'ROWS'
zip|ZIP|file_id.diz|y
7z|7Z|FILE_ID.DIZ|y
arj|ARJ|File_Id.Diz|y
arc|ARC|FILE_ID.DIZ|y
pak|PAK|file_id.diz|y
lzh|LZH|FILE_ID.DIZ|y
rar|RAR|file_id.diz|n
zoo|ZOO|FILE_ID.DIZ|n
ROWS
echo 'not an archive' > "$d/area/README.TXT"
cp "$d/area/FILES.BBS" "$ROOT/.listed"
( cd "$d/area" && md5sum -- *1.* ) > "$ROOT/.described"
( cd "$d/area" && LC_ALL=C ls -A ) > "$ROOT/.names0"

cfg "$d" "TMPDIR tmp/" "SKIPFILE files.bbs" "${LINES[@]}" "[DIZ2BBS]" "area/" "[END]" "[BBS2DIZ]" "area/"
run "$d"
rc_is "first run" 0

# The list: what it held, then one entry per described archive, in the order
# the directory gave them.
{ cat "$ROOT/.listed"
  sed -nE 's/^.*Searching for desc of ([^ ]+) - ok\r?$/\1/p' "$d/kelmoor.log" | while read -r f; do
    printf '%s\r\n' "$(pad "$f") ${f%%1.*} one" "$(pad '')its second line"
  done; } > "$ROOT/.want"
same "first run: list" "$ROOT/.want" "$d/area/FILES.BBS"
for k in "${KINDS[@]}"; do
  IFS=: read -r kind ext writable <<< "$k"
  n=${kind^^}
  check "first run: ${n}1.$ext imported once" \
    test "$(grep -c "Searching for desc of ${n}1.$ext - ok" "$d/kelmoor.log")" = 1
  if [ "$writable" = y ]; then
    read_diz "$kind" "$d/area/${n}2.$ext" > "$ROOT/.got"
    same_text "first run: ${n}2.$ext got its entry" "Listed $n"$'\r\n'" listed second line"$'\r\n' "$ROOT/.got"
    check "first run: ${n}2.$ext added to once" \
      test "$(grep -c "searching for desc of area/${n}2.$ext, adding desctiption" "$d/kelmoor.log")" = 1
  fi
  check "first run: ${n}1.$ext left as it was" \
    test "$(grep -c "searching for desc of area/${n}1.$ext ....skip" "$d/kelmoor.log")" = 1
done
check "first run: scratch emptied" test -z "$(ls -A "$d/tmp")"
check "first run: described archives unchanged" md5_same "$d/area" "$ROOT/.described"
( cd "$d/area" && LC_ALL=C ls -A ) > "$ROOT/.names1"
same "first run: no file left in the area" "$ROOT/.names0" "$ROOT/.names1"

# The second run finds every description in place and changes no file.
( cd "$d/area" && md5sum -- * ) > "$ROOT/.sums1"
cp "$d/kelmoor.log" "$ROOT/.log1"
run "$d"
rc_is "second run" 0
( cd "$d/area" && md5sum -- * ) > "$ROOT/.sums2"
same "second run: no file changed" "$ROOT/.sums1" "$ROOT/.sums2"
tail -c +$(($(stat -c %s "$ROOT/.log1") + 1)) "$d/kelmoor.log" > "$ROOT/.log2"
check "second run: nothing imported" test "$(grep -c -- ' - ok' "$ROOT/.log2")" = 0
check "second run: nothing added" test "$(grep -c 'adding desctiption' "$ROOT/.log2")" = 0
check "second run: every list entry seen" \
  test "$(grep -c 'already existing' "$ROOT/.log2")" = $((2 * ${#KINDS[@]}))
check "second run: scratch emptied" test -z "$(ls -A "$d/tmp")"
finish
