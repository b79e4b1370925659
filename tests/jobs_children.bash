# jobs_children.bash — archivers of a JOBS pass that show whether they ran side by
# side; sourced by the Win32 and OS/2 JOBS tests, which start them as their systems do.

# write_gate SCRIPT COMMAND RECORD: SCRIPT ARG... runs COMMAND ARG... with its exit
# code, its output appended to RECORD.out (what archivers print may come in any
# order), and appends "start NS" and "end NS" (the clock in nanoseconds) to RECORD
# around it. Before COMMAND it holds until as many children as RECORD.want names
# (1 without it) have started, 10 s at most: children that may run at once are all
# running before any of them ends, and children that run one after another wait
# for nothing but the first ones, which then run alone.
write_gate() {
  cat > "$1" << EOF
#!/bin/bash
record='$3'
want=\$(cat "\$record.want" 2> /dev/null || echo 1)
echo "start \$(date +%s%N)" >> "\$record"
for i in \$(seq 200); do
  [ "\$(grep -c '^start' "\$record")" -ge "\$want" ] && break
  sleep 0.05
done
'$2' "\$@" >> "\$record.out" 2>&1
code=\$?
echo "end \$(date +%s%N)" >> "\$record"
exit \$code
EOF
  chmod +x "$1"
}

# children_started RECORD: how many children started.
children_started() { grep -c '^start' "$1"; }

# children_peak RECORD: the most children running at once (an end and a start at the
# same moment count the end first).
children_peak() {
  awk '{ print $2, ($1 == "start" ? 1 : -1) }' "$1" | sort -k1,1n -k2,2n |
    awk '{ n += $2; if (n > most) most = n } END { print most + 0 }'
}

# show_left PATH...: what a run left: each archive's members and description, each
# other file whole, each directory's names.
show_left() {
  local f
  for f in "$@"; do
    echo "== $f"
    if [ -d "$f" ]; then
      ls -A "$f"
    elif [[ ${f,,} == *.zip ]]; then
      unzip -Z1 "$f" | LC_ALL=C sort
      unzip -p -C "$f" FILE_ID.DIZ 2> /dev/null
    else
      cat "$f"
    fi
  done
}

# zip_with ARCHIVE [DESCRIPTION]: an archive holding README.TXT, and FILE_ID.DIZ with
# DESCRIPTION (CR LF lines separated by "|") when one is given.
zip_with() {
  local dir
  dir=$(mktemp -d "$PWD/.zip.XXXXXX")
  echo "text of $1" > "$dir/README.TXT"
  [ $# -gt 1 ] && printf '%s\r\n' "${2//|/$'\r\n'}" > "$dir/FILE_ID.DIZ"
  (cd "$dir" && zip -q -X "../$1" ./*) && rm -rf "$dir"
}

# jobs_fixture: in pristine/ of the current directory, area/ with eight new archives
# for DIZ2BBS, two without a description, and old/ with eight for BBS2DIZ, two
# carrying one already and one not listed.
jobs_fixture() {
  local n
  mkdir -p pristine/area pristine/old
  for n in 1 2 3 4 5 6 7 8; do
    if [ $((n % 3)) = 0 ]; then zip_with "pristine/area/D$n.ZIP"; else zip_with "pristine/area/D$n.ZIP" "Game $n|line two of $n"; fi
    if [ "$n" = 2 ] || [ "$n" = 5 ]; then zip_with "pristine/old/B$n.ZIP" "Carried $n"; else zip_with "pristine/old/B$n.ZIP"; fi
    [ "$n" = 8 ] || printf '%-14s %s\r\n%14s %s\r\n' "B$n.ZIP" "Listed $n" "" "more of $n" >> pristine/old/FILES.BBS
  done
}

# The suite names its archivers in UNZIP and ZIP (configuration lines) and gives
# kelmoor_run ARG... (the program in the current directory, its console in out.txt,
# its exit code in RC), masked FILE (FILE without time stamps) and expect LABEL WANT GOT.

# jobs_result JOBS WANT TMPDIR ARG...: one run on fresh copies of the fixture, the
# gate holding the first WANT children; prints everything the run left.
jobs_result() {
  local jobs=$1 want=$2 tmp=$3
  shift 3
  rm -rf area old tmp children.txt* kelmoor.log && cp -a pristine/. . && mkdir tmp
  echo "$want" > children.txt.want
  printf '%s\r\n' "$UNZIP" "$ZIP" "JOBS $jobs" "TMPDIR $tmp" "DESCNOFOUND No description" \
    "SKIPFILE FILES.BBS" > kelmoor.cfg
  kelmoor_run "$@"
  echo "exit $RC"
  show_left area/* old/* tmp
  echo "== log"; masked kelmoor.log
  echo "== console"; masked out.txt
}

# jobs_pass LABEL JOBS WANT CHILDREN TMPDIR ARG...: the run at JOBS against the one at
# JOBS 1, with CHILDREN archivers started, WANT of them at once.
jobs_pass() {
  local label=$1 jobs=$2 want=$3 children=$4
  shift 4
  jobs_result 1 1 "$@" > one.txt
  expect "$label at JOBS 1: one archiver at a time" 1 "$(children_peak children.txt)"
  jobs_result "$jobs" "$want" "$@" > many.txt
  expect "$label at JOBS $jobs leaves what JOBS 1 leaves" "$(cat one.txt)" "$(cat many.txt)"
  expect "$label at JOBS $jobs: no fallback to one file at a time" 0 "$(grep -c 'one file at a time' many.txt)"
  expect "$label at JOBS $jobs: archivers started" "$children" "$(children_started children.txt)"
  expect "$label at JOBS $jobs: archivers at once" "$want" "$(children_peak children.txt)"
}

# jobs_passes AREA OLD TMPDIR: DIZ2BBS on area/ at JOBS 4 and 64 with the relative
# TMPDIR tmp\, BBS2DIZ on old/ at JOBS 4 with TMPDIR, the same as an absolute path;
# AREA and OLD name them as the program takes them.
jobs_passes() {
  jobs_pass DIZ2BBS 4 4 8 'tmp\' "$1"
  expect "DIZ2BBS: descriptions taken in" 6 "$(masked kelmoor.log | grep -c ' - ok')"
  expect "DIZ2BBS: entries" 8 "$(cat area/[Ff][Ii][Ll][Ee][Ss].[Bb][Bb][Ss] | grep -c '^D')"
  jobs_pass "DIZ2BBS (all eight files at once)" 64 8 8 'tmp\' "$1"
  jobs_pass BBS2DIZ 4 4 14 "$3" "$2" -BBS2DIZ
  expect "BBS2DIZ: descriptions added" 6 "$(masked kelmoor.log | grep -c 'adding desctiption')"
  expect "BBS2DIZ: an archive's own entry" "Listed 4|more of 4" \
    "$(unzip -p -C old/B4.ZIP FILE_ID.DIZ | tr -d '\r' | sed 's/^ *//' | paste -sd'|')"
  expect "BBS2DIZ: the unlisted archive's" "No description" "$(unzip -p -C old/B8.ZIP FILE_ID.DIZ | tr -d '\r')"
}
