// letters.h — the letter case of code page 866: the one fold every comparison without case uses.
#ifndef KELMOOR_TEXT_LETTERS_H
#define KELMOOR_TEXT_LETTERS_H

// Latin a-z and the Cyrillic small letters of code page 866 (not the small yo
// at 241, which has no folding here). Inline, so that the layers and their
// stand-ins fold names as the core folds texts, from one copy.
inline unsigned char UpperCase866Char(unsigned char c) {
  if (c >= 97 && c <= 122) return static_cast<unsigned char>(c - 32);
  if (c >= 160 && c <= 175) return static_cast<unsigned char>(c - 32);
  if (c >= 224 && c <= 239) return static_cast<unsigned char>(c - 80);
  return c;
}

#endif
