# ARC (arc) in both directions; unar extracts ARC archives in any letter case.
. "$(dirname "$0")/lib/common.bash"
. "$(dirname "$0")/lib/formats.bash"
require arc arc
require unar unar
require nomarch nomarch

check_rows <<'ROWS'
arc|ARC|DEARCHIVER /usr/bin/arc arc "xow @File @tmpDir@FDiz"|ARCHIVER /usr/bin/arc arc "aw @File @FDiz"|DIZNAME FILE_ID.DIZ|FILE_ID.DIZ
arc|ARC|DEARCHIVER /usr/bin/unar arc "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"|ARCHIVER /usr/bin/arc arc "aw @File @FDiz"||FILE_ID.DIZ file_id.diz File_Id.Diz
ROWS
finish
