# Shared helpers of the end-to-end tests: a scratch directory, running the
# real program, and byte-exact comparisons with the time stamps masked.
# Sourced by tests/e2e/*.sh, which are run as: bash script /abs/path/kelmoor

set -u

KEL=${1:-}
if [ -z "$KEL" ] || [ ! -x "$KEL" ]; then
  echo "usage: bash $0 /path/to/kelmoor (got '${KEL}')" >&2
  exit 2
fi
case $KEL in /*) ;; *) KEL=$PWD/$KEL ;; esac

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/kel-e2e.XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$ROOT"' EXIT
# What the programs leave in their TMPDIR (arc's temporary files) goes with it;
# sticky and open to all as /tmp, for the sysop of the safety tests.
mkdir "$ROOT/.tmp" && chmod 1777 "$ROOT/.tmp" && export TMPDIR=$ROOT/.tmp
# Java (jlha) would keep its performance data in /tmp/hsperfdata_USER whatever TMPDIR says.
export JAVA_TOOL_OPTIONS=-XX:-UsePerfData
FAILS=0
CHECKS=0
BANNER='-= kelmoor =- [v0.1.LNX]'

# The stamp " dd.mm.yy hh:mm:ss " in front of a line becomes "[T]".
stamp_mask() {
  sed -E 's/ [0-9]{2}\.[0-9]{2}\.[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} /[T]/g'
}

# crlf LINE...: the lines as a log file holds them; lf LINE...: as the console.
crlf() { [ $# -gt 0 ] && printf '%s\r\n' "$@"; return 0; }
lf() { [ $# -gt 0 ] && printf '%s\n' "$@"; return 0; }

# Lines every log and console run begins and ends with, stamps masked.
START="[T]$BANNER: started.."
NEW='[T] * Made new log file'
END='[T]End..'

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

# same_text LABEL EXPECTED_TEXT ACTUAL_FILE
same_text() {
  printf '%s' "$2" > "$ROOT/.expected"
  same "$1" "$ROOT/.expected" "$3"
}

# check LABEL COMMAND...: passes when the command succeeds.
check() {
  local label=$1; shift
  CHECKS=$((CHECKS + 1))
  "$@" || fail "$label"
}

# masked FILE: the file with its stamps masked, for comparisons.
masked() { stamp_mask < "$1"; }

# log_is LABEL DIR LINE...: DIR/kelmoor.log (or $LOG) holds exactly these
# lines (CR LF each) once the stamps are masked.
log_is() {
  local label=$1 dir=$2; shift 2
  crlf "$@" > "$ROOT/.expected"
  masked "$dir/${LOG:-kelmoor.log}" > "$ROOT/.got" 2>/dev/null || : > "$ROOT/.got"
  [ -e "$dir/${LOG:-kelmoor.log}" ] || rm -f "$ROOT/.got"
  same "$label (log)" "$ROOT/.expected" "$ROOT/.got"
}

# log_sorted_is: as log_is, for directories whose files come in any order.
log_sorted_is() {
  local label=$1 dir=$2; shift 2
  crlf "$@" | LC_ALL=C sort > "$ROOT/.expected"
  masked "$dir/${LOG:-kelmoor.log}" 2>/dev/null | LC_ALL=C sort > "$ROOT/.got"
  same "$label (log, any order)" "$ROOT/.expected" "$ROOT/.got"
}

# out_is LABEL LINE...: the console of the last run (LF each).
out_is() {
  local label=$1; shift
  lf "$@" > "$ROOT/.expected"
  masked "$OUT" > "$ROOT/.got"
  same "$label (console)" "$ROOT/.expected" "$ROOT/.got"
}

# run DIR ARG...: runs kelmoor in DIR; console in $OUT, errors in $ERR,
# exit code in $RC. Standard input is closed: the program reads none.
run() {
  local dir=$1; shift
  OUT=$ROOT/.out ERR=$ROOT/.err
  ( cd "$dir" && exec "$KEL" "$@" ) < /dev/null > "$OUT" 2> "$ERR"
  RC=$?
}

rc_is() {
  CHECKS=$((CHECKS + 1))
  [ "$RC" = "$2" ] || { fail "$1: exit code $RC, expected $2"; sed 's/^/    stdout: /' "$OUT" | head -20; sed 's/^/    stderr: /' "$ERR" | head -5; }
}

# fresh NAME: an empty scratch directory $ROOT/NAME, printed.
fresh() {
  rm -rf "${ROOT:?}/$1"
  mkdir -p "$ROOT/$1"
  printf '%s\n' "$ROOT/$1"
}

# cfg DIR LINE...: writes DIR/kelmoor.cfg (CR LF, as DOS-born files are).
cfg() {
  local dir=$1; shift
  crlf "$@" > "$dir/kelmoor.cfg"
}

# mkzip ARCHIVE DIZ_FORMAT: a zip holding payload.txt and, unless the format
# is "-", a FILE_ID.DIZ made by printf from the format.
mkzip() {
  local archive=$1 fmt=$2 src
  src=$(mktemp -d "$ROOT/.src.XXXXXX")
  echo "payload of ${archive##*/}" > "$src/payload.txt"
  if [ "$fmt" != - ]; then
    printf -- "$fmt" > "$src/FILE_ID.DIZ"
    ( cd "$src" && zip -q -X out.zip FILE_ID.DIZ payload.txt )
  else
    ( cd "$src" && zip -q -X out.zip payload.txt )
  fi
  mv "$src/out.zip" "$archive"
  rm -rf "$src"
}

# members ARCHIVE: the member names, one a line, sorted.
members() { zipinfo -1 "$1" 2>/dev/null | LC_ALL=C sort; }

# require PROGRAM PACKAGE: ends the test as skipped (exit code 77) when PROGRAM
# is not installed; under CI a failure when tools/install-deps installs it.
. "$(dirname "${BASH_SOURCE[0]}")/../../require.bash"
need() { require "$@"; }  # the older name

finish() {
  if [ "$FAILS" -gt 0 ]; then
    echo "$FAILS of $CHECKS checks failed"
    exit 1
  fi
  echo "all $CHECKS checks passed"
  exit 0
}
