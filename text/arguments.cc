// arguments.cc — the argument list of one program start (on its own, so the layers' test programs can link it alone).
#include "text/arguments.h"

// The end array needs no clearing: StartArgument writes an entry before it is counted.
void ClearArguments(ArgumentList& list) {
  list.count = 0;
  list.text.len = 0;
}

bool StartArgument(ArgumentList& list) {
  if (list.count >= kArgumentCapacity) return false;
  list.end[list.count++] = list.text.len;
  return true;
}

// Without an open argument, end[count - 1] would lie before the array.
bool AppendToArgument(ArgumentList& list, char c) {
  if (list.count == 0 || list.text.len == kShortCapacity) return false;
  list.text.ch[list.text.len++] = c;
  list.end[list.count - 1] = list.text.len;
  return true;
}

// The length is checked before StartArgument, so a refused argument leaves no empty one behind,
// and the appends that follow cannot run out of room.
bool AddArgument(ArgumentList& list, const ShortString& argument) {
  if (list.text.len + argument.len > kShortCapacity || !StartArgument(list)) return false;
  for (int i = 0; i < argument.len; i++) AppendToArgument(list, argument.ch[i]);
  return true;
}

// With "ab" and "c" the ends are 2 and 3: argument 2 starts at 2 and is 1 long.
static int ArgumentStart(const ArgumentList& list, int i) { return i > 1 ? list.end[i - 2] : 0; }

int ArgumentLength(const ArgumentList& list, int i) {
  return list.end[i - 1] - ArgumentStart(list, i);
}

const char* ArgumentText(const ArgumentList& list, int i) { return list.text.ch + ArgumentStart(list, i); }

ShortString Argument(const ArgumentList& list, int i) {
  ShortString s;
  s.len = static_cast<unsigned char>(ArgumentLength(list, i));
  const char* text = ArgumentText(list, i);
  for (int k = 0; k < s.len; k++) s.ch[k] = text[k];
  return s;
}
