// shortstr.cc — ShortString: construction, joining, and the Pascal-style edits.
#include "text/shortstr.h"

static int Clamp(int n, int low, int high) { return n < low ? low : (n > high ? high : n); }

// A null pointer gives an empty text, and whatever lies beyond 255 characters is dropped. The loop
// counts in s.len itself, so a new ShortString has to start empty.
ShortString Str(const char* text) {
  ShortString s;
  while (text && text[s.len] && s.len < kShortCapacity) {
    s.ch[s.len] = text[s.len];
    s.len++;
  }
  return s;
}

// Zero bytes are copied like others, so count must not exceed what text really holds.
ShortString Str(const char* text, int count) {
  ShortString s;
  s.len = static_cast<unsigned char>(text ? Clamp(count, 0, kShortCapacity) : 0);
  for (int i = 0; i < s.len; i++) s.ch[i] = text[i];
  return s;
}

ShortString CharStr(char c) {
  ShortString s;
  s.len = 1;
  s.ch[0] = c;
  return s;
}

// What does not fit is dropped without notice: 250 and 10 characters give 255.
ShortString operator+(const ShortString& a, const ShortString& b) {
  ShortString s = a;
  int room = kShortCapacity - a.len;
  int count = b.len < room ? b.len : room;
  for (int i = 0; i < count; i++) s.ch[a.len + i] = b.ch[i];
  s.len = static_cast<unsigned char>(a.len + count);
  return s;
}

bool operator==(const ShortString& a, const ShortString& b) {
  if (a.len != b.len) return false;
  for (int i = 0; i < a.len; i++)
    if (a.ch[i] != b.ch[i]) return false;
  return true;
}

void AppendChar(ShortString& s, char c) {
  if (s.len < kShortCapacity) s.ch[s.len++] = c;
}

void Cut(ShortString& s, int capacity) {
  if (s.len > capacity) s.len = static_cast<unsigned char>(Clamp(capacity, 0, kShortCapacity));
}

// A start before position 1 or a count running past the end is clipped.
ShortString Copy(const ShortString& s, int pos, int count) {
  // Positions before 1 use up part of the count: Copy of "ABCDE" from -1 for 4 becomes 2
  // characters from 1, "AB".
  if (pos < 1) {
    count -= 1 - pos;
    pos = 1;
  }
  if (pos > s.len || count <= 0) return Str("");
  // Comparing with the remaining length avoids adding pos and count, which could overflow for a
  // huge count.
  if (count > s.len - pos + 1) count = s.len - pos + 1;
  return Str(s.ch + pos - 1, count);
}

void Delete(ShortString& s, int pos, int count) {
  if (pos < 1) {
    count -= 1 - pos;
    pos = 1;
  }
  if (pos > s.len || count <= 0) return;
  if (count > s.len - pos + 1) count = s.len - pos + 1;
  // Goes upwards because source and target overlap; each character is read before it is
  // overwritten.
  for (int i = pos - 1; i + count < s.len; i++) s.ch[i] = s.ch[i + count];
  s.len = static_cast<unsigned char>(s.len - count);
}

// Position len + 1 appends. When the result is too long, the tail of s is lost first. Building it
// apart lets sub and s be the same text.
void Insert(const ShortString& sub, ShortString& s, int pos) {
  pos = Clamp(pos, 1, s.len + 1);
  ShortString result = Copy(s, 1, pos - 1) + sub + Copy(s, pos, s.len);
  s = result;
}

// Positions count from 1, which leaves 0 for "not found"; an empty sub is never found.
int Pos(const ShortString& sub, const ShortString& s) {
  if (sub.len == 0) return 0;
  for (int p = 0; p + sub.len <= s.len; p++) {
    int i = 0;
    while (i < sub.len && s.ch[p + i] == sub.ch[i]) i++;
    if (i == sub.len) return p + 1;
  }
  return 0;
}

int PosChar(char c, const ShortString& s) {
  for (int i = 0; i < s.len; i++)
    if (s.ch[i] == c) return i + 1;
  return 0;
}

// out needs room for s.len + 1 bytes, at most 256.
void ToCString(const ShortString& s, char* out) {
  for (int i = 0; i < s.len; i++) out[i] = s.ch[i];
  out[s.len] = 0;
}

String80 To80(const ShortString& s) {
  String80 f;
  int count = s.len;
  if (count > kFieldCapacity) count = kFieldCapacity;
  f.len = static_cast<unsigned char>(count);
  for (int i = 0; i < f.len; i++) f.ch[i] = s.ch[i];
  return f;
}

ShortString From80(const String80& s) { return Str(s.ch, s.len); }
