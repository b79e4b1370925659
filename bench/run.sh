#!/bin/bash
# Figures for kelmoor over file areas of 100, 1,000 and 10,000 archives, each
# beside the bare cost of the same work. Not a test: it prints, it never fails
# on a figure.
#   bench/run.sh [--quick] [path/to/kelmoor]
# --quick leaves out the 10,000-file area. SIZES="100 500" picks other sizes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
sizes=${SIZES:-100 1000 10000}
if [ "${1:-}" = --quick ]; then sizes=${SIZES:-100 1000}; shift; fi

for tool in zip unzip /usr/bin/time; do
  command -v $tool > /dev/null || { echo "bench: $tool is needed (apt-get install zip unzip time)" >&2; exit 1; }
done
if [ $# -gt 0 ]; then
  kelmoor=$1; case $kelmoor in /*) ;; *) kelmoor=$PWD/$kelmoor ;; esac
else
  cmake -S "$repo" -B "$repo/build/bench" -G Ninja -DKEL_PLATFORM=posix -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build "$repo/build/bench" --target kelmoor > /dev/null
  kelmoor=$repo/build/bench/kelmoor
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kelmoor-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One archive with a description file, copied to every name of an area.
mkdir "$work/src"
printf 'A program of the benchmark area.\r\nIts second description line.\r\n' > "$work/src/FILE_ID.DIZ"
head -c 4096 /dev/urandom > "$work/src/PROGRAM.EXE"
(cd "$work/src" && zip -q -X ../described.zip FILE_ID.DIZ PROGRAM.EXE)

unzip_line='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'

# measure N COMMAND...: runs COMMAND in $work/run; prints "seconds ms/file peakKB".
measure() {
  local n=$1; shift
  (cd "$work/run" && /usr/bin/time -o "$work/time" -f '%e %M' "$@" > /dev/null 2>&1) || true
  read -r secs kb < "$work/time"
  awk -v s="$secs" -v n="$n" -v kb="$kb" 'BEGIN { printf "%9.2f %9.3f %9d", s, s * 1000 / n, kb }'
}
row() { printf '%7s  %-34s %s   | %-28s %s\n' "$1" "$2" "$3" "$4" "$5"; }

printf '%7s  %-34s %9s %9s %9s   | %-28s %9s %9s %9s\n' files "kelmoor" "s" "ms/file" "peak KB" \
  "bare reference" "s" "ms/file" "peak KB"
for n in $sizes; do
  rm -rf "$work/run"; mkdir -p "$work/run/area" "$work/run/tmp"
  for i in $(seq -f '%05g' 1 "$n"); do cp "$work/described.zip" "$work/run/area/P$i.ZIP"; done
  printf 'TMPDIR tmp/\r\n%s\r\nSKIPFILE files.bbs\r\n' "$unzip_line" > "$work/run/kelmoor.cfg"

  # 1. Every archive new: one unzip start per file plus an append to the list.
  k=$(measure "$n" "$kelmoor" area/)
  cat > "$work/loop.sh" <<'LOOP'
for f in area/*.ZIP; do /usr/bin/unzip -o -qq -C -j "$f" file_id.diz -d tmp/; rm -f tmp/FILE_ID.DIZ; done
LOOP
  r=$(measure "$n" bash "$work/loop.sh")
  row "$n" "DIZ2BBS, every archive new" "$k" "unzip loop, same starts" "$r"

  # 2. Every archive listed: nothing runs, the snapshot is read per file.
  k=$(measure "$n" "$kelmoor" area/)
  r=$(measure "$n" sh -c 'cat area/files.bbs > /dev/null; ls -f area > /dev/null')
  row "$n" "DIZ2BBS, every archive listed" "$k" "cat list + directory list" "$r"

  # 3. Every archive described: one unzip start per file, then " ....skip".
  k=$(measure "$n" "$kelmoor" area/ -BBS2DIZ)
  row "$n" "BBS2DIZ, every archive described" "$k" "(unzip loop above)" "$(printf '%29s' '')"
  entries=$(grep -c '^P' "$work/run/area/files.bbs" || true)
  [ "$entries" = "$n" ] || echo "   note: the list holds $entries entries for $n archives"
done
echo "kelmoor: $kelmoor"
