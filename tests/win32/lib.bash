# Shared helpers of the Win32 tests: a scratch directory seen from Windows as a
# drive-letter path, kelmoor.exe run under wine with its output in files, and
# byte-exact comparisons with the time stamps masked.
# Sourced by tests/win32/e2e_*.sh, run as: bash script kelmoor.exe kelwin.exe wine

set -u

KEL=${1:?kelmoor.exe}
KELWIN=${2:?kelwin.exe}
WINE=${3:-wine}
. "$(dirname "${BASH_SOURCE[0]}")/../require.bash"
require "$WINE" wine
: "${WINEPREFIX:?WINEPREFIX names the booted test prefix}"
export WINEDEBUG=-all DISPLAY=

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/kel-w32.XXXXXX")
[ -n "${KEL_KEEP:-}" ] || trap 'rm -rf "$ROOT" "$ROOT.before"' EXIT
cd "$ROOT" || exit 2
FAILS=0
CHECKS=0
BANNER='-= kelmoor =- [v0.1.W32]'

# winpath UNIXPATH: the same place as wine's drive Z: shows it.
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
KELW=$(winpath "$KEL")
# The helper is named in ARCHIVER lines, whose program field holds 80 characters:
# a copy in the short scratch path keeps it whole wherever the build tree lies.
cp "$KELWIN" "$ROOT/kelwin.exe"
KELWINW=$(winpath "$ROOT/kelwin.exe")
ROOTW=$(winpath "$ROOT")

# Under wine a program start now and then fails with error 1359, which Windows
# does not give. kelwin retries its own starts once and says so on its standard
# error; one of kelmoor.exe's starts shows as an "Unknown error... =)" that the
# case does not expect (KEL_UNKNOWN_EXPECTED unset): the run is then made once
# more from the same files, and the test output says so.
KEEP=$ROOT.before
keep_files() { rm -rf "$KEEP"; cp -a "$ROOT" "$KEEP"; }
wine_flaked() {
  grep -h 'failed with error 1359 under wine' wine-err.txt 2> /dev/null | sed 's/^/NOTE: /'
  [ -z "${KEL_UNKNOWN_EXPECTED:-}" ] && grep -q 'Unknown error\.\.\. =)' out.txt 2> /dev/null
}
again_from_kept() {
  echo "NOTE: a program start failed under wine (error 1359, not a Windows behaviour): the run is made once more"
  local here=$PWD
  cd / && find "$ROOT" -mindepth 1 -delete && cp -a "$KEEP/." "$ROOT/" && cd "$here"
}

# kel ARG...: kelmoor.exe in the current directory; console in out.txt, exit code in $RC.
kel() {
  keep_files
  "$WINE" "$KEL" "$@" > out.txt 2> wine-err.txt < /dev/null
  RC=$?
  if wine_flaked; then
    again_from_kept
    "$WINE" "$KEL" "$@" > out.txt 2> wine-err.txt < /dev/null
    RC=$?
  fi
  rm -rf "$KEEP"
}

# kel_raw CMDLINE: kelmoor.exe started with exactly this command line (through
# kelwin, in a console titled $CONSOLE_TITLE, a title no other test uses);
# console in out.txt, the exit code and the console title afterwards in kelwin.txt.
CONSOLE_TITLE="kel test console $$"
kel_raw() {
  printf '%s' "$1" > cmdline.txt
  keep_files
  "$WINE" "$KELWIN" console "$CONSOLE_TITLE" cmdline.txt out.txt > kelwin.txt 2> wine-err.txt < /dev/null
  # kelwin always reports an exit code: without one, wine did not start it at all
  if wine_flaked || ! grep -q '^exit ' kelwin.txt; then
    again_from_kept
    "$WINE" "$KELWIN" console "$CONSOLE_TITLE" cmdline.txt out.txt > kelwin.txt 2> wine-err.txt < /dev/null
  fi
  rm -rf "$KEEP"
  tr -d '\r' < kelwin.txt > kelwin.lf && mv kelwin.lf kelwin.txt
  RC=$(sed -n 's/^exit //p' kelwin.txt)
}

# The stamp " dd.mm.yy hh:mm:ss " in front of a line becomes "[T]".
stamp_mask() { sed -E 's/ [0-9]{2}\.[0-9]{2}\.[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} /[T]/g'; }
masked() { stamp_mask < "$1"; }
crlf() { [ $# -gt 0 ] && printf '%s\r\n' "$@"; return 0; }

fail() {
  FAILS=$((FAILS + 1))
  echo "FAIL: $*"
}

# same LABEL EXPECTED_FILE ACTUAL_FILE: byte-exact, shows both on mismatch.
same() {
  CHECKS=$((CHECKS + 1))
  if ! cmp -s "$2" "$3"; then
    fail "$1"
    echo "--- expected"; cat -A "$2" | sed 's/^/    /'
    echo "--- got"; if [ -e "$3" ]; then cat -A "$3" | sed 's/^/    /'; else echo "    (no file $3)"; fi
  fi
}

# lines_are LABEL FILE LINE...: FILE, stamps masked, is exactly these CR LF lines.
lines_are() {
  local label=$1 file=$2; shift 2
  crlf "$@" > "$ROOT/.expected"
  if [ -e "$file" ]; then masked "$file" > "$ROOT/.got"; else rm -f "$ROOT/.got"; fi
  same "$label" "$ROOT/.expected" "$ROOT/.got"
}

# equals LABEL EXPECTED GOT
equals() {
  CHECKS=$((CHECKS + 1))
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

# The lines a run writes first (NEW where it made the log) and last, stamps masked.
START="[T]$BANNER: started.."
NEW='[T] * Made new log file'
END="[T]End.."

finish() {
  echo "$((CHECKS - FAILS)) passed, $FAILS failed"
  [ "$FAILS" -eq 0 ]
}
