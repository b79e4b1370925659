# Full disks with the real unzip, on small tmpfs mounts (needs root): a full list disk
# never leaves half an entry, and a full scratch disk never lists a cut or empty
# description. Skipped (77) where no tmpfs can be mounted.
. "$(dirname "$0")/lib/common.bash"
require unzip unzip
require zip zip

MOUNTS=()
cleanup() { for m in "${MOUNTS[@]}"; do umount "$m" 2>/dev/null; done; rm -rf "$ROOT"; }
trap cleanup EXIT
# small_disk DIR KB: DIR becomes a tmpfs of KB kilobytes.
small_disk() {
  mkdir -p "$1"
  mount -t tmpfs -o size="$2"k tmpfs "$1" 2>/dev/null || { echo "SKIP: cannot mount a tmpfs (not root?)"; exit 77; }
  MOUNTS+=("$1")
}
# fill DIR: a file that takes every free byte of DIR's disk.
fill() { dd if=/dev/zero of="$1/.fill" bs=1k 2>/dev/null; sync; }
UNZIP_LINE='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'

# A full scratch disk: unzip leaves an empty or cut FILE_ID.DIZ (or none).
d=$(fresh scratch); mkdir "$d/area"
small_disk "$d/tmp" 64
desc=$(printf 'Line %s of a long description\\r\\n' $(seq 200))
mkzip "$d/area/big.zip" "$desc"
mkzip "$d/area/small.zip" 'Small one\r\n'
fill "$d/tmp"
cfg "$d" 'TMPDIR tmp/' 'SKIPFILE files.bbs' 'MAXDESCLINES 200' "$UNZIP_LINE"  # taken whole
run "$d" area/
rc_is "DIZ2BBS, full scratch disk" 1  # files left for a later run
check "DIZ2BBS, full scratch disk: nothing listed" test ! -s "$d/area/files.bbs"
check "DIZ2BBS, full scratch disk: an error line for each file" \
  [ "$(grep -c -E '\[err\] No room for tmp/kelmoor\.[A-Za-z0-9]+/file_id\.diz, file left for a later run\.\.' "$d/kelmoor.log")" = 2 ]
check "DIZ2BBS, full scratch disk: no file ok" [ "$(grep -c -F -- ' - ok' "$d/kelmoor.log")" = 0 ]
rm -f "$d/tmp/.fill"
run "$d" area/
rc_is "DIZ2BBS, room again" 0
check "DIZ2BBS, room again: the whole description of big.zip" \
  [ "$(grep -c 'of a long description' "$d/area/files.bbs")" = 200 ]
check "DIZ2BBS, room again: small.zip listed" grep -q '^small.zip      Small one' "$d/area/files.bbs"

# A full list disk: the entry does not fit; the list keeps every byte it had.
d=$(fresh list); mkdir "$d/tmp"
small_disk "$d/area" 64
mkzip "$d/area/new.zip" "$desc"
printf 'OLD.ZIP  %03990d' 0 > "$d/area/files.bbs"   # 3999 bytes, no line end
cp "$d/area/files.bbs" "$ROOT/.list"
fill "$d/area"
cfg "$d" 'TMPDIR tmp/' 'SKIPFILE files.bbs' 'MAXDESCLINES 200' "$UNZIP_LINE"
run "$d" area/
rc_is "DIZ2BBS, full list disk" 101
same "DIZ2BBS, full list disk: the list as it was" "$ROOT/.list" "$d/area/files.bbs"
check "DIZ2BBS, full list disk: the error in the log" \
  grep -q -F '[err] Error 101 writing area/files.bbs, entry not appended..' "$d/kelmoor.log"
check "DIZ2BBS, full list disk: no ok" [ "$(grep -c -F -- ' - ok' "$d/kelmoor.log")" = 0 ]
rm -f "$d/area/.fill"
run "$d" area/
rc_is "DIZ2BBS, list disk with room" 0
check "DIZ2BBS, list disk with room: the old line ended, the entry whole" \
  [ "$(head -c 4001 "$d/area/files.bbs" | tail -c 2 | od -An -c | tr -d ' ')" = '\r\n' ]
check "DIZ2BBS, list disk with room: 200 lines of the entry" \
  [ "$(grep -c 'of a long description' "$d/area/files.bbs")" = 200 ]

# BBS2DIZ with no inode left in the scratch directory: unzip cannot extract the
# archive's own FILE_ID.DIZ, which must not make it look undescribed (the list's
# text would replace its own). The dearchiver takes the last inodes, then runs unzip.
d=$(fresh inodes); mkdir "$d/area"
mkdir -p "$d/tmp"
mount -t tmpfs -o size=1m,nr_inodes=64 tmpfs "$d/tmp" 2>/dev/null || { echo "SKIP: cannot mount a tmpfs (not root?)"; exit 77; }
MOUNTS+=("$d/tmp")
mkzip "$d/area/own.zip" 'Its own text\r\n'
printf 'own.zip        From the list\r\n' > "$d/area/files.bbs"
cat > "$d/take.sh" <<EOT
#!/bin/sh
i=0; while : > "$d/tmp/.i\$i" 2>/dev/null; do i=\$((i+1)); done
exec /usr/bin/unzip "\$@"
EOT
chmod +x "$d/take.sh"
cfg "$d" 'TMPDIR tmp/' "DEARCHIVER $d/take.sh zip \"-o -qq -C -j @File @FDiz -d @tmpDir\"" \
  'ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"'
run "$d" area/ -BBS2DIZ
rc_is "BBS2DIZ, no inode in the scratch directory" 101
check "BBS2DIZ, no inode in the scratch directory: the archive keeps its own text" \
  [ "$(unzip -p "$d/area/own.zip" FILE_ID.DIZ file_id.diz 2>/dev/null)" = "$(printf 'Its own text\r\n')" ]
rm -f "$d"/tmp/.i*
cfg "$d" 'TMPDIR tmp/' "$UNZIP_LINE" 'ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"'
run "$d" area/ -BBS2DIZ
rc_is "BBS2DIZ, inodes again" 0
check "BBS2DIZ, inodes again: found described" grep -q -F 'own.zip ....skip' "$d/kelmoor.log"

finish
