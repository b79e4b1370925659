# The command line of kelmoor.exe: /?, --help and -h print the usage, --version
# and -V the banner, on standard output, without reading kelmoor.cfg or writing
# a log; a directory named without its backslash is that directory; a missing
# one gets one error line.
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

# A directory that is not there: one error line naming it, exit code 0.
rm -f kelmoor.log
kel 'C:\nosuch\' -BBS2DIZ
equals "missing directory: exit code" 0 "$RC"
lines_are "missing directory" kelmoor.log "$NEW" "$START" \
  "[T] [-] -> Parsing C:\\nosuch\\" "[T][err] Directory C:\\nosuch\\ not found" "$END" ""

finish
