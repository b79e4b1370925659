# What the log of kelmoor.exe tells about a run that ended early: the run-time
# error stop's message, a run after one that ended in mid-line, Ctrl+C while an
# archiver runs, an unreadable configuration.
. "$(dirname "$0")/lib.bash"

STOPPED='[T] ! Stopped on request, the run ends here..'

# --- BBS2DIZ on a directory without a list: the run-time error stop ends the
# log's open line with its message, as on the console.
mkdir -p c && echo x > c/A.ZIP
: > kelmoor.cfg
kel 'c\' -BBS2DIZ
equals "run-time error stop: exit code" 2 "$RC"
last=$(tail -n 1 kelmoor.log | stamp_mask)
equals "run-time error stop: the log's line ends with the message" 1 \
  "$(grep -cE '^\[T\] \[-\] -> searching for desc of c\\A\.ZIPRuntime error 2 at [0-9A-F]+'$'\r''$' <<< "$last")"
equals "run-time error stop: the same on the console" "$(tail -n 1 out.txt)" "$(tail -n 1 kelmoor.log)"

# --- a log whose last line has no line end (a killed run): the next run starts a new line.
printf ' 23.12.26 10:00:00  [-] -> Searching for desc of A.ZIP' > kelmoor.log
kel
lines_are "unfinished last line" kelmoor.log "[T] [-] -> Searching for desc of A.ZIP" "$START" "$END" ""

# --- a configuration that is a directory: named in an error line, defaults used.
rm -f kelmoor.cfg kelmoor.log && mkdir kelmoor.cfg
kel
equals "configuration a directory: exit code" 1 "$RC"
lines_are "configuration a directory" kelmoor.log "$NEW" "$START" \
  "[T][err] Access to file kelmoor.cfg denied, configuration not read.." "$END" ""
rmdir kelmoor.cfg

# --- Ctrl+C (wine hands SIGINT to the console handlers) while the dearchiver
# runs: the dearchiver is ended and the run ends at once, nothing it left is taken
# in, a whole line says so. (The Linux script kelwin runs is no Windows process:
# wine ends kelwin, and the script goes on until the test lets it.)
rm -rf d kelmoor.log && mkdir -p d tmp && echo x > d/A.ZIP && echo x > d/B.ZIP
printf 'OLD.ZIP       Old\r\n' > d/files.bbs
cat > slow.sh <<'SCRIPT'
#!/bin/sh
: > "$1.started"
i=0; while [ ! -e "$1.go" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done
printf 'late\r\n' > "$2"
SCRIPT
chmod 755 slow.sh
printf '%s\r\n' "TMPDIR tmp\\" "SKIPFILE files.bbs" \
  "DEARCHIVER $KELWINW zip \"run $ROOTW\\slow.sh @File @tmpDir@FDiz\"" > kelmoor.cfg
"$WINE" "$KEL" 'd\' > out.txt 2> wine-err.txt < /dev/null &
pid=$!
for i in $(seq 400); do ls d/*.started > /dev/null 2>&1 && break; sleep 0.05; done
first=$(ls d/*.started 2>/dev/null | head -1)
first=${first#d/}; first=${first%.started}
# The Windows process itself (the 64-bit loader starts it as a process of its own).
target=$pid
for q in $(pgrep -f 'kelmoor\.exe'); do
  [ "$(readlink "/proc/$q/cwd")" = "$PWD" ] || continue
  case $(tr '\0' ' ' < "/proc/$q/cmdline") in "$KELW "*) target=$q ;; esac
done
kill -INT "$target"
for i in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
equals "Ctrl+C: the run ended before its dearchiver could" yes "$(kill -0 "$pid" 2> /dev/null || echo yes)"
for f in d/A.ZIP d/B.ZIP; do : > "$f.go"; done
wait "$pid"
RC=$?
equals "Ctrl+C: exit code" 130 "$RC"
equals "Ctrl+C: no program started after it" 1 "$(ls d/*.started | wc -l)"
same "Ctrl+C: list unchanged" <(printf 'OLD.ZIP       Old\r\n') d/files.bbs
lines_are "Ctrl+C: log" kelmoor.log "$NEW" "$START" "[T] [-] -> Parsing d\\" \
  "[T] [-] -> Searching for desc of $first" "$STOPPED" "$END" ""

finish
