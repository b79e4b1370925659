// mkdiz.cc — MKDIZ.EXE archive member outfile: writes the member of a test
// archive (see arcadd.cc) to outfile; writes nothing when there is none.
#include "tests/dos/tprog.h"

static char data[16384];

int KelmoorMain() {
  ShortString archive = ProgramArgument(1), member = ProgramArgument(2), out = ProgramArgument(3);
  int32_t n = ReadAll(archive, data, sizeof data);
  if (n < 0 || out.len == 0) return 1;
  int32_t i = 0;
  while (i < n) {
    int32_t end = i;
    while (end < n && data[end] != '\r') ++end;  // this line
    bool header = data[i] == '=';
    int32_t next = end + 2 <= n ? end + 2 : n;
    if (header && end - i - 1 == member.len) {
      bool same = true;
      for (int k = 0; k < member.len; ++k)
        same = same && Upper((unsigned char)data[i + 1 + k]) == Upper((unsigned char)member.ch[k]);
      if (same) {
        int32_t stop = next;
        while (stop < n && !(data[stop] == '=' && (stop == 0 || data[stop - 1] == '\n'))) ++stop;
        WriteFile(out, data + next, stop - next);
        return 0;
      }
    }
    i = next;
  }
  return 2;
}
