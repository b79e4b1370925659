# Shared helpers of the safety tests: who runs kelmoor (the sysop) and who
# attacks (another ordinary user). Sourced as: bash script /abs/kelmoor ROLE,
# ROLE "root" (the sysop is root; skipped unless the tests run as root) or
# "user" (the sysop is an ordinary user: nobody through setpriv when the tests
# run as root, else the user running them). Exit 77 is a skip for ctest.
. "$(dirname "$0")/../lib/common.bash"
ROLE=${2:-user}
SKIP=77
need zip zip || exit $SKIP
need unzip unzip || exit $SKIP
ME=$(id -u)
if [ "$ROLE" = root ]; then
  [ "$ME" = 0 ] || { echo "SKIP: the sysop-is-root cases need the tests to run as root"; exit $SKIP; }
  AS=(); SYSOP=0
elif [ "$ME" = 0 ]; then
  need setpriv util-linux || exit $SKIP
  AS=(setpriv --reuid=65534 --regid=65534 --clear-groups); SYSOP=65534
else
  AS=(); SYSOP=$ME
fi
if [ "$ME" = 0 ]; then
  ATTACKER=(setpriv --reuid=65533 --regid=65533 --clear-groups)
else
  ATTACKER=()  # no second user can be had
fi
if [ ${#AS[@]} -gt 0 ] && ! "${AS[@]}" test -x "$KEL"; then
  echo "SKIP: user $SYSOP cannot run $KEL"; exit $SKIP
fi
chmod 755 "$ROOT"
NEW='[T] * Made new log file'
START="[T]$BANNER: started.."
END='[T]End..'
UNZIP_LINE='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'
ZIP_LINE='ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"'

# sysop_area NAME: a fresh directory that belongs to the sysop, printed.
sysop_area() {
  local d; d=$(fresh "$1")
  chown "$SYSOP:$SYSOP" "$d" 2>/dev/null
  echo "$d"
}
# own DIR...: hands what the test made over to the sysop.
own() { [ "$ME" = 0 ] && chown -R "$SYSOP:$SYSOP" "$@"; return 0; }

# run_sysop DIR ARG...: kelmoor as the sysop in DIR, at most 60 seconds.
run_sysop() {
  local dir=$1; shift
  OUT=$ROOT/.out ERR=$ROOT/.err
  ( cd "$dir" && exec timeout 60 "${AS[@]}" "$KEL" "$@" ) < /dev/null > "$OUT" 2> "$ERR"
  RC=$?
}
# as_attacker COMMAND...: as the other user (only where there is one).
as_attacker() { "${ATTACKER[@]}" "$@"; }
have_attacker() { [ ${#ATTACKER[@]} -gt 0 ]; }
