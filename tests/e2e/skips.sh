# Tests that cannot run are reported as skipped, never as passed: the require
# rule of the script tests, the skip code on every script test of this build,
# and the usage of tools/test-all and tools/install-deps.
. "$(dirname "$0")/lib/common.bash"
TOP=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(dirname "$KEL")

# require_rc CI PROGRAM PACKAGE: the exit code of a test that requires PROGRAM.
require_rc() {
  env CI="$1" bash -c '. "$1/tests/require.bash"; require "$2" "$3"; exit 0' _ "$TOP" "$2" "$3" > "$ROOT/.req" 2>&1
  echo $?
}
# Rows: CI | program | package | exit code
while IFS='|' read -r ci prog pkg want; do
  check "require $prog ($pkg) with CI='$ci': exit $want" test "$(require_rc "$ci" "$prog" "$pkg")" = "$want"
done <<'ROWS'
|bash|bash|0
1|bash|bash|0
|kel-no-such-program|zip|77
1|kel-no-such-program|zip|1
1|kel-no-such-program|wine32:i386|1
1|kel-no-such-program|dosbox|1
1|kel-no-such-program|kel-no-such-package|77
|kel-no-such-program|kel-no-such-package|77
ROWS
require_rc 1 kel-no-such-program zip > /dev/null
check "under CI the failure names the package" grep -q 'install-deps installs zip' "$ROOT/.req"

# Every end-to-end script test of this build takes 77 as skipped.
if [ -f "$BUILD/CTestTestfile.cmake" ]; then
  (cd "$BUILD" && ctest --show-only=json-v1) 2>/dev/null | tr -d ' \n' |
    grep -oE '\{"backtrace":[0-9]+,"command":\[[^]]*/tests/e2e/[^]]*\],"name":"[^"]*","properties":\[[^]]*\]' \
    > "$ROOT/.scripts"
  scripts=$(wc -l < "$ROOT/.scripts")
  skipping=$(grep -c '"name":"SKIP_RETURN_CODE","value":77' "$ROOT/.scripts")
  check "script tests found ($scripts)" test "$scripts" -ge 10
  check "every script test ($scripts) is skipped on 77 ($skipping)" test "$skipping" = "$scripts"
fi

# tools/test-all --help: exit 0, and the steps it names are the ones it runs.
bash "$TOP/tools/test-all" --help > "$ROOT/.usage" 2>&1
RC=$? OUT=$ROOT/.usage ERR=/dev/null
rc_is "test-all --help" 0
check "test-all --help: usage" grep -q '^Usage: tools/test-all \[step\.\.\.\]' "$ROOT/.usage"
named=$(sed -n 's/^  \([a-z0-9]*\) .*/\1/p' "$ROOT/.usage" | tr '\n' ' ')
known=$(sed -n 's/^all_steps="\(.*\)"$/\1 /p' "$TOP/tools/test-all")
check "test-all --help names the steps it runs ($named / $known)" test "$named" = "$known"
for step in $known; do
  check "test-all knows step $step" grep -qE "^    ([a-z0-9|]*\\|)?$step(\\|[a-z0-9|]*)?\\)" "$TOP/tools/test-all"
done
bash "$TOP/tools/test-all" no-such-step > "$ROOT/.bad" 2>&1
check "test-all: an unknown step fails" test $? = 1
check "test-all: an unknown step points to --help" grep -q 'tools/test-all --help' "$ROOT/.bad"

bash "$TOP/tools/install-deps" --help > "$ROOT/.deps" 2>&1
check "install-deps --help: exit 0" test $? = 0
check "install-deps --help: usage" grep -q '^Usage: tools/install-deps \[--demo\]' "$ROOT/.deps"
bash "$TOP/tools/install-deps" --no-such-option > /dev/null 2>&1
check "install-deps: an unknown option fails before apt" test $? = 2
finish
