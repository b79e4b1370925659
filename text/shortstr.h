// shortstr.h — ShortString, the one text type: 0 to 255 bytes, positions counted from 1.
#ifndef KELMOOR_TEXT_SHORTSTR_H
#define KELMOOR_TEXT_SHORTSTR_H

#include "kelcfg.h"

enum { kShortCapacity = 255 };

// A length byte and up to 255 bytes; ch[0] is position 1. Every assignment
// through the functions below cuts silently to the capacity. A new text is empty;
// only its length is set, so a static one defined with {} needs no start-up code.
struct ShortString {
  unsigned char len = 0;
  char ch[kShortCapacity];
};

ShortString Str(const char* text);              // from a zero-terminated text
ShortString Str(const char* text, int count);   // from count bytes
ShortString CharStr(char c);                    // a text of one character
inline int Length(const ShortString& s) { return s.len; }
inline char At(const ShortString& s, int pos) { return s.ch[pos - 1]; }  // 1 <= pos <= len

ShortString operator+(const ShortString& a, const ShortString& b);  // cut to 255
bool operator==(const ShortString& a, const ShortString& b);
inline bool operator!=(const ShortString& a, const ShortString& b) { return !(a == b); }

void AppendChar(ShortString& s, char c);      // nothing when full
void Cut(ShortString& s, int capacity);       // shorten to at most capacity
ShortString Copy(const ShortString& s, int pos, int count);  // Pascal Copy: clipped, never fails
void Delete(ShortString& s, int pos, int count);             // Pascal Delete: clipped
void Insert(const ShortString& sub, ShortString& s, int pos);// Pascal Insert: cut to 255
int Pos(const ShortString& sub, const ShortString& s);       // first position, 0 when absent or sub empty
int PosChar(char c, const ShortString& s);                   // first position, 0 when absent
void ToCString(const ShortString& s, char* out);             // out holds at least 256 bytes

// A text of at most 80 bytes, as the fields of an archiver entry keep them.
enum { kFieldCapacity = 80 };
struct String80 {
  unsigned char len;
  char ch[kFieldCapacity];
};
String80 To80(const ShortString& s);    // cut to 80
ShortString From80(const String80& s);

#endif
