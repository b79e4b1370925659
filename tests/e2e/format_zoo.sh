# ZOO archives, extract only, by unar in any letter case. No Debian program
# writes ZOO, so the archives are written by our generator.
. "$(dirname "$0")/lib/common.bash"
. "$(dirname "$0")/lib/formats.bash"
require unar unar

check_rows <<'ROWS'
zoo|ZOO|DEARCHIVER /usr/bin/unar zoo "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"|-||FILE_ID.DIZ file_id.diz File_Id.Diz
ROWS
finish
