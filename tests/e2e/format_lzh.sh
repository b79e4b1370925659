# LHA archives: lhasa or unar extract, jlha (jlha-utils) adds, alone or through
# the sample's jlha-add. The archives are written as DOS LHA wrote them (header
# level 0), since no Debian tool makes those.
. "$(dirname "$0")/lib/common.bash"
. "$(dirname "$0")/lib/formats.bash"
require lhasa lhasa
require unar unar
require jlha jlha-utils

check_rows <<'ROWS'
lzh|LZH|DEARCHIVER /usr/bin/unar lzh "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"|ARCHIVER /usr/share/doc/kelmoor/examples/jlha-add lzh "@File @FDiz"||FILE_ID.DIZ file_id.diz File_Id.Diz|
lzh|LHA|DEARCHIVER /usr/bin/unar lha "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"|ARCHIVER /usr/share/doc/kelmoor/examples/jlha-add lha "@File @FDiz"||FILE_ID.DIZ file_id.diz File_Id.Diz|
lzh|LZH|DEARCHIVER /usr/bin/lhasa lzh "xqfw=@tmpDir @File file_id.diz FILE_ID.DIZ"|ARCHIVER /usr/bin/jlha lzh "aq @File @FDiz"||FILE_ID.DIZ file_id.diz|B.bak
lzh|LZH|DEARCHIVER /usr/bin/unar lzh "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"|ARCHIVER /usr/bin/jlha lzh "aq @File @FDiz"||FILE_ID.DIZ file_id.diz File_Id.Diz|B.bak
lzh|LHA|DEARCHIVER /usr/bin/unar lha "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"|ARCHIVER /usr/bin/jlha lha "aq @File @FDiz"||FILE_ID.DIZ file_id.diz File_Id.Diz|B.bak
ROWS

# jlha-add leaves alone a file that is no sound LHA archive (jlha would make
# it a new archive of the description alone) and a NAME.bak beside an archive
# (jlha would delete it).
d=$(fresh lzh-refused); mkdir -p "$d/tmp" "$d/a"
echo 'not an archive' > "$d/a/BAD.LZH"
make_lzh "$d/a/CUT.LZH" 'Cut\r\n'; head -c 40 "$d/a/CUT.LZH" > "$d/a/CUT" && mv "$d/a/CUT" "$d/a/CUT.LZH"
make_lzh "$d/a/GOOD.LZH" -
echo 'a file of its own' > "$d/a/GOOD.bak"
( cd "$d/a" && md5sum -- BAD.LZH CUT.LZH GOOD.bak ) > "$ROOT/.kept"
printf '%s\r\n' "BAD.LZH        Bad" "CUT.LZH        Cut" "GOOD.LZH       Good" > "$d/a/FILES.BBS"
cfg "$d" "TMPDIR tmp/" 'DEARCHIVER /usr/bin/unar lzh "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"' \
  "$(from_source 'ARCHIVER /usr/share/doc/kelmoor/examples/jlha-add lzh "@File @FDiz"')"
run "$d" a/ -BBS2DIZ
rc_is "jlha-add refusals" 0
check "jlha-add: a broken archive and a NAME.bak kept" bash -c "cd '$d/a' && md5sum --quiet -c '$ROOT/.kept'"
read_diz lzh "$d/a/GOOD.LZH" > "$ROOT/.got"
same_text "jlha-add: the sound archive got its description" $'Good\r\n' "$ROOT/.got"
area_holds "jlha-add refusals" "$d/a" BAD.LZH CUT.LZH GOOD.LZH GOOD.bak FILES.BBS
finish
