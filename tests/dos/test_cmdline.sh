#!/bin/bash
# The command line in DOS: /?, --help and -h print the usage, --version and -V
# the banner, without reading KELMOOR.CFG or writing a log; a directory named
# without its backslash is that directory; a missing one gets one error line
# and errorlevel 1, with its backslash or without. Arguments it does not take:
# errorlevel 2, the reason and the usage on standard error (handle 2, which
# LAYER.EXE /E puts into a file), nothing read or written.
source "$(dirname "$0")/lib.sh"

# Read, this configuration would open C:\OPT\OTHER.LOG at once.
file OPT/KELMOOR.CFG 'SELFLOG C:\\OPT\\OTHER.LOG\r\n[DIZ2BBS]\r\nC:\\OPT\\\r\n'
opts=("/?" "--help" "-h" "--version" "-V")
for i in "${!opts[@]}"; do dos_case "OPT$i" 'C:\OPT' "C:\\KELMOOR.EXE ${opts[$i]}"; done

file KELMOOR.CFG 'TMPDIR C:\\TMP\\\r\nSKIPFILE FILES.BBS\r\n'\
'DEARCHIVER C:\\MKDIZ.EXE ARC "@File FILE_ID.DIZ @tmpDir@FDiz"\r\n'
mkdir -p "$work/TMP"
file AREA/GAME.ARC '=FILE_ID.DIZ\r\nA fine game\r\n'
dos_case NOSLASH 'C:\' 'C:\KELMOOR.EXE C:\AREA'
# The same as a section line, in a directory of its own.
file SEC/KELMOOR.CFG 'TMPDIR C:\\TMP\\\r\nSKIPFILE FILES.BBS\r\n'\
'DEARCHIVER C:\\MKDIZ.EXE ARC "@File FILE_ID.DIZ @tmpDir@FDiz"\r\n[DIZ2BBS]\r\nC:\\AREA2\r\n[END]\r\n'
file AREA2/OTHER.ARC '=FILE_ID.DIZ\r\nAnother game\r\n'
dos_case SECTION 'C:\SEC' 'C:\KELMOOR.EXE'
dos_case MISSING 'C:\' 'C:\KELMOOR.EXE C:\NOSUCH\ -BBS2DIZ'
file NOSEP/KELMOOR.CFG ''
dos_case NOSEPMIS 'C:\NOSEP' 'C:\KELMOOR.EXE C:\NOSUCH -BBS2DIZ'
# Read, this configuration would open C:\REF\OTHER.LOG at once.
file REF/KELMOOR.CFG 'SELFLOG C:\\REF\\OTHER.LOG\r\n'
refused=("--bogus|unknown option --bogus" "-x|unknown option -x"
         "C:\AREA\ -bbs2dz|the second argument can only be -BBS2DIZ, not -bbs2dz"
         "C:\AREA\ -BBS2DIZ extra|one argument too many: extra")
for i in "${!refused[@]}"; do
  dos_case "REF$i" 'C:\REF' "C:\KELMOOR.EXE ${refused[$i]%%|*}"
  dos_case "REFE$i" 'C:\REF' "C:\LAYER.EXE /E C:\REFE$i.ERR C:\KELMOOR.EXE ${refused[$i]%%|*}"
done
run_dosbox

banner='-= kelmoor =- [v0.1.DOS]'
for i in "${!opts[@]}"; do
  o=${opts[$i]}
  check "$o: exit code" 0 "$(level "OPT$i")"
  out=$(content "OPT$i.OUT")
  check "$o: the banner first" "$banner" "$(head -n 1 <<< "$out" | tr -d '\r')"
  case $o in
    --version|-V) check "$o: the banner only" "$(printf '%s\r\n.' "$banner")" "$out" ;;
    *) check_has "$o: the usage with DOS paths" 'kelmoor DIRECTORY\ -BBS2DIZ' "$out"
       check_has "$o: where kelmoor.cfg is looked for" 'kelmoor.cfg is read from the current directory' "$out"
       check_has "$o: the exit status" 'Exit status: 0' "$out"
       check_has "$o: /? among the options" '--help | -h | /?' "$out"
       check "$o: same text as /?" "$(content OPT0.OUT)" "$out" ;;
  esac
done
check "options: no log written, the configuration not read" "KELMOOR.CFG" "$(ls "$work/OPT")"

check "directory without its backslash: exit code" 0 "$(level NOSLASH)"
check "directory without its backslash: imported" "$(printf 'GAME.ARC       A fine game\r\n.')" \
  "$(content AREA/FILES.BBS)"
check_has "directory without its backslash: the pass on C:\\AREA\\" $' [-] -> Parsing C:\\AREA\\\r\n' \
  "$(content KELMOOR.LOG)"
check "section line without its backslash: imported" "$(printf 'OTHER.ARC      Another game\r\n.')" \
  "$(content AREA2/FILES.BBS)"
check_has "section line without its backslash: the pass on C:\\AREA2\\" $' [-] -> Parsing C:\\AREA2\\\r\n' \
  "$(content SEC/KELMOOR.LOG)"
check "missing directory: errorlevel" 1 "$(level MISSING)"
log=$(content KELMOOR.LOG)
check_has "missing directory: one error line naming it" $'[err] Directory C:\\NOSUCH\\ not found\r\n' "$log"
check "missing directory: only one" 1 "$(grep -c 'err' <<< "$log")"
check "missing directory without its backslash: errorlevel" 1 "$(level NOSEPMIS)"
log=$(content NOSEP/KELMOOR.LOG)
check_has "missing directory without its backslash: the same error line" \
  $'[err] Directory C:\\NOSUCH\\ not found\r\n' "$log"
check "missing directory without its backslash: only one" 1 "$(grep -c 'err' <<< "$log")"

usage=$(tail -n +2 <<< "$(content OPT0.OUT)")  # the usage without the banner, "." after it
for i in "${!refused[@]}"; do
  what=${refused[$i]%%|*}
  check "$what: errorlevel" 2 "$(level "REF$i")"
  check "$what: nothing on standard output" "." "$(content "REF$i.OUT")"
  check "$what: errorlevel through LAYER.EXE /E" 2 "$(level "REFE$i")"
  check "$what: the reason and the usage on standard error" \
    "kelmoor: ${refused[$i]#*|}"$'\r'$'\n'"$usage" "$(content "REFE$i.ERR")"
done
check "refused arguments: no log written, the configuration not read" "KELMOOR.CFG" "$(ls "$work/REF")"
finish
