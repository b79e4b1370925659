# A kelmoor.cfg that is there but cannot be read (a directory, no permission, a
# link loop) is named in an error line; the run goes on on the defaults.
. "$(dirname "$0")/lib/common.bash"

if [ "$(id -u)" = 0 ]; then
  need setpriv util-linux || exit 77
  AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${AS[@]}" test -x "$KEL" || { echo "SKIP: nobody cannot run $KEL"; exit 77; }
else
  AS=()
fi
chmod 755 "$ROOT"

while IFS='|' read -r why message; do
  d=$(fresh "cfg-${why// /-}")
  chmod 777 "$d"
  case $why in
    directory) mkdir "$d/kelmoor.cfg" ;;
    "no permission") printf 'SELFLOG other.log\r\n' > "$d/kelmoor.cfg"; chmod 000 "$d/kelmoor.cfg" ;;
    "link loop") ln -s kelmoor.cfg "$d/kelmoor.cfg" ;;
    missing) ;;
  esac
  OUT=$ROOT/.out ERR=$ROOT/.err
  ( cd "$d" && exec "${AS[@]}" "$KEL" ) < /dev/null > "$OUT" 2> "$ERR"
  RC=$?
  rc_is "$why" "$([ -n "$message" ] && echo 1 || echo 0)"  # told: 1; a missing one is no error
  if [ -n "$message" ]; then
    log_is "$why" "$d" '[T] * Made new log file' "$START" "[T][err] $message, configuration not read.." "$END" ''
  else
    log_is "$why" "$d" '[T] * Made new log file' "$START" "$END" ''
  fi
done <<'ROWS'
missing|
directory|Access to file kelmoor.cfg denied
no permission|Access to file kelmoor.cfg denied
link loop|Access to file kelmoor.cfg denied
ROWS

finish
