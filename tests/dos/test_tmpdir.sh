#!/bin/bash
# TMPDIR in DOS, where it is the scratch place itself: one that is not there leaves
# the directory alone with an error line in both directions (no dearchiver could
# extract into it, so no default entry goes in for good and no run-time error
# stops the run); an existing one, an empty directory named relatively, is used.
source "$(dirname "$0")/lib.sh"

lines='DESCNOFOUND x\r\nSKIPFILE FILES.BBS\r\n'\
'DEARCHIVER C:\\MKDIZ.EXE ARC "@File FILE_ID.DIZ @tmpDir@FDiz"\r\n'\
'ARCHIVER C:\\ARCADD.EXE ARC "@File @FDiz"\r\n'
file GONE/KELMOOR.CFG 'TMPDIR MISSING\\\r\n'"$lines"
file GONE/IN/A.ARC '=FILE_ID.DIZ\r\nIts own text\r\n'
file GONE/OUT/B.ARC '=README\r\nx\r\n'
file GONE/OUT/FILES.BBS 'B.ARC         Listed text\r\n'
file HERE/KELMOOR.CFG 'TMPDIR TMP\\\r\n'"$lines"
file HERE/IN/A.ARC '=FILE_ID.DIZ\r\nIts own text\r\n'
mkdir -p "$work/HERE/TMP"

dos_case IMPORT 'C:\GONE' 'C:\KELMOOR.EXE IN\'
dos_case UPDATE 'C:\GONE' 'C:\KELMOOR.EXE OUT\ -BBS2DIZ'
dos_case HERE 'C:\HERE' 'C:\KELMOOR.EXE IN\'
run_dosbox

log=$(content GONE/KELMOOR.LOG)
error='[err] Path to file MISSING\ not found, can'"'"'t make scratch directory, directory left alone..'
check "missing TMPDIR, DIZ2BBS and BBS2DIZ: the error line each" 2 "$(grep -cF "$error" <<<"$log")"
check "missing TMPDIR, DIZ2BBS: no list, no default entry" "<missing GONE/IN/FILES.BBS>" \
  "$(cat "$work/GONE/IN/FILES.BBS" 2>/dev/null || echo "<missing GONE/IN/FILES.BBS>")"
check "missing TMPDIR, BBS2DIZ: the archive unchanged" "$(printf '=README\r\nx\r\n.')" "$(content GONE/OUT/B.ARC)"
check "missing TMPDIR, BBS2DIZ: no run-time error" "" "$(grep -o 'Runtime error [0-9]*' "$work/UPDATE.OUT")"
check "missing TMPDIR: both runs end" 2 "$(grep -c ' End\.\.' <<<"$log")"
check "missing TMPDIR: no archiver started" "" "$(grep -i 'desc of' <<<"$log")"
check "existing relative TMPDIR: the description imported" \
  "$(printf 'A.ARC          Its own text\r\n.')" "$(content HERE/IN/FILES.BBS)"
check "existing relative TMPDIR: nothing left in it" "" "$(ls -A "$work/HERE/TMP")"
finish
