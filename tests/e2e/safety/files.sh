# Special files and aliases: FIFOs as the configuration, the log and the list;
# the log named as the configuration; the snapshot reaching the list; names in
# two letter cases; a description file that an archive carries as a link.
. "$(dirname "$0")/lib.bash"

# A FIFO nobody writes to as kelmoor.cfg, as the log and as the list: the run
# never waits on it; an error line, and on as for a file that cannot be used.
d=$(sysop_area fifo-cfg); mkfifo "$d/kelmoor.cfg"; own "$d"
run_sysop "$d"
rc_is "FIFO configuration" 1
masked "$OUT" > "$ROOT/.got"
check "FIFO configuration: error line" grep -qxF '[T][err] File kelmoor.cfg is not a regular file, configuration not read..' "$ROOT/.got"
check "FIFO configuration: the run ends" grep -qxF '[T]End..' "$ROOT/.got"

for how in default selflog; do
  d=$(sysop_area "fifo-log-$how")
  if [ $how = default ]; then mkfifo "$d/kelmoor.log"; else mkfifo "$d/pipe.log"; cfg "$d" "SELFLOG pipe.log"; fi
  own "$d"
  run_sysop "$d"
  rc_is "FIFO log ($how)" 1
  check "FIFO log ($how): console only" grep -q "I can't make log file" "$OUT"
done

d=$(sysop_area fifo-list); mkdir "$d/area"
mkzip "$d/area/GAME.ZIP" -; mkfifo "$d/area/FILES.BBS"; cp "$d/area/GAME.ZIP" "$ROOT/.game"
cfg "$d" "$UNZIP_LINE" "$ZIP_LINE" "SKIPFILE files.bbs"
own "$d"
run_sysop "$d" area/
rc_is "FIFO list, DIZ2BBS" 1
check "FIFO list, DIZ2BBS: error line" grep -qF '[err] File area/files.bbs is not a regular file, can'"'"'t make list snapshot..' "$d/kelmoor.log"
check "FIFO list, DIZ2BBS: still a FIFO" test -p "$d/area/FILES.BBS"
run_sysop "$d" area/ -bbs2diz
rc_is "FIFO list, BBS2DIZ: the run-time error stop, not a hang" 106
same "FIFO list, BBS2DIZ: archive unchanged" "$ROOT/.game" "$d/area/GAME.ZIP"

# The log named as the configuration, by another path or through a link: refused,
# the configuration keeps its bytes and the run ends.
for how in absolute dotted link; do
  d=$(sysop_area "cfglog-$how")
  case $how in
    absolute) name=$d/kelmoor.cfg ;;
    dotted) mkdir "$d/sub"; name=sub/../kelmoor.cfg ;;
    link) ln -s kelmoor.cfg "$d/alias.log"; name=alias.log ;;
  esac
  cfg "$d" "SELFLOG $name" "[DIZ2BBS]" "area/"
  mkdir "$d/area"; own "$d"
  cp "$d/kelmoor.cfg" "$ROOT/.cfg"
  run_sysop "$d"
  rc_is "log is the configuration ($how)" 1
  same "log is the configuration ($how): unchanged" "$ROOT/.cfg" "$d/kelmoor.cfg"
  check "log is the configuration ($how): refused" grep -q "I can't make log file" "$OUT"
done

# A snapshot name that leads out of the scratch directory to the list itself.
d=$(sysop_area snap-is-list); mkdir "$d/area"
mkzip "$d/area/NEW.ZIP" 'New\r\n'
printf 'OLD.ZIP       Old\r\n' > "$d/area/FILES.BBS"
cfg "$d" "TMPDIR ./" "FBBSTMPNAME ../area/FILES.BBS" "$UNZIP_LINE"
own "$d"
run_sysop "$d" area/
same_text "snapshot is the list: list unchanged" $'OLD.ZIP       Old\r\n' "$d/area/FILES.BBS"
check "snapshot is the list: error line" grep -qF 'names the list itself, directory left alone..' "$d/kelmoor.log"

