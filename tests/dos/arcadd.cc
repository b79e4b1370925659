// arcadd.cc — ARCADD.EXE archive file: adds file to a test archive, a text of
// members each opened by a line "=NAME" and holding the member's bytes.
#include "tests/dos/tprog.h"

static char data[8192];

int KelmoorMain() {
  ShortString archive = ProgramArgument(1), file = ProgramArgument(2);
  int32_t n = ReadAll(file, data, sizeof data);
  if (archive.len == 0 || n < 0) return 1;
  int slash = 0;
  for (int i = 0; i < file.len; ++i)
    if (file.ch[i] == '\\' || file.ch[i] == ':') slash = i + 1;
  ShortString head = Z("=");
  for (int i = slash; i < file.len; ++i) {
    char c = (char)Upper((unsigned char)file.ch[i]);
    Put(head, &c, 1);
  }
  Put(head, "\r\n");
  AppendFile(archive, head.ch, head.len);
  AppendFile(archive, data, n);
  return 0;
}
