// cmdline.cc — arguments quoted into one command line by the Windows rules.
#include "platform/cmdline.h"

namespace {

// Joins the arguments into one line: NeedsQuotes decides which go through PutQuoted, and every
// character passes Put, whose refusal ends the build with -1.
struct LineWriter {
  char* line;
  int capacity, length;
  bool Put(char c, int count = 1) {
    for (int k = 0; k < count; k++) {
      // One byte stays free for the closing zero: a capacity of 4 takes three characters.
      if (length + 1 >= capacity) return false;
      line[length++] = c;
    }
    return true;
  }
};

bool NeedsQuotes(const char* text, int count) {
  if (count == 0) return true;
  for (int i = 0; i < count; i++)
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' || text[i] == '"') return true;
  return false;
}

bool PutQuoted(LineWriter& out, const char* text, int count) {
  if (!out.Put('"')) return false;
  int slashes = 0;  // the backslashes just read, not yet written
  for (int i = 0; i < count; i++) {
    char c = text[i];
    if (c == '\\') {
      slashes++;
      continue;
    }
    bool quote = c == '"';
    // Backslashes count as escapes only before a quote: one before a quote becomes three, one
    // before a letter stays one.
    if (!out.Put('\\', quote ? 2 * slashes + 1 : slashes) || !out.Put(c)) return false;
    slashes = 0;
  }
  // Doubled, or a trailing backslash would escape the closing quote.
  return out.Put('\\', 2 * slashes) && out.Put('"');
}

}  // namespace

int BuildCommandLine(const ArgumentList& arguments, char* line, int capacity) {
  if (capacity < 1) return -1;
  LineWriter out = {line, capacity, 0};
  for (int i = 1; i <= arguments.count; i++) {
    const char* text = ArgumentText(arguments, i);
    int count = ArgumentLength(arguments, i);
    if (i > 1 && !out.Put(' ')) return -1;
    bool fits = true;
    if (NeedsQuotes(text, count)) fits = PutQuoted(out, text, count);
    else
      for (int k = 0; k < count && fits; k++) fits = out.Put(text[k]);
    // The line then holds a part without its zero and must not be used.
    if (!fits) return -1;
  }
  line[out.length] = 0;
  return out.length;
}
