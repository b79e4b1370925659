#!/bin/bash
# What the 16-bit build does differently: the 4128-byte heap shared by table
# entries and description lines, 16-bit counts from 32-bit settings, the
# 126-character command tail with its file control blocks (arguments that do
# not fit are not started, never cut), and names cut to 79 characters.
source "$(dirname "$0")/lib.sh"

dearc='DEARCHIVER C:\\MKDIZ.EXE ARC "@File FILE_ID.DIZ @tmpDir@FDiz"\r\n'
repeat() { local i; for ((i = 0; i < $1; i++)); do printf '%s' "$2"; done; }

# Heap: an archiver entry takes 248 bytes, a description line 256.
# {directory, table entries, lines of the description, exit code}
heap_rows=("H16 16 0 0" "H17 17 0 203" "D2 14 2 0" "D3 14 3 203")
for row in "${heap_rows[@]}"; do
  read -r dir entries lines code <<<"$row"
  cfg=$dearc'ARCHIVER C:\\ARCADD.EXE ARC "@File @FDiz"\r\n'$(repeat $((entries - 2)) 'ARCHIVER C:\\ARCADD.EXE XXX "@File"\r\n')
  file "$dir/KELMOOR.CFG" "$cfg"
  file "$dir/AREA/NEW.ARC" '=README\r\nx\r\n'
  if [ "$lines" = 0 ]; then entry='OTHER.ARC     no lines for NEW.ARC\r\n'
  else entry="NEW.ARC       line one\r\n$(repeat $((lines - 1)) '             more\r\n')"; fi
  file "$dir/AREA/FILES.BBS" "$entry"
  dos_case "$dir" "C:\\$dir" "C:\\KELMOOR.EXE C:\\$dir\\AREA\\ -bbs2diz"
done

# Counts: DESCPOS and MAXDESCLEN are 32-bit settings; the indent and the
# characters taken are their low 16 bits. {directory, DESCPOS, MAXDESCLEN, continuation line}
count_rows=("M0 65540 65536 ____" "M5 14 65541 ______________Secon" "MN 14 65535 ______________")
for row in "${count_rows[@]}"; do
  read -r dir pos len _ <<<"$row"
  file "$dir/KELMOOR.CFG" "DESCPOS $pos\r\nMAXDESCLEN $len\r\n$dearc"
  file "$dir/AREA/GAME.ARC" '=FILE_ID.DIZ\r\nFirst\r\nSecond line\r\n'
  dos_case "$dir" "C:\\$dir" "C:\\KELMOOR.EXE C:\\$dir\\AREA\\"
done

# MAXDESCLINES and MAXEXTRACT are whole 32-bit values here too (65537 is not 1), and
# MAXDESCLINES keeps a long entry within the heap. BBS2DIZ: {directory, MAXDESCLINES
# ("-": none), lines of the entry, exit code, lines written}; DIZ2BBS: {directory,
# key line, list after (_ a blank), log ending}.
bound_rows=("W14 14 20 0 14" "W32 65537 3 0 3" "WD - 20 203 -")
for row in "${bound_rows[@]}"; do
  read -r dir most lines code _ <<<"$row"
  key=''; [ "$most" != - ] && key="MAXDESCLINES $most\r\n"
  file "$dir/KELMOOR.CFG" "$key"'ARCHIVER C:\\ARCADD.EXE ARC "@File @FDiz"\r\n'
  file "$dir/AREA/NEW.ARC" '=README\r\nx\r\n'
  file "$dir/AREA/FILES.BBS" "NEW.ARC       line one\r\n$(repeat $((lines - 1)) '             more\r\n')"
  dos_case "$dir" "C:\\$dir" "C:\\KELMOOR.EXE C:\\$dir\\AREA\\ -bbs2diz"
done
import_rows=("XL MAXDESCLINES_2 GAME.ARC_______First^______________Second_line _-_ok,_description_cut_at_2_lines"
             "XW MAXDESCLINES_65537 GAME.ARC_______First^______________Second_line^______________Third _-_ok"
             "XB MAXEXTRACT_65537 GAME.ARC_______First^______________Second_line^______________Third _-_ok"
             "XE MAXEXTRACT_10 GAME.ARC_______First^______________Sec _-_ok,_extraction_cut_at_10_bytes")
for row in "${import_rows[@]}"; do
  read -r dir key _ <<<"$row"
  file "$dir/KELMOOR.CFG" "${key//_/ }\r\n$dearc"
  file "$dir/AREA/GAME.ARC" '=FILE_ID.DIZ\r\nFirst\r\nSecond line\r\nThird\r\n'
  dos_case "$dir" "C:\\$dir" "C:\\KELMOOR.EXE C:\\$dir\\AREA\\"
done

