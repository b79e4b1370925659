# diskfull.sh — a disk without a free inode on the OS/2 build: a list that cannot
# be made there, and a scratch directory that cannot be made in a TMPDIR there,
# are told by name ("Disk full writing ..."), never as an unknown error. Needs a
# small tmpfs of its own (root); skipped when it cannot be mounted.
source "$(dirname "$0")/lib.sh"

mkdir full
if [[ $(id -u) != 0 ]] || ! mount -t tmpfs -o size=1m,nr_inodes=64 kel-os2-full full 2> /dev/null; then
  echo "SKIP: cannot mount a small tmpfs here (needs root)"
  exit 77
fi
trap 'cd /; umount "$T/full"; rm -rf "$T"' EXIT
mkdir full/area full/tmp tmp
(mkdir src && cd src && crlf "Its text" > FILE_ID.DIZ && zip -q ../full/area/A.ZIP FILE_ID.DIZ && cp ../full/area/A.ZIP ../full/area/B.ZIP)
i=0
while touch "full/fill.$i" 2> /dev/null; do i=$((i + 1)); done   # every inode taken

unzip_line="DEARCHIVER $W\\unzipw zip \"-o -qq -C -j @File @FDiz -d @tmpDir\""
crlf "TMPDIR $W\\tmp\\" "$unzip_line" > kelmoor.cfg
"$KELMOOR" "$W\\full\\area\\" > /dev/null
log=$(cat kelmoor.log)
expect_eq "no inode for the list: an error line naming it for each file" 2 \
  "$(grep -cF "[err] Disk full writing $W\\full\\area\\files.bbs"$'\r' <<< "$log")"
expect_eq "no inode for the list: no unknown error" 0 "$(grep -c 'Unknown error' <<< "$log")"
expect_eq "no inode for the list: none made" "" "$(ls full/area | grep -iv '^[ab].zip$')"

rm kelmoor.log
crlf "TMPDIR $W\\full\\tmp\\" "$unzip_line" > kelmoor.cfg
"$KELMOOR" "$W\\full\\area\\" > /dev/null
log=$(cat kelmoor.log)
expect_has "no inode for the scratch directory: the error line names TMPDIR" \
  "[err] Disk full writing $W\\full\\tmp\\, can't make scratch directory, directory left alone.."$'\r' "$log"
expect_eq "no inode for the scratch directory: no unknown error" 0 "$(grep -c 'Unknown error' <<< "$log")"
finish
