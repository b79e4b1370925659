# Run modes, sections, SELFLOG and the activity log of the real program.
. "$(dirname "$0")/lib/common.bash"

# The trace of one pass over a directory that holds only an empty files.bbs.
# The DEARCHIVER entry fits no file; it only makes DIZ2BBS end its lines.
B() { printf '%s\n' "[T] [-] -> Parsing $1" "[T] [-] -> searching for desc of ${1}files.bbs"; }
D() { printf '%s\n' "[T] [-] -> Parsing $1" "[T] [-] -> Searching for desc of files.bbs - not found"; }
NOOP='DEARCHIVER /usr/bin/true zzz "x"'

area() { # area DIR NAME...: directories each holding an empty files.bbs
  local d=$1; shift
  for n in "$@"; do mkdir -p "$d/$n"; : > "$d/$n/files.bbs"; done
}

# --- no configuration: the log is made, started and ended; a second run appends
d=$(fresh noconfig)
run "$d"
rc_is "no configuration" 0
log_is "first run" "$d" "$NEW" "$START" "$END" ""
out_is "first run" "$NEW" "$START" "$END" ""
run "$d"
rc_is "second run" 0
log_is "second run appends" "$d" "$NEW" "$START" "$END" "" "$START" "$END" ""
out_is "second run" "$START" "$END" ""

# --- sections: which directories run, in which direction, in which order.
# Rows: name | configuration lines after the DEARCHIVER line ("^" between) | traces
while IFS='|' read -r name body traces; do
  d=$(fresh "sec-$name")
  area "$d" a b c
  IFS='^' read -r -a lines <<< "$body"
  cfg "$d" "$NOOP" "${lines[@]}"
  expected=("$NEW" "$START")
  for t in $traces; do
    while IFS= read -r l; do expected+=("$l"); done < <(${t%%:*} "${t#*:}")
  done
  run "$d"
  rc_is "sections $name" 0
  log_is "sections $name" "$d" "${expected[@]}" "$END" ""
done <<'ROWS'
both|[BBS2DIZ]^a/^[DIZ2BBS]^b/|B:a/ D:b/
diz-then-bbs-not-recognised|[DIZ2BBS]^b/^[BBS2DIZ]^a/|D:b/
end-line-between|[DIZ2BBS]^b/^[END]^[BBS2DIZ]^a/|D:b/ B:a/
lower-case-and-comments|[bbs2diz]^a/^;b/^#b/^\\b/^c/|B:a/ B:c/
header-with-blank|[BBS2DIZ] ^a/|
header-after-blank| [DIZ2BBS]^b/|
ROWS

# The start line precedes the section's first line even when the configuration
# file has LF line ends only.
d=$(fresh sec-lf)
area "$d" b
printf '%s\n' "$NOOP" '[DIZ2BBS]' 'b/' > "$d/kelmoor.cfg"
run "$d"
log_is "LF configuration" "$d" "$NEW" "$START" "$(D b/ | head -1)" "$(D b/ | tail -1)" "$END" ""
out_is "LF configuration" "$NEW" "$START" "$(D b/ | head -1)" "$(D b/ | tail -1)" "$END" ""

# --- SELFLOG above every section: the other file gets the whole run.
d=$(fresh selflog-above)
area "$d" b
cfg "$d" "$NOOP" "SELFLOG other.log" "[DIZ2BBS]" "b/"
run "$d"
LOG=other.log log_is "SELFLOG above" "$d" "$NEW" "$START" "$(D b/ | head -1)" "$(D b/ | tail -1)" "$END" ""
check "SELFLOG above: kelmoor.log untouched" test ! -e "$d/kelmoor.log"

# --- SELFLOG below a section: the section goes to kelmoor.log (no End..),
# the rest of the run to the other file.
d=$(fresh selflog-below)
area "$d" b
cfg "$d" "$NOOP" "[DIZ2BBS]" "b/" "[END]" "SELFLOG other.log"
run "$d"
log_is "SELFLOG below, first file" "$d" "$NEW" "$START" "$(D b/ | head -1)" "$(D b/ | tail -1)"
LOG=other.log log_is "SELFLOG below, second file" "$d" "$NEW" "$START" "$END" ""
out_is "SELFLOG below" "$NEW" "$START" "$(D b/ | head -1)" "$(D b/ | tail -1)" "$NEW" "$START" "$END" ""

# --- single-directory mode: sections never run, key lines below them count
# (the DEARCHIVER line stands last), the second argument picks the direction:
# the direction word in any letter case, or nothing. Any other second argument,
# a third, or the direction word first are refused (exit status 2, no log).
while IFS='|' read -r args trace; do
  d=$(fresh single)
  area "$d" a b c
  cfg "$d" "[BBS2DIZ]" "a/" "[DIZ2BBS]" "b/" "[END]" "$NOOP"
  read -r -a argv <<< "$args"
  run "$d" "${argv[@]}"
  if [ "$trace" = refused ]; then
    rc_is "single: $args" 2
    check "single: $args: no log" test ! -e "$d/kelmoor.log"
    continue
  fi
  expected=("$NEW" "$START")
  while IFS= read -r l; do expected+=("$l"); done < <(${trace%%:*} "${trace#*:}")
  rc_is "single: $args" 0
  log_is "single: $args" "$d" "${expected[@]}" "$END" ""
done <<'ROWS'
c/ -BBS2DIZ|B:c/
c/ -bbs2diz|B:c/
c/ -Bbs2Diz|B:c/
c/|D:c/
c/ -Bbs2Diz ignored third|refused
c/ -BBS2DIZX|refused
c/ /BBS2DIZ|refused
c/ BBS2DIZ|refused
c/ -DIZ2BBS|refused
-BBS2DIZ c/|refused
ROWS

# --- unavailable log: console only, no End.., exit code 1. The open is tried
# at SELFLOG, at the section header and once more after the configuration.
d=$(fresh nolog)
area "$d" b
cfg "$d" "$NOOP" "SELFLOG nodir/x.log" "[DIZ2BBS]" "b/"
CANT="[T] ! I can't make log file!!!.."
run "$d"
rc_is "unavailable log" 1
out_is "unavailable log" "$CANT" "$CANT" "$(D b/ | head -1)" "$(D b/ | tail -1)" "$CANT"
check "unavailable log: no directory made" test ! -e "$d/nodir"
check "unavailable log: kelmoor.log untouched" test ! -e "$d/kelmoor.log"

# A log name that is a directory: the same, with no configuration at all.
d=$(fresh logdir)
mkdir "$d/kelmoor.log"
run "$d"
rc_is "log is a directory" 1
out_is "log is a directory" "$CANT"

finish
