#!/bin/sh
# Builds the sample file area from the texts below: make-area.sh DIR
# DIR gets FILES.BBS and four archives; descriptions are CP866 with CR LF
# line ends, as they come from DOS-era boards.
set -eu
dir=${1:?usage: make-area.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# dos FILE: the text on standard input, in CP866 with CR LF line ends.
dos() { iconv -f UTF-8 -t CP866 | sed 's/$/\r/' > "$1"; }

# archive NAME [DESCRIPTION-FILE]: NAME.ZIP holding a readme and, when given,
# the description file as FILE_ID.DIZ.
archive() {
  rm -rf "$work/src"; mkdir "$work/src"
  echo "This is the program $1." > "$work/src/README.1ST"
  if [ $# -gt 1 ]; then cp "$2" "$work/src/FILE_ID.DIZ"; fi
  (cd "$work/src" && zip -q -X "$dir/$1.ZIP" *)
}

dos "$work/doom.diz" <<'TXT'
DOOM v1.9 shareware - the id Software classic.
Nine levels of the first episode,
network and modem play for up to four.
TXT
archive DOOM "$work/doom.diz"

dos "$work/novosti.diz" <<'TXT'
Новости сети за декабрь 1996 года.
Обзор эхоконференций, списки узлов
и свежие файлы с BBS Северо-Запада.
TXT
archive NOVOSTI "$work/novosti.diz"

archive QUAKE
archive TOOLS

# The list already names QUAKE.ZIP and README.TXT; DOOM, NOVOSTI and TOOLS are new.
dos "$dir/FILES.BBS" <<'TXT'
QUAKE.ZIP     [0] QUAKE shareware v1.06 from id Software.
              | One episode, eight levels, deathmatch over
              | IPX and TCP/IP.
README.TXT    What this file area holds.
TXT
echo "Sample file area: archives with and without FILE_ID.DIZ." | dos "$dir/README.TXT"
