#!/bin/bash
# Prints how deep the DOS program's 32 KB stack goes in runs of both
# directions, from a variant of the program that reports it at its end. It
# fails only when the whole stack was used, which means it overflowed.
source "$(dirname "$0")/lib.sh"

file KELMOOR.CFG 'TMPDIR C:\\TMP\\\r\nSKIPFILE FILES.BBS\r\nSKIPLINE ---\r\n'\
'DEARCHIVER C:\\MKDIZ.EXE ARC "@File FILE_ID.DIZ @tmpDir@FDiz(5,C)"\r\n'\
'ARCHIVER C:\\ARCADD.EXE ARC "@File @FDiz"\r\n'\
'[BBS2DIZ]\r\nC:\\OUT\\\r\n[DIZ2BBS]\r\nC:\\IN\\\r\n[END]\r\n'
mkdir -p "$work/TMP"
file IN/GAME.ARC '=FILE_ID.DIZ\r\nA fine game\r\nsecond line\r\nthird\r\n'
file IN/FILES.BBS ''
file OUT/NEW.ARC '=README\r\nx\r\n'
file OUT/FILES.BBS 'NEW.ARC       [07] one\r\n             two\r\n             ---\r\n             four\r\n'
dos_case STACK 'C:\' 'C:\STACK.EXE'
run_dosbox

used=$(grep -o 'stack used: [0-9]*' "$work/STACK.OUT" | grep -o '[0-9]*$' || echo 32768)
used=$((10#$used))
echo "stack used by a section run in both directions: $used of 32764 bytes"
check "the run ended" 0 "$(level STACK)"
check "the stack did not overflow" yes "$( (( used < 32764 )) && echo yes || echo no)"
finish
