# Two users and a shared TMPDIR (sticky and writable by all, as /tmp): nothing
# the other user plants there makes kelmoor write, erase or read a file it did
# not make itself, nor import text it did not extract.
. "$(dirname "$0")/lib.bash"
have_attacker || { echo "SKIP: a second user is needed (run the tests as root)"; exit $SKIP; }

# scene NAME: $d the sysop's area (area/, a secret of the sysop's), $shared the
# shared TMPDIR; the wrapper dearchiver records the directory it extracts into.
scene() {
  d=$(sysop_area "$1"); mkdir "$d/area"
  shared=$ROOT/shared-$1; rm -rf "$shared"; mkdir "$shared"; chmod 1777 "$shared"
  printf 'SECRET of the sysop\r\n' > "$d/secret"; chmod 600 "$d/secret"
  cat > "$d/unzip-wrap" <<WRAP
#!/bin/sh
for a in "\$@"; do last=\$a; done
stat -c '%a %u %n' "\$last" >> "$d/scratch-seen"
exec /usr/bin/unzip "\$@"
WRAP
  chmod 755 "$d/unzip-wrap"
  WRAP_LINE="DEARCHIVER $d/unzip-wrap zip \"-o -qq -C -j @File @FDiz -d @tmpDir\""
}
secret_kept() {
  same_text "$1: the sysop's secret unchanged" $'SECRET of the sysop\r\n' "$d/secret"
  check "$1: the secret's mode unchanged" test "$(stat -c %a "$d/secret")" = 600
}
no_secret_in() { check "$1: no secret in $2" test -z "$(grep -a SECRET "$2")"; }
scratch_gone() { check "$1: no scratch directory left in TMPDIR" test -z "$(ls -A "$shared" | grep '^kelmoor\.')"; }

# Links planted as the snapshot, in any letter case and as the configured name.
for name in falles.bbs FALLES.BBS Falles.Bbs MY.SNP; do
  scene "snaplink-$name"
  mkzip "$d/area/NEW.ZIP" 'New game\r\n'
  printf 'OLD.ZIP       Old\r\n' > "$d/area/FILES.BBS"
  own "$d"
  as_attacker ln -s "$d/secret" "$shared/$name"
  cfg "$d" "TMPDIR $shared/" "FBBSTMPNAME ${name/MY.SNP/my.snp}" "$WRAP_LINE" "SKIPFILE files.bbs"
  own "$d/kelmoor.cfg"
  run_sysop "$d" area/
  rc_is "snapshot link $name" 0
  secret_kept "snapshot link $name"
  same_text "snapshot link $name: list" $'OLD.ZIP       Old\r\nNEW.ZIP        New game\r\n' "$d/area/FILES.BBS"
  check "snapshot link $name: the link stays" test -L "$shared/$name"
  scratch_gone "snapshot link $name"
done

# A decoy file_id.diz and a FILE_ID.DIZ link to the secret in TMPDIR: an archive
# without a description gets the default one, never the decoy or the secret.
for planted in link decoy both; do
  scene "dizplant-$planted"
  mkzip "$d/area/BARE.ZIP" -
  own "$d"
  case $planted in
    link|both) as_attacker ln -s "$d/secret" "$shared/FILE_ID.DIZ" ;;
  esac
  case $planted in
    decoy|both) as_attacker sh -c "printf 'Decoy text\r\n' > '$shared/file_id.diz'" ;;
  esac
  cfg "$d" "TMPDIR $shared/" "DESCNOFOUND none" "$WRAP_LINE" "SKIPFILE files.bbs"
  own "$d/kelmoor.cfg"
  run_sysop "$d" area/
  secret_kept "planted $planted"
  same_text "planted $planted: default description" $'BARE.ZIP      none\r\n' "$d/area/files.bbs"
  scratch_gone "planted $planted"
done

