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
finish
