// status.cc — the status title: banner and current step, in code page 1251.
#include "log/status.h"

void ShowStatus(const ActivityLog& log, const ShortString& text) {
  SetWindowTitle(TextToWindowsCyrillic(log.title + Str(": ") + text));
}

// Cyrillic letters move to their Windows places; the pseudo-graphics of
// code page 866 have no counterpart and become blanks, bars and minus signs.
unsigned char ToWindowsCyrillic(unsigned char c) {
  if (c < 128) return c;
  if (c <= 175) return static_cast<unsigned char>(c + 64);
  if (c <= 223) {
    if (c == 179 || c == 180 || c == 195) return '|';
    if (c == 196) return '-';
    return ' ';
  }
  if (c <= 239) return static_cast<unsigned char>(c + 16);
  if (c == 240) return 168;
  if (c == 241) return 184;
  if (c == 254) return ' ';
  return c;
}

ShortString TextToWindowsCyrillic(const ShortString& text) {
  ShortString s = text;
  for (int i = 0; i < s.len; i++)
    s.ch[i] = static_cast<char>(ToWindowsCyrillic(static_cast<unsigned char>(s.ch[i])));
  return s;
}
