# sweep.sh KELLAYER.EXE WINE — the Win32 layer under wine removes the scratch
# directories in TMPDIR of runs that have ended, and nothing else named like one; a
# run that stops with a run-time error removes its own. Wine runs as one user: another user's directory is one whose lock file names
# another user.
set -u
LAYER=${1:?kellayer.exe}
WINE=${2:-wine}
. "$(dirname "${BASH_SOURCE[0]}")/../require.bash"
require "$WINE" wine
export WINEDEBUG=-all DISPLAY=
ROOT=$(mktemp -d "${TMPDIR:-/tmp}/kel-w32sweep.XXXXXX")
trap 'rm -rf "$ROOT"' EXIT
cp "$LAYER" "$ROOT/kellayer.exe"
cd "$ROOT" || exit 2
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
FAILS=0 CHECKS=0
check() { CHECKS=$((CHECKS + 1)); "${@:2}" || { FAILS=$((FAILS + 1)); echo "FAIL: $1"; }; }

# run_of NAME DEST exit|hold|kill: a run's scratch directory, made in a place of its
# own (so no other of the table is near it then) and moved to DEST; the run exits,
# holds it (its pid in $HOLDER), or is killed.
n=0
run_of() {
  local stage=$ROOT/stage$((n += 1)) how=$2
  mkdir "$stage"
  "$WINE" kellayer.exe scratch "$(winpath "$stage")" "${how/kill/hold}" < /dev/null > /dev/null 2>&1 &
  local pid=$! i
  for i in $(seq 300); do [ -e "$stage/READY" ] && break; sleep 0.05; done
  mv "$stage"/KEL* "$1"
  case $how in
    exit) wait $pid ;;
    hold) HOLDER=$pid ;;
    kill) kill -s KILL $pid; wait $pid 2> /dev/null; sleep 0.5 ;;  # the wineserver learns of it
  esac
}
later() { "$WINE" kellayer.exe later "$(winpath "$ROOT/tmp")" < /dev/null 2> /dev/null | tr -d '\r'; }

mkdir tmp elsewhere
run_of tmp/KEL0000E exit          # its run ended without removing it: goes
run_of tmp/KEL0000D kill          # its run was killed: goes
run_of tmp/KEL0000A hold          # its run still works in it: stays
run_of elsewhere/KEL0000F exit
run_of tmp/KEL00009 exit && printf 'OTHERS\\someone' > tmp/KEL00009/KELMOOR.RUN  # another user's: stays
ln -s "$ROOT/elsewhere/KEL0000F" tmp/KEL0000B  # a link to an ended run's directory: stays, not entered
echo x > tmp/KEL0000C                          # a file: stays
mkdir tmp/KEL00001                             # empty without a lock file, young: stays
mkdir tmp/KEL00002 && touch -d '2 hours ago' tmp/KEL00002    # ... an hour old: goes
mkdir tmp/KEL00003 && echo x > tmp/KEL00003/FILE_ID.DIZ && touch -d '2 hours ago' tmp/KEL00003  # with files: stays
cp -a tmp/KEL0000E tmp/KEL0000E.ZIP            # not the name of one: stays
stays="KEL00001 KEL00003 KEL00009 KEL0000A KEL0000B KEL0000C KEL0000E.ZIP"

check "later run: made and removed its own" test "$(later)" = "later 0 0"
check "ended runs' directories removed, nothing else ($(ls tmp | tr '\n' ' '))" test "$(ls tmp | tr '\n' ' ')" = "$stays "
check "the link's target untouched" test -e elsewhere/KEL0000F/FALLES.BBS -a -e elsewhere/KEL0000F/KELMOOR.RUN
check "the working run's files untouched" test -e tmp/KEL0000A/FALLES.BBS
kill -s KILL "$HOLDER"; wait "$HOLDER" 2> /dev/null
# The wineserver learns of the end a moment after the process is gone.
for i in $(seq 50); do got=$(later); [ -e tmp/KEL0000A ] || break; sleep 0.1; done
check "once its run has ended: made and removed its own" test "$got" = "later 0 0"
check "once its run has ended, the working run's directory goes too" test "$(ls tmp | tr '\n' ' ')" = "${stays/KEL0000A /} "

# A run-time error stop takes every scratch directory of its run with what it holds:
# the pass's own and each file's inside it, as many as JOBS at its most makes.
mkdir stopped
"$WINE" kellayer.exe scratch "$(winpath "$ROOT/stopped")" stop < /dev/null > stopped.txt 2>&1
code=$?
check "stopped run: the run-time error's exit code ($code)" test "$code" = 101
check "stopped run: every scratch directory removed ($(ls stopped | tr '\n' ' '))" test "$(ls stopped)" = READY
echo "$((CHECKS - FAILS)) passed, $FAILS failed"
[ "$FAILS" = 0 ]
