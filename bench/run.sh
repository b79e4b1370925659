#!/bin/bash
# kelmoor's passes over file areas of 1,000 and 10,000 zip archives (100,000 with
# --large), each beside its anchor measured in the same run: paired runs, medians.
# Not a test: it prints figures, it never fails on one.
#   bench/run.sh [--quick|--large] [path/to/kelmoor]
# --quick: 1,000 files only; SIZES="500 2000" picks other sizes, REPS the pairs per size,
# CASES="new listed described" the cases (default all three).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
sizes=${SIZES:-1000 10000}
cases=" ${CASES:-new listed described} "
case "${1:-}" in
  --quick) sizes=${SIZES:-1000}; shift ;;
  --large) sizes=${SIZES:-1000 10000 100000}; shift ;;
esac

for tool in zip unzip; do
  command -v $tool > /dev/null || { echo "bench: $tool is needed (apt-get install zip unzip)" >&2; exit 1; }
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
unzip=$(command -v unzip)

work=$(mktemp -d "${TMPDIR:-/tmp}/kelmoor-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
run=$work/run

# One archive with a two-line description file, copied to every name of an area.
mkdir "$work/src"
printf 'A program of the benchmark area.\r\nIts second description line.\r\n' > "$work/src/FILE_ID.DIZ"
head -c 4096 /dev/urandom > "$work/src/PROGRAM.EXE"
(cd "$work/src" && zip -q -X ../described.zip FILE_ID.DIZ PROGRAM.EXE)
for c in 0 1 2 3 4 5 6 7; do cp "$work/described.zip" "$work/described.$c.zip"; done

# measure FILE COMMAND...: runs COMMAND in $run, appends "seconds peak-KB own-peak-KB"
# to FILE (the peak of the command and the archivers it waited for; its own alone).
measure() {
  local file=$1; shift
  (cd "$run" && "$floor" time "$work/one" "$@")
  cat "$work/one" >> "$file"
}

# Resets the area to the state a case starts from: no list, or the full list.
reset_area() {
  rm -rf "$run/tmp" && mkdir "$run/tmp"
  rm -f "$run/area/files.bbs" "$run/kelmoor.log"
  if [ "$1" = listed ]; then cp "$work/list" "$run/area/files.bbs"; fi
}

# median FILE COLUMN
median() { sort -g -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'; }

# pairs NAME N REPS STATE KELMOOR-ARGS -- ANCHOR...: paired runs, kelmoor first in odd
# pairs and second in even ones; prints the case's line.
pairs() {
  local name=$1 n=$2 reps=$3 state=$4; shift 4
  local kargs=() anchor=()
  while [ "$1" != -- ]; do kargs+=("$1"); shift; done
  shift
  anchor=("$@")
  : > "$work/k"; : > "$work/a"; : > "$work/r"
  for ((i = 1; i <= reps; i++)); do
    if ((i % 2)); then
      reset_area "$state"; measure "$work/k" "$kelmoor" "${kargs[@]}"
      reset_area "$state"; measure "$work/a" "${anchor[@]}"
    else
      reset_area "$state"; measure "$work/a" "${anchor[@]}"
      reset_area "$state"; measure "$work/k" "$kelmoor" "${kargs[@]}"
    fi
    paste -d' ' <(tail -1 "$work/k") <(tail -1 "$work/a") | awk '{ print $1 / $4 }' >> "$work/r"
  done
  local ks as ratio kkb akb kown aown
  ks=$(median "$work/k" 1); as=$(median "$work/a" 1); ratio=$(median "$work/r" 1)
  kkb=$(sort -n -k2,2 "$work/k" | tail -1 | cut -d' ' -f2)
  akb=$(sort -n -k2,2 "$work/a" | tail -1 | cut -d' ' -f2)
  kown=$(median "$work/k" 3); aown=$(median "$work/a" 3)
  printf '%7s  %-32s %9.3f %9.3f %7.2f %9s %9s %9s %9s %5s\n' "$n" "$name" "$ks" "$as" "$ratio" "$kkb" "$akb" \
    "$kown" "$aown" "$reps"
  echo "$n $name $ks" >> "$work/times"
}

echo "kelmoor: $kelmoor"
echo "anchors: DIZ2BBS new and BBS2DIZ against $floor (the same unzip starts, posix_spawn, nothing else);"
echo "         the listed pass against copying the list + cat of it + ls -f of the directory"
echo "peaks: the highest of kelmoor (k) and of the anchor (a) with the archivers they wait for;"
echo "       own: the median of the program's own peak (resident memory read every ms), archivers not counted"
printf '%7s  %-32s %9s %9s %7s %9s %9s %9s %9s %5s\n' files case "kelmoor s" "anchor s" ratio "k peak KB" "a peak KB" \
  "k own KB" "a own KB" pairs
: > "$work/times"
for n in $sizes; do
  reps=${REPS:-$(( n >= 100000 ? 1 : n >= 10000 ? 3 : 5 ))}
  rm -rf "$run"; mkdir -p "$run/area"
  # Hard links to a few copies (a file takes at most 65,000 links on ext4).
  for i in $(seq -f '%06g' 1 "$n"); do ln "$work/described.$((10#$i % 8)).zip" "$run/area/P$i.ZIP"; done
  printf 'TMPDIR tmp/\r\nDEARCHIVER %s zip "-o -qq -C -j @File @FDiz -d @tmpDir"\r\nSKIPFILE files.bbs\r\n' \
    "$unzip" > "$run/kelmoor.cfg"
  # The full list, as kelmoor writes it, for the cases that start from it.
  reset_area none
  if ! (cd "$run" && "$kelmoor" area/ > "$work/made.out" 2>&1); then
    echo "bench: the run that makes the list of $n archives failed; its last lines:" >&2
    tail -5 "$work/made.out" >&2
    exit 1
  fi
  cp "$run/area/files.bbs" "$work/list"
  entries=$(grep -c '^P' "$work/list" || true)
  [ "$entries" = "$n" ] || echo "   note: the list holds $entries entries for $n archives"

  case $cases in *" new "*)
    pairs "DIZ2BBS, every archive new" "$n" "$reps" none area/ -- "$floor" diz2bbs area/ tmp/ "$unzip" ;;
  esac
  case $cases in *" listed "*)
    pairs "DIZ2BBS, every archive listed" "$n" "$(( reps * 3 ))" listed area/ -- \
      /bin/sh -c 'cp area/files.bbs tmp/list; cat tmp/list > /dev/null; ls -f area > /dev/null' ;;
  esac
  case $cases in *" described "*)
    pairs "BBS2DIZ, every archive described" "$n" "$reps" listed area/ -BBS2DIZ -- \
      "$floor" bbs2diz area/ tmp/ "$unzip" ;;
  esac
done

# How the listed pass grows with the area: 1.0 is linear, 2.0 quadratic.
awk '/listed/ { t[++k] = $NF; n[k] = $1 }
     END { for (i = 2; i <= k; i++)
             printf "listed pass growth exponent %s to %s files: %.2f\n", n[1], n[i], log(t[i] / t[1]) / log(n[i] / n[1]) }' \
  "$work/times"
