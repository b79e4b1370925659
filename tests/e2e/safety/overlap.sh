# Runs at once: two runs on one configuration over 200 new archives, 20 rounds;
# a directory another process holds; a killed run; runs side by side.
. "$(dirname "$0")/lib.bash"
need flock util-linux || exit $SKIP
COUNT=200
ROUNDS=20

# The archives, made once: N.ZIP carries "Description of N" and a second line.
tpl=$(fresh template)
for i in $(seq 1 $COUNT); do mkzip "$tpl/F$i.ZIP" "Description of $i\\r\\nsecond line of $i\\r\\n"; done
# What the list must hold afterwards, whatever order the runs went in.
for i in $(seq 1 $COUNT); do
  printf '%s\r\n' "$(printf '%-15s' "F$i.ZIP")Description of $i" "$(printf '%14s' '')second line of $i"
done > "$ROOT/.want-entries"

# whole_log LOG: every line of the log is one that a run writes, whole.
whole_log() {
  masked "$1" | tr -d '\r' | grep -vxE '|\[T\] \* Made new log file|\[T\]-= kelmoor =- \[v0\.1\.LNX\]: started\.\.|\[T\] \[-\] -> Parsing area/|\[T\] \[-\] -> Searching for desc of F[0-9]+\.ZIP - (ok|already existing\.\.\.)|\[T\]\[err\] Directory area/ is held by process [0-9]+ \(kelmoor\), left alone\.\.|\[T\]End\.\.'
}

