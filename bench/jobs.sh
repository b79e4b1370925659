#!/bin/bash
# JOBS: DIZ2BBS over new archives and BBS2DIZ over undescribed ones with 1, 2, 4, 8
# and as many files in flight as the machine has cores, all in one run, so that each
# speed-up is taken against the JOBS 1 time of the same run. Beside each, the floor:
# the same archiver starts with as many in flight and nothing else (bench/floor.c),
# run in pairs with kelmoor, each first in turn; what the machine itself gives at n
# is the floor's speed-up. Then a night's section as sysops have it: DIRS directories,
# each with UPLOADS new archives and LISTED ones its files.bbs lists already, run as
# one [DIZ2BBS] section, beside the floor over the same directories with one queue
# for all. Not a test: it prints, it never fails on a figure.
#   bench/jobs.sh [--quick] [path/to/kelmoor]
#       N=1000 picks another area size (default 10000), REPS=3 the pairs per JOBS
#       value (default 1), DIRS=300 UPLOADS=3 LISTED=40 the section (the defaults),
#       CASES="dir section" the cases run (both by default); --quick takes N=1000
#       and DIRS=100 unless they are given, a run of well under a minute
set -eu
quick=0
[ "${1:-}" = --quick ] && { quick=1; shift; }
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
n=${N:-10000} dirs=${DIRS:-300}
[ $quick = 1 ] && { n=${N:-1000}; dirs=${DIRS:-100}; }
uploads=${UPLOADS:-3} listedn=${LISTED:-40} cases=${CASES:-dir section}
cores=$(nproc)

for tool in zip unzip /usr/bin/time; do
  command -v $tool > /dev/null || { echo "bench: $tool is needed (apt-get install zip unzip time)" >&2; exit 1; }
done
cmake -S "$repo" -B "$repo/build/bench" -G Ninja -DKEL_PLATFORM=posix -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$repo/build/bench" --target kelmoor kelmoor_floor > /dev/null
floor=$repo/build/bench/kelmoor_floor
if [ $# -gt 0 ]; then
  kelmoor=$1; case $kelmoor in /*) ;; *) kelmoor=$PWD/$kelmoor ;; esac
else
  kelmoor=$repo/build/bench/kelmoor
fi
reps=${REPS:-1}

kexe=$(readlink -f "$kelmoor")

work=$(mktemp -d "${TMPDIR:-/tmp}/kelmoor-jobs.XXXXXX")
trap 'rm -rf "$work"' EXIT

has() { case " $cases " in *" $1 "*) return 0 ;; esac; return 1; }

mkdir "$work/src"
printf 'A program of the benchmark area.\r\nIts second description line.\r\n' > "$work/src/FILE_ID.DIZ"
head -c 4096 /dev/urandom > "$work/src/PROGRAM.EXE"
(cd "$work/src" && zip -q -X ../described.zip FILE_ID.DIZ PROGRAM.EXE && zip -q -X ../bare.zip PROGRAM.EXE)
# Two areas of n archives: "new" (described, no list) and "old" (undescribed, listed).
if has dir; then
  mkdir "$work/new" "$work/old"
  for i in $(seq -f '%05g' 1 "$n"); do
    ln "$work/described.zip" "$work/new/P$i.ZIP"
    printf 'P%s.ZIP      Program number %s\r\n' "$i" "$i"
  done > "$work/old/FILES.BBS"
  for i in $(seq -f '%05g' 1 "$n"); do cp "$work/bare.zip" "$work/old/P$i.ZIP"; done
fi
# The section: dirs directories, each with its uploads (described, not listed) and
# its listed archives (in its files.bbs, with their entries); "dirs.txt" names them.
# Each directory's archives are links to a copy of its own: a file takes 65,000
# links at most, and every run's copy links them again.
if has section; then
  mkdir "$work/section"
  for d in $(seq -f '%04g' 1 "$dirs"); do
    mkdir "$work/section/D$d"
    cp "$work/described.zip" "$work/section/D$d/.zip"
    for i in $(seq -f '%03g' 1 "$listedn"); do
      ln "$work/section/D$d/.zip" "$work/section/D$d/L$i.ZIP"
      printf 'L%s.ZIP      Listed program %s of directory %s\r\n' "$i" "$i" "$d"
    done > "$work/section/D$d/files.bbs"
    for i in $(seq -f '%03g' 1 "$uploads"); do ln "$work/section/D$d/.zip" "$work/section/D$d/U$i.ZIP"; done
    rm "$work/section/D$d/.zip"
    echo "area/D$d/"
  done > "$work/dirs.txt"
fi

lines='TMPDIR tmp/\r\nSKIPFILE files.bbs\r\n'
lines+='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"\r\n'
lines+='ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"\r\n'

# Each timed run starts with the data of the runs before it written out (sync): a
# BBS2DIZ pass leaves 10,000 rewritten archives, and their writeback would otherwise
# fall into whichever pass comes next.
# run JOBS DIRECTORY [-BBS2DIZ]: one pass on a fresh copy; prints "seconds peakKB",
# the peak being kelmoor's own (its resident memory counted page by page, read every
# 50 ms while it runs; VmHWM is summed from per-CPU counters and may be off by
# megabytes on many cores), not its archivers'.
run() {
  local jobs=$1 dir=$2; shift 2
  rm -rf "$work/run"; mkdir -p "$work/run/tmp"; cp -a "$work/$dir" "$work/run/area"
  printf "JOBS $jobs\r\n$lines" > "$work/run/kelmoor.cfg"
  sync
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

# floor JOBS MODE DIRECTORY [ZIP]: the floor's pass on a fresh copy; prints its seconds.
floor() {
  local jobs=$1 mode=$2 dir=$3; shift 3
  rm -rf "$work/run"; mkdir -p "$work/run/tmp"; cp -a "$work/$dir" "$work/run/area"
  sync
  local start end
  start=$(date +%s.%N)
  (cd "$work/run" && "$floor" "$mode" area/ tmp/ /usr/bin/unzip "$@" "$jobs" > /dev/null 2>&1)
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}

# A fresh copy of the section in run/area: the archives linked, the lists copied.
section_copy() {
  rm -rf "$work/run"; mkdir -p "$work/run/tmp"; cp -al "$work/section" "$work/run/area"
  for f in "$work/run/area"/*/files.bbs; do cp --remove-destination "$work/section/${f#$work/run/area/}" "$f"; done
  sync
}

