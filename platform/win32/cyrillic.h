// cyrillic.h — one code page 866 byte as the Windows Cyrillic code page (1251) shows it in a title.
#ifndef KELMOOR_PLATFORM_WIN32_CYRILLIC_H
#define KELMOOR_PLATFORM_WIN32_CYRILLIC_H

// Cyrillic letters move to their Windows places; the pseudo-graphics of code
// page 866 have no counterpart and become blanks, bars and minus signs.
inline unsigned char ToWindowsCyrillic(unsigned char c) {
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

#endif
