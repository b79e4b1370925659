# A disk without a free inode: a file the program must create fails as a write
# error (101), as a full disk does, and the run-time error stop says so in the log;
# where a pass leaves a file or directory alone for it, the error line says
# "Disk full writing" and names what could not be made.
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
mkdir "$M/new" "$M/tmp"
mkzip "$M/new/B.ZIP" 'B\r\n'
mkzip "$M/new/C.ZIP" 'C\r\n'
i=0
while touch "$M/fill.$i" 2> /dev/null; do i=$((i + 1)); done   # every inode taken

# BBS2DIZ writes the description file in the current directory (checked use).
run "$d" area/ -bbs2diz
rc_is "no free inode: exit code" 101
check "no free inode: console" grep -qE "searching for desc of area/[^ ]+Runtime error 101 at " "$OUT"
check "no free inode: the log ends with the stop's message" \
  grep -qE 'searching for desc of area/[^ ]+Runtime error 101 at [0-9A-F]+\.'$'\r''$' "$d/kelmoor.log"
same_text "no free inode: list unchanged" $'A.ZIP         The first archive\r\n' "$d/area/files.bbs"

# DIZ2BBS from a directory with room, over one on the full disk: the list cannot
# be made, which each file's error line says by the list's name.
o=$(fresh outside)
mkdir "$o/tmp"
UNZIP_LINE='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'
cfg "$o" "TMPDIR tmp/" "$UNZIP_LINE"
run "$o" "$M/new/"
check "no inode for the list: an error line naming it for each file" \
  test "$(grep -c "\[err\] Disk full writing $M/new/files.bbs"$'\r''$' "$o/kelmoor.log")" = 2
check "no inode for the list: no unknown error" test "$(grep -c 'Unknown error' "$o/kelmoor.log")" = 0
check "no inode for the list: none made" test ! -e "$M/new/files.bbs"

# A TMPDIR on the full disk: no scratch directory, the directory left alone.
rm -f "$o/kelmoor.log"
cfg "$o" "TMPDIR $M/tmp/" "$UNZIP_LINE"
run "$o" "$M/new/"
check "no inode for the scratch directory: the error line names TMPDIR" \
  grep -qF "[err] Disk full writing $M/tmp/, can't make scratch directory, directory left alone.."$'\r' "$o/kelmoor.log"
check "no inode for the scratch directory: no unknown error" test "$(grep -c 'Unknown error' "$o/kelmoor.log")" = 0

finish
