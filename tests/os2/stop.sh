# stop.sh — the OS/2 build asked to stop (Ctrl+C, a kill; on the stand-in SIGINT,
# SIGTERM and SIGHUP) while a dearchiver runs: the dearchiver is ended and the run
# ends at once, nothing it left is taken in, and the log ends with a whole line
# saying so. Also the run-time error stop's message in the log.
source "$(dirname "$0")/lib.sh"

# The dearchiver: marks its start, waits for the go file, extracts FILE_ID.DIZ.
cat > "$T/slow" <<'SCRIPT'
#!/bin/bash
: > "$T/started.$(ls "$T" | grep -c '^started\.')"
while [ ! -e "$T/go" ]; do sleep 0.05; done
exec "$T/unzipw" "$@"
SCRIPT
chmod +x "$T/slow"
export T

STOPPED=' ! Stopped on request, the run ends here..'
for case in INT:130 TERM:143 HUP:143; do
  sig=${case%:*} code=${case#*:}
  rm -rf Area tmp started.* go kelmoor.log && mkdir -p Area tmp src
  crlf "desc" > src/FILE_ID.DIZ
  for n in A B; do (cd src && zip -q "../Area/$n.ZIP" FILE_ID.DIZ); done
  printf 'OLD.ZIP       Old\r\n' > Area/FILES.BBS
  cat > kelmoor.cfg <<CFG
TMPDIR "$W\\tmp\\"
DEARCHIVER $W\\slow zip "-o -qq -C -j @File @FDiz -d @tmpDir"
SKIPFILE files.bbs
CFG
  # a background job of a script would ignore SIGINT: the signals keep their defaults
  env --default-signal=INT,TERM,HUP "$KELMOOR" "$W\\area\\" > out.txt 2>&1 < /dev/null &
  pid=$!
  for i in $(seq 200); do [ -e started.0 ] && break; sleep 0.05; done
  kill -s "$sig" "$pid"
  for i in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  expect_eq "SIG$sig: the run ended before its dearchiver could" yes "$(kill -0 "$pid" 2> /dev/null || echo yes)"
  : > go
  wait "$pid"
  rc=$?
  expect_eq "SIG$sig: exit code" "$code" "$rc"
  expect_eq "SIG$sig: one dearchiver" "started.0" "$(ls | grep '^started\.')"
  expect_eq "SIG$sig: list unchanged" $'OLD.ZIP       Old\r' "$(cat Area/FILES.BBS)"
  log=$(sed -E 's/^ [0-9.]{8} [0-9:]{8} /[T]/' kelmoor.log)
  expect_has "SIG$sig: whole stop line" $'\r\n[T]'"$STOPPED"$'\r\n[T]End..\r\n\r' "$log"
done

# BBS2DIZ on a directory without a list: the run-time error stop ends the log's line.
rm -rf Area kelmoor.log kelmoor.cfg && mkdir Area && echo x > Area/A.ZIP
"$KELMOOR" "$W\\area\\" -BBS2DIZ > out.txt 2>&1 < /dev/null
expect_eq "run-time error stop: exit code" 2 "$?"
last=$(tail -n 1 kelmoor.log)
expect_has "run-time error stop: in the log" "A.ZIPRuntime error 2 at " "$last"
expect_eq "run-time error stop: line end" $'\r' "${last: -1}"

finish
