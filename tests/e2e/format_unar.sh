# The same unar line serves any other format unar reads; checked here on tar.
. "$(dirname "$0")/lib/common.bash"
. "$(dirname "$0")/lib/formats.bash"
require unar unar

check_rows <<'ROWS'
tar|TAR|DEARCHIVER /usr/bin/unar tar "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"|-||FILE_ID.DIZ file_id.diz File_Id.Diz
ROWS
finish
