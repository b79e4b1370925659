# Runs that end early: a termination, interrupt or hang-up signal while an
# archiver runs, a kill, and the run-time error stop, as the log and the list show them.
. "$(dirname "$0")/lib/common.bash"
need zip zip || exit 77
need unzip unzip || exit 77

STOPPED='[T] ! Stopped on request, the run ends here..'

# The dearchiver: counts its starts in $MARK, waits at the $HOLD-th start until
# $GO exists (so a signal comes while it runs), then extracts FILE_ID.DIZ.
slow_unzip() {
  cat > "$1" <<'SCRIPT'
#!/bin/sh
n=$(ls "$MARK" | wc -l)
n=$((n + 1))
: > "$MARK/start.$n"
if [ "$n" = "$HOLD" ]; then
  i=0  # bounded: a dearchiver left behind by a killed run ends by itself
  while [ ! -e "$GO" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done
fi
exec /usr/bin/unzip -o -qq -C -j "$1" file_id.diz -d "$2"
SCRIPT
  chmod 755 "$1"
}

# area NAME: three archives with descriptions, a list naming another, the slow dearchiver.
area() {
  local d; d=$(fresh "$1")
  mkdir "$d/tmp" "$d/area" "$d/mark"
  for n in A B C; do mkzip "$d/area/$n.ZIP" "desc of $n\r\n"; done
  printf 'OLD.ZIP       Old\r\n' > "$d/area/files.bbs"
  slow_unzip "$d/slow.sh"
  cfg "$d" "TMPDIR tmp/" "DEARCHIVER $d/slow.sh zip \"@File @tmpDir\"" "SKIPFILE files.bbs"
  echo "$d"
}

# start_held DIR HOLD ARG...: kelmoor in the background, its HOLD-th dearchiver
# waiting; returns once that one has started. The signals keep their default
# actions (a background job of a script would otherwise ignore SIGINT).
start_held() {
  local dir=$1 hold=$2; shift 2
  export MARK=$dir/mark HOLD=$hold GO=$dir/go
  ( cd "$dir" && exec env --default-signal=INT,TERM,HUP "$KEL" "$@" ) < /dev/null > "$ROOT/.out" 2> "$ROOT/.err" &
  PID=$!
  local i
  for i in $(seq 200); do [ -e "$dir/mark/start.$hold" ] && return 0; sleep 0.05; done
  fail "the $hold-th dearchiver never started"
  return 1
}

# release DIR: lets the held dearchiver go on, waits for kelmoor's end; exit code in $RC.
release() {
  : > "$1/go"
  wait "$PID"
  RC=$?
}

# The entries of the area's list, one a line, sorted (the list's order is the directory's).
entries() { tr -d '\r' < "$1/area/files.bbs" | LC_ALL=C sort; }

# A stop signal while the first dearchiver runs: that archiver is ended, no other
# starts, nothing it extracted is taken in, and the log ends with a whole line
# saying so. The next run then imports every archive once.
for sig in TERM INT HUP; do
  d=$(area "sig$sig")
  start_held "$d" 1 area/ || continue
  kill -s "$sig" "$PID"
  sleep 0.2
  release "$d"
  case $sig in TERM) code=143 ;; INT) code=130 ;; HUP) code=129 ;; esac
  rc_is "SIG$sig: exit code" "$code"
  check "SIG$sig: no dearchiver after the signal" test "$(ls "$d/mark" | wc -l)" = 1
  same_text "SIG$sig: list unchanged" $'OLD.ZIP       Old\r\n' "$d/area/files.bbs"
  first=$(sed -n 's/^.*Searching for desc of \([A-C]\.ZIP\).*$/\1/p' "$d/kelmoor.log")
  log_is "SIG$sig" "$d" '[T] * Made new log file' "$START" '[T] [-] -> Parsing area/' \
    "[T] [-] -> Searching for desc of $first" "$STOPPED" "$END" ''
  rm -f "$d/mark/"*
  HOLD=0 run "$d" area/
  rc_is "SIG$sig: next run" 0
  printf '%s\n' 'A.ZIP          desc of A' 'B.ZIP          desc of B' 'C.ZIP          desc of C' \
    'OLD.ZIP       Old' > "$ROOT/.want"
  entries "$d" > "$ROOT/.have"
  same "SIG$sig: next run imports each archive once" "$ROOT/.want" "$ROOT/.have"
  check "SIG$sig: next run starts after the empty line" grep -q $'^\r$' "$d/kelmoor.log"
done

