# contract.sh KELLAYER.EXE WINE — the layer contract table on the Win32 layer under wine,
# in a fresh directory; the program prints each broken promise and the count.
set -u
LAYER=${1:?kellayer.exe}
WINE=${2:-wine}
. "$(dirname "${BASH_SOURCE[0]}")/../require.bash"
require "$WINE" wine
export WINEDEBUG=-all DISPLAY=
ROOT=$(mktemp -d "${TMPDIR:-/tmp}/kel-w32contract.XXXXXX")
trap 'chmod -R u+w "$ROOT"; rm -rf "$ROOT"' EXIT
cp "$LAYER" "$ROOT/kellayer.exe"
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
"$WINE" "$ROOT/kellayer.exe" contract "$(winpath "$ROOT")" </dev/null 2>/dev/null | tr -d '\r'
status=${PIPESTATUS[0]}
[ "$status" = 0 ] || echo "FAIL: kellayer.exe contract ended with $status"
exit $((status != 0))
