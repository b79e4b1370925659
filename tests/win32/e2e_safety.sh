# Runs that meet on Win32: a directory another run holds (a named mutex) is left
# alone after the bounded wait; the pass's private scratch directory is made in
# TMPDIR and removed, and a killed run's by the next run; a device as the list is
# never read; a TMPDIR too long for the scratch directory is a path too long.
. "$(dirname "$0")/lib.bash"

# --- a held directory: the first run sits in a slow dearchiver while the second
# waits for the directory, then leaves it alone with an error line.
mkdir -p area tmp && echo x > area/A.ZIP
printf '%s\r\n' "TMPDIR $ROOTW\\tmp\\" "DEARCHIVER $KELWINW zip \"run Z:\\bin\\sleep 30\"" \
  "DESCNOFOUND none" "SELFLOG first.log" "[DIZ2BBS]" "$ROOTW\\area\\" > kelmoor.cfg
"$WINE" "$KEL" > first.txt 2>&1 < /dev/null &
first=$!
# The first run's line is written whole at its end: wait for its start line, then a little.
for i in $(seq 1 100); do grep -q 'Parsing' first.log 2>/dev/null && break; sleep 0.1; done
sleep 2
printf '%s\r\n' "TMPDIR $ROOTW\\tmp\\" "DEARCHIVER $KELWINW zip \"run Z:\\bin\\true\"" \
  "SELFLOG second.log" "[DIZ2BBS]" "$ROOTW\\area\\" > kelmoor.cfg
start=$SECONDS
kel
waited=$((SECONDS - start))
wait $first
equals "held: exit code" 1 "$RC"
equals "held: error line" 1 "$(grep -cF "[err] Directory $ROOTW\\area\\ is held by another run, left alone.." second.log)"
equals "held: waited, but not for ever" yes "$( [ $waited -ge 10 ] && [ $waited -lt 28 ] && echo yes || echo "no: $waited s")"
equals "held: the first run imported" 1 "$(grep -c 'A.ZIP - not found' first.log)"
equals "held: nothing imported twice" 1 "$(grep -c '^A.ZIP' area/files.bbs)"
equals "held: the scratch directories are gone" "" "$(ls -A tmp)"

# --- a run killed in its pass leaves its scratch directory; the next run removes
# it, while the killed run's dearchiver still runs.
rm -rf area tmp && mkdir area tmp && echo x > area/C.ZIP
printf '%s\r\n' "TMPDIR $ROOTW\\tmp\\" "DEARCHIVER $KELWINW zip \"run Z:\\bin\\sleep 5\"" \
  "DESCNOFOUND none" "SELFLOG killed.log" "[DIZ2BBS]" "$ROOTW\\area\\" > kelmoor.cfg
"$WINE" "$KEL" > killed.txt 2>&1 < /dev/null &
victim=$!
for i in $(seq 1 100); do [ -n "$(ls tmp)" ] && break; sleep 0.1; done
sleep 1  # the pass goes on to its dearchiver
kill -s KILL $victim; wait $victim 2>/dev/null
equals "killed: its scratch directory is left" 1 "$(ls tmp | grep -c '^KEL')"
sleep 0.5  # the wineserver learns of the end
printf '%s\r\n' "TMPDIR $ROOTW\\tmp\\" "DEARCHIVER $KELWINW zip \"run Z:\\bin\\true\"" \
  "DESCNOFOUND none" "SELFLOG next.log" "[DIZ2BBS]" "$ROOTW\\area\\" > kelmoor.cfg
kel
equals "after the killed run: exit code" 0 "$RC"
equals "after the killed run: the file looked at" 1 "$(grep -c 'C.ZIP - not found' next.log)"
equals "after the killed run: its scratch directory removed" "" "$(ls -A tmp)"

# --- a device as the list: an error line, no hang.
rm -rf area && mkdir area && echo x > area/B.ZIP
printf '%s\r\n' "FILESBBS NUL" "DEARCHIVER $KELWINW zip \"run Z:\\bin\\true\"" "[DIZ2BBS]" "$ROOTW\\area\\" > kelmoor.cfg
rm -f kelmoor.log
kel
equals "device list: exit code" 1 "$RC"
equals "device list: error line" 1 "$(grep -c 'is not a regular file' kelmoor.log)"
# --- a TMPDIR (relative, as the line holds it) too long for KELxxxxx\ (9) and
# file_id.diz (11) behind it in 255 characters: the path too long, never a TMPDIR
# that is not there; one that fits is used.
rm -rf area && mkdir area && echo x > area/C.ZIP
for len in 235 236 246 247 248; do
  t=$(printf 'L%.0s' $(seq 99))/$(printf 'M%.0s' $(seq 99))/$(printf 'N%.0s' $(seq $((len - 201))))/
  mkdir -p "$t"
  printf '%s\r\n' "TMPDIR ${t//\//\\}" "DEARCHIVER $KELWINW zip \"run Z:\\bin\\true\"" "DESCNOFOUND none" \
    "SKIPFILE files.bbs" "[DIZ2BBS]" "area\\" > kelmoor.cfg
  rm -f kelmoor.log area/files.bbs
  kel
  if [ $len -le 235 ]; then
    equals "TMPDIR of $len characters: the archive looked at" 1 "$(grep -c 'desc of C.ZIP' kelmoor.log)"
    equals "TMPDIR of $len characters: nothing left in it" "" "$(ls -A "$t")"
  else
    equals "TMPDIR of $len characters: path too long" 1 \
      "$(grep -cF '[err] Path too long, directory left alone: area\' kelmoor.log)"
    equals "TMPDIR of $len characters: no other error line" 1 "$(grep -c '\[err\]' kelmoor.log)"
  fi
  rm -rf "${t%%/*}"
done
finish