# srun JOBS: kelmoor in section mode over the section; prints "seconds own-cpu
# children-cpu" (kelmoor's own processor seconds and its archivers').
srun() {
  section_copy
  { printf "JOBS $1\r\n$lines[DIZ2BBS]\r\n"; sed 's/$/\r/' "$work/dirs.txt"; printf '[END]\r\n'; } > "$work/run/kelmoor.cfg"
  (cd "$work/run" && "$floor" cpu "$work/cpu" "$kelmoor")
  cat "$work/cpu"
}

# sfloor JOBS: the floor over the same directories, one queue for all; the same figures.
sfloor() {
  section_copy
  (cd "$work/run" && "$floor" cpu "$work/cpu" "$floor" diz2bbs "@$work/dirs.txt" tmp/ /usr/bin/unzip "$1")
  cat "$work/cpu"
}

# median [DECIMALS]: the median of the numbers on standard input
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk -v d="${1:-2}" '{ v[NR] = $1 } END { printf "%." d "f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

values="1 2 4 8"
[ "$cores" -ne 1 ] && [ "$cores" -ne 2 ] && [ "$cores" -ne 4 ] && [ "$cores" -ne 8 ] && values+=" $cores"
echo "kelmoor: $kelmoor; floor: $floor; $cores cores; $reps pair(s) per value"
echo "s: median seconds; speed-up: against JOBS 1 of the same program; x floor: median of the pairs' kelmoor/floor"
if has dir; then
echo
echo "One directory, $n archives"
printf '%-4s | %-51s | %-51s\n' "" "DIZ2BBS, every archive new" "BBS2DIZ, every archive undescribed"
printf '%-4s | %6s %8s %6s %8s %7s %6s %7s | %6s %8s %6s %8s %7s %6s %7s\n' JOBS \
  s speed-up floor speed-up "x floor" goal "peak KB" s speed-up floor speed-up "x floor" goal "peak KB"
