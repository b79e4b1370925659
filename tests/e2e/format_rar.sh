# RAR archives, extract only: unar in any letter case, unrar-free by exact name.
# No Debian program writes RAR, so the archives are written by our generator.
. "$(dirname "$0")/lib/common.bash"
. "$(dirname "$0")/lib/formats.bash"
require unar unar
require unrar-free unrar-free

check_rows <<'ROWS'
rar|RAR|DEARCHIVER /usr/bin/unar rar "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"|-||FILE_ID.DIZ file_id.diz File_Id.Diz
rar|RAR|DEARCHIVER /usr/bin/unrar-free rar "-x -f --extract-no-paths @File @FDiz @tmpDir"|-|DIZNAME FILE_ID.DIZ|FILE_ID.DIZ
ROWS
finish
