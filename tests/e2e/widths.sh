# Width fields as a real child gets them: every row of tests/data/width-fields.txt
# is a DEARCHIVER template whose program prints the arguments it got. The value is
# ARC.ZIP, the DIZNAME that @FDiz puts in (each macro pads alike); the archive's own
# path through @File, a name with a blank among them, pads with blanks that separate
# as well, and its own blank stays inside its argument.
. "$(dirname "$0")/lib/common.bash"
TABLE=$(cd "$(dirname "$0")/../data" && pwd)/width-fields.txt

# A child that appends one line to args.txt in the current directory: each of its
# arguments in [ ], line feed and carriage return shown as <LF> and <CR>.
child() {
  cat > "$1" <<'EOT'
#!/bin/bash
for a; do a=${a//$'\n'/<LF>}; printf '[%s]' "${a//$'\r'/<CR>}"; done >> args.txt
echo >> args.txt
EOT
  chmod +x "$1"
}

d=$(fresh table)
mkdir "$d/area"
: > "$d/area/a.zip"
child "$d/args.sh"
lines=("DIZNAME ARC.ZIP" "DESCNOFOUND none")
: > "$ROOT/.args"
not_started=0
while IFS='|' read -r templ arguments; do
  case $templ in '#'*|'') continue ;; esac
  lines+=("DEARCHIVER $d/args.sh zip \"${templ//@File/@FDiz}\"")
  if [ "$arguments" = - ]; then not_started=$((not_started + 1)); else echo "$arguments" >> "$ROOT/.args"; fi
done < "$TABLE"
cfg "$d" "${lines[@]}"
run "$d" area/
same "the child's arguments, row by row" "$ROOT/.args" "$d/args.txt"
check "a template past 255 characters is not started, with an error line" \
  test "$(grep -c "\[err\] Parameters for $d/args.sh too long, not started" "$d/kelmoor.log")" = "$not_started"
check "the table has rows" test "$(wc -l < "$ROOT/.args")" -ge 10

# The archive's path: a field's blanks around it separate, its own blank does not.
d=$(fresh path)
mkdir "$d/area"
: > "$d/area/my game.zip"
child "$d/args.sh"
cfg "$d" "DESCNOFOUND none" "DEARCHIVER $d/args.sh zip \"-x @File(30,L)X\"" \
  "DEARCHIVER $d/args.sh zip \"-o @File(30,R) -d .\"" "DEARCHIVER $d/args.sh zip \"x@File(31,c)y\""
run "$d" area/
same_text "the archive's path padded: its own argument, blanks and all" \
  "[-x][area/my game.zip][X]"$'\n'"[-o][area/my game.zip][-d][.]"$'\n'"[x][area/my game.zip][y]"$'\n' "$d/args.txt"

# BBS2DIZ with unzip behind a right-aligned field: unzip gets the archive's path as
# it is, so the presence check finds the archive's own FILE_ID.DIZ and keeps it.
if need zip zip && need unzip unzip; then
  d=$(fresh unzip)
  mkdir "$d/area" "$d/tmp"
  mkzip "$d/area/own.zip" 'Its own text\r\n'
  printf 'own.zip        From the list\r\n' > "$d/area/files.bbs"
  cfg "$d" "TMPDIR tmp/" 'DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File(40,R) @FDiz(20,L) -d @tmpDir"' \
    'ARCHIVER /usr/bin/zip zip "-q -j @File(40,L) @FDiz(20,C)"'
  for pass in first second; do
    run "$d" area/ -bbs2diz
    unzip -p "$d/area/own.zip" FILE_ID.DIZ > "$ROOT/.diz" 2>&1
    same_text "BBS2DIZ, $pass pass: the archive keeps its own description" $'Its own text\r\n' "$ROOT/.diz"
    check "BBS2DIZ, $pass pass: nothing added" test "$(grep -c 'adding' "$d/kelmoor.log")" = 0
  done
  same_text "BBS2DIZ: no archive made under a padded name" $'files.bbs\nown.zip\n' <(ls -A "$d/area")
fi

finish