for jobs in $values; do
  dk_all="" df_all="" dr_all="" bk_all="" bf_all="" br_all="" dpeak=0 bpeak=0
  # The first pass after one of the other direction runs slower here, whichever
  # program runs it (by a fifth at JOBS 8): each direction's pairs come together,
  # behind one pass of that direction that is not timed.
  floor "$jobs" diz2bbs new > /dev/null
  for pair in $(seq "$reps"); do
    if [ $((pair % 2)) = 1 ]; then
      read -r ds dk <<< "$(run "$jobs" new)"; entries=$(grep -c '^P' "$work/run/area/files.bbs" || true)
      dfs=$(floor "$jobs" diz2bbs new)
    else
      dfs=$(floor "$jobs" diz2bbs new)
      read -r ds dk <<< "$(run "$jobs" new)"; entries=$(grep -c '^P' "$work/run/area/files.bbs" || true)
    fi
    [ "$entries" = "$n" ] || echo "   note: JOBS $jobs listed $entries entries for $n archives"
    dk_all+=" $ds" df_all+=" $dfs" dr_all+=" $(ratio "$ds" "$dfs")"
    [ "$dk" -gt "$dpeak" ] && dpeak=$dk
  done
  floor "$jobs" describe old /usr/bin/zip > /dev/null
  for pair in $(seq "$reps"); do
    if [ $((pair % 2)) = 1 ]; then
      read -r bs bk <<< "$(run "$jobs" old -BBS2DIZ)"
      bfs=$(floor "$jobs" describe old /usr/bin/zip)
    else
      bfs=$(floor "$jobs" describe old /usr/bin/zip)
      read -r bs bk <<< "$(run "$jobs" old -BBS2DIZ)"
    fi
    bk_all+=" $bs" bf_all+=" $bfs" br_all+=" $(ratio "$bs" "$bfs")"
    [ "$bk" -gt "$bpeak" ] && bpeak=$bk
  done
  ds=$(median <<< "$dk_all") dfs=$(median <<< "$df_all") bs=$(median <<< "$bk_all") bfs=$(median <<< "$bf_all")
  [ "$jobs" = 1 ] && { d1=$ds; df1=$dfs; b1=$bs; bf1=$bfs; }
  goal=$(awk -v j="$jobs" -v c="$cores" 'BEGIN { m = j < c ? j : c; if (m > 8) m = 8; printf "%.2f", 0.75 * m }')
  printf '%-4s | %6s %8s %6s %8s %7s %6s %7s | %6s %8s %6s %8s %7s %6s %7s\n' "$jobs" \
    "$ds" "$(ratio "$d1" "$ds")" "$dfs" "$(ratio "$df1" "$dfs")" "$(median <<< "$dr_all")" "$goal" "$dpeak" \
    "$bs" "$(ratio "$b1" "$bs")" "$bfs" "$(ratio "$bf1" "$bfs")" "$(median <<< "$br_all")" "$goal" "$bpeak"
done
fi

if has section; then
echo
echo "A [DIZ2BBS] section: $dirs directories, each $uploads new archives and $listedn listed ($((dirs * uploads)) archives to describe)"
echo "own us/file: kelmoor's own processor time per new archive (median), without its archivers'; the floor's beside"
printf '%-4s | %6s %8s %6s %8s %7s | %11s %11s\n' JOBS s speed-up floor speed-up "x floor" "own us/file" "floor's"
for jobs in $values; do
  k_all="" f_all="" r_all="" kc_all="" fc_all=""
  for pair in $(seq "$reps"); do
    if [ $((pair % 2)) = 1 ]; then
      read -r ks kc _ <<< "$(srun "$jobs")"
      entries=$(cat "$work/run/area"/*/files.bbs | grep -c '^U' || true)
      read -r fs fc _ <<< "$(sfloor "$jobs")"
    else
      read -r fs fc _ <<< "$(sfloor "$jobs")"
      read -r ks kc _ <<< "$(srun "$jobs")"
      entries=$(cat "$work/run/area"/*/files.bbs | grep -c '^U' || true)
    fi
    [ "$entries" = $((dirs * uploads)) ] || echo "   note: JOBS $jobs listed $entries entries for $((dirs * uploads)) uploads"
    k_all+=" $ks" f_all+=" $fs" r_all+=" $(ratio "$ks" "$fs")"
    kc_all+=" $(awk -v c="$kc" -v n=$((dirs * uploads)) 'BEGIN { printf "%.1f", c * 1e6 / n }')"
    fc_all+=" $(awk -v c="$fc" -v n=$((dirs * uploads)) 'BEGIN { printf "%.1f", c * 1e6 / n }')"
  done
  ks=$(median 3 <<< "$k_all") fs=$(median 3 <<< "$f_all")
  [ "$jobs" = 1 ] && { k1=$ks; f1=$fs; }
  printf '%-4s | %6s %8s %6s %8s %7s | %11s %11s\n' "$jobs" "$ks" "$(ratio "$k1" "$ks")" "$fs" "$(ratio "$f1" "$fs")" \
    "$(median <<< "$r_all")" "$(median 0 <<< "$kc_all")" "$(median 0 <<< "$fc_all")"
done
fi
