# widths.sh — width fields on the OS/2 build as a real child gets them through
# DosExecPgm's argument area: every row of tests/data/width-fields.txt (the value
# ARC.ZIP as DIZNAME), and the archive's own path, a name with a blank, padded.
table=$(cd "$(dirname "$0")/../data" && pwd)/width-fields.txt
source "$(dirname "$0")/lib.sh"

# Appends one line to args.txt: each argument in [ ], line feed and carriage
# return shown as <LF> and <CR>.
cat > args <<'EOT'
#!/bin/bash
for a; do a=${a//$'\n'/<LF>}; printf '[%s]' "${a//$'\r'/<CR>}"; done >> args.txt
echo >> args.txt
EOT
chmod +x args

mkdir -p area blank
: > area/A.ZIP
lines=("DIZNAME ARC.ZIP" "DESCNOFOUND none")
expected= not_started=0
while IFS='|' read -r templ arguments; do
  case $templ in '#'*|'') continue ;; esac
  lines+=("DEARCHIVER $W\\args zip \"${templ//@File/@FDiz}\"")
  if [[ $arguments == - ]]; then not_started=$((not_started + 1)); else expected+=$arguments$'\n'; fi
done < "$table"
crlf "${lines[@]}" > kelmoor.cfg
"$KELMOOR" "$W\\area\\" > /dev/null
expect_eq "the width fields: the child's arguments, row by row" "$expected" "$(cat args.txt)"$'\n'
expect_eq "the width fields: a template past 255 characters is not started" "$not_started" \
  "$(grep -c 'Parameters for .* too long, not started' kelmoor.log)"

rm -f args.txt kelmoor.log
: > "blank/My Game.zip"
crlf "DESCNOFOUND none" "DEARCHIVER $W\\args zip \"-x @File(40,L)X\"" \
  "DEARCHIVER $W\\args zip \"x@File(41,c)y\"" > kelmoor.cfg
"$KELMOOR" "$W\\blank\\" > /dev/null
expect_eq "a padded path: its own argument, blanks and all" \
  "[-x][$W\\blank\\My Game.zip][X]"$'\n'"[x][$W\\blank\\My Game.zip][y]" "$(cat args.txt)"
finish
