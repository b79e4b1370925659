# The cron line and the systemd units that README and kelmoor(1) show are the
# files of examples/ that the package installs and its test runs; the usage
# that README and kelmoor(1) tell matches the program's own.
. "$(dirname "$0")/lib/common.bash"
TOP=$(cd "$(dirname "$0")/../.." && pwd)
EX=$TOP/examples

# roff: the man page's text with its escapes for - and " undone.
roff() { sed -E 's/\\-/-/g; s/\\\(dq/"/g' "$TOP/doc/kelmoor.1"; }

job=$(grep -vE '^[[:space:]]*(#|$)|^[A-Z_]+=' "$EX/kelmoor.cron")
check "cron: one job line" test "$(printf '%s\n' "$job" | wc -l)" = 1
check "README shows the cron line" grep -qxF "    $job" "$TOP/README.md"
check "kelmoor(1) shows the cron line" grep -qxF "$job" <(roff)

# A unit as kelmoor(1) shows it: the lines between .nf and .fi after its name.
for unit in service timer; do
  grep -vE '^#' "$EX/kelmoor.$unit" > "$ROOT/.file"
  roff | awk -v u="/etc/systemd/system/kelmoor.$unit" '
    index($0, u) { armed = 1 }
    armed && /^\.nf$/ { inside = 1; next }
    inside && /^\.fi$/ { exit }
    inside { print }' > "$ROOT/.man"
  same "kelmoor(1) shows kelmoor.$unit as examples/ has it" "$ROOT/.file" "$ROOT/.man"
done

# The options README and kelmoor(1) name are the ones the usage names.
run "$ROOT" --help
for opt in --help -h /? --version -V; do
  check "usage names $opt" grep -qF -- " $opt" "$OUT"
  check "README names $opt" grep -qF -- "$opt" "$TOP/README.md"
  check "kelmoor(1) names $opt" grep -qF -- "$opt" <(roff)
done
finish
