# JOBS across a section, with real zip and unzip: twelve directories of two new uploads
# and five listed files each, one of them named twice. JOBS 4 gives every list, archive
# and log line JOBS 1 gives; a directory's dearchivers start while the one before still
# has one running; the files' scratch directories are made once for the run, not once a
# directory; nothing is left in TMPDIR; and BBS2DIZ over the same section does the same.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip

pristine=$(fresh pristine)
mkdir -p "$pristine/tmp" "$pristine/mark"
dirs=()
for d in $(seq -w 1 12); do
  dir=$pristine/d$d; mkdir "$dir"; dirs+=("d$d/")
  mkzip "$dir/NEW$d.ZIP" "Upload of $d\r\nsecond line\r\n"
  mkzip "$dir/BARE$d.ZIP" -
  : > "$dir/FILES.BBS"
  for n in 1 2 3 4 5; do
    mkzip "$dir/OLD$d$n.ZIP" -
    printf 'OLD%s%s.ZIP     Listed %s of %s\r\n' "$d" "$n" "$n" "$d" >> "$dir/FILES.BBS"
  done
done
dirs+=("d03/")  # the same directory again: its files follow only once the first pass's are done
# The archivers note when each start begins and ends, its archive's directory, and the
# scratch directory it was given; each takes a little while, so that starts overlap.
for tool in zip unzip; do
  cat > "$pristine/$tool.sh" <<SCRIPT
#!/bin/sh
dir=\$(for a in "\$@"; do case \$a in *.ZIP) basename "\$(dirname "\$a")";; esac; done)
tmp=\$(for a in "\$@"; do case \$a in */) echo "\$a";; esac; done)
echo "start \$(date +%s%N) \$dir \$tmp" >> "\$MARK/$tool.\$\$"
sleep 0.05
/usr/bin/$tool "\$@"; rc=\$?
echo "end \$(date +%s%N) \$dir" >> "\$MARK/$tool.\$\$"
exit \$rc
SCRIPT
  chmod 755 "$pristine/$tool.sh"
done

# result JOBS DIRECTION: a fresh copy, one run over the section; what it left.
result() {
  rm -rf "$ROOT/w"; cp -a "$pristine" "$ROOT/w"
  cfg "$ROOT/w" "JOBS $1" "TMPDIR tmp/" "DESCNOFOUND -" "SKIPFILE files.bbs" \
    'DEARCHIVER ./unzip.sh zip "-o -qq -C -j @File FILE_ID.DIZ -d @tmpDir"' \
    'ARCHIVER   ./zip.sh   zip "-q -j @File @FDiz"' "[$2]" "${dirs[@]}" "[END]"
  ( cd "$ROOT/w" && MARK=$ROOT/w/mark exec "$KEL" ) < /dev/null > "$ROOT/w/.console" 2>&1
  echo "exit $?"
  for f in "$ROOT"/w/d*/*; do
    echo "== ${f#"$ROOT"/w/}"
    case $f in *.ZIP) unzip -p "$f" FILE_ID.DIZ 2>/dev/null; zipinfo -1 "$f" | LC_ALL=C sort ;; *) cat "$f" ;; esac
  done
  echo "== tmp"; ls -A "$ROOT/w/tmp"
  echo "== log"; masked "$ROOT/w/kelmoor.log"
  # the console, but for what the children write in among its lines
  echo "== console"; masked "$ROOT/w/.console" | perl -0pe 's/caution: filename not matched:  FILE_ID.DIZ\n//g'
}

# Whether some directory's first start came before the last end of the one before it.
crossed() {
  cat "$ROOT"/w/mark/* | awk '
    $1 == "start" { if (!($3 in first) || $2 < first[$3]) first[$3] = $2 }
    $1 == "end"   { if ($2 > last[$3]) last[$3] = $2 }
    END { for (d in first) { p = sprintf("d%02d", substr(d, 2) - 1); if ((p in last) && first[d] < last[p]) n++ }
          exit n > 0 ? 0 : 1 }'
}
scratch_dirs() { cat "$ROOT"/w/mark/* | awk '$1 == "start" && $4 != "" { print $4 }' | LC_ALL=C sort -u | wc -l; }

for direction in DIZ2BBS BBS2DIZ; do
  result 1 $direction > "$ROOT/one.txt"
  result 4 $direction > "$ROOT/four.txt"
  same "$direction: JOBS 4 over the section gives what JOBS 1 gives" "$ROOT/one.txt" "$ROOT/four.txt"
  check "$direction: a directory's files start while the one before still runs one" crossed
  used=$(scratch_dirs)
  check "$direction: the files' scratch directories serve every directory ($used in all)" test "$used" -le 8
  check "$direction: nothing fell back to one file at a time" bash -c "! grep -q 'one file at a time' '$ROOT/four.txt'"
done
result 4 DIZ2BBS > "$ROOT/four.txt"
check "the directory named twice lists its upload once" test "$(grep -c '^NEW03.ZIP' "$ROOT/w/d03/FILES.BBS")" = 1
check "and the second pass found it there" grep -q 'NEW03.ZIP - already existing' "$ROOT/w/kelmoor.log"
finish
