#!/bin/bash
# A start that does not wait, in DOS: the child runs to its end inside the start,
# one ended child is held for the wait, and the wait then reports none left.
source "$(dirname "$0")/lib.sh"

dos_case START 'C:\' 'C:\LAYER.EXE /S C:\ARGS.EXE'
run_dosbox

# start ok, a second start refused (8) while one end waits, the wait gives tag 5,
# then no children (128 = 80h); a missing program: 2, and still none to wait for;
# the program's own standard input is the console again (80D3: device, input, output).
check "start, capacity, wait" "$(printf 'ARGS.EXE ran\r\nstart 00 again 08 wait 00 tag 05 wait 80 missing 02 wait 80 input 80D3\r\n.')" \
  "$(content START.OUT)"
check_has "the child ran during the start, with its parameter line" '[started] len=07' "$(content ARGS.LOG)"
# The child's standard input is the NUL device (bits 80h and 04h, not the console's
# input bit 01h), and a read of it answers at once: the end on DOS, a zero byte in
# dosbox, whose NUL device reads as zeros.
check_match "the child's standard input is NUL, read at once" ' in=8084 got=0[01]'$'\r' "$(content ARGS.LOG)"
check "the refused start ran nothing" 1 "$(grep -c 'len=' <<<"$(content ARGS.LOG)")"
finish
