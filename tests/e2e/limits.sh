# What a stranger's upload can do to a run, with real archivers: a dearchiver or
# archiver that never ends (and one that starts another that never ends), one to
# JOBS 4, a stop while one hangs, an encrypted zip run on a terminal, a description bomb.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip
require zipnote zip
require script bsdutils
require pgrep procps

# seconds since the epoch, with fractions; within LOW HIGH: whether $1 lies there
now() { date +%s.%N; }
within() { awk -v t="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(t >= lo && t < hi) }'; }

# gone PIDFILE: no process named in it is still running (a zombie counts as ended).
gone() {
  local pid state
  [ -s "$1" ] || return 1
  for pid in $(cat "$1"); do
    for _ in $(seq 50); do
      state=$(awk '{ print $3 }' "/proc/$pid/stat" 2> /dev/null)
      [ -z "$state" ] || [ "$state" = Z ] && break
      sleep 0.05
    done
    [ -z "$state" ] || [ "$state" = Z ] || return 1
  done
}

# The programs: for an archive named HANG* they hang (a sleep started beside them,
# waited for; under "stubborn" both ignore TERM), writing their ids and that of the
# sleep to $MARK/pids; for every other archive they are unzip and zip.
hanging() {  # hanging FILE REAL-COMMAND...
  local file=$1; shift
  cat > "$file" <<SCRIPT
#!/bin/sh
for a in "\$@"; do
  case \${a##*/} in
    HANG*)
      [ "\$(cat "\$MODE")" = stubborn ] && trap '' TERM
      echo \$\$ >> "\$MARK/pids"
      sleep 30 &
      echo \$! >> "\$MARK/pids"
      wait ;;
  esac
done
exec $*
SCRIPT
  chmod 755 "$file"
}

# area NAME: A.ZIP and B.ZIP with descriptions, HANG1.ZIP and HANG2.ZIP too, a list
# naming all four (for BBS2DIZ), the hanging programs; printed: the directory.
area() {
  local d; d=$(fresh "$1")
  mkdir "$d/tmp" "$d/area" "$d/mark"
  for n in A B HANG1 HANG2; do mkzip "$d/area/$n.ZIP" "desc of $n\r\n"; done
  : > "$d/mark/pids"
  echo plain > "$d/mode"
  hanging "$d/unzip.sh" '/usr/bin/unzip "$@"'
  hanging "$d/zip.sh" '/usr/bin/zip "$@"'
  echo "$d"
}
# the error line of a file whose program ran past TIMELIMIT 2
ended() { echo "[T][err] $1 ran past its time limit of 2 s on area/$2 and was ended, file left for a later run.."; }
UNZIP_LINE='zip "-o -qq -C -j @File FILE_ID.DIZ -d @tmpDir"'

# ---- a program that runs past its time is ended, with what it started ---------------
# One table: JOBS, the programs' mode, the least and most seconds the run takes. Two
# archives hang: one after the other at JOBS 1, side by side at JOBS 4, each after its
# own deadline; a stubborn one (TERM ignored) is killed two seconds after it.
for row in "1 plain 4 6.5" "1 stubborn 8 11" "4 plain 2 4" "4 stubborn 4 6"; do
  set -- $row
  jobs=$1 mode=$2 least=$3 most=$4 label="DIZ2BBS JOBS $1 $2"
  d=$(area "diz$jobs$mode")
  echo "$mode" > "$d/mode"
  cfg "$d" "JOBS $jobs" "TMPDIR tmp/" "TIMELIMIT 2" "SKIPFILE files.bbs" "DEARCHIVER $d/unzip.sh $UNZIP_LINE"
  export MARK=$d/mark MODE=$d/mode
  start=$(now); run "$d" area/; took=$(echo "$(now) - $start" | bc)
  rc_is "$label" 1  # the ended program's error line
  check "$label: took $took s, from $least to $most" within "$took" "$least" "$most"
  printf 'A.ZIP          desc of A\r\nB.ZIP          desc of B\r\n' > "$ROOT/.want"
  LC_ALL=C sort "$d/area/files.bbs" > "$ROOT/.have"
  same "$label: the others listed, the hanging ones not" "$ROOT/.want" "$ROOT/.have"
  log_sorted_is "$label" "$d" "$NEW" "$START" '[T] [-] -> Parsing area/' \
    '[T] [-] -> Searching for desc of A.ZIP - ok' '[T] [-] -> Searching for desc of B.ZIP - ok' \
    "[T] [-] -> Searching for desc of HANG1.ZIP$(ended "$d/unzip.sh" HANG1.ZIP)" \
    "[T] [-] -> Searching for desc of HANG2.ZIP$(ended "$d/unzip.sh" HANG2.ZIP)" "$END" ''
  check "$label: no process of theirs left" gone "$d/mark/pids"
  check "$label: nothing left in TMPDIR" test -z "$(ls -A "$d/tmp")"
  # a later run tries them again
  mv "$d/area/HANG1.ZIP" "$d/area/LATER.ZIP"
  rm "$d/area/HANG2.ZIP"
  run "$d" area/
  check "$label: a later run lists what was left" grep -q '^LATER.ZIP      desc of HANG1' "$d/area/files.bbs"
done

# BBS2DIZ: a presence check that hangs runs no archiver, and an archiver that hangs is
# told; both archives stay as they were, the others get their descriptions.
for row in "1 dearchiver" "4 dearchiver" "1 archiver"; do
  set -- $row
  jobs=$1 which=$2 label="BBS2DIZ JOBS $1, the $2 hangs"
  d=$(area "bbs$jobs$which")
  for n in A B HANG1 HANG2; do mkzip "$d/area/$n.ZIP" -; cp "$d/area/$n.ZIP" "$d/$n.before"; done
  printf 'A.ZIP  a\r\nB.ZIP  b\r\nHANG1.ZIP  h1\r\nHANG2.ZIP  h2\r\n' > "$d/area/files.bbs"
  # the presence check sees the hanging archive only where the dearchiver hangs
  [ "$which" = archiver ] && sed -i 's/HANG\*)/NEVER*)/' "$d/unzip.sh"
  cfg "$d" "JOBS $jobs" "TMPDIR tmp/" "TIMELIMIT 2" "DEARCHIVER $d/unzip.sh $UNZIP_LINE" \
    "ARCHIVER $d/zip.sh zip \"-q -j @File @FDiz\""
  export MARK=$d/mark MODE=$d/mode
  run "$d" area/ -bbs2diz
  rc_is "$label" 1  # the ended program's error line
  for n in HANG1 HANG2; do
    check "$label: $n.ZIP as it was" cmp -s "$d/$n.before" "$d/area/$n.ZIP"
    if [ "$which" = dearchiver ]; then want="[T] [-] -> searching for desc of area/$n.ZIP$(ended "$d/unzip.sh" $n.ZIP)"
    else want="$(ended "$d/zip.sh" $n.ZIP)"; fi
    check "$label: $n.ZIP told" grep -qxF "$want"$'\r' <(masked "$d/kelmoor.log")
  done
  for n in A B; do
    check "$label: $n.ZIP described" test "$(unzip -C -p "$d/area/$n.ZIP" FILE_ID.DIZ | tr -d '\r')" = "${n,}"
  done
  check "$label: no process of theirs left" gone "$d/mark/pids"
done

# ---- a stop while programs hang ends them ------------------------------------------
# SIGTERM while the hanging dearchivers run (no time limit): the run ends within a few
# seconds (a stubborn one after the grace), with the stop's line, nothing listed.
for row in "1 plain 0 1.5" "4 stubborn 2 3.5"; do
  set -- $row
  jobs=$1 mode=$2 least=$3 most=$4 label="SIGTERM at JOBS $1, $2"
  d=$(area "term$jobs$mode")
  rm "$d/area/A.ZIP" "$d/area/B.ZIP"
  echo "$mode" > "$d/mode"
  cfg "$d" "JOBS $jobs" "TMPDIR tmp/" "TIMELIMIT 0" "SKIPFILE files.bbs" "DEARCHIVER $d/unzip.sh $UNZIP_LINE"
  export MARK=$d/mark MODE=$d/mode
  ( cd "$d" && exec env --default-signal=INT,TERM,HUP "$KEL" area/ ) < /dev/null > "$ROOT/.out" 2> "$ROOT/.err" &
  pid=$!
  for _ in $(seq 100); do [ "$(wc -l < "$d/mark/pids")" -ge $((jobs == 1 ? 2 : 4)) ] && break; sleep 0.05; done
  start=$(now); kill -s TERM "$pid"; wait "$pid"; RC=$?; took=$(echo "$(now) - $start" | bc)
  OUT=$ROOT/.out ERR=$ROOT/.err
  rc_is "$label" 143
  check "$label: ended $took s after the signal, from $least to $most" within "$took" "$least" "$most"
  check "$label: no process of theirs left" gone "$d/mark/pids"
  check "$label: nothing listed" test ! -s "$d/area/files.bbs"
  masked "$d/kelmoor.log" | tail -n 3 > "$ROOT/.got"
  crlf '[T] ! Stopped on request, the run ends here..' "$END" '' > "$ROOT/.want"
  same "$label: the log's end" "$ROOT/.want" "$ROOT/.got"
done

# ---- an encrypted zip while the run has a terminal -----------------------------------
# unzip asks for the password on the terminal; the child has none, so it gives up at
# once. The run has a terminal (script's) and an input that never ends; no time limit.
d=$(fresh encrypted)
mkdir "$d/area" "$d/tmp" "$d/src"
printf 'secret\r\n' > "$d/src/FILE_ID.DIZ"
( cd "$d/src" && zip -q -P secret ../area/LOCKED.ZIP FILE_ID.DIZ )
mkzip "$d/area/OPEN.ZIP" 'open\r\n'
cfg "$d" "TMPDIR tmp/" "TIMELIMIT 0" "DEARCHIVER /usr/bin/unzip $UNZIP_LINE" "SKIPFILE files.bbs"
mkfifo "$d/input"
exec 3<> "$d/input"  # held open, never written: no end of input to answer the prompt
start=$(now)
( cd "$d" && timeout 20 script -qec "$KEL area/" /dev/null ) <&3 > "$ROOT/.out" 2>&1
RC=$?; took=$(echo "$(now) - $start" | bc)
exec 3>&-
OUT=$ROOT/.out ERR=$ROOT/.out
rc_is "encrypted zip on a terminal" 0
check "encrypted zip: took $took s, no prompt waited on" within "$took" 0 5
check "encrypted zip: the run ended" grep -q 'End\.\.' "$d/kelmoor.log"
check "encrypted zip: not listed, the other one is" test "$(tr -d '\r' < "$d/area/files.bbs")" = 'OPEN.ZIP       open'

# ---- a description bomb --------------------------------------------------------------
# A 200 MB FILE_ID.DIZ of empty lines, about 200 KB zipped: the dearchiver writes no
# more than MAXEXTRACT bytes into scratch (the default, 256 KB), the list grows by
# MAXDESCLINES lines, and the run is quick.
d=$(fresh bomb)
mkdir "$d/area" "$d/tmp"
yes '' | head -c 200000000 | zip -q "$d/area/BOMB.ZIP" -
printf '@ -\n@=FILE_ID.DIZ\n' | zipnote -w "$d/area/BOMB.ZIP"
cat > "$d/unzip.sh" <<'SCRIPT'
#!/bin/sh
/usr/bin/unzip -o -qq -C -j "$1" FILE_ID.DIZ -d "$2" 2> /dev/null
stat -c %s "$2/FILE_ID.DIZ" > "$SIZE"
SCRIPT
chmod 755 "$d/unzip.sh"
cfg "$d" "TMPDIR tmp/" "DEARCHIVER $d/unzip.sh zip \"@File @tmpDir\""
export SIZE=$d/size
start=$(now); run "$d" area/; took=$(echo "$(now) - $start" | bc)
rc_is "bomb" 0
check "bomb: $(cat "$d/size") bytes in scratch, at most 262144" test "$(cat "$d/size")" -le 262144
# the entry is the description's first MAXDESCLINES lines (100 by default), and says it was cut
check "bomb: $(wc -l < "$d/area/files.bbs") list lines, 100" test "$(wc -l < "$d/area/files.bbs")" = 100
check "bomb: the log says the description was cut" grep -q 'BOMB.ZIP - ok, description cut at 100 lines' "$d/kelmoor.log"
check "bomb: took $took s" within "$took" 0 5

finish
