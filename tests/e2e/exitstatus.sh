# The exit status of the real program, case by case, with what each case leaves on
# disk: 0 when the run did all its work, 1 when it told an error and still ended,
# 2 for arguments it does not take (a reason and the usage on standard error, and
# nothing read or written), the run-time error stop's number, 128 + a signal's.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip

UNZIP_LINE='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'
ZIP_LINE='ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"'
LONG_PROGRAM=/usr/bin/$(printf 'p%.0s' $(seq 72))   # 81 characters

# The usage as --help prints it, without the banner: what a refusal shows after its reason.
run "$ROOT" --help
tail -n +2 "$OUT" > "$ROOT/.usage"

# scene NAME LINES: area/ with NEW.ZIP (carries a description, not listed) and
# OLD.ZIP (listed, carries none); a configuration with the Info-ZIP lines and the
# "^"-separated LINES (SELFLOG other.log in each case: read, the configuration
# leaves that file behind).
scene() {
  local d l extra=()
  d=$(fresh "$1"); mkdir "$d/tmp" "$d/area"
  mkzip "$d/area/NEW.ZIP" 'New one\r\n'
  mkzip "$d/area/OLD.ZIP" -
  printf 'OLD.ZIP       Old one\r\n' > "$d/area/files.bbs"
  IFS='^' read -r -a extra <<< "$2"
  cfg "$d" "TMPDIR tmp/" "SKIPFILE files.bbs" "$UNZIP_LINE" "$ZIP_LINE" "${extra[@]}"
  echo "$d"
}
# tree DIR: every path under DIR with its bytes' sum, so that any change shows.
tree() { ( cd "$1" && find . | LC_ALL=C sort && find . -type f -exec sha1sum {} + | LC_ALL=C sort ); }
# diz ARCHIVE: its file_id.diz, line ends kept.
diz() { unzip -p "$1" file_id.diz 2> /dev/null; }

# Rows: label | shell run in the scene first ("-": none) | more configuration lines
# ("^" between, each after a "^"; "-": none) |
# arguments | exit status | what must hold afterwards, ";" between:
#   refused:REASON   standard error holds "kelmoor: REASON" and the usage, standard
#                    output nothing, and the scene is as it was (no log, no list change)
#   log:LINE         other.log holds the line (stamps masked), and the run's End..
#   nolog:TEXT       other.log holds no line with TEXT
#   out:TEXT         standard output holds TEXT
#   listed:NAME      area/files.bbs holds an entry for NAME
#   unlisted:NAME    ... none
#   diz:NAME:TEXT    area/NAME carries file_id.diz with TEXT as its first line
#   nodiz:NAME       ... carries none
while IFS='|' read -r label prep extra args status checks; do
  [ -z "$label" ] && continue
  d=$(scene case "SELFLOG other.log${extra#-}")
  [ "$prep" != - ] && ( cd "$d" && eval "$prep" )
  tree "$d" > "$ROOT/.before"
  read -r -a argv <<< "$args"
  run "$d" "${argv[@]}"
  rc_is "$label" "$status"
  # Standard error is kelmoor's for a refusal only (the archivers write there too).
  [ "${checks#refused:}" = "$checks" ] && check "$label: no reason on standard error" test -z "$(grep '^kelmoor: ' "$ERR")"
  IFS=';' read -r -a list <<< "$checks"
  for c in "${list[@]}"; do
    arg=${c#*:}
    case $c in
      refused:*)
        printf 'kelmoor: %s\n' "$arg" | cat - "$ROOT/.usage" > "$ROOT/.want"
        same "$label: the reason and the usage on standard error" "$ROOT/.want" "$ERR"
        check "$label: nothing on standard output" test ! -s "$OUT"
        tree "$d" > "$ROOT/.after"
        same "$label: nothing read or written" "$ROOT/.before" "$ROOT/.after" ;;
      log:*)
        check "$label: log line '$arg'" grep -qxF -- "$arg" <(masked "$d/other.log" | tr -d '\r')
        check "$label: the run ended" grep -qxF '[T]End..' <(masked "$d/other.log" | tr -d '\r') ;;
      nolog:*) check "$label: no log line with '$arg'" test -z "$(grep -F -- "$arg" "$d/other.log")" ;;
      out:*) check "$label: standard output holds '$arg'" grep -qF -- "$arg" "$OUT" ;;
      listed:*) check "$label: $arg listed" grep -q "^$arg " "$d/area/files.bbs" ;;
      unlisted:*) check "$label: $arg not listed" test -z "$(grep "^$arg " "$d/area/files.bbs" 2> /dev/null)" ;;
      diz:*) check "$label: ${arg%%:*} described" test "$(diz "$d/area/${arg%%:*}" | head -n 1)" = "${arg#*:}"$'\r' ;;
      nodiz:*) check "$label: $arg not described" test -z "$(diz "$d/area/$arg")" ;;
      *) fail "$label: unknown check $c" ;;
    esac
  done
