# options.sh — the command line of the OS/2 build: /?, --help and -h print the
# usage, --version and -V the banner, without reading kelmoor.cfg or writing a
# log; a directory named without its backslash is that directory; a missing
# one gets one error line.
source "$(dirname "$0")/lib.sh"

banner='-= kelmoor =- [v0.1.OS2]'
mkdir opt
# Read, this configuration would open other.log at once.
crlf "SELFLOG other.log" "[DIZ2BBS]" ".\\" > opt/kelmoor.cfg
help=$(cd opt && "$KELMOOR" -h)
for o in /? --help -h --version -V; do
  out=$(cd opt && "$KELMOOR" "$o"); rc=$?
  expect_eq "$o: exit code" 0 "$rc"
  expect_eq "$o: the banner first" "$banner" "$(head -n 1 <<< "$out" | tr -d '\r')"
  case $o in
    --version|-V) expect_eq "$o: the banner only" "$banner"$'\r' "$out" ;;
    *) expect_eq "$o: the same usage as -h" "$help" "$out" ;;
  esac
done
expect_eq "options: no log, the configuration not read" "kelmoor.cfg" "$(ls opt)"
for fact in 'kelmoor DIRECTORY\ -BBS2DIZ' 'kelmoor.cfg is read from the current directory' \
            'kelmoor.log' 'Exit status: 0' '--help | -h | /?' '--version | -V'; do
  expect_has "usage tells '$fact'" "$fact" "$help"
done

# A directory without its backslash, as argument and as section line.
mkdir -p Area tmp
crlf "DEARCHIVER $W\\unzipw zip \"-o -qq -C -j @File @FDiz -d @tmpDir\"" "SKIPFILE files.bbs" \
  "[DIZ2BBS]" "$W\\area" > kelmoor.cfg
: > Area/FILES.BBS
"$KELMOOR" > /dev/null; rc=$?
expect_eq "section line without backslash: exit code" 0 "$rc"
expect_has "section line without backslash: the directory" " [-] -> Parsing $W\\area\\"$'\r' "$(cat kelmoor.log)"
rm kelmoor.log
"$KELMOOR" area -BBS2DIZ > /dev/null; rc=$?
expect_has "argument without backslash: the directory" " [-] -> Parsing area\\"$'\r' "$(cat kelmoor.log)"

# A directory that is not there: one error line naming it, exit code 0.
rm kelmoor.log
"$KELMOOR" "$W\\nosuch\\" -BBS2DIZ > /dev/null; rc=$?
expect_eq "missing directory: exit code" 0 "$rc"
log=$(cat kelmoor.log)
expect_has "missing directory: one error line" "[err] Directory $W\\nosuch\\ not found"$'\r' "$log"
expect_eq "missing directory: only one" 1 "$(grep -c 'err' <<< "$log")"
finish
