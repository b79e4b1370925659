# wineboot.sh start|stop WINE — boots the tests' wine prefix (WINEPREFIX) once and
# keeps its wineserver up until "stop", which also removes the server's directory
# from TMPDIR. Every byte wine prints goes to /dev/null: a wineserver left holding
# ctest's pipe would keep ctest waiting.
set -u
action=$1
wine=${2:-wine}
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEDEBUG=-all DISPLAY=
server=wineserver
command -v wineserver >/dev/null 2>&1 || server=/usr/lib/wine/wineserver

# The directory the wineserver of this prefix keeps its socket in:
# ${TMPDIR:-/tmp}/wine-*/server-<device>-<inode of the prefix>, both in hex.
server_dir() {
  local id
  id=$(stat -c '%d %i' "$WINEPREFIX" 2>/dev/null | awk '{ printf "server-%x-%x", $1, $2 }') || return 0
  [ -n "$id" ] && find "${TMPDIR:-/tmp}" -mindepth 2 -maxdepth 2 -path '*/wine-*' -name "$id" -type d 2>/dev/null
}

if [ "$action" = stop ]; then
  "$server" -k >/dev/null 2>&1 </dev/null
  "$server" -w >/dev/null 2>&1 </dev/null
  for dir in $(server_dir); do rm -rf "$dir" && rmdir "${dir%/*}" 2>/dev/null; done
  echo "wineserver stopped"
  exit 0
fi

mkdir -p "$WINEPREFIX"
"$server" -p >/dev/null 2>&1 </dev/null        # persistent until "stop"
"$wine" wineboot -i >/dev/null 2>&1 </dev/null
# Windows without an X display: the null graphics driver still makes windows.
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 </dev/null
"$server" -k >/dev/null 2>&1 </dev/null
"$server" -w >/dev/null 2>&1 </dev/null
"$server" -p >/dev/null 2>&1 </dev/null
# The prefix works when a program prints through it.
out=$("$wine" cmd /c echo wine-ready 2>/dev/null </dev/null | tr -d '\r')
if [ "$out" != wine-ready ]; then
  echo "wine does not run programs in $WINEPREFIX (got: $out)"
  exit 1
fi
echo "wine prefix ready: $WINEPREFIX"
