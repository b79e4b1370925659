# The console window title: the banner and the current step while archivers
# run (in code page 1251), the old title back at every end, and no window
# touched by a run without a console. The archivers here are kelwin, which
# records the console window's title each time it is started.
. "$(dirname "$0")/lib.bash"

REC="\"title $ROOTW\\titles.txt\""
printf '%s\r\n' "DEARCHIVER $KELWINW zip $REC" "ARCHIVER $KELWINW zip $REC" > kelmoor.cfg
mkdir area && echo x > area/A.ZIP && printf 'A.ZIP  An archive\r\n' > area/FILES.BBS

# --- a BBS2DIZ run in a console: two steps, then the old title.
kel_raw "\"$KELW\" $ROOTW\\area\\ -BBS2DIZ"
printf '%s\n' "$BANNER: Searching for desc of $ROOTW\\area\\A.ZIP" \
  "$BANNER: adding description to $ROOTW\\area\\A.ZIP" > expected.txt
same "title while the archivers run" expected.txt titles.txt
printf '%s\n' "exit 0" "title $CONSOLE_TITLE" > expected.txt
same "title put back at the end" expected.txt kelwin.txt
equals "run reached its end" 1 "$(grep -c 'End\.\.' out.txt)"

# --- code page 866 texts shown in code page 1251: a directory with Cyrillic
# letters (small yo among them) named in the configuration, in a Russian
# Windows (ANSI 1251, OEM 866).
rm -f titles.txt
dir866=$(printf 'архив\\ёжик\\' | iconv -f UTF-8 -t CP866)
mkdir -p "архив/ёжик" && echo x > "архив/ёжик/ЁЖ.ZIP" && printf 'ЁЖ.ZIP  Ёж\r\n' | iconv -f UTF-8 -t CP866 > "архив/ёжик/FILES.BBS"
{ printf '%s\r\n' "DEARCHIVER $KELWINW zip $REC" "ARCHIVER $KELWINW zip $REC" "[BBS2DIZ]"; printf '%s\r\n' "$dir866"; } > kelmoor.cfg
# wine takes its code pages from LC_ALL and needs the Unix locale itself for
# UTF-8 file names: one is built here when the machine has none.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; then
  mkdir -p "$ROOT/locale"
  localedef -i ru_RU -f UTF-8 "$ROOT/locale/ru_RU.UTF-8" > /dev/null 2>&1 || fail "cannot build the ru_RU.UTF-8 locale (package locales)"
  export LOCPATH=$ROOT/locale
fi
({ export LC_ALL=ru_RU.UTF-8; } 2> /dev/null; kel_raw "\"$KELW\"")
printf '%s\n' "$BANNER: Searching for desc of архив\\ёжик\\ЁЖ.ZIP" \
  "$BANNER: adding description to архив\\ёжик\\ЁЖ.ZIP" | iconv -f UTF-8 -t CP1251 > expected.txt
same "Cyrillic title in code page 1251" expected.txt titles.txt
equals "Cyrillic: small yo is byte 184, capital Yo 168 in the title" "2 2" \
  "$(grep -c $'\xb8' titles.txt) $(grep -c $'\xa8' titles.txt)"
equals "Cyrillic: old title back" "title $CONSOLE_TITLE" "$(sed -n 2p kelwin.txt)"
equals "Cyrillic: the found name came in code page 866" 1 "$(masked kelmoor.log | grep -cF "$dir866$(printf 'ЁЖ' | iconv -f UTF-8 -t CP866).ZIP, adding desctiption")"

# --- the run-time error stop puts the old title back as well.
rm -f titles.txt area/FILES.BBS
printf '%s\r\n' "DEARCHIVER $KELWINW zip $REC" > kelmoor.cfg
kel_raw "\"$KELW\" $ROOTW\\area\\ -BBS2DIZ"
printf '%s\n' "exit 2" "title $CONSOLE_TITLE" > expected.txt
same "run-time error stop: exit code and old title" expected.txt kelwin.txt
equals "run-time error stop: the step was shown" "$BANNER: Searching for desc of $ROOTW\\area\\A.ZIP" "$(cat titles.txt)"
equals "run-time error stop: message" 1 "$(grep -cE 'Runtime error 2 at [0-9A-F]{8,16}.$' out.txt)"

# --- without a console no window is touched: kelwin keeps a top-level window
# with an empty title beside the detached run and compares every window's title.
rm -f titles.txt
printf 'A.ZIP  An archive\r\n' > area/FILES.BBS
printf '%s\r\n' "DEARCHIVER $KELWINW zip $REC" "ARCHIVER $KELWINW zip $REC" > kelmoor.cfg
printf '%s' "\"$KELW\" $ROOTW\\area\\ -BBS2DIZ" > cmdline.txt
"$WINE" "$KELWIN" detached cmdline.txt out.txt 2> wine-err.txt < /dev/null | tr -d '\r' > kelwin.txt
printf '%s\n' "exit 0" "changed 0" > expected.txt
same "detached run: no window changed" expected.txt kelwin.txt
printf '\n\n' > expected.txt
same "detached run: the empty-titled window kept its title during both steps" expected.txt titles.txt
equals "detached run: log line" 1 "$(grep -c 'adding desctiption' out.txt)"

finish