# With JOBS 3 three dearchivers run side by side when the signal comes: the run
# ends all three, starts no other, takes in nothing they left, removes its
# scratch directories and leaves no child behind.
d=$(area jobs)
cat > "$d/held.sh" <<'SCRIPT'
#!/bin/sh
: > "$MARK/start.$$"
while [ ! -e "$GO" ]; do sleep 0.05; done
exec /usr/bin/unzip -o -qq -C -j "$1" file_id.diz -d "$2"
SCRIPT
chmod 755 "$d/held.sh"
for n in D E F; do mkzip "$d/area/$n.ZIP" "desc of $n\r\n"; done
cfg "$d" "JOBS 3" "TMPDIR tmp/" "DEARCHIVER $d/held.sh zip \"@File @tmpDir\"" "SKIPFILE files.bbs"
export MARK=$d/mark GO=$d/go
( cd "$d" && exec env --default-signal=INT,TERM,HUP "$KEL" area/ ) < /dev/null > "$ROOT/.out" 2> "$ROOT/.err" &
PID=$!
for i in $(seq 200); do [ "$(ls "$d/mark" | wc -l)" -ge 3 ] && break; sleep 0.05; done
sleep 0.2
kill -s TERM "$PID"
sleep 0.3
release "$d"
rc_is "JOBS 3, SIGTERM: exit code" 143
check "JOBS 3, SIGTERM: three dearchivers, none after" test "$(ls "$d/mark" | wc -l)" = 3
same_text "JOBS 3, SIGTERM: list unchanged" $'OLD.ZIP       Old\r\n' "$d/area/files.bbs"
check "JOBS 3, SIGTERM: no scratch directory left" test -z "$(ls -A "$d/tmp")"
check "JOBS 3, SIGTERM: no dearchiver left running" test -z "$(pgrep -f "$d/held.sh")"
masked "$d/kelmoor.log" | tail -n 3 > "$ROOT/.got"
crlf "$STOPPED" "$END" '' > "$ROOT/.want"
same "JOBS 3, SIGTERM: the log's end" "$ROOT/.want" "$ROOT/.got"

# A kill while the second dearchiver runs: the first file's whole line and the
# second file's begun line are in the log already; the next run begins on a line
# of its own.
d=$(area kill)
if start_held "$d" 2 area/; then
  kill -s KILL "$PID"
  wait "$PID" 2> /dev/null
  RC=$?
  : > "$d/go"  # the killed run's dearchiver goes on and ends
  rc_is "SIGKILL" 137
  masked "$d/kelmoor.log" > "$ROOT/.got"
  check "SIGKILL: the first file's line is kept" grep -q '^\[T\] \[-\] -> Searching for desc of [A-C]\.ZIP - ok'$'\r''$' "$ROOT/.got"
  check "SIGKILL: the second file's begun line is kept" \
    test "$(tail -c 40 "$ROOT/.got" | grep -c 'Searching for desc of [A-C]\.ZIP$')" = 1
  check "SIGKILL: the list holds the first entry whole" test "$(grep -c 'desc of' "$d/area/files.bbs")" = 1
  before=$(wc -c < "$d/kelmoor.log")
  rm -f "$d/mark/"*
  HOLD=0 run "$d" area/
  rc_is "after SIGKILL: next run" 0
  tail -c +"$((before + 1))" "$d/kelmoor.log" | head -c 2 > "$ROOT/.got"
  same_text "after SIGKILL: the begun line is ended first" $'\r\n' "$ROOT/.got"
  check "after SIGKILL: then the start line" test "$(masked "$d/kelmoor.log" | grep -cxF "$START"$'\r')" = 2
fi

# The run-time error stop (BBS2DIZ on a directory without a list) ends the
# log's open line with its message, as on the console.
d=$(fresh rterr)
mkdir "$d/area" "$d/tmp"
mkzip "$d/area/A.ZIP" -
cfg "$d" "TMPDIR tmp/" 'DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'
run "$d" area/ -bbs2diz
rc_is "run-time error stop" 2
last=$(tail -n 1 "$d/kelmoor.log" | stamp_mask)
check "run-time error stop: message ends the log's line" \
  grep -qE '^\[T\] \[-\] -> searching for desc of area/A\.ZIPRuntime error 2 at [0-9A-F]+\.'$'\r''$' <<< "$last"
check "run-time error stop: the same on the console" grep -q "^$(tail -n 1 "$OUT" | sed 's/[].[\\*^$]/\\&/g')\$" <<< "$(tail -n 1 "$d/kelmoor.log" | tr -d '\r')"

finish
