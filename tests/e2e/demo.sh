# The sample area of examples/: its configuration run does both directions,
# and examples/demo.sh runs to its end.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip
EX=$(cd "$(dirname "$0")/../../examples" && pwd)

d=$(fresh demo)
sh "$EX/make-area.sh" "$d/area"
mkdir "$d/tmp"; cp "$EX/kelmoor.cfg" "$d/"
cp "$d/area/FILES.BBS" "$ROOT/.old"
run "$d"
rc_is "sample area" 0
# The old list stays as it was at the front; the three new entries follow in
# the order the directory gives.
head -c "$(stat -c %s "$ROOT/.old")" "$d/area/FILES.BBS" > "$ROOT/.front"
same "sample area: old entries kept" "$ROOT/.old" "$ROOT/.front"
cyr() { printf '%s\r\n' "$1" | iconv -f UTF-8 -t CP866; }
{ cat "$ROOT/.old"
  crlf "DOOM.ZIP       DOOM v1.9 shareware - the id Software classic." \
       "              Nine levels of the first episode," \
       "              network and modem play for up to four." \
       "TOOLS.ZIP     No description available"
  cyr "NOVOSTI.ZIP    Новости сети за декабрь 1996 года."
  cyr "              Обзор эхоконференций, списки узлов"
  cyr "              и свежие файлы с BBS Северо-Запада."
} | LC_ALL=C sort > "$ROOT/.want"
LC_ALL=C sort "$d/area/FILES.BBS" > "$ROOT/.got"
same "sample area: new entries" "$ROOT/.want" "$ROOT/.got"
unzip -p "$d/area/QUAKE.ZIP" file_id.diz > "$ROOT/.got"
same_text "sample area: QUAKE.ZIP described" $' QUAKE shareware v1.06 from id Software.\r\n | One episode, eight levels, deathmatch over\r\n | IPX and TCP/IP.\r\n' "$ROOT/.got"
unzip -p "$d/area/TOOLS.ZIP" file_id.diz > "$ROOT/.got"
same_text "sample area: TOOLS.ZIP described" $'No description available\r\n' "$ROOT/.got"
check "sample area: DOOM.ZIP skipped" test "$(zipinfo -1 "$d/area/DOOM.ZIP" | LC_ALL=C sort | tr '\n' ' ')" = "FILE_ID.DIZ README.1ST "
check "sample area: scratch emptied" test -z "$(ls -A "$d/tmp")"

# The demo itself, with this binary.
TMPDIR=$ROOT sh "$EX/demo.sh" "$KEL" > "$ROOT/.demo" 2>&1
RC=$? OUT=$ROOT/.demo ERR=/dev/null
rc_is "examples/demo.sh" 0
check "examples/demo.sh shows the Cyrillic description" grep -q 'Новости сети за декабрь 1996 года.' "$ROOT/.demo"
check "examples/demo.sh shows the added description" grep -q '^     QUAKE shareware v1.06 from id Software.$' "$ROOT/.demo"

finish