# An upload files.bbs beside the real FILES.BBS: neither direction takes either.
d=$(sysop_area twins); mkdir "$d/area"
mkzip "$d/area/GAME.ZIP" -; mkzip "$d/area/NEW.ZIP" 'New\r\n'
printf 'GAME.ZIP      The sysop'"'"'s text\r\n' > "$d/area/FILES.BBS"
printf 'GAME.ZIP      The uploader'"'"'s text\r\n' > "$d/area/files.bbs"
cp "$d/area/GAME.ZIP" "$ROOT/.game"; cp "$d/area/FILES.BBS" "$ROOT/.FILES"; cp "$d/area/files.bbs" "$ROOT/.files"
cfg "$d" "$UNZIP_LINE" "$ZIP_LINE" "SKIPFILE files.bbs"
own "$d"
for dir in -bbs2diz ""; do
  run_sysop "$d" area/ $dir
  rc_is "two lists (${dir:-DIZ2BBS})" 1
  same "two lists (${dir:-DIZ2BBS}): archive unchanged" "$ROOT/.game" "$d/area/GAME.ZIP"
  same "two lists (${dir:-DIZ2BBS}): FILES.BBS unchanged" "$ROOT/.FILES" "$d/area/FILES.BBS"
  same "two lists (${dir:-DIZ2BBS}): files.bbs unchanged" "$ROOT/.files" "$d/area/files.bbs"
done
check "two lists: error lines naming both" test "$(grep -cF '[err] Files area/FILES.BBS and area/files.bbs differ only in letter case, directory left alone..' "$d/kelmoor.log")" = 2

# An archive carrying FILE_ID.DIZ and file_id.diz: which is its own cannot be told.
d=$(sysop_area twin-diz); mkdir "$d/area" "$d/tmp" "$d/src"
printf 'Upper\r\n' > "$d/src/FILE_ID.DIZ"; printf 'Lower\r\n' > "$d/src/file_id.diz"
( cd "$d/src" && zip -q -X ../area/TWO.ZIP FILE_ID.DIZ file_id.diz )
cfg "$d" "TMPDIR tmp/" "$UNZIP_LINE" "SKIPFILE files.bbs"
own "$d"
run_sysop "$d" area/
check "two description files: no entry" test ! -s "$d/area/files.bbs"
check "two description files: error line" grep -qE 'TWO\.ZIP.*\[err\] Files .*(FILE_ID\.DIZ and .*file_id\.diz|file_id\.diz and .*FILE_ID\.DIZ) differ only in letter case, file left alone\.\.' "$d/kelmoor.log"

# kelmoor.cfg and KELMOOR.CFG: neither is read.
d=$(sysop_area twin-cfg)
cfg "$d" "SELFLOG one.log"; crlf "SELFLOG two.log" > "$d/KELMOOR.CFG"; own "$d"
run_sysop "$d"
check "two configurations: defaults" test -e "$d/kelmoor.log" -a ! -e "$d/one.log" -a ! -e "$d/two.log"
check "two configurations: error line" grep -qF "[err] Files KELMOOR.CFG and kelmoor.cfg differ only in letter case, configuration not read.." "$OUT"

# A description file the archive carries as a link (unzip restores links): it is
# no regular file of the scratch directory and never read.
d=$(sysop_area diz-link); mkdir "$d/area" "$d/tmp" "$d/src"
printf 'SECRET of the sysop\r\n' > "$d/secret"; chmod 600 "$d/secret"
ln -s "$d/secret" "$d/src/FILE_ID.DIZ"
( cd "$d/src" && zip -q -y -X ../area/LINK.ZIP FILE_ID.DIZ )
cfg "$d" "TMPDIR tmp/" "DESCNOFOUND none" "$UNZIP_LINE" "SKIPFILE files.bbs"
own "$d"; chmod 600 "$d/secret"
run_sysop "$d" area/
rc_is "linked description file" 0
same_text "linked description file: default description" $'LINK.ZIP      none\r\n' "$d/area/files.bbs"
check "linked description file: scratch removed" test -z "$(ls -A "$d/tmp")"

finish
