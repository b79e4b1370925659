# JOBS under wine with the real Info-ZIP zip and unzip: a DIZ2BBS pass (relative
# TMPDIR) and a BBS2DIZ pass (absolute TMPDIR) over several archives leave what
# JOBS 1 leaves (lists, the archives' members and descriptions, log and console),
# never fall back to one file at a time, and run their archivers side by side: as
# many at once as JOBS lets, and no more. JOBS 64 makes every directory it may use.
. "$(dirname "$0")/../jobs_children.bash"
. "$(dirname "$0")/lib.bash"

# The archivers, started through kelwin (which hands them Unix paths), each through a
# gate that records its run. BBS2DIZ runs its archiver side by side only when the
# program's name tells that it stores bare names: a copy of kelwin named zip.exe.
mkdir g bin
write_gate g/unzip /usr/bin/unzip "$ROOT/children.txt"
write_gate g/zip /usr/bin/zip "$ROOT/children.txt"
cp kelwin.exe bin/zip.exe
UNZIP="DEARCHIVER $KELWINW zip \"run $ROOTW\\g\\unzip -o -qq -C -j @File @FDiz -d @tmpDir\""
ZIP="ARCHIVER $ROOTW\\bin\\zip.exe zip \"run $ROOTW\\g\\zip -q -j @File @FDiz\""
kelmoor_run() { kel "$@"; }
expect() { equals "$@"; }

jobs_fixture
jobs_passes 'area\' "$ROOTW\\old\\" "$ROOTW\\tmp\\"
finish
