# wineboot.sh start|stop WINE — boots the tests' wine prefix (WINEPREFIX) once and
# keeps its wineserver up until "stop". Every byte wine prints goes to /dev/null:
# a wineserver left holding ctest's pipe would keep ctest waiting.
set -u
action=$1
wine=${2:-wine}
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEDEBUG=-all DISPLAY=
server=wineserver
command -v wineserver >/dev/null 2>&1 || server=/usr/lib/wine/wineserver

if [ "$action" = stop ]; then
  "$server" -k >/dev/null 2>&1 </dev/null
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