done <<ROWS
clean DIZ2BBS|-|-|area/|0|listed:NEW.ZIP;log:[T] [-] -> Searching for desc of NEW.ZIP - ok
clean sections|-|^[BBS2DIZ]^area/^[DIZ2BBS]^area/||0|listed:NEW.ZIP;diz:OLD.ZIP:Old one
direction word in any case|-|-|area/ -BbS2dIz|0|diz:OLD.ZIP:Old one;unlisted:NEW.ZIP
missing directory|-|-|nodir/|1|log:[T][err] Directory nodir/ not found;unlisted:NEW.ZIP
missing directory, no separator|-|-|nodir|1|log:[T] [-] -> Parsing nodir/;log:[T][err] Directory nodir/ not found
prefix of names that are there|-|-|area/NE|0|log:[T] [-] -> Parsing area/NE;log:[T] [-] -> Searching for desc of NENEW.ZIP - not found
field over 80 characters|-|^ARCHIVER $LONG_PROGRAM zip "x"|area/|1|log:[T][err] Field longer than 80 characters, line ignored: ARCHIVER $LONG_PROGRAM zip "x";listed:NEW.ZIP
dearchiver not started (told on the console only)|-|^DEARCHIVER /usr/bin/no-such-archiver zip "x"|area/ -bbs2diz|1|out:File /usr/bin/no-such-archiver not found;nolog:no-such-archiver;diz:OLD.ZIP:Old one
dearchiver not started, side by side|-|^JOBS 4^DEARCHIVER /usr/bin/no-such-archiver zip "@File @tmpDir"|area/ -bbs2diz|1|out:File /usr/bin/no-such-archiver not found;nolog:no-such-archiver;nolog:one file at a time;diz:OLD.ZIP:Old one
archiver not started|-|^ARCHIVER /usr/bin/no-such-archiver zip "x"|area/ -bbs2diz|1|log:[T]File /usr/bin/no-such-archiver not found;diz:OLD.ZIP:Old one
run-time error stop: no list in BBS2DIZ|rm area/files.bbs|-|area/ -BBS2DIZ|2|out:Runtime error 2 at ;nodiz:OLD.ZIP
run-time error stop: a FIFO list|rm area/files.bbs; mkfifo area/FILES.BBS|-|area/ -BBS2DIZ|106|out:Runtime error 106 at ;nodiz:OLD.ZIP
typo in the direction word|-|-|area/ -bbs2dz|2|refused:the second argument can only be -BBS2DIZ, not -bbs2dz
other direction word|-|-|area/ -DIZ2BBS|2|refused:the second argument can only be -BBS2DIZ, not -DIZ2BBS
second argument no option|-|-|area/ other/|2|refused:the second argument can only be -BBS2DIZ, not other/
unknown long option|-|-|--bogus|2|refused:unknown option --bogus
unknown short option|-|-|-x|2|refused:unknown option -x
directory beginning with -|mkdir -- -dir|-|-dir/|2|refused:unknown option -dir/
direction word first|-|-|-BBS2DIZ area/|2|refused:-BBS2DIZ comes after the directory
third argument|-|-|a/ -bbs2diz extra|2|refused:one argument too many: extra
ROWS

# A directory whose name begins with - is written ./-dir/.
d=$(scene dash "SELFLOG other.log")
mkdir "$d/-dir" && mv "$d/area/NEW.ZIP" "$d/-dir/"
run "$d" ./-dir/
rc_is "./-dir/" 0
check "./-dir/: imported" grep -q '^NEW.ZIP ' "$d/-dir/files.bbs"

# A termination signal while an archiver runs: the run ends after it, 143.
d=$(scene term "SELFLOG other.log^DEARCHIVER $ROOT/term/hold.sh zip \"@File\"")
printf '#!/bin/sh\n: > "%s/started"\ni=0\nwhile [ ! -e "%s/go" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n' \
  "$d" "$d" > "$d/hold.sh"
chmod 755 "$d/hold.sh"
( cd "$d" && exec env --default-signal=TERM "$KEL" area/ ) < /dev/null > "$ROOT/.out" 2> "$ROOT/.err" &
pid=$!
for i in $(seq 200); do [ -e "$d/started" ] && break; sleep 0.05; done
kill -TERM "$pid"
: > "$d/go"
wait "$pid"
RC=$? OUT=$ROOT/.out ERR=$ROOT/.err
rc_is "SIGTERM" 143
check "SIGTERM: said so in the log" grep -qF ' ! Stopped on request, the run ends here..' "$d/other.log"
check "SIGTERM: nothing of the stopped file listed" test -z "$(grep '^NEW.ZIP ' "$d/area/files.bbs")"

finish
