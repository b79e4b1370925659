# limits.sh — a dearchiver that never ends, with a sleep it started, is ended at
# TIMELIMIT with that sleep: the run goes on with the next archive, and the one it
# hung on gets no entry, as when its dearchiver cannot start.
source "$(dirname "$0")/lib.sh"

cat > "$T/hang" <<'SCRIPT'
#!/bin/sh
sleep 60 &
echo $! > "$T/sleeper"
wait
SCRIPT
chmod +x "$T/hang"
export T

mkdir -p Area tmp src
crlf "Next one" > src/FILE_ID.DIZ
(cd src && zip -q "../Area/B.ARJ" FILE_ID.DIZ)  # a zip under another extension
echo x > Area/A.ZIP
cat > kelmoor.cfg <<CFG
TIMELIMIT 2
TMPDIR "$W\\tmp\\"
SKIPFILE files.bbs
DEARCHIVER $W\\hang zip "@File"
DEARCHIVER $W\\unzipw arj "-o -qq -C -j @File @FDiz -d @tmpDir"
CFG
start=$SECONDS
"$KELMOOR" "$W\\area\\" > out.txt 2>&1 < /dev/null
rc=$? took=$((SECONDS - start))
expect_eq "exit code (an error line)" 1 "$rc"
expect_eq "the run took its limit, not more than a few seconds beyond" yes \
  "$([ $took -ge 2 ] && [ $took -lt 6 ] && echo yes || echo "no: $took s")"
sleeper=$(cat sleeper 2> /dev/null)
expect_eq "the sleep the dearchiver started was ended with it" ended \
  "$( [ -n "$sleeper" ] && { ! kill -0 "$sleeper" 2> /dev/null || grep -q '^[0-9]* ([^)]*) Z' "/proc/$sleeper/stat"; } && echo ended)"
expect_eq "the error line names the program, the file and the limit" 1 \
  "$(grep -ci '\[err\] .*hang ran past its time limit of 2 s on .*A.ZIP and was ended, file left for a later run\.\.' kelmoor.log)"
expect_eq "no entry for its archive, the next one listed" $'B.ARJ          Next one\r' "$(cat Area/files.bbs)"
expect_eq "the scratch directories are gone" "" "$(ls -A tmp)"
finish
