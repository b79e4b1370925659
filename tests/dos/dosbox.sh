#!/bin/bash
# dosbox.sh DIR BATCH — runs the DOS batch file BATCH (a name inside DIR) in a
# headless dosbox with DIR as drive C: and waits for it to end. A third
# argument names a FAT floppy image to attach as drive A:.
set -eu
dir=$1 batch=$2 image=${3:-}
conf=$(mktemp)
trap 'rm -f "$conf"' EXIT
{
  echo "[sdl]"; echo "output=surface"
  echo "[cpu]"; echo "cycles=max"
  echo "[mixer]"; echo "nosound=true"
  echo "[dos]"; echo "keyboardlayout=none"
  echo "[autoexec]"
  echo "mount c \"$dir\""
  [ -n "$image" ] && echo "imgmount a \"$image\" -t floppy"
  echo "c:"
  echo "call $batch"
  echo "exit"
} >"$conf"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 \
  dosbox -conf "$conf" -noconsole -exit >/dev/null 2>&1 || {
  echo "dosbox did not end in time" >&2; exit 1; }
