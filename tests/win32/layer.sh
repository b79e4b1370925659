# layer.sh KELLAYER.EXE WINE — the Win32 layer's StartProgram and WaitForChild
# under wine: the child started first waits for a gate file, so the second can
# end first only when both run at once; then the gate opens and the first ends.
set -u
LAYER=${1:?kellayer.exe}
WINE=${2:-wine}
export WINEDEBUG=-all DISPLAY=
ROOT=$(mktemp -d "${TMPDIR:-/tmp}/kel-w32layer.XXXXXX")
trap 'rm -rf "$ROOT"' EXIT
cp "$LAYER" "$ROOT/kellayer.exe"
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
got=$("$WINE" "$ROOT/kellayer.exe" parent "$(winpath "$ROOT/kellayer.exe")" "$(winpath "$ROOT")" </dev/null 2>/dev/null | tr -d '\r')
want="start 0 0 wait 0 tag 2 A running wait 0 tag 1 A ended wait 128 missing 2 wait 128"
if [ "$got" = "$want" ]; then echo "ok: $got"; echo "1 passed, 0 failed"; exit 0; fi
echo "FAIL: got  '$got'"
echo "      want '$want'"
exit 1
