#!/bin/bash
# DOS text rules and stops: CR ends a line (one LF after it skipped, a lone LF
# an ordinary character), a configuration with CR-only line ends, arguments
# without quoting, the run-time error message and exit code, and the
# critical-error answer.
source "$(dirname "$0")/lib.sh"

# The configuration ends its lines with CR alone.
file KELMOOR.CFG 'DESCNOFOUND none\rDEARCHIVER C:\\MKDIZ.EXE ARC "@File FILE_ID.DIZ @tmpDir@FDiz"\r'\
'ARCHIVER C:\\ARCADD.EXE ARC "@File @FDiz"\r'
# LF-only line ends make one line of the whole list: its first word is OTHER.ARC.
file LF/FILES.BBS 'OTHER.ARC     other\nLFONLY.ARC    described\n'
file LF/LFONLY.ARC '=README\r\nx\r\n'
# A lone LF inside a CR LF line stays in the line.
file CR/FILES.BBS 'INLINE.ARC    one\ntwo\r\nCRONLY.ARC    three\rcr only\r'
file CR/INLINE.ARC '=README\r\nx\r\n'
file CR/CRONLY.ARC '=README\r\nx\r\n'
dos_case LF 'C:\' 'C:\KELMOOR.EXE C:\LF\ -bbs2diz'
dos_case CR 'C:\' 'C:\KELMOOR.EXE C:\CR\ -BBS2DIZ'

# BBS2DIZ on a directory without a description list: a checked open fails.
file NOLIST/A.ARC '=README\r\nx\r\n'
dos_case NOLIST 'C:\' 'C:\KELMOOR.EXE C:\NOLIST\ -bbs2diz'

# No quoting in DOS: the quotes belong to the argument. A tab separates.
file Q/FILES.BBS ''
dos_case QUOTE 'C:\' 'C:\KELMOOR.EXE "C:\Q\" -bbs2diz'
dos_case TAB 'C:\' "C:\\LAYER.EXE C:\\*.*"$'\t'"16"

# Our critical-error handler answers "fail" (3); the failure, reported by DOS
# as 83 or as the extended code 19 + index, becomes 150 + index.
dos_case CRIT0 'C:\' 'C:\LAYER.EXE /C 0'
dos_case CRIT2 'C:\' 'C:\LAYER.EXE /C 2'
dos_case CRIT12 'C:\' 'C:\LAYER.EXE /C 12'
# A divide error is the run-time error 200 at the faulting instruction.
dos_case DIVIDE 'C:\' 'C:\LAYER.EXE /D'
run_dosbox

check "LF only: no entry, the default description went in" \
  "$(printf '=README\r\nx\r\n=FILE_ID.DIZ\r\nnone\r\n.')" "$(content LF/LFONLY.ARC)"
check "a lone LF is a character of the line" \
  "$(printf '=README\r\nx\r\n=FILE_ID.DIZ\r\none\ntwo\r\n.')" "$(content CR/INLINE.ARC)"
check "CR alone ends a line" \
  "$(printf '=README\r\nx\r\n=FILE_ID.DIZ\r\nthree\r\n.')" "$(content CR/CRONLY.ARC)"
check "the runs reached their end" "0 0" "$(level LF) $(level CR)"

check_match "run-time error message: number, segment and offset" \
  $'A\\.ARCRuntime error 2 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n\\.$' "$(content NOLIST.OUT)"
check "run-time error exit code" 2 "$(level NOLIST)"

check_has "the quotes stay in the argument" $'Parsing "C:\\Q\\"\r\n' "$(content QUOTE.OUT)"
check_has "a tab separates arguments" $'Q 10 +\r\n' "$(content TAB.OUT)"

check "critical error 0: write-protected disk" "$(printf 'answer 03 code 96 extended 96\r\n.')" "$(content CRIT0.OUT)"
check "critical error 2: drive not ready" "$(printf 'answer 03 code 98 extended 98\r\n.')" "$(content CRIT2.OUT)"
check "critical error 12: general failure" "$(printf 'answer 03 code A2 extended A2\r\n.')" "$(content CRIT12.OUT)"
check_match "divide error" $'^Runtime error 200 at 0000:[0-9A-F]{4}\\.\r\n\\.$' "$(content DIVIDE.OUT)"
check "divide error exit code" 200 "$(level DIVIDE)"
finish
