# layer.sh KELLAYER.EXE WINE — the Win32 layer's StartProgram and WaitForChild
# under wine: the child started first waits for a gate file, so the second can
# end first only when both run at once; then the gate opens and the first ends.
# Then the children's limits: one that never ends is ended at its time with what
# it started, one that reads its standard input gets its end at once, and an
# interrupt while children run ends them and the wait.
set -u
LAYER=$(readlink -f "${1:?kellayer.exe}")
WINE=${2:-wine}
export WINEDEBUG=-all DISPLAY=
ROOT=$(mktemp -d "${TMPDIR:-/tmp}/kel-w32layer.XXXXXX")
# What a failing case leaves running here (children that never end) goes with it.
reap() {
  for q in $(pgrep -f 'kellayer\.exe'); do
    [ "$q" != $$ ] && [ "$(readlink "/proc/$q/cwd")" = "$ROOT" ] && kill -KILL "$q" 2> /dev/null
  done
  rm -rf "$ROOT"
}
trap reap EXIT
cd "$ROOT" || exit 2
cp "$LAYER" kellayer.exe
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
SELF=$(winpath "$ROOT/kellayer.exe") DIR=$(winpath "$ROOT")
fails=0 checks=0
check() {  # check WHAT GOT WANT
  checks=$((checks + 1))
  if [ "$2" = "$3" ]; then echo "ok: $1"; return; fi
  fails=$((fails + 1))
  echo "FAIL: $1"
  echo "  got  '$2'"
  echo "  want '$3'"
}
layer() { timeout 60 "$WINE" ./kellayer.exe "$@" 2> /dev/null | tr -d '\r'; }

check "side by side" "$(layer parent "$SELF" "$DIR" < /dev/null)" \
  "start 0 0 wait 0 tag 2 A running wait 0 tag 1 A ended wait 128 missing 2 wait 128"

# The program's own standard input is a FIFO held open with nothing in it: a child
# that read it would wait for good.
mkfifo input.fifo
exec 3<> input.fifo
check "limits" "$(layer limits "$SELF" "$DIR" <&3)" "hang: -2 in time
grandchild: -2 in time, grandchild ended
input: 0 in time, eof
started: 0 0 tag 8 0 eof tag 7 -2 in time, grandchild ended, wait 128"
exec 3>&-

# An interrupt (wine hands SIGINT to the console handlers) once every child has
# started its own: the wait ends within 3 seconds with every child ended.
# {how, the files its grandchildren write, what it prints}
stop_rows=(
  "run|stop1|run: -3, grandchild ended, request 130"
  "jobs|stop1 stop2|jobs: 0 0 -3 -3 tags 3 wait 128, grandchild ended, grandchild ended, request 130"
)
for row in "${stop_rows[@]}"; do
  IFS='|' read -r how files want <<< "$row"
  rm -f stop1 stop2
  "$WINE" ./kellayer.exe stop "$SELF" "$DIR" "$how" < /dev/null > stop.out 2> /dev/null &
  pid=$!  # a 32-bit program: wine runs it in this very process
  for i in $(seq 300); do
    all=yes
    for f in $files; do [ -s "$f" ] || all=; done
    [ -n "$all" ] && break
    sleep 0.1
  done
  begun=$(date +%s%N)
  kill -INT "$pid"
  for i in $(seq 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  ms=$((($(date +%s%N) - begun) / 1000000))
  kill -0 "$pid" 2> /dev/null && kill -KILL "$pid"
  wait "$pid"
  check "stop, $how: ended within 3 s of the interrupt" "$([ "$ms" -lt 3000 ] && echo yes || echo "no: $ms ms")" yes
  check "stop, $how" "$(tr -d '\r' < stop.out)" "$want"
done

echo "$((checks - fails)) passed, $fails failed"
[ "$fails" = 0 ]
