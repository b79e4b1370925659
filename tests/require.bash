# require.bash — the skip rule of the script tests, sourced by their helpers.
# require PROGRAM PACKAGE: without PROGRAM the test cannot run here and ends as
# skipped (exit code 77, which ctest reports as skipped, never as passed).
# Under CI (the CI variable set), where tools/install-deps has run, a missing
# program whose package it installs is a failure instead.

KEL_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# installs_package PACKAGE: tools/install-deps names PACKAGE among what it installs.
installs_package() {
  sed 's/#.*//' "$KEL_TOP/tools/install-deps" | tr -s ' \t\\' '\n\n\n' | grep -qxF -- "$1"
}

require() {
  command -v "$1" > /dev/null 2>&1 && return 0
  if [ -n "${CI:-}" ] && installs_package "$2"; then
    echo "FAIL: $1 is missing under CI, and tools/install-deps installs $2"
    exit 1
  fi
  echo "SKIP: $1 is not installed (apt-get install $2)"
  exit 77
}
