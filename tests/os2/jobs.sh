# jobs.sh — JOBS on the OS/2 build with real zip and unzip: a DIZ2BBS pass
# (relative TMPDIR) and a BBS2DIZ pass (absolute TMPDIR) over several archives
# leave what JOBS 1 leaves (lists, the archives' members and descriptions, log and
# console), never fall back to one file at a time, and run their archivers side by
# side: as many at once as JOBS lets, and no more. JOBS 64 makes every directory it
# may use.
source "$(dirname "$0")/../jobs_children.bash"
source "$(dirname "$0")/lib.sh"

# The archivers, each through a gate that records its run, named zip and unzip:
# BBS2DIZ runs its archiver side by side only when the program's name tells that it
# stores bare names.
mkdir g
write_gate g/unzip "$T/unzipw" "$T/children.txt"
write_gate g/zip "$T/zipw" "$T/children.txt"
UNZIP="DEARCHIVER $W\\g\\unzip zip \"-o -qq -C -j @File @FDiz -d @tmpDir\""
ZIP="ARCHIVER $W\\g\\zip zip \"-q -j @File @FDiz\""
kelmoor_run() { "$KELMOOR" "$@" > out.txt 2>&1 < /dev/null; RC=$?; }
masked() { sed -E 's/^ [0-9.]{8} [0-9:]{8} /[T]/' "$1"; }
expect() { expect_eq "$@"; }

jobs_fixture
jobs_passes "$W\\area\\" "$W\\old\\" "$W\\tmp\\"
finish
