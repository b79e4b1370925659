# jobs.sh — JOBS 8 on the OS/2 build against JOBS 1, with real unzip: DIZ2BBS
# over twelve archives writes the same list and log, and the pass does not fall
# back to one file at a time (each of its sixteen files in flight gets a
# scratch directory of its own).
source "$(dirname "$0")/lib.sh"

mkdir -p pristine/Area src
for n in 1 2 3 4 5 6 7 8 9 10 11 12; do
  rm -f src/*
  crlf "payload $n" > src/README.TXT
  [ $((n % 3)) = 0 ] || crlf "Game $n" "line two" > src/FILE_ID.DIZ
  (cd src && zip -q "../pristine/Area/G$n.ZIP" ./*)
done

# result JOBS: the list and the log of a DIZ2BBS pass on a fresh copy.
result() {
  rm -rf Area tmp kelmoor.log && cp -a pristine/Area Area && mkdir tmp
  cat > kelmoor.cfg <<CFG
JOBS $1
TMPDIR "$W\\tmp\\"
DESCNOFOUND "No description"
DEARCHIVER $W\\unzipw zip "-o -qq -C -j @File @FDiz -d @tmpDir"
SKIPFILE files.bbs
[DIZ2BBS]
$W\\area\\
CFG
  "$KELMOOR" > /dev/null; rc=$?
  expect_eq "JOBS $1: exit code" 0 "$rc"
  expect_eq "JOBS $1: scratch directories gone" "" "$(ls tmp)"
  { cat Area/files.bbs; sed -E 's/^ [0-9.]{8} [0-9:]{8} //' kelmoor.log; } > "result.$1"
}

result 1
result 8
expect_eq "JOBS 8 gives what JOBS 1 gives" "$(cat result.1)" "$(cat result.8)"
expect_eq "JOBS 8 did not fall back" 0 "$(grep -c 'one file at a time' kelmoor.log)"
expect_eq "twelve entries" 12 "$(grep -c '^G[0-9]*\.ZIP ' Area/files.bbs)"
finish
