# Info-ZIP (zip, unzip) through the shared format check: the member in any
# letter case. zip.sh checks these lines in depth.
. "$(dirname "$0")/lib/common.bash"
. "$(dirname "$0")/lib/formats.bash"
require zip zip
require unzip unzip

check_rows <<'ROWS'
zip|ZIP|DEARCHIVER /usr/bin/unzip zip "-o -qq -C -j @File @FDiz -d @tmpDir"|ARCHIVER /usr/bin/zip zip "-q -j @File @FDiz"||FILE_ID.DIZ file_id.diz File_Id.Diz|
ROWS
finish
