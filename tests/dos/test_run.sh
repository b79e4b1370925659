#!/bin/bash
# Both directions end to end in DOS, in section mode: test programs of our own
# stand in for the archivers. Also: a child runs and the program carries on,
# its standard input is the NUL device, the child finds the interrupt vectors
# as they were before the program ran, the vectors are back at the end, and the
# redirected standard output keeps the order of the program's half lines and
# the children's output.
source "$(dirname "$0")/lib.sh"

file KELMOOR.CFG 'TMPDIR C:\\TMP\\\r\nSKIPFILE FILES.BBS\r\n'\
'DEARCHIVER C:\\MKDIZ.EXE ARC "@File FILE_ID.DIZ @tmpDir@FDiz"\r\n'\
'DEARCHIVER C:\\ARGS.EXE ARC "@File"\r\n'\
'ARCHIVER C:\\ARCADD.EXE ARC "@File @FDiz"\r\n'\
'[BBS2DIZ]\r\nC:\\OUT\\\r\n[DIZ2BBS]\r\nC:\\IN\\\r\n[END]\r\n'
mkdir -p "$work/TMP"
file IN/GAME.ARC '=README\r\nplay it\r\n=FILE_ID.DIZ\r\nA fine game\r\nsecond line\r\n'
file IN/BARE.ARC '=README\r\nnothing here\r\n'
file IN/OLD.ARC '=FILE_ID.DIZ\r\nnever read\r\n'
file IN/FILES.BBS 'OLD.ARC        Old entry\r\n'
file OUT/NEW.ARC '=README\r\nx\r\n'
file OUT/HAS.ARC '=FILE_ID.DIZ\r\nalready\r\n'
file OUT/FILES.BBS 'NEW.ARC       New game\r\n             more text\r\nHAS.ARC       Has one\r\n'

dos_case BEFORE 'C:\' 'C:\ARGS.EXE before'
dos_case RUN 'C:\' 'C:\KELMOOR.EXE'
dos_case AFTER 'C:\' 'C:\ARGS.EXE after'
run_dosbox

check "exit code of a run that reaches its end" 0 "$(level RUN)"
check "DIZ2BBS: new entry in the DOS layout, CR LF line ends" \
  "$(printf 'OLD.ARC        Old entry\r\nGAME.ARC       A fine game\r\n              second line\r\n.')" \
  "$(content IN/FILES.BBS)"
check "BBS2DIZ: the description was added to the archive" \
  "$(printf '=README\r\nx\r\n=FILE_ID.DIZ\r\nNew game\r\nmore text\r\n.')" "$(content OUT/NEW.ARC)"
check "BBS2DIZ: an archive with a description stays as it was" \
  "$(printf '=FILE_ID.DIZ\r\nalready\r\n.')" "$(content OUT/HAS.ARC)"

log=$(content KELMOOR.LOG)
check_match "banner with the DOS tag" $'-= kelmoor =- \\[v0\\.1\\.DOS\\]: started\\.\\.\r\n' "$log"
check_has "the run carried on after the children" $'HAS.ARC ....skip\r\n' "$log"
check_match "and ended" $' End\\.\\.\r\n' "$log"

out=$(content RUN.OUT)
check_has "our half line is out before the child writes" $'searching for desc of C:\\OUT\\NEW.ARCARGS.EXE ran\r\n' "$out"
check "standard output carries the log lines" "$(grep -c 'Parsing' <<<"$log")" "$(grep -c 'Parsing' <<<"$out")"

# ARGS.LOG: one line per start of ARGS.EXE; the last fields are the vectors it found.
args=$(content ARGS.LOG)
vectors() { sed -n "$1p" <<<"$args" | grep -o ' v00=.* v24=[^ ]*'; }
check "ARGS.EXE ran before, as a dearchiver for four archives, after" 6 "$(grep -c 'len=' <<<"$args")"
check_has "the child got the parameter line as its command tail" '[C:\OUT\NEW.ARC] len=0E' "$args"
before=$(vectors 1)
check_match "vectors found by a program started directly" '^ v00=[0-9A-F]{4}:[0-9A-F]{4} v23=.* v24=.*$' "$before"
for n in 2 3 4 5; do
  check "a child finds the vectors as before the program ran (start $n)" "$before" "$(vectors $n)"
done
check "the vectors are back after the program ended" "$before" "$(vectors 6)"
# Children of the program read the NUL device; programs the batch starts, the console.
inputs=$(grep -o ' in=[0-9A-F]*' <<<"$args" | tr -d ' \n')
check "standard input: the console before and after, NUL for the program's children" \
  "in=80D3in=8084in=8084in=8084in=8084in=80D3" "$inputs"
# The program keeps only its code, data, heap and stack (about 81 KB with its
# PSP and environment) while a child runs: the rest is the child's.
free_of() { sed -n "$1p" <<<"$args" | grep -o 'free=[0-9A-F]*' | cut -d= -f2; }
held=$(( 16#$(free_of 1) - 16#$(free_of 2) ))
check "memory held by the program while a child runs is under 86 KB" yes \
  "$( (( held > 0 && held < 86 * 64 )) && echo yes || echo "no: $((held / 64)) KB")"
finish
