# JOBS with programs that cannot be started, beside real zip and unzip: zip lines
# name a dearchiver and an archiver that are not there, and one that is no program
# (a file of no known format, a directory). Where the program learns of such a start
# only once it was tried beside the run, JOBS 8 still gives every list, archive
# member, log and console line and the exit status that JOBS 1 gives, in both
# directions.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip

pristine=$(fresh pristine)
mkdir -p "$pristine/tmp" "$pristine/area" "$pristine/bad" "$pristine/sub/zip"
printf '\177\001\002\003 no format at all\n' > "$pristine/bad/zip"
chmod 755 "$pristine/bad/zip"
: > "$pristine/area/FILES.BBS"
for n in 1 2 3 4 5 6; do
  mkzip "$pristine/area/NEW$n.ZIP" "Upload $n\r\nits second line\r\n"
  mkzip "$pristine/area/OLD$n.ZIP" -
  printf 'OLD%s.ZIP     Listed archive %s\r\n' "$n" "$n" >> "$pristine/area/FILES.BBS"
done

# result JOBS DIRECTION: a fresh copy, one run; what it left and told.
result() {
  rm -rf "$ROOT/w"; cp -a "$pristine" "$ROOT/w"
  cfg "$ROOT/w" "JOBS $1" "TMPDIR tmp/" "SKIPFILE files.bbs" \
    'DEARCHIVER ./none/unzip zip "-o -qq -C -j @File FILE_ID.DIZ -d @tmpDir"' \
    'DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File FILE_ID.DIZ -d @tmpDir"' \
    'DEARCHIVER ./bad/zip zip "-o @File -d @tmpDir"' \
    'ARCHIVER ./none/zip zip "-q -j @File @FDiz"' \
    'ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"' \
    'ARCHIVER ./sub/zip zip "-q -j @File @FDiz"' \
    "[$2]" "area/" "[END]"
  ( cd "$ROOT/w" && exec "$KEL" ) < /dev/null > "$ROOT/w/.console" 2>&1
  echo "exit $?"
  for f in "$ROOT"/w/area/*; do
    echo "== ${f#"$ROOT"/w/}"
    case $f in *.ZIP) unzip -p "$f" FILE_ID.DIZ 2>/dev/null; members "$f" ;; *) cat "$f" ;; esac
  done
  echo "== tmp"; ls -A "$ROOT/w/tmp"
  echo "== log"; masked "$ROOT/w/kelmoor.log"
  echo "== console"; masked "$ROOT/w/.console" | perl -0pe 's/caution: filename not matched:  FILE_ID.DIZ\n//g'
}

for direction in DIZ2BBS BBS2DIZ; do
  result 1 $direction > "$ROOT/one.txt"
  result 8 $direction > "$ROOT/eight.txt"
  same "$direction: JOBS 8 with starts that fail gives what JOBS 1 gives" "$ROOT/one.txt" "$ROOT/eight.txt"
  check "$direction: the missing program was told" grep -q 'Path to file ./none/' "$ROOT/eight.txt"
  check "$direction: and the run ends with status 1" grep -qx 'exit 1' "$ROOT/eight.txt"
  check "$direction: nothing fell back to one file at a time" bash -c "! grep -q 'one file at a time' '$ROOT/eight.txt'"
done
finish
