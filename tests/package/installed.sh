#!/bin/bash
# Runs an installed kelmoor on a fresh copy of the example area with the installed
# sample configuration, and checks both directions' results.
#   installed.sh KELMOOR EXAMPLES-DIR SCRATCH-DIR
set -euo pipefail
kelmoor=$1 examples=$2 scratch=$3
fail() { echo "installed run: $*" >&2; exit 1; }

bash "$examples/make-area.sh" "$scratch/area" >/dev/null
mkdir "$scratch/tmp"
cp "$examples/kelmoor.cfg" "$scratch/"
(cd "$scratch" && "$kelmoor" > console.txt 2>&1) || fail "exit code $?"

list=$scratch/area/FILES.BBS
grep -qE '^DOOM\.ZIP {7}DOOM v1\.9 shareware' "$list" || fail "DOOM.ZIP not imported"
grep -qE $'^TOOLS\\.ZIP {5}No description available\r$' "$list" || fail "TOOLS.ZIP default missing"
[ "$(grep -c '^QUAKE.ZIP' "$list")" = 1 ] || fail "QUAKE.ZIP listed twice"
unzip -p -C "$scratch/area/QUAKE.ZIP" file_id.diz | grep -q 'QUAKE shareware v1.06' \
  || fail "QUAKE.ZIP got no description"
grep -q 'End\.\.' "$scratch/kelmoor.log" || fail "log has no End.."
grep -q 'kelmoor =- \[v0.1.LNX\]: started\.\.' "$scratch/console.txt" || fail "no start line on the console"
echo "installed kelmoor ran both directions on the example area"
