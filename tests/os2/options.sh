# options.sh — the command line of the OS/2 build: /?, --help and -h print the
# usage, --version and -V the banner, without reading kelmoor.cfg or writing a
# log; a directory named without its backslash is that directory; a missing
# one gets one error line and exit status 1; arguments it does not take get
# the reason and the usage on standard error and exit status 2.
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

# A directory that is not there, with its backslash or without: one error line
# naming it, exit status 1.
for arg in "$W\\nosuch\\" "$W\\nosuch" nosuch; do
  rm -f kelmoor.log
  "$KELMOOR" "$arg" -BBS2DIZ > /dev/null; rc=$?
  expect_eq "missing directory $arg: exit status" 1 "$rc"
  log=$(cat kelmoor.log)
  expect_has "missing directory $arg: one error line" "[err] Directory ${arg%\\}\\ not found"$'\r' "$log"
  expect_eq "missing directory $arg: only one" 1 "$(grep -c 'err' <<< "$log")"
done

# A clean run: exit status 0.
rm kelmoor.log
"$KELMOOR" area > /dev/null; rc=$?
expect_eq "clean run: exit status" 0 "$rc"
expect_eq "clean run: no error line" 0 "$(grep -c 'err' kelmoor.log)"

# Arguments it does not take: the reason and the usage on standard error (CR LF,
# DosWrite on handle 2), exit status 2, nothing read or written.
usage=$(tail -n +2 <<< "$help")
before=$(ls -lR --time-style=+%s.%N)
while IFS='|' read -r args reason; do
  read -r -a argv <<< "$args"
  "$KELMOOR" "${argv[@]}" > .out.txt 2> .err.txt; rc=$?  # ls -lR shows no dot files
  expect_eq "$args: exit status" 2 "$rc"
  expect_eq "$args: the reason and the usage on standard error" "kelmoor: $reason"$'\r'$'\n'"$usage" "$(cat .err.txt)"
  expect_eq "$args: nothing on standard output" "" "$(cat .out.txt)"
  expect_eq "$args: nothing written" "$before" "$(ls -lR --time-style=+%s.%N)"
done <<'ROWS'
--bogus|unknown option --bogus
-x|unknown option -x
area -bbs2dz|the second argument can only be -BBS2DIZ, not -bbs2dz
area -BBS2DIZ extra|one argument too many: extra
ROWS
rm .out.txt .err.txt
finish
