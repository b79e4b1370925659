#!/bin/bash
# Checks the installed nightly-run examples: the cron.d line runs kelmoor as written
# (and mails one line when the exit status is not 0), the systemd units verify, and
# both start at the same time of night.
#   nightly.sh KELMOOR EXAMPLES-DIR SCRATCH-DIR
set -euo pipefail
kelmoor=$1 examples=$2 scratch=$3
fail() { echo "nightly examples: $*" >&2; exit 1; }
for f in kelmoor.cron kelmoor.service kelmoor.timer; do
  [ -f "$examples/$f" ] || fail "$f not installed in $examples"
done

# The one job line of the cron file: five time fields, the user, the command.
job=$(grep -vE '^[[:space:]]*(#|$)|^[A-Z_]+=' "$examples/kelmoor.cron")
[ "$(printf '%s\n' "$job" | wc -l)" = 1 ] || fail "cron file holds more than one job"
read -r min hour dom mon dow user cmd <<< "$job"
[ "$dom $mon $dow" = "* * *" ] || fail "cron line does not run every night: $job"
[ "$user" = bbs ] || fail "cron line runs as '$user', not bbs"
case $cmd in *"$kelmoor"*) ;; *) fail "cron line does not start $kelmoor" ;; esac

# Run the command as cron would (sh, cron's PATH), in a scratch copy of the area.
area=$scratch/nightly
mkdir -p "$area"
bash "$examples/make-area.sh" "$area/area" > /dev/null
mkdir "$area/tmp"
cp "$examples/kelmoor.cfg" "$area/"
cron_run() { env -i PATH=/usr/bin:/bin sh -c "${cmd//\/srv\/bbs/$area}"; }
out=$(cron_run 2>&1) || fail "cron command failed: $?"
[ -z "$out" ] || fail "cron command wrote '$out' on a good run (cron would mail it)"
grep -q 'End\.\.' "$area/kelmoor.log" || fail "cron run left no End.. in the log"
grep -qE '^DOOM\.ZIP ' "$area/area/FILES.BBS" || fail "cron run imported nothing"
# A section line naming a directory that is not there: an error line, exit status 1.
{ grep -v '^\[\|^area/' "$examples/kelmoor.cfg"; printf '[DIZ2BBS]\nnosuch/\n'; } > "$area/kelmoor.cfg"
out=$(cron_run 2>&1) || fail "cron command failed on a run with an error line: $?"
[ "$out" = "kelmoor: exit status 1" ] || fail "run with an error line mailed '$out'"
grep -q '\[err\] Directory nosuch/ not found' "$area/kelmoor.log" || fail "no error line for nosuch/"
# An archive in a BBS2DIZ directory without a description list ends the run
# with error 2.
bash "$examples/make-area.sh" "$area/nolist" > /dev/null
rm "$area/nolist/FILES.BBS"
{ grep -v '^\[\|^area/' "$examples/kelmoor.cfg"; printf '[BBS2DIZ]\nnolist/\n'; } > "$area/kelmoor.cfg"
out=$(cron_run 2>&1) || fail "cron command failed on a failing run: $?"
[ "$out" = "kelmoor: exit status 2" ] || fail "failed run mailed '$out'"

# The timer fires when the cron line does.
cron_time=$(printf '*-*-* %02d:%02d:00' "$hour" "$min")
timer_time=$(sed -n 's/^OnCalendar=//p' "$examples/kelmoor.timer")
grep -qx 'ExecStart=/usr/bin/kelmoor' "$examples/kelmoor.service" || fail "service does not start /usr/bin/kelmoor"
grep -qx 'WorkingDirectory=/srv/bbs' "$examples/kelmoor.service" || fail "service runs elsewhere than the cron line"
if command -v systemd-analyze > /dev/null; then
  norm=$(systemd-analyze calendar "$timer_time" | sed -n 's/^ *Normalized form: //p')
  [ "$norm" = "$cron_time" ] || fail "timer fires at '$norm', cron at '$cron_time'"
  units=$scratch/units
  mkdir "$units"
  cp "$examples/kelmoor.service" "$examples/kelmoor.timer" "$units/"
  systemd-analyze verify --man=no "$units/kelmoor.service" "$units/kelmoor.timer" \
    || fail "systemd-analyze verify found faults"
  echo "nightly examples: cron line ran, systemd units verified"
else
  [ -z "${CI:-}" ] || fail "systemd-analyze is missing (package systemd)"
  [ "$timer_time" = "$cron_time" ] || fail "timer fires at '$timer_time', cron at '$cron_time'"
  echo "nightly examples: cron line ran; SKIPPED systemd-analyze verify (no systemd-analyze)"
fi