# BBS2DIZ: a planted file at TMPNAME never makes an archive count as described.
scene b2d-plant
mkzip "$d/area/GAME.ZIP" -
printf 'GAME.ZIP  The sysop'"'"'s text\r\n' > "$d/area/FILES.BBS"
own "$d"
as_attacker sh -c "printf 'x\r\n' > '$shared/file_id.diz'; ln -s '$d/secret' '$shared/FILE_ID.DIZ'"
cfg "$d" "TMPDIR $shared/" "$WRAP_LINE" "$ZIP_LINE"
own "$d/kelmoor.cfg"
run_sysop "$d" area/ -bbs2diz
unzip -p "$d/area/GAME.ZIP" file_id.diz > "$ROOT/.got" 2>/dev/null
same_text "BBS2DIZ planted: described from the list" $'The sysop\'s text\r\n' "$ROOT/.got"
secret_kept "BBS2DIZ planted"
scratch_gone "BBS2DIZ planted"

# The private scratch directory: mode 0700, the sysop's, a fresh one per pass,
# inside TMPDIR, and gone at the end.
scene private
mkzip "$d/area/A.ZIP" 'Alpha\r\n'; mkzip "$d/area/B.ZIP" 'Beta\r\n'
own "$d"
cfg "$d" "TMPDIR $shared/" "$WRAP_LINE" "SKIPFILE files.bbs" "[DIZ2BBS]" "area/" "[END]"
own "$d/kelmoor.cfg"
run_sysop "$d"
check "private: both imported" test "$(grep -c ' - ok' "$d/kelmoor.log")" = 2
check "private: mode 700, the sysop's, inside TMPDIR" \
  test -z "$(grep -v "^700 $SYSOP $shared/kelmoor\.[A-Za-z0-9]*/\$" "$d/scratch-seen")"
check "private: one directory for the pass" test "$(sort -u "$d/scratch-seen" | wc -l)" = 1
scratch_gone private

# Racing the scratch names while the dearchivers run: the other user writes its
# text at every name it can reach in TMPDIR, the private directories included.
scene race
for i in $(seq 1 20); do mkzip "$d/area/R$i.ZIP" "Real $i\\r\\n"; done
own "$d"
cfg "$d" "TMPDIR $shared/" "$WRAP_LINE" "SKIPFILE files.bbs"
own "$d/kelmoor.cfg"
"${ATTACKER[@]}" sh -c "exec 2>/dev/null; while :; do for n in '$shared'/file_id.diz '$shared'/FILE_ID.DIZ '$shared'/kelmoor.*/file_id.diz '$shared'/kelmoor.*/FILE_ID.DIZ; do printf 'EVIL\r\n' > \"\$n\" 2>/dev/null; done; done" &
racer=$!
run_sysop "$d" area/
kill "$racer" 2>/dev/null; wait "$racer" 2>/dev/null
check "race: nothing of the other user imported" test -z "$(grep -a EVIL "$d/area/files.bbs")"
check "race: every file its own text" test "$(grep -c '^R[0-9]*\.ZIP  *Real [0-9]*' "$d/area/files.bbs")" = 20
for i in 1 7 20; do check "race: R$i.ZIP" grep -q "^R$i.ZIP  *Real $i\$" <(tr -d '\r' < "$d/area/files.bbs"); done

# The log through a link in the shared directory: never appended to the target,
# never created through a dangling one; a link of the sysop's own is followed.
for kind in link dangling; do
  scene "loglink-$kind"
  own "$d"
  if [ $kind = link ]; then as_attacker ln -s "$d/secret" "$shared/kel.log"
  else as_attacker ln -s "$d/created-by-kelmoor" "$shared/kel.log"; fi
  cfg "$d" "SELFLOG $shared/kel.log"
  own "$d/kelmoor.cfg"
  run_sysop "$d"
  rc_is "log $kind" 1
  secret_kept "log $kind"
  check "log $kind: nothing created" test ! -e "$d/created-by-kelmoor"
  check "log $kind: refused" grep -q "I can't make log file" "$OUT"
done
scene loglink-own
own "$d"
mkdir "$d/logs"; own "$d/logs"
"${AS[@]}" ln -s "$d/logs/real.log" "$shared/own.log"
cfg "$d" "SELFLOG $shared/own.log"
own "$d/kelmoor.cfg"
run_sysop "$d"
check "log, the sysop's own link: followed" grep -q 'started\.\.' "$d/logs/real.log"

finish
