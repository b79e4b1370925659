# The archiver lines that README, kelmoor.cfg(5) and examples/kelmoor.cfg offer
# are the lines the end-to-end tests run, and README's format table holds them all.
. "$(dirname "$0")/lib/common.bash"
TOP=$(cd "$(dirname "$0")/../.." && pwd)

# archiver_lines: the ARCHIVER and DEARCHIVER lines of /usr/bin programs in
# the text on standard input (and of the examples' jlha-add), blanks between
# words made single.
archiver_lines() {
  grep -oE '(DE)?ARCHIVER +/usr/(bin|share/doc/kelmoor/examples)/[^|`'"'"']*"' | sed -E 's/ +/ /g' |
    LC_ALL=C sort -u
}
# The rows of the format tests, and the Info-ZIP lines that zip.sh runs.
{ cat "$TOP"/tests/e2e/format_*.sh; grep -E '^(UN)?ZIP_LINE=' "$TOP/tests/e2e/zip.sh"; } |
  archiver_lines > "$ROOT/.tested"
check "tested lines found" test "$(wc -l < "$ROOT/.tested")" -ge 20

sed -n '/^## Archive formats/,/^## /p' "$TOP/README.md" | archiver_lines > "$ROOT/.table"
same "README's format table: the tested lines" "$ROOT/.tested" "$ROOT/.table"
archiver_lines < "$TOP/README.md" > "$ROOT/.readme"
sed -E 's/\\-/-/g; s/\\\(dq/"/g' "$TOP/doc/kelmoor.cfg.5" | archiver_lines > "$ROOT/.man"
tr -d '\r' < "$TOP/examples/kelmoor.cfg" | archiver_lines > "$ROOT/.example"
for f in readme man example; do
  LC_ALL=C comm -23 "$ROOT/.$f" "$ROOT/.tested" > "$ROOT/.untested"
  same_text "$f: no untested line" "" "$ROOT/.untested"
done
check "man page: lines found" test "$(wc -l < "$ROOT/.man")" -ge 20
check "example: lines found" test "$(wc -l < "$ROOT/.example")" -ge 14
finish
