# lib.sh — sourced by the dosbox cases (bash test_x.sh BUILDDIR). A scratch
# directory becomes drive C: with the DOS programs in its root; cases are
# lines of one batch file, run in one dosbox session; results come back as files.
set -eu
bin=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../require.bash"
require dosbox dosbox
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] && echo "kept $work" || rm -rf "$work"' EXIT
for p in KELMOOR ARGS MKDIZ ARCADD LAYER STACK; do cp "$bin/$p.EXE" "$work/"; done
image=

# EL.BAT NAME: writes the errorlevel left by the last program into NAME. (A
# redirection takes effect in dosbox even when its "if" fails, so each level
# has its own label.)
{
  for n in $(seq 255 -1 0); do printf 'if errorlevel %d goto e%d\r\n' $n $n; done
  for n in $(seq 0 255); do printf ':e%d\r\necho %d > %%1\r\ngoto end\r\n' $n $n; done
  printf ':end\r\n'
} >"$work/EL.BAT"
: >"$work/T.BAT"

dos() { printf '%s\r\n' "$*" >>"$work/T.BAT"; }           # one batch line
file() { mkdir -p "$(dirname "$work/$1")"; printf "$2" >"$work/$1"; }  # a file on C: (printf format)

# dos_case NAME DIR COMMAND: runs COMMAND in DIR (a DOS path), standard output
# into C:\NAME.OUT, the exit code into C:\NAME.EL.
dos_case() {
  dos "cd $2"
  dos "$3 > C:\\$1.OUT"
  dos "call C:\\EL.BAT C:\\$1.EL"
  dos "cd \\"
}

run_dosbox() { bash "$here/dosbox.sh" "$work" T.BAT "$image"; }

failed=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1"; echo "  expected: $(printf %q "$2")"; echo "  actual:   $(printf %q "$3")"; failed=1
  fi
}
check_match() {  # check_match WHAT EXTENDED-REGEX ACTUAL
  if [[ $3 =~ $2 ]]; then echo "ok: $1"; else echo "FAIL: $1"; echo "  wanted /$2/ in: $(printf %q "$3")"; failed=1; fi
}
check_has() {  # check_has WHAT TEXT ACTUAL: TEXT occurs in ACTUAL
  if [[ $3 == *"$2"* ]]; then echo "ok: $1"; else echo "FAIL: $1"; echo "  wanted $(printf %q "$2") in: $(printf %q "$3")"; failed=1; fi
}
level() { tr -d '\r\n ' <"$work/$1.EL" 2>/dev/null || echo none; }
content() { cat "$work/$1" 2>/dev/null || echo "<missing $1>"; echo .; }  # "." keeps the last line end
finish() { [ $failed = 0 ] && echo "all checks passed"; exit $failed; }
