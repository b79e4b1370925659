# A disk without a free inode under wine: creating the description file fails as
# a full disk does (101), not with the system's own number, and a list that
# cannot be made there is named in words. Needs a small tmpfs of its own (root);
# skipped when it cannot be mounted.
. "$(dirname "$0")/lib.bash"

M=$ROOT/full
mkdir "$M"
if [ "$(id -u)" != 0 ] || ! mount -t tmpfs -o size=2m,nr_inodes=64 kel-full "$M" 2> /dev/null; then
  echo "SKIP: cannot mount a small tmpfs here (needs root)"
  exit 77
fi
# A wine process that is still ending may hold the mount for a moment.
trap 'cd /; for i in 1 2 3 4 5 6 7 8 9 10; do umount "$M" 2> /dev/null && break; sleep 0.5; done; rm -rf "$ROOT"' EXIT
cd "$M" || exit 2
mkdir c && echo x > c/A.ZIP && printf 'A.ZIP         first\r\n' > c/files.bbs
mkdir d tmp && echo x > d/B.ZIP      # no list yet
: > kelmoor.cfg && : > kelmoor.log && : > out.txt && : > wine-err.txt   # the files the run writes
i=0
while touch "fill.$i" 2> /dev/null; do i=$((i + 1)); done   # every inode taken
kel 'c\' -BBS2DIZ
equals "no free inode: exit code" 101 "$RC"
equals "no free inode: the log's line ends with the message" 1 \
  "$(tail -n 1 kelmoor.log | grep -cE 'searching for desc of c\\[^ ]+Runtime error 101 at [0-9A-F]+'$'\r''$')"
same "no free inode: list unchanged" <(printf 'A.ZIP         first\r\n') c/files.bbs

# DIZ2BBS from a directory with room over one on the full disk: the list that
# cannot be made there is named, and so is a TMPDIR there. (No program starts, so no start can fail under
# wine: an unknown error is this run's own.)
mkdir -p "$ROOT/o/tmp" && cd "$ROOT/o" || exit 2
printf '%s\r\n' "TMPDIR tmp\\" "DEARCHIVER $KELWINW zip \"argv args.txt @File\"" > kelmoor.cfg
KEL_UNKNOWN_EXPECTED=1 kel "$(winpath "$M")\\d\\"
equals "no inode for the list: the error line names it" 1 \
  "$(grep -cF "[err] Disk full writing $(winpath "$M")\\d\\files.bbs"$'\r' kelmoor.log)"
equals "no inode for the list: none made" "" "$(ls "$M/d" | grep -iv '^b.zip$')"
# A TMPDIR there: no scratch directory, the directory left alone.
printf '%s\r\n' "TMPDIR $(winpath "$M")\\tmp\\" "DEARCHIVER $KELWINW zip \"argv args.txt @File\"" > kelmoor.cfg
rm -f kelmoor.log
KEL_UNKNOWN_EXPECTED=1 kel "$(winpath "$M")\\d\\"
equals "no inode for the scratch directory: the error line names TMPDIR" 1 \
  "$(grep -cF "[err] Disk full writing $(winpath "$M")\\tmp\\, can't make scratch directory, directory left alone.."$'\r' kelmoor.log)"

finish
