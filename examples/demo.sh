#!/bin/sh
# Runs kelmoor over a scratch copy of the sample file area, both directions,
# and shows FILES.BBS and every archive's FILE_ID.DIZ before and after.
#   examples/demo.sh [path/to/kelmoor]     (without a path it builds one)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")

for tool in zip unzip iconv; do
  command -v $tool > /dev/null || { echo "demo.sh: $tool is needed (apt-get install zip unzip)" >&2; exit 1; }
done

if [ $# -gt 0 ]; then
  kelmoor=$1
  case $kelmoor in /*) ;; *) kelmoor=$PWD/$kelmoor ;; esac
else
  echo "== building kelmoor in build/demo"
  cmake -S "$repo" -B "$repo/build/demo" -G Ninja -DKEL_PLATFORM=posix -DBUILD_TESTING=OFF > /dev/null
  cmake --build "$repo/build/demo" --target kelmoor > /dev/null
  kelmoor=$repo/build/demo/kelmoor
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelmoor-demo.XXXXXX")
"$here/make-area.sh" "$scratch/area"
mkdir "$scratch/tmp"
cp "$here/kelmoor.cfg" "$scratch/"

# Texts are CP866 with CR LF; show them as UTF-8 text.
show() { tr -d '\r' | iconv -f CP866 -t UTF-8; }
indent() { sed 's/^/    /'; }

state() {
  echo "-- area/FILES.BBS"
  show < "$scratch/area/FILES.BBS" | indent
  for a in "$scratch"/area/*.ZIP; do
    echo "-- FILE_ID.DIZ of area/${a##*/}"
    if unzip -Z1 "$a" | grep -qix 'file_id.diz'; then
      unzip -p -C "$a" file_id.diz | show | indent
    else
      echo "    (none)"
    fi
  done
}

echo "== the sample area before ($scratch)"
state
echo
echo "== kelmoor: [DIZ2BBS] area/, then [BBS2DIZ] area/ (unzip's cautions are its own)"
(cd "$scratch" && "$kelmoor" 2>&1) | show
echo
echo "== the sample area after"
state
echo
echo "The scratch copy stays in $scratch (kelmoor.cfg, kelmoor.log, area/)."