bad=0
for round in $(seq 1 $ROUNDS); do
  d=$(sysop_area "round"); mkdir "$d/area" "$d/tmp"
  cp "$tpl"/*.ZIP "$d/area/"
  cfg "$d" "TMPDIR tmp/" "$UNZIP_LINE" "SKIPFILE files.bbs" "[DIZ2BBS]" "area/" "[END]"
  own "$d"
  ( cd "$d" && exec timeout 120 "${AS[@]}" "$KEL" ) < /dev/null > "$ROOT/.out1" 2>&1 &
  one=$!
  ( cd "$d" && exec timeout 120 "${AS[@]}" "$KEL" ) < /dev/null > "$ROOT/.out2" 2>&1 &
  two=$!
  wait $one; rc1=$?; wait $two; rc2=$?
  tr -d '\r' < "$d/area/files.bbs" | paste - - | LC_ALL=C sort > "$ROOT/.got"
  tr -d '\r' < "$ROOT/.want-entries" | paste - - | LC_ALL=C sort > "$ROOT/.want"
  problems=
  [ "$rc1$rc2" = 00 ] || problems="$problems exit codes $rc1 $rc2;"
  cmp -s "$ROOT/.want" "$ROOT/.got" || problems="$problems list: $(diff "$ROOT/.want" "$ROOT/.got" | grep -c '^[<>]') lines differ;"
  [ -z "$(whole_log "$d/kelmoor.log")" ] || problems="$problems log lines broken: $(whole_log "$d/kelmoor.log" | head -3 | tr '\n' '|');"
  [ "$(grep -c 'started\.\.' "$d/kelmoor.log")" = 2 ] || problems="$problems not two start lines;"
  [ "$(grep -c 'End\.\.' "$d/kelmoor.log")" = 2 ] || problems="$problems not two End lines;"
  # Each file once per run that worked on the directory: imported by one, listed for the other.
  ok=$(grep -c ' - ok' "$d/kelmoor.log"); existing=$(grep -c 'already existing' "$d/kelmoor.log")
  [ "$ok" = $COUNT ] || problems="$problems $ok imports;"
  held=$(grep -c 'is held by' "$d/kelmoor.log")
  [ "$existing" = $((held == 1 ? 0 : COUNT)) ] || problems="$problems $existing already existing, $held held;"
  [ -z "$(ls -A "$d/tmp")" ] || problems="$problems scratch left;"
  if [ -n "$problems" ]; then
    bad=$((bad + 1)); echo "round $round:$problems"
    masked "$d/kelmoor.log" | tr -d '\r' | sort | uniq -c | sort -rn | head -8 | sed 's/^/    /'
  fi
done
CHECKS=$((CHECKS + 1))
[ $bad = 0 ] || fail "two runs at once: $bad of $ROUNDS rounds went wrong"
echo "two runs at once: $ROUNDS rounds of $COUNT archives, $bad went wrong"

# Two BBS2DIZ runs at once over different directories from one current directory:
# both write the description file there, so each archive must still get its own.
BCOUNT=40
btpl=$(fresh btemplate); mkdir "$btpl/a" "$btpl/b"
for x in a b; do
  for i in $(seq 1 $BCOUNT); do mkzip "$btpl/$x/$x$i.zip" -; printf '%-14s%s\r\n' "$x$i.zip" "Own text of $x$i"; done > "$btpl/$x/FILES.BBS"
done
bbad=0
for round in $(seq 1 5); do
  d=$(sysop_area "bround"); mkdir "$d/tmp"
  cp -r "$btpl/a" "$btpl/b" "$d/"
  cfg "$d" "TMPDIR tmp/" "$UNZIP_LINE" "$ZIP_LINE"
  own "$d"
  ( cd "$d" && exec timeout 120 "${AS[@]}" "$KEL" a/ -bbs2diz ) < /dev/null > /dev/null 2>&1 &
  one=$!
  ( cd "$d" && exec timeout 120 "${AS[@]}" "$KEL" b/ -bbs2diz ) < /dev/null > /dev/null 2>&1 &
  two=$!
  wait $one; wait $two
  wrong=0
  for x in a b; do
    for i in $(seq 1 $BCOUNT); do
      got=$(unzip -p "$d/$x/$x$i.zip" file_id.diz 2>/dev/null | tr -d '\r')
      [ "$got" = "Own text of $x$i" ] || wrong=$((wrong + 1))
    done
  done
  [ $wrong = 0 ] || { bbad=$((bbad + 1)); echo "BBS2DIZ round $round: $wrong archives without their own description"; }
done
CHECKS=$((CHECKS + 1))
[ $bbad = 0 ] || fail "two BBS2DIZ runs at once: $bbad of 5 rounds went wrong"
echo "two BBS2DIZ runs at once: 5 rounds of 2 x $BCOUNT archives, $bbad went wrong"

# A directory another process holds: waited for, then left alone with an error
# line naming the holder; the list and archives untouched.
d=$(sysop_area held); mkdir "$d/area" "$d/tmp"
mkzip "$d/area/NEW.ZIP" 'New\r\n'
cfg "$d" "TMPDIR tmp/" "$UNZIP_LINE" "SKIPFILE files.bbs"
own "$d"
"${AS[@]}" flock -o "$d/area" sh -c "echo \$\$ > '$ROOT/.sleeper'; exec sleep 40" &
holder=$!
sleep 0.5
start=$SECONDS
run_sysop "$d" area/
waited=$((SECONDS - start))
[ -s "$ROOT/.sleeper" ] && kill "$(cat "$ROOT/.sleeper")" 2>/dev/null  # the holder's child, then the holder
kill $holder 2>/dev/null; wait $holder 2>/dev/null
rc_is "held directory" 1
check "held directory: error line naming the holder" \
  grep -qE '\[err\] Directory area/ is held by process [0-9]+ \(flock\), left alone\.\.' "$d/kelmoor.log"
check "held directory: waited, but not for ever ($waited s)" test $waited -ge 10 -a $waited -lt 40
check "held directory: nothing listed" test ! -e "$d/area/files.bbs"

# A killed run holds nothing: the next run starts at once, does the work and
# removes the killed run's scratch directory.
d=$(sysop_area killed); mkdir "$d/area" "$d/tmp"
for i in 1 2 3; do mkzip "$d/area/K$i.ZIP" "Kept $i\\r\\n"; done
printf '#!/bin/sh\necho $$ > "%s/slow.pid"\nexec sleep 30\n' "$d" > "$d/slow"; chmod 755 "$d/slow"
cfg "$d" "TMPDIR tmp/" "DEARCHIVER $d/slow zip \"@File\"" "SKIPFILE files.bbs"
own "$d"
( cd "$d" && exec "${AS[@]}" "$KEL" area/ ) < /dev/null > /dev/null 2>&1 &
victim=$!
sleep 1
kill -KILL $victim; wait $victim 2>/dev/null
[ -s "$d/slow.pid" ] && kill -KILL "$(cat "$d/slow.pid")" 2>/dev/null  # the orphaned dearchiver
cfg "$d" "TMPDIR tmp/" "$UNZIP_LINE" "SKIPFILE files.bbs"; own "$d/kelmoor.cfg"
rm -f "$d/area/files.bbs"
start=$SECONDS
run_sysop "$d" area/
check "after a killed run: no wait ($((SECONDS - start)) s)" test $((SECONDS - start)) -lt 10
check "after a killed run: all imported" test "$(grep -c ' - ok' "$d/kelmoor.log")" = 3
check "after a killed run: its scratch directory removed" test -z "$(ls -A "$d/tmp")"

# Two runs over different directories with different TMPDIRs run side by side:
# neither waits for the other.
d=$(sysop_area sidebyside); mkdir "$d/a" "$d/b" "$d/ta" "$d/tb"
for i in 1 2; do mkzip "$d/a/A$i.ZIP" "A $i\\r\\n"; mkzip "$d/b/B$i.ZIP" "B $i\\r\\n"; done
printf '#!/bin/sh\nsleep 2\nexec /usr/bin/unzip "$@"\n' > "$d/slowunzip"; chmod 755 "$d/slowunzip"
mkdir "$d/ra" "$d/rb"
cfg "$d/ra" "TMPDIR ../ta/" "DEARCHIVER $d/slowunzip zip \"-o -qq -C -j @File @FDiz -d @tmpDir\"" "SKIPFILE files.bbs"
cfg "$d/rb" "TMPDIR ../tb/" "DEARCHIVER $d/slowunzip zip \"-o -qq -C -j @File @FDiz -d @tmpDir\"" "SKIPFILE files.bbs"
own "$d"
( cd "$d/ra" && exec timeout 60 "${AS[@]}" "$KEL" ../a/ ) < /dev/null > /dev/null 2>&1 &
one=$!
( cd "$d/rb" && exec timeout 60 "${AS[@]}" "$KEL" ../b/ ) < /dev/null > /dev/null 2>&1 &
two=$!
wait $one; wait $two
check "side by side: a imported" test "$(grep -c ' - ok' "$d/ra/kelmoor.log")" = 2
check "side by side: b imported" test "$(grep -c ' - ok' "$d/rb/kelmoor.log")" = 2
check "side by side: neither held" test -z "$(cat "$d/ra/kelmoor.log" "$d/rb/kelmoor.log" | grep 'is held by')"

finish
