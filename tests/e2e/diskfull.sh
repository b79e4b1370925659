# A disk without a free inode: a file the program must create fails as a write
# error (101), as a full disk does, and the run-time error stop says so in the log.
# Needs a small tmpfs of its own (root); skipped when it cannot be mounted.
. "$(dirname "$0")/lib/common.bash"
need zip zip || exit 77
need unzip unzip || exit 77

M=$ROOT/full
mkdir "$M"
if [ "$(id -u)" != 0 ] || ! mount -t tmpfs -o size=2m,nr_inodes=64 kel-full "$M" 2> /dev/null; then
  echo "SKIP: cannot mount a small tmpfs here (needs root)"
  exit 77
fi
trap 'umount "$M" 2> /dev/null; rm -rf "$ROOT"' EXIT

d=$M/work
mkdir "$d" "$d/area" "$d/tmp"
mkzip "$d/area/A.ZIP" -
printf 'A.ZIP         The first archive\r\n' > "$d/area/files.bbs"
cfg "$d" 'DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz"' \
  'ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"'
: > "$d/kelmoor.log"
i=0
while touch "$M/fill.$i" 2> /dev/null; do i=$((i + 1)); done   # every inode taken

# BBS2DIZ writes the description file in the current directory (checked use).
run "$d" area/ -bbs2diz
rc_is "no free inode: exit code" 101
check "no free inode: console" grep -qE "searching for desc of area/[^ ]+Runtime error 101 at " "$OUT"
check "no free inode: the log ends with the stop's message" \
  grep -qE 'searching for desc of area/[^ ]+Runtime error 101 at [0-9A-F]+\.'$'\r''$' "$d/kelmoor.log"
same_text "no free inode: list unchanged" $'A.ZIP         The first archive\r\n' "$d/area/files.bbs"

finish
