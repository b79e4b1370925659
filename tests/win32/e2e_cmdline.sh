# The command line as Windows hands it over (GetCommandLineA): arguments are
# split at runs of the characters 1 to 32, double quotes group and are dropped,
# an empty pair of quotes is no argument. kelwin starts kelmoor.exe with each
# raw command line exactly. Arguments it does not take are refused with a
# reason that shows how the line was split.
. "$(dirname "$0")/lib.bash"

kel -h
tail -n +2 out.txt > usage.txt  # what a refusal shows after its reason (CR LF)

B() { printf '%s\n' "[T] [-] -> Parsing $1" "[T] [-] -> searching for desc of ${1}files.bbs"; }
D() { printf '%s\n' "[T] [-] -> Parsing $1" "[T] [-] -> Searching for desc of files.bbs - not found"; }
for d in "my dir" plain; do mkdir -p "$d"; : > "$d/files.bbs"; done
printf '%s\r\n' "DEARCHIVER $KELWINW zzz \"title unused.txt\"" > kelmoor.cfg

# Rows: raw command line ("K" stands for the quoted path of kelmoor.exe, "\t"
# for a tab, "\1" for the character 1) | trace of the pass that must run, or
# R: and the reason of a refusal (exit code 2, no log; kelwin puts standard
# output and error into one file).
while IFS='|' read -r raw trace; do
  line=${raw//\\t/$'\t'}   # before the program's path goes in: it may hold "\t" itself
  line=${line//\\1/$'\001'}
  line=${line//K/\"$KELW\"}
  rm -f kelmoor.log
  kel_raw "$line"
  if [ "${trace%%:*}" = R ]; then
    { printf 'kelmoor: %s\r\n' "${trace#R:}"; cat usage.txt; } > expected.txt
    same "command line [$raw]: the reason and the usage" expected.txt out.txt
    equals "command line [$raw]: no log" "" "$(ls kelmoor.log 2>/dev/null)"
    equals "command line [$raw]: exit code" 2 "$RC"
    continue
  fi
  expected=("$NEW" "$START")
  if [ "${trace%%:*}" = P ]; then
    expected+=("[T] [-] -> Parsing ${trace#*:}")
  else
    while IFS= read -r l; do expected+=("$l"); done < <(${trace%%:*} "${trace#*:}")
  fi
  lines_are "command line [$raw]" kelmoor.log "${expected[@]}" "$END" ""
  equals "command line [$raw]: exit code" 0 "$RC"
done <<'ROWS'
K "my dir\" -BBS2DIZ|B:my dir\
K my" "dir\ -bbs2diz|B:my dir\
K "" "my dir\" "" -BBS2DIZ|B:my dir\
K\t"my dir\"\t\t-BBS2DIZ|B:my dir\
K "my dir\" "-BBS2DIZ"|B:my dir\
K "my dir\" "-BBS2DIZ x|R:the second argument can only be -BBS2DIZ, not -BBS2DIZ x
K   plain\   |D:plain\
K   plain\   -DIZ2BBS   |R:the second argument can only be -BBS2DIZ, not -DIZ2BBS
K plain\\1-BBS2DIZ\1|B:plain\
K plain\|D:plain\
K "-BBS2DIZ" plain\|R:-BBS2DIZ comes after the directory
K plain\ -Bbs2Diz "" third|R:one argument too many: third
K --bogus|R:unknown option --bogus
K -x|R:unknown option -x
ROWS

# The program's own name may be given without quotes as well.
rm -f kelmoor.log
kel_raw "$KELW plain\\ -Bbs2Diz"
mapfile -t trace < <(B 'plain\')
lines_are "unquoted program name" kelmoor.log "$NEW" "$START" "${trace[@]}" "$END" ""

finish
