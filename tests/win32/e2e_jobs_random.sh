# JOBS 8 on Win32 against JOBS 1, with the real unzip started through kelwin:
# DIZ2BBS over twelve archives writes the same list and the same log, and the
# pass does not fall back to one file at a time (each of its sixteen files in
# flight gets a scratch directory of its own).
. "$(dirname "$0")/lib.bash"
require zip zip

UNZIP="DEARCHIVER $KELWINW zip \"run Z:\\usr\\bin\\unzip -o -qq -C -j @File @FDiz -d @tmpDir\""
mkdir -p pristine/area
for n in 1 2 3 4 5 6 7 8 9 10 11 12; do
  dir=$(mktemp -d "$ROOT/.zip.XXXXXX")
  echo "payload $n" > "$dir/readme.txt"
  [ $((n % 3)) = 0 ] || printf 'Game %s\r\nline two\r\n' "$n" > "$dir/FILE_ID.DIZ"
  (cd "$dir" && zip -q -X "$ROOT/pristine/area/G$n.ZIP" ./*) && rm -rf "$dir"
done

# result JOBS: the list and the log of a DIZ2BBS pass on a fresh copy.
result() {
  rm -rf area tmp kelmoor.log && cp -a pristine/area area && mkdir tmp
  printf '%s\r\n' "JOBS $1" "$UNZIP" "TMPDIR tmp\\" "DESCNOFOUND No description" \
    "SKIPFILE FILES.BBS" "[DIZ2BBS]" "$ROOTW\\area\\" > kelmoor.cfg
  kel
  equals "JOBS $1: exit code" 0 "$RC"
  equals "JOBS $1: the scratch directories are gone" "" "$(ls -A tmp)"
  { cat area/files.bbs; masked kelmoor.log; } > "result.$1"
}

result 1
result 8
same "JOBS 8 gives what JOBS 1 gives" result.1 result.8
equals "JOBS 8 did not fall back" 0 "$(grep -c 'one file at a time' kelmoor.log)"
equals "twelve entries" 12 "$(grep -c '^G[0-9]*\.ZIP ' area/files.bbs)"
finish
