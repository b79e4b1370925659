// arguments.h — the argument list of one program start: up to 128 texts in 255 bytes.
#ifndef KELMOOR_TEXT_ARGUMENTS_H
#define KELMOOR_TEXT_ARGUMENTS_H

#include "text/shortstr.h"

enum { kArgumentCapacity = 128 };  // a 255-character template splits into no more

// The arguments one after another in text; argument i (from 1) ends where
// end[i - 1] says. An argument may be empty.
struct ArgumentList {
  int count;
  ShortString text;
  unsigned char end[kArgumentCapacity];
};

void ClearArguments(ArgumentList& list);
// Opens a new, empty argument behind the others; false when the list is full.
bool StartArgument(ArgumentList& list);
// Adds c to the last argument; false when the list holds 255 characters.
bool AppendToArgument(ArgumentList& list, char c);
bool AddArgument(ArgumentList& list, const ShortString& argument);  // false when it does not fit
ShortString Argument(const ArgumentList& list, int i);  // 1 <= i <= count
int ArgumentLength(const ArgumentList& list, int i);
const char* ArgumentText(const ArgumentList& list, int i);  // its first byte (not terminated)

#endif
