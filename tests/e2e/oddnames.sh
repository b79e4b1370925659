# Names the archivers would take as patterns (*, ?, [) or that no list line can hold
# (a line end, a leading blank), with the real zip and unzip: such files are left
# alone with one error line each, and their neighbours keep their own descriptions.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip
require timeout coreutils

d=$(fresh odd)
mkdir "$d/area" "$d/tmp"
mkzip "$d/area/qa.zip" 'QA\r\n'
mkzip "$d/area/a.zip" 'A\r\n'
mkzip "$d/area/b.zip" 'B\r\n'
odd=('q?.zip' '[ab].zip' '*.zip' ' lead.zip' $'lf\nname.zip' $'cr\rname.zip')
for name in "${odd[@]}"; do mkzip "$d/area/$name" 'wrong\r\n'; done
mkfifo "$d/area/fifo.zip"   # what "*.zip" would make unzip open and wait on
cfg "$d" 'TMPDIR tmp/' 'DESCNOFOUND "none"' 'SKIPFILE files.bbs' \
  'DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"' \
  'ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"'

tkel() { local real=$KEL; KEL=$ROOT/.tkel; printf '#!/bin/sh\nexec timeout 60 "%s" "$@"\n' "$real" > "$KEL"; chmod +x "$KEL"; run "$@"; KEL=$real; }
tkel "$d" area/
tkel "$d" area/
rc_is "DIZ2BBS twice" 1  # files left alone
LC_ALL=C sort "$d/area/files.bbs" > "$ROOT/.got"
printf 'a.zip          A\r\nb.zip          B\r\nqa.zip         QA\r\n' > "$ROOT/.want"
same "DIZ2BBS twice: each plain name once, with its own description" "$ROOT/.want" "$ROOT/.got"
count() { grep -c -F -- "$1" "$d/kelmoor.log"; }
check "DIZ2BBS: two error lines for q?.zip" [ "$(count '[err] Name holds a wildcard, file left alone: area/q?.zip')" = 2 ]
check "DIZ2BBS: two error lines for [ab].zip" [ "$(count '[err] Name holds a wildcard, file left alone: area/[ab].zip')" = 2 ]
check "DIZ2BBS: two error lines for *.zip" [ "$(count '[err] Name holds a wildcard, file left alone: area/*.zip')" = 2 ]
check "DIZ2BBS: two error lines for ' lead.zip'" \
  [ "$(count "[err] Name can't stand in a list line, file left alone: area/ lead.zip")" = 2 ]
check "DIZ2BBS: two error lines for the LF name" \
  [ "$(count "[err] Name can't stand in a list line, file left alone: area/lf?name.zip")" = 2 ]
check "DIZ2BBS: two error lines for the CR name" \
  [ "$(count "[err] Name can't stand in a list line, file left alone: area/cr?name.zip")" = 2 ]
check "DIZ2BBS: no other error line" [ "$(grep -c -F '[err]' "$d/kelmoor.log")" = 12 ]

# BBS2DIZ: the plain archives get their entries back, the odd ones stay as they were.
for name in qa.zip a.zip; do zip -q -d "$d/area/$name" FILE_ID.DIZ; done
for i in "${!odd[@]}"; do cp "$d/area/${odd[$i]}" "$ROOT/.odd$i"; done
rm -f "$d/kelmoor.log"
tkel "$d" area/ -BBS2DIZ
rc_is "BBS2DIZ" 1
for name in qa.zip a.zip; do
  unzip -p -C "$d/area/$name" file_id.diz > "$ROOT/.diz" 2>/dev/null
  want=$(echo "${name%.zip}" | tr a-z A-Z)
  same_text "BBS2DIZ: $name has its own description" "$want"$'\r\n' "$ROOT/.diz"
done
for i in "${!odd[@]}"; do same "BBS2DIZ: '${odd[$i]}' unchanged" "$ROOT/.odd$i" "$d/area/${odd[$i]}"; done
check "BBS2DIZ: one error line per odd name" [ "$(grep -c -F '[err] Name ' "$d/kelmoor.log")" = 6 ]

finish
