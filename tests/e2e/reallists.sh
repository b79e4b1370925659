# Real 1990s FILES.BBS listings as the description lists of both directions.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip

LISTS=$(cd "$(dirname "$0")/.." && pwd)/data/real-lists

[ -d "$LISTS" ] || { echo "real lists missing: $LISTS"; exit 1; }
OWL=$LISTS/files_bbs-night_owl_7-1992.bbs         # "|" continuations, counters, ends with 26
GUS=$LISTS/files_bbs-gus_archive-toastednet_org.bbs  # tab-indented continuations
BIG=$LISTS/files_bbs-expanding_your_bbs-david_wolfe-1995.bbs
AMI=$LISTS/files_bbs-aminet_cd_10-1996.bbs         # LF line ends, lower-case names

UNZIP_LINE='DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"'
ZIP_LINE='ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"'
B18=$(printf '%18s' '')

# ---------------------------------------------------------------------------
# BBS2DIZ: the lists' entries become FILE_ID.DIZ, counters and bracket
# prefixes stripped, continuation text taken from column 14 on.
d=$(fresh b2d); mkdir "$d/tmp" "$d/owl" "$d/gus" "$d/big"
cp "$OWL" "$d/owl/FILES.BBS"; cp "$GUS" "$d/gus/FILES.BBS"; cp "$BIG" "$d/big/FILES.BBS"
for n in 1WOLF3D ADR11A; do mkzip "$d/owl/$n.ZIP" -; done
for n in ZONE66G XWINGUPD; do mkzip "$d/gus/$n.ZIP" -; done
for n in 1LINE14B NOTLISTED; do mkzip "$d/big/$n.ZIP" -; done
cfg "$d" "TMPDIR tmp/" "$UNZIP_LINE" "$ZIP_LINE" "DESCNOFOUND No description" \
  "[BBS2DIZ]" "owl/" "gus/" "big/"
run "$d"
rc_is "BBS2DIZ over real lists" 0

# while IFS='|' rows: archive | expected FILE_ID.DIZ lines ("^" between)
while IFS='|' read -r arc want; do
  IFS='^' read -r -a lines <<< "${want//@B18@/$B18}"
  crlf "${lines[@]}" > "$ROOT/.want"
  unzip -p "$d/$arc" file_id.diz > "$ROOT/.got" 2>/dev/null
  same "BBS2DIZ real list: $arc" "$ROOT/.want" "$ROOT/.got"
done <<'ROWS'
owl/1WOLF3D.ZIP|  Wolfenstein 3-D - Shareware demo version ^@B18@| game.  Has 3-D "fast" game play, Soundblaster^@B18@| sound effects.  Requires at least an 80286^@B18@| CPU, VGA and Soundblaster.   <ASP>
owl/ADR11A.ZIP|  Address book for Win 3.0. From WilsonWinWare.^@B18@|             <ASP>
gus/ZONE66G.ZIP| **ZONE 66**  Add-on Gravis Ultrasound
gus/XWINGUPD.ZIP| Xwing/Tie Fighter
big/NOTLISTED.ZIP|No description
ROWS
# 1LINE14B: the first line after the name, then each indented line from column 14.
{ sed -n '1s/^1LINE14B\.ZIP *//p' "$BIG" | tr -d '\r' | sed 's/$/\r/'
  sed -n '2,5p' "$BIG" | cut -c14-; } > "$ROOT/.want"
unzip -p "$d/big/1LINE14B.ZIP" file_id.diz > "$ROOT/.got" 2>/dev/null
same "BBS2DIZ real list: big/1LINE14B.ZIP" "$ROOT/.want" "$ROOT/.got"
for l in owl gus big; do
  [ "$l" = owl ] && src=$OWL; [ "$l" = gus ] && src=$GUS; [ "$l" = big ] && src=$BIG
  same "BBS2DIZ real list: $l list untouched" "$src" "$d/$l/FILES.BBS"
done
check "BBS2DIZ real lists: six archives described" test "$(grep -c 'ZIP, adding desctiption' "$d/kelmoor.log")" = 6

# ---------------------------------------------------------------------------
# DIZ2BBS: listed names are recognised in a real list (any case, LF lists
# too); a new archive is appended once, in place of the end-of-file character.
d=$(fresh d2b); mkdir "$d/tmp" "$d/owl" "$d/ami"
cp "$OWL" "$d/owl/FILES.BBS"; cp "$AMI" "$d/ami/FILES.BBS"
mkzip "$d/owl/1WOLF3D.ZIP" 'Other text\r\n'
mkzip "$d/owl/adr11a.zip" 'Other text\r\n'
mkzip "$d/owl/NEWFILE.ZIP" 'New file\r\nsecond line\r\n'
mkzip "$d/ami/AHP4.LHA" -
mkzip "$d/ami/NEWFILE.ZIP" 'New file\r\n'
cfg "$d" "TMPDIR tmp/" "$UNZIP_LINE" "SKIPFILE files.bbs" "[DIZ2BBS]" "owl/" "ami/"
run "$d"
run "$d"
rc_is "DIZ2BBS over real lists" 0
{ head -c -1 "$OWL"; crlf "NEWFILE.ZIP    New file" "              second line"; } > "$ROOT/.want"
same "DIZ2BBS real list: owl list" "$ROOT/.want" "$d/owl/FILES.BBS"
{ cat "$AMI"; crlf "NEWFILE.ZIP    New file"; } > "$ROOT/.want"
same "DIZ2BBS real list: LF list" "$ROOT/.want" "$d/ami/FILES.BBS"
masked "$d/kelmoor.log" | grep 'Searching for desc' | LC_ALL=C sort > "$ROOT/.got"
crlf "[T] [-] -> Searching for desc of 1WOLF3D.ZIP - already existing..." \
     "[T] [-] -> Searching for desc of 1WOLF3D.ZIP - already existing..." \
     "[T] [-] -> Searching for desc of AHP4.LHA - already existing..." \
     "[T] [-] -> Searching for desc of AHP4.LHA - already existing..." \
     "[T] [-] -> Searching for desc of NEWFILE.ZIP - already existing..." \
     "[T] [-] -> Searching for desc of NEWFILE.ZIP - already existing..." \
     "[T] [-] -> Searching for desc of NEWFILE.ZIP - ok" \
     "[T] [-] -> Searching for desc of NEWFILE.ZIP - ok" \
     "[T] [-] -> Searching for desc of adr11a.zip - already existing..." \
     "[T] [-] -> Searching for desc of adr11a.zip - already existing..." | LC_ALL=C sort > "$ROOT/.want"
same "DIZ2BBS real lists: two runs" "$ROOT/.want" "$ROOT/.got"

# ---------------------------------------------------------------------------
# Round trip: descriptions that BBS2DIZ took from a real list come back as
# entries of the same layout (columns 16 and 15) through DIZ2BBS.
d2=$(fresh trip); mkdir "$d2/tmp" "$d2/area"
cp "$ROOT/b2d/owl/1WOLF3D.ZIP" "$d2/area/"
cfg "$d2" "TMPDIR tmp/" "$UNZIP_LINE" "SKIPFILE files.bbs"
run "$d2" area/
crlf "1WOLF3D.ZIP      Wolfenstein 3-D - Shareware demo version " \
  "              $B18| game.  Has 3-D \"fast\" game play, Soundblaster" \
  "              $B18| sound effects.  Requires at least an 80286" \
  "              $B18| CPU, VGA and Soundblaster.   <ASP>" > "$ROOT/.want"
same "round trip: entry" "$ROOT/.want" "$d2/area/files.bbs"

finish
