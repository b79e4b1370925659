# PAK archives: unar extracts them in any letter case; arc adds to those whose
# members use ARC's methods (PAK extends the ARC format).
. "$(dirname "$0")/lib/common.bash"
. "$(dirname "$0")/lib/formats.bash"
require arc arc
require unar unar
require nomarch nomarch

check_rows <<'ROWS'
pak|PAK|DEARCHIVER /usr/bin/unar pak "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"|ARCHIVER /usr/bin/arc pak "aw @File @FDiz"||FILE_ID.DIZ file_id.diz File_Id.Diz
ROWS

# A PAK whose member is crushed (method 10, which only PAK wrote) is beyond
# arc: BBS2DIZ must leave such an archive as it was.
d=$(fresh pak-crushed); mkdir -p "$d/tmp" "$d/a"
make_pak "$d/a/C.PAK" -
printf '\x0a' | dd of="$d/a/C.PAK" bs=1 seek=1 conv=notrunc 2> /dev/null
cp "$d/a/C.PAK" "$ROOT/.before"
printf '%s\r\n' "C.PAK          Crushed" > "$d/a/FILES.BBS"
cfg "$d" "TMPDIR tmp/" 'DEARCHIVER /usr/bin/unar pak "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"' \
  'ARCHIVER /usr/bin/arc pak "aw @File @FDiz"'
run "$d" a/ -BBS2DIZ
rc_is "crushed PAK" 0
same "crushed PAK: left as it was" "$ROOT/.before" "$d/a/C.PAK"
area_holds "crushed PAK" "$d/a" C.PAK FILES.BBS
finish
