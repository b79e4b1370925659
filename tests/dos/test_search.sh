#!/bin/bash
# Directory search against DOS itself: attribute masks on a FAT image (hidden,
# system and read-only files, directories), independent nested searches, and
# a directory that holds only subdirectories.
source "$(dirname "$0")/lib.sh"
require mformat mtools

image=$work/FLOPPY.IMG
mformat -i "$image" -f 1440 -v KELVOL -C ::
printf 'x' >"$work/one"
for name in PLAIN.ARC HIDDEN.ARC SYSTEM.ARC RDONLY.ARC; do mcopy -i "$image" "$work/one" "::$name"; done
mattrib -i "$image" +h ::HIDDEN.ARC
mattrib -i "$image" +s ::SYSTEM.ARC
mattrib -i "$image" +r ::RDONLY.ARC
mmd -i "$image" ::SUB ::ONLYDIRS ::ONLYDIRS/INNER

dos_case ALL32 'A:\' 'C:\LAYER.EXE A:\*.* 32'
dos_case ALL63 'A:\' 'C:\LAYER.EXE A:\*.* 63'
dos_case HID32 'A:\' 'C:\LAYER.EXE A:\HIDDEN.ARC 32'
dos_case HID63 'A:\' 'C:\LAYER.EXE A:\HIDDEN.ARC 63'
dos_case DIR32 'A:\' 'C:\LAYER.EXE A:\SUB 32'
dos_case DIR63 'A:\' 'C:\LAYER.EXE A:\SUB 63'
dos_case ONLY32 'A:\' 'C:\LAYER.EXE A:\ONLYDIRS\*.* 32'
dos_case NOPATH 'A:\' 'C:\LAYER.EXE A:\NOWHERE\*.* 63'
dos_case HEAP 'C:\' 'C:\LAYER.EXE'
run_dosbox

# name, attribute (hex), "+" when the nested exact-name search found it too
check "mask 32: ordinary files only, read-only kept" \
  "$(printf 'PLAIN.ARC 20 +\r\nRDONLY.ARC 21 +\r\nend 12\r\n.')" "$(content ALL32.OUT)"
all63=$(content ALL63.OUT)
for entry in 'PLAIN.ARC 20 +' 'HIDDEN.ARC 22 +' 'SYSTEM.ARC 24 +' 'RDONLY.ARC 21 +' 'SUB 10 +' 'ONLYDIRS 10 +'; do
  check_has "mask 63 lists $entry" "$entry"$'\r\n' "$all63"
done
check_has "mask 63 ends with no more files" $'end 12\r\n.' "$all63"
check "exact hidden name, mask 32: no more files" "$(printf 'end 12\r\n.')" "$(content HID32.OUT)"
check "exact hidden name, mask 63" "$(printf 'HIDDEN.ARC 22 +\r\nend 12\r\n.')" "$(content HID63.OUT)"
check "directory name, mask 32: no more files" "$(printf 'end 12\r\n.')" "$(content DIR32.OUT)"
check "directory name, mask 63" "$(printf 'SUB 10 +\r\nend 12\r\n.')" "$(content DIR63.OUT)"
check "only subdirectories, mask 32, fails at once" "$(printf 'end 12\r\n.')" "$(content ONLY32.OUT)"
check_match "missing path" $'^end 0[23]\r\n.$' "$(content NOPATH.OUT)"

# The heap: 4128 bytes in 8-byte granules hold sixteen 256-byte blocks.
heap=$(content HEAP.OUT)
check_match "sixteen blocks, then the stop" $'block 10\r\nRuntime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n.$' "$heap"
check "no seventeenth block" "" "$(grep 'block 11' <<<"$heap" || true)"
check "heap exhausted: exit code 203" 203 "$(level HEAP)"
finish
