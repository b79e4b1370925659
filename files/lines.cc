// lines.cc — lines of a text file taken as the core needs them.
#include "files/lines.h"

ShortString NextNonEmptyLine(TextFile& file) {
  bool ended = AtEnd(file);
  CheckFailure();
  ShortString line = Str("");
  while (!ended) {
    line = ReadLine(file);
    CheckFailure();
    if (line.len > 0) break;
    ended = AtEnd(file);
    CheckFailure();
  }
  return line;
}
