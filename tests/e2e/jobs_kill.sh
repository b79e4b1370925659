# Kills under JOBS 8, with real zip and unzip: a run killed after the k-th archiver
# start leaves the list a leading part of what JOBS 1 gives, cut at an entry's end,
# and every archive either as JOBS 1 leaves it or as it was; a second run then
# brings both to exactly what JOBS 1 gives, no entry twice, and removes the
# killed run's scratch directories.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip

pristine=$(fresh pristine)
mkdir -p "$pristine/new" "$pristine/old" "$pristine/tmp"
printf 'N05.ZIP        Listed before\r\n' > "$pristine/new/FILES.BBS"
: > "$pristine/old/FILES.BBS"
for n in $(seq -w 1 40); do
  if [ $((10#$n % 4)) = 0 ]; then mkzip "$pristine/new/N$n.ZIP" -
  else mkzip "$pristine/new/N$n.ZIP" "Desc of N$n\r\nline two of $n\r\n"; fi
  mkzip "$pristine/old/O$n.ZIP" -
  printf 'O%s.ZIP        Text of %s\r\n               more of %s\r\n' "$n" "$n" "$n" >> "$pristine/old/FILES.BBS"
done
# The archivers count their starts and ends in $MARK.
for tool in zip unzip; do
  printf '#!/bin/sh\n: > "$MARK/start.$$"\n/usr/bin/%s "$@"\nrc=$?\n: > "$MARK/end.$$"\nexit $rc\n' "$tool" \
    > "$pristine/$tool.sh"
  chmod 755 "$pristine/$tool.sh"
done
count() { ls "$ROOT/w/mark" | grep -c "^$1\\." ; }

# setup JOBS: a fresh copy in $ROOT/w with its configuration.
setup() {
  rm -rf "$ROOT/w"; cp -a "$pristine" "$ROOT/w"; mkdir -p "$ROOT/w/mark"
  cfg "$ROOT/w" "JOBS $1" "TMPDIR tmp/" "SKIPFILE files.bbs" \
    "DEARCHIVER $ROOT/w/unzip.sh zip \"-o -qq -C -j @File @FDiz -d @tmpDir\"" \
    "ARCHIVER $ROOT/w/zip.sh zip \"-q -j @File @FDiz\"" "[DIZ2BBS]" "new/" "[END]" "[BBS2DIZ]" "old/" "[END]"
}

# archives DIR: each archive's members and description, one line each.
archives() {
  local a
  for a in "$1"/*.ZIP; do
    echo "${a##*/} $(members "$a" | tr '\n' ' ') $(unzip -C -p "$a" FILE_ID.DIZ 2> /dev/null | md5sum)"
  done
}

setup 1
MARK=$ROOT/w/mark run "$ROOT/w"
rc_is "JOBS 1" 0
cp "$ROOT/w/new/FILES.BBS" "$ROOT/list.one"
archives "$ROOT/w/old" > "$ROOT/old.one"
archives "$pristine/old" > "$ROOT/old.before"
check "JOBS 1 appended the described archives" test "$(grep -c 'Desc of' "$ROOT/list.one")" = 29
check "JOBS 1 described every archive" test "$(grep -ci "file_id.diz" "$ROOT/old.one")" = 40

# Whether list is what JOBS 1 gives cut at the end of an entry.
leading_part() {
  local size; size=$(wc -c < "$1")
  head -c "$size" "$ROOT/list.one" | cmp -s - "$1" || return 1
  [ "$size" = "$(wc -c < "$ROOT/list.one")" ] && return 0
  [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] || return 1
  [ "$(tail -c +"$((size + 1))" "$ROOT/list.one" | head -c 1)" != ' ' ]
}

# Whether every archive is as it was or as JOBS 1 leaves it.
each_as_before_or_after() {
  archives "$ROOT/w/old" > "$ROOT/old.now"
  while read -r line; do
    grep -qxF "$line" "$ROOT/old.one" || grep -qxF "$line" "$ROOT/old.before" || return 1
  done < "$ROOT/old.now"
}

# The pass of DIZ2BBS makes 40 starts, then BBS2DIZ 80 (a check and an archiver each).
for k in 1 4 11 23 37 44 61 90 117; do
  setup 8
  ( cd "$ROOT/w" && MARK=$ROOT/w/mark exec "$KEL" ) < /dev/null > /dev/null 2>&1 &
  pid=$!
  for i in $(seq 4000); do
    [ "$(count start)" -ge "$k" ] && break
    kill -0 "$pid" 2> /dev/null || break
  done
  kill -s KILL "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  for i in $(seq 250); do [ "$(count end)" = "$(count start)" ] && break; sleep 0.02; done  # its children end
  echo "k=$k list $(wc -c < "$ROOT/w/new/FILES.BBS") of $(wc -c < "$ROOT/list.one"), archives described $(archives "$ROOT/w/old" | grep -ci file_id.diz)"
  check "killed at start $k: the list is a leading part of JOBS 1's" leading_part "$ROOT/w/new/FILES.BBS"
  check "killed at start $k: each archive as it was or as JOBS 1 leaves it" each_as_before_or_after
  MARK=$ROOT/w/mark run "$ROOT/w"
  rc_is "killed at start $k: the next run" 0
  same "killed at start $k, then run again: the list JOBS 1 gives" "$ROOT/list.one" "$ROOT/w/new/FILES.BBS"
  archives "$ROOT/w/old" > "$ROOT/old.now"
  same "killed at start $k, then run again: the archives JOBS 1 gives" "$ROOT/old.one" "$ROOT/old.now"
  check "killed at start $k, then run again: no scratch directory left" test -z "$(ls -A "$ROOT/w/tmp")"
done
finish
