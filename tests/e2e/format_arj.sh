# ARJ (arj) in both directions; unar extracts ARJ archives too, in any letter case.
. "$(dirname "$0")/lib/common.bash"
. "$(dirname "$0")/lib/formats.bash"
require arj arj
require unar unar

check_rows <<'ROWS'
arj|ARJ|DEARCHIVER /usr/bin/arj arj "e -y -i @File @tmpDir @FDiz"|ARCHIVER /usr/bin/arj arj "a -y -i -e @File @FDiz"|DIZNAME FILE_ID.DIZ|FILE_ID.DIZ
arj|ARJ|DEARCHIVER /usr/bin/unar arj "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"|ARCHIVER /usr/bin/arj arj "a -y -i -e @File @FDiz"||FILE_ID.DIZ file_id.diz File_Id.Diz
ROWS
finish
