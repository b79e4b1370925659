# Runs killed in the middle of a pass leave no scratch directory for good: the
# next run removes those of ended runs in TMPDIR, and never that of a run that
# still works there. Real zip and unzip; the killed runs' dearchiver waits.
. "$(dirname "$0")/lib/common.bash"
need zip zip || exit 77
need unzip unzip || exit 77

UNZIP_LINE='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'

# A dearchiver that notes its start in $MARK, waits until $GO exists (a minute at
# most: one a killed run leaves behind ends by itself), then extracts.
cat > "$ROOT/waiting.sh" <<'SCRIPT'
#!/bin/sh
: > "$MARK/start.$$"
i=0
while [ ! -e "$GO" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
exec /usr/bin/unzip -o -qq -C -j "$1" FILE_ID.DIZ -d "$2"
SCRIPT
chmod 755 "$ROOT/waiting.sh"
WAITING_LINE="DEARCHIVER $ROOT/waiting.sh zip \"@File @tmpDir\""

# area DIR NAME...: DIR/area with a described archive for each NAME.
area() {
  local d=$1 n; shift
  mkdir -p "$d/area" "$d/mark"
  for n in "$@"; do mkzip "$d/area/$n.ZIP" "desc of $n\r\n"; done
}
scratch() { ls "$TMP" | grep -c '^kelmoor\.'; }

# start DIR: kelmoor over DIR/area in the background ($PID), back once its
# dearchiver waits; the run's scratch directory is then the newest in $TMP.
start() {
  export MARK=$1/mark GO=$1/go
  rm -f "$MARK"/start.*
  ( cd "$1" && exec "$KEL" area/ ) < /dev/null > /dev/null 2>&1 &
  PID=$!
  local i
  for i in $(seq 300); do ls "$MARK" | grep -q '^start\.' && return 0; sleep 0.02; done
  fail "the dearchiver never started"
  return 1
}
# the dearchivers a killed run left waiting end now
release() { : > "$1/go"; }

TMP=$ROOT/tmp
mkdir "$TMP"
d=$ROOT/killed
area "$d" A B C
cfg "$d" "TMPDIR $TMP/" "$WAITING_LINE" "SKIPFILE files.bbs"
for k in 1 2 3 4 5; do
  start "$d" || break
  kill -s KILL "$PID"
  wait "$PID" 2> /dev/null
  release "$d"
  check "killed run $k: it leaves its own scratch directory, no other ($(scratch))" test "$(scratch)" = 1
  sleep 0.2
  rm -f "$d/go"
done
cfg "$d" "TMPDIR $TMP/" "$UNZIP_LINE" "SKIPFILE files.bbs"
rm -f "$d/area/files.bbs"
run "$d" area/
rc_is "whole run after five killed" 0
check "whole run after five killed: every file listed" test "$(grep -c 'desc of' "$d/area/files.bbs")" = 3
check "whole run after five killed: nothing left in TMPDIR ($(ls -A "$TMP" | tr '\n' ' '))" test -z "$(ls -A "$TMP")"

# A run is killed while another works in the same TMPDIR; a third run then
# removes the killed one's directory and leaves the working one's as it is.
TMP=$ROOT/tmp2
mkdir "$TMP"
live=$ROOT/live killed=$ROOT/killed2 third=$ROOT/third
area "$live" L1 L2
area "$killed" K1
area "$third" T1 T2
cfg "$live" "TMPDIR $TMP/" "$WAITING_LINE" "SKIPFILE files.bbs"
cfg "$killed" "TMPDIR $TMP/" "$WAITING_LINE" "SKIPFILE files.bbs"
cfg "$third" "TMPDIR $TMP/" "$UNZIP_LINE" "SKIPFILE files.bbs"
if start "$live"; then
  live_pid=$PID
  working=$(ls "$TMP")
  (cd "$TMP/$working" && find . | LC_ALL=C sort | xargs -d '\n' ls -ld --time-style=+%s.%N) > "$ROOT/.working"
  if start "$killed"; then
    kill -s KILL "$PID"
    wait "$PID" 2> /dev/null
    release "$killed"
  fi
  check "killed beside a working run: two directories" test "$(scratch)" = 2
  run "$third" area/
  rc_is "third run" 0
  check "third run: its files listed" test "$(grep -c 'desc of' "$third/area/files.bbs")" = 2
  check "third run: only the working run's directory left" test "$(ls "$TMP")" = "$working"
  (cd "$TMP/$working" && find . | LC_ALL=C sort | xargs -d '\n' ls -ld --time-style=+%s.%N) > "$ROOT/.now"
  same "third run: the working run's directory untouched" "$ROOT/.working" "$ROOT/.now"
  release "$live"
  wait "$live_pid"
  RC=$?
  rc_is "working run" 0
  check "working run: its files listed" test "$(grep -c 'desc of' "$live/area/files.bbs")" = 2
  check "working run: nothing left in TMPDIR" test -z "$(ls -A "$TMP")"
fi
finish
