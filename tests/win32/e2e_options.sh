# The command line of kelmoor.exe: /?, --help and -h print the usage, --version
# and -V the banner, on standard output, without reading kelmoor.cfg or writing
# a log; a directory named without its backslash is that directory; a missing
# one gets one error line and exit code 1, with its backslash or without;
# arguments it does not take get the reason and the usage on standard error
# and exit code 2, and nothing is read or written.
. "$(dirname "$0")/lib.bash"

mkdir opt
# Read, this configuration would open other.log at once.
printf '%s\r\n' "SELFLOG other.log" "[DIZ2BBS]" ".\\" > opt/kelmoor.cfg
cd opt
kel -h; cp out.txt ../help.txt
for o in /? --help -h --version -V; do
  kel "$o"
  equals "$o: exit code" 0 "$RC"
  equals "$o: the banner first" "$BANNER" "$(head -n 1 out.txt | tr -d '\r')"
  case $o in
    --version|-V) equals "$o: the banner only" "$(printf '%s\r' "$BANNER")" "$(cat out.txt)" ;;
    *) same "$o: the same usage as -h" ../help.txt out.txt ;;
  esac
done
rm -f out.txt wine-err.txt
equals "options: no log, the configuration not read" "kelmoor.cfg" "$(ls)"
cd ..
for fact in 'kelmoor DIRECTORY\ -BBS2DIZ' 'kelmoor.cfg is read from the current directory' \
            'kelmoor.log' 'Exit status: 0' '--help | -h | /?' '--version | -V'; do
  equals "usage tells '$fact'" 1 "$(grep -cF -- "$fact" help.txt)"
done

# A directory without its backslash, on the command line and as a section line.
mkdir area && : > area/files.bbs
printf '%s\r\n' "DEARCHIVER $KELWINW zzz \"title unused.txt\"" "[DIZ2BBS]" "$ROOTW\\area" > kelmoor.cfg
kel
lines_are "section line without backslash" kelmoor.log "$NEW" "$START" \
  "[T] [-] -> Parsing $ROOTW\\area\\" "[T] [-] -> Searching for desc of files.bbs - not found" "$END" ""
rm -f kelmoor.log
kel area -BBS2DIZ
lines_are "argument without backslash" kelmoor.log "$NEW" "$START" \
  "[T] [-] -> Parsing area\\" "[T] [-] -> searching for desc of area\\files.bbs" "$END" ""

equals "argument without backslash: exit code" 0 "$RC"

# A directory that is not there: one error line naming it, exit code 1.
for arg in 'C:\nosuch\' 'C:\nosuch'; do
  rm -f kelmoor.log
  kel "$arg" -BBS2DIZ
  equals "missing directory $arg: exit code" 1 "$RC"
  lines_are "missing directory $arg" kelmoor.log "$NEW" "$START" \
    "[T] [-] -> Parsing C:\\nosuch\\" "[T][err] Directory C:\\nosuch\\ not found" "$END" ""
done

# Arguments it does not take: exit code 2, the reason and the usage on standard
# error, nothing on standard output, nothing read or written (read, the
# configuration of opt\ would open other.log).
tail -n +2 help.txt > usage.txt
cd opt
while IFS='|' read -r args reason; do
  read -r -a argv <<< "$args"
  kel "${argv[@]}"
  equals "$args: exit code" 2 "$RC"
  { printf 'kelmoor: %s\r\n' "$reason"; cat ../usage.txt; } > ../expected.txt
  same "$args: the reason and the usage on standard error" ../expected.txt wine-err.txt
  equals "$args: nothing on standard output" "" "$(cat out.txt)"
  rm -f out.txt wine-err.txt
  equals "$args: nothing written" "kelmoor.cfg" "$(ls)"
done <<'ROWS'
--bogus|unknown option --bogus
-x|unknown option -x
area\ -bbs2dz|the second argument can only be -BBS2DIZ, not -bbs2dz
area\ -BBS2DIZ extra|one argument too many: extra
ROWS
cd ..

finish
