# 7-Zip (p7zip-full) for .7z archives, in both directions.
. "$(dirname "$0")/lib/common.bash"
. "$(dirname "$0")/lib/formats.bash"
require 7z p7zip-full

check_rows <<'ROWS'
7z|7Z|DEARCHIVER /usr/bin/7z 7z "e -y -bso0 -bsp0 -ssc- -o@tmpDir @File @FDiz"|ARCHIVER /usr/bin/7z 7z "a -y -bso0 -bsp0 @File @FDiz"||FILE_ID.DIZ file_id.diz File_Id.Diz
ROWS
finish