# Arguments of 126 characters: the child gets them whole as the command tail,
# its first two words parsed into its two FCBs. Of 127 or 130 characters: not
# started, with an error line, since a cut tail could name another file. Width
# fields pad with blanks that separate: a parameter line of 126 characters made
# by them gives the tail of its words, one blank between them.
file T/KELMOOR.CFG "TMPNAME $(repeat 106 t)\r\n"'DEARCHIVER C:\\ARGS.EXE ARC "@File @FDiz @tmpName"\r\nDEARCHIVER C:\\ARGS.EXE ARC "@File @FDiz @tmpNamex"\r\nDEARCHIVER C:\\ARGS.EXE ARC "@File @FDiz @tmpName xyz"\r\nDEARCHIVER C:\\ARGS.EXE ARC "@File(70,L)@FDiz(56,R)"\r\n'
file T/X.ARC 'x'
dos_case T 'C:\T' 'C:\KELMOOR.EXE C:'

# Names of 79 characters and more: the part from the 80th on is dropped
# (without the cut, "\Z" or "\" behind the name would make the path invalid).
# A program longer than its 80-character field is never run cut: that line is
# ignored with an error line.
long=\\$(repeat 34 '.\')
file L/KELMOOR.CFG "SELFLOG ${long//\\/\\\\}LIMITS.LOG\\\\Z\r\nDEARCHIVER ${long//\\/\\\\}.\\\\ARGS.EXE\\\\Z ARC \"@File\"\r\nDEARCHIVER ${long//\\/\\\\}.\\\\ARGS.EXE\\\\ ARC \"@File\"\r\n"
file L/AREA/A.ARC 'x'
dos_case L 'C:\L' 'C:\KELMOOR.EXE C:\L\AREA\'
run_dosbox

for row in "${heap_rows[@]}"; do
  read -r dir entries lines code <<<"$row"
  check "$entries entries, $lines description lines: exit code" "$code" "$(level "$dir")"
  if [ "$code" = 203 ]; then
    check_match "$dir: the run-time error stop" $'Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n\\.$' "$(content "$dir.OUT")"
  fi
done
check_has "D2: both lines reached the archive" $'=FILE_ID.DIZ\r\nline one\r\nmore\r\n' "$(content D2/AREA/NEW.ARC)"

for row in "${count_rows[@]}"; do
  read -r dir pos len line <<<"$row"
  check "DESCPOS $pos, MAXDESCLEN $len: continuation line" "${line//_/ }" \
    "$(sed -n 2p "$work/$dir/AREA/FILES.BBS" | tr -d '\r')"
done

for row in "${bound_rows[@]}"; do
  read -r dir most lines code written <<<"$row"
  check "MAXDESCLINES $most, an entry of $lines lines: exit code" "$code" "$(level "$dir")"
  [ "$written" = - ] && continue
  want=$'=README\r\nx\r\n=FILE_ID.DIZ\r\nline one\r\n'
  for ((i = 1; i < written; i++)); do want+=$'more\r\n'; done
  check "MAXDESCLINES $most, an entry of $lines lines: $written lines added" "$want." "$(content "$dir/AREA/NEW.ARC")"
done
check_has "MAXDESCLINES 14: the log says where the description was cut" \
  $'NEW.ARC, description cut at 14 lines, adding desctiption\r\n' "$(content W14/KELMOOR.LOG)"
for row in "${import_rows[@]}"; do
  read -r dir key list ending <<<"$row"
  check "${key//_/ }: the entry" "$(sed 's/\^/\r\n/g; s/_/ /g' <<<"$list")"$'\r\n.' "$(content "$dir/AREA/FILES.BBS")"
  check_has "${key//_/ }: the log line" "GAME.ARC${ending//_/ }"$'\r\n' "$(content "$dir/KELMOOR.LOG")"
done

args=$(content ARGS.LOG)
tail="C:X.ARC file_id.diz $(repeat 106 t)"
check_has "126 characters: the child's tail is the whole of them" "[$tail] len=7E fcb1=X       ARC fcb2=FILE_ID DIZ" "$args"
check_has "fields of 126 characters: the words, one blank between them" "[C:X.ARC file_id.diz] len=13 fcb1=X       ARC fcb2=FILE_ID DIZ" "$args"
check "only the arguments that fit were started" 2 "$(grep -c '^\[C:X.ARC' <<<"$args")"
too_long=$'[err] Parameters for C:\\ARGS.EXE too long, not started\r\n'
check "127 and 130 characters: an error line each" 2 "$(grep -cF "${too_long%$'\r\n'}" <<<"$(content T/KELMOOR.LOG)")"
check_has "a program path cut to 79 characters runs" '[C:\L\AREA\A.ARC] len=0F' "$args"
check_has "a log name cut to 79 characters is used" "started.." "$(content LIMITS.LOG)"
check_has "a program field of 81 characters: the line ignored" "[err] Field longer than 80 characters, line ignored: DEARCHIVER" "$(content L.OUT)"
check "a program field of 81 characters: never started" 1 "$(grep -c '^\[C:\\L\\AREA\\A.ARC\]' <<<"$args")"
finish
