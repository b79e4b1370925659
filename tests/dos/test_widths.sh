#!/bin/bash
# Width fields in the DOS build: the command tail a child gets for each row of
# tests/data/width-fields.txt (the value ARC.ZIP as DIZNAME) holds the row's
# arguments with one blank between them: a field's blanks separate there too.
table=$(cd "$(dirname "$0")/../data" && pwd)/width-fields.txt
source "$(dirname "$0")/lib.sh"

cfg='DIZNAME ARC.ZIP\r\nDESCNOFOUND none\r\n'
expected= not_started=0
while IFS='|' read -r templ arguments; do
  case $templ in '#'*|'') continue ;; esac
  templ=${templ//@File/@FDiz}
  cfg+="DEARCHIVER C:\\\\ARGS.EXE ARC \"${templ//\\/\\\\}\"\\r\\n"
  if [ "$arguments" = - ]; then
    not_started=$((not_started + 1))
  else
    arguments=${arguments#[}
    arguments=${arguments%]}
    expected+="[${arguments//][/ }]"$'\n'
  fi
done < "$table"
file W/KELMOOR.CFG "$cfg"
file W/AREA/A.ARC 'x'
dos_case W 'C:\W' 'C:\KELMOOR.EXE C:\W\AREA\'
run_dosbox

# Each line of the child's log: its tail in [ ], then what it found in its FCBs.
got=$(perl -0pe 's/\n\r/<LF><CR>/g; s/\] len=[^\n]*\n/]\n/g' "$work/ARGS.LOG" 2>/dev/null)
check "each row's tail: its arguments with one blank between them" "$expected" "$got"$'\n'
check "a template past 255 characters is not started" "$not_started" \
  "$(grep -c 'Parameters for C:\\ARGS.EXE too long, not started' "$work/W/KELMOOR.LOG")"
finish
