# killed.sh — OS/2 runs killed while their dearchiver runs leave their scratch
# directory; each later run removes those of ended runs, and a whole run after
# three kills leaves nothing in TMPDIR.
source "$(dirname "$0")/lib.sh"

# The dearchiver: marks its start, waits for the go file (a minute at most: one a
# killed run leaves behind ends by itself), extracts FILE_ID.DIZ.
cat > "$T/slow" <<'SCRIPT'
#!/bin/bash
: > "$T/started"
i=0
while [ ! -e "$T/go" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
exec "$T/unzipw" "$@"
SCRIPT
chmod +x "$T/slow"
export T

mkdir -p Area tmp src
crlf "desc" > src/FILE_ID.DIZ
for n in A B; do (cd src && zip -q "../Area/$n.ZIP" FILE_ID.DIZ); done
config() {
  crlf "TMPDIR \"$W\\tmp\\\"" "DEARCHIVER $W\\$1 zip \"-o -qq -C -j @File @FDiz -d @tmpDir\"" "SKIPFILE files.bbs" > kelmoor.cfg
}
config slow
for k in 1 2 3; do
  rm -f started go
  "$KELMOOR" "$W\\area\\" > out.txt 2>&1 < /dev/null &
  pid=$!
  for i in $(seq 200); do [ -e started ] && break; sleep 0.05; done
  kill -s KILL "$pid"
  wait "$pid" 2> /dev/null
  : > go
  expect_eq "killed run $k: its own scratch directory left, no other" 1 "$(ls tmp | grep -c '^KEL')"
done
config unzipw
"$KELMOOR" "$W\\area\\" > out.txt 2>&1 < /dev/null
expect_eq "whole run after three killed: exit code" 0 "$?"
expect_eq "whole run after three killed: both listed" 2 "$(grep -c desc Area/files.bbs)"
expect_eq "whole run after three killed: nothing left in TMPDIR" "" "$(ls -A tmp)"
finish
