# imports.sh OBJDUMP EXE... — each program imports kernel32, user32 and msvcrt and nothing else.
set -u
objdump=$1; shift
status=0
for exe in "$@"; do
  got=$(for o in "$objdump" x86_64-w64-mingw32-objdump objdump; do "$o" -p "$exe" 2>/dev/null && break; done | awk '/DLL Name/ {print tolower($3)}' | sort | tr '\n' ' ')
  if [ "$got" = "kernel32.dll msvcrt.dll user32.dll " ]; then
    echo "ok $exe: $got"
  else
    echo "FAIL $exe imports: $got"
    status=1
  fi
done
exit $status
