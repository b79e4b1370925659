#!/bin/bash
# Prints the sizes of the DOS program's segments from its linked image, and checks that
# they fit and that no static object is built by code at start-up.
set -eu
elf=$1
sym() { echo $((16#$(nm "$elf" | awk -v s="$1" '$3 == s { print $1 }'))); }
code=$(sym __code_size) data=$(sym __data_size)
bss=$(( $(sym __bss_end) - $(sym __bss_start) )) stack=$(sym __stack_size)
heap=$((16#$(nm -S "$elf" | awk '/_GLOBAL__N_14heapE$/ { print $2 }')))
total=$(( data + bss + stack ))
echo "file:          $(( 32 + code + data )) bytes (32-byte MZ header, no relocations)"
echo "code segment:  $code bytes"
echo "data segment:  $total bytes = data $data + bss $bss (heap $heap of it) + stack $stack"
echo "left in the data segment: $(( 65536 - total )) bytes"
# Statics are constant-initialised (defined with {}): their bytes are in the image, no
# code runs for them before the program's own start, and no order between files matters.
initialisers=$(( ($(sym __init_array_end) - $(sym __init_array_start)) / 4 ))
echo "dynamic initialisers: $initialisers"
[ "$initialisers" -eq 0 ] || nm -C "$elf" | awk '/_GLOBAL__sub_I_/ { print "  built at start-up: " $3 " (define it with {})" }'
[ "$code" -le 65536 ] && [ "$total" -le 65536 ] && [ "$initialisers" -eq 0 ]
