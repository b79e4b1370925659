#!/bin/bash
# JOBS: DIZ2BBS over new archives and BBS2DIZ over undescribed ones with 1, 2, 4, 8
# and as many files in flight as the machine has cores, all in one run, so that each
# speed-up is taken against the JOBS 1 time of the same run. Not a test: it prints,
# it never fails on a figure.
#   bench/jobs.sh [path/to/kelmoor]      N=1000 picks another area size (default 10000)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
n=${N:-10000}
cores=$(nproc)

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

kexe=$(readlink -f "$kelmoor")

work=$(mktemp -d "${TMPDIR:-/tmp}/kelmoor-jobs.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Two areas of n archives: "new" (described, no list) and "old" (undescribed, listed).
mkdir "$work/src" "$work/new" "$work/old"
printf 'A program of the benchmark area.\r\nIts second description line.\r\n' > "$work/src/FILE_ID.DIZ"
head -c 4096 /dev/urandom > "$work/src/PROGRAM.EXE"
(cd "$work/src" && zip -q -X ../described.zip FILE_ID.DIZ PROGRAM.EXE && zip -q -X ../bare.zip PROGRAM.EXE)
for i in $(seq -f '%05g' 1 "$n"); do
  ln "$work/described.zip" "$work/new/P$i.ZIP"
  printf 'P%s.ZIP      Program number %s\r\n' "$i" "$i"
done > "$work/old/FILES.BBS"
for i in $(seq -f '%05g' 1 "$n"); do cp "$work/bare.zip" "$work/old/P$i.ZIP"; done

lines='TMPDIR tmp/\r\nSKIPFILE files.bbs\r\n'
lines+='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"\r\n'
lines+='ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"\r\n'

# run JOBS DIRECTORY [-BBS2DIZ]: one pass on a fresh copy; prints "seconds peakKB",
# the peak being kelmoor's own (its resident memory counted page by page, read every
# 50 ms while it runs; VmHWM is summed from per-CPU counters and may be off by
# megabytes on many cores), not its archivers'.
run() {
  local jobs=$1 dir=$2; shift 2
  rm -rf "$work/run"; mkdir -p "$work/run/tmp"; cp -a "$work/$dir" "$work/run/area"
  printf "JOBS $jobs\r\n$lines" > "$work/run/kelmoor.cfg"
  local start end pid hwm=0 h
  start=$(date +%s.%N)
  (cd "$work/run" && exec "$kelmoor" area/ "$@" > /dev/null 2>&1) &
  pid=$!
  while kill -0 $pid 2> /dev/null; do
    # Only once the subshell has become kelmoor: before, the figure is the shell's.
    [ "$(readlink /proc/$pid/exe 2> /dev/null)" = "$kexe" ] || { sleep 0.01; continue; }
    h=$(awk '/^Rss:/ {print $2}' /proc/$pid/smaps_rollup 2> /dev/null || true)
    [ -n "$h" ] && [ "$h" -gt "$hwm" ] && hwm=$h
    sleep 0.05
  done
  wait $pid || true
  end=$(date +%s.%N)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }') $hwm"
}

values="1 2 4 8"
[ "$cores" -ne 1 ] && [ "$cores" -ne 2 ] && [ "$cores" -ne 4 ] && [ "$cores" -ne 8 ] && values+=" $cores"
echo "kelmoor: $kelmoor; $n archives per area; $cores cores"
printf '%-5s | %-38s | %-38s\n' "" "DIZ2BBS, every archive new" "BBS2DIZ, every archive undescribed"
printf '%-5s | %8s %8s %8s %10s | %8s %8s %8s %10s\n' JOBS s speed-up goal "peak KB" s speed-up goal "peak KB"
for jobs in $values; do
  read -r ds dk <<< "$(run "$jobs" new)"
  entries=$(grep -c '^P' "$work/run/area/files.bbs" || true)
  read -r bs bk <<< "$(run "$jobs" old -BBS2DIZ)"
  [ "$jobs" = 1 ] && { d1=$ds; b1=$bs; }
  goal=$(awk -v j="$jobs" -v c="$cores" 'BEGIN { m = j < c ? j : c; if (m > 8) m = 8; printf "%.2f", 0.75 * m }')
  printf '%-5s | %8s %8s %8s %10s | %8s %8s %8s %10s\n' "$jobs" \
    "$ds" "$(awk -v a="$d1" -v b="$ds" 'BEGIN { printf "%.2f", a / b }')" "$goal" "$dk" \
    "$bs" "$(awk -v a="$b1" -v b="$bs" 'BEGIN { printf "%.2f", a / b }')" "$goal" "$bk"
  [ "$entries" = "$n" ] || echo "   note: JOBS $jobs listed $entries entries for $n archives"
done
