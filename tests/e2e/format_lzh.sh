# LHA archives: lhasa or unar extract, jlha (jlha-utils) adds. The archives are
# written as DOS LHA wrote them (header level 0), since no Debian tool makes those.
. "$(dirname "$0")/lib/common.bash"
. "$(dirname "$0")/lib/formats.bash"
require lhasa lhasa
require unar unar
require jlha jlha-utils

check_rows <<'ROWS'
lzh|LZH|DEARCHIVER /usr/bin/lhasa lzh "xqfw=@tmpDir @File file_id.diz FILE_ID.DIZ"|ARCHIVER /usr/bin/jlha lzh "aq @File @FDiz"||FILE_ID.DIZ file_id.diz|B.bak
lzh|LZH|DEARCHIVER /usr/bin/unar lzh "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"|ARCHIVER /usr/bin/jlha lzh "aq @File @FDiz"||FILE_ID.DIZ file_id.diz File_Id.Diz|B.bak
lzh|LHA|DEARCHIVER /usr/bin/unar lha "-q -f -D -o @tmpDir @File [Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]"|ARCHIVER /usr/bin/jlha lha "aq @File @FDiz"||FILE_ID.DIZ file_id.diz File_Id.Diz|B.bak
ROWS
finish
