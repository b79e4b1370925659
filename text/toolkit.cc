// toolkit.cc — words, paths, numbers and the upper-casing of code page 866.
#include "text/toolkit.h"

ShortString UpperCase866(const ShortString& text) {
  ShortString s = text;
  for (int i = 0; i < s.len; i++)
    s.ch[i] = static_cast<char>(UpperCase866Char(static_cast<unsigned char>(s.ch[i])));
  return s;
}

bool SameText(const ShortString& a, const ShortString& b) {
  if (a.len != b.len) return false;
  for (int i = 0; i < a.len; i++)
    if (UpperCase866Char(static_cast<unsigned char>(a.ch[i])) !=
        UpperCase866Char(static_cast<unsigned char>(b.ch[i])))
      return false;
  return true;
}

void TrimLeadingBlanks(ShortString& text) {
  int blanks = 0;
  while (blanks < text.len && text.ch[blanks] == ' ') blanks++;
  Delete(text, 1, blanks);
}

ShortString WithoutLeadingBlanks(const ShortString& text) {
  ShortString s = text;
  TrimLeadingBlanks(s);
  return s;
}

ShortString FirstWord(const ShortString& text) {
  ShortString s = WithoutLeadingBlanks(text);
  int blank = PosChar(' ', s);
  return blank > 0 ? Copy(s, 1, blank - 1) : s;
}

ShortString AfterFirstWord(const ShortString& text) {
  ShortString s = WithoutLeadingBlanks(text);
  int blank = PosChar(' ', s);
  if (blank > 0) Delete(s, 1, blank);
  TrimLeadingBlanks(s);
  return s;
}

ShortString NameOnly(const ShortString& path) {
  int last = 0;
  for (int i = 1; i <= path.len; i++)
    if (At(path, i) == kNameSeparator) last = i;
  return Copy(path, last + 1, path.len);
}

ShortString DirectoryPart(const ShortString& path) {
  ShortString s = path;
  while (s.len > 0 && At(s, s.len) != kNameSeparator && At(s, s.len) != kDriveSeparator) s.len--;
  return s;
}

ShortString ExtensionOf(const ShortString& name) {
  int dot = PosChar('.', name);
  return dot > 0 ? Copy(name, dot + 1, 3) : Str("");
}

ShortString NumberText(unsigned n) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  ShortString s = Str("");
  while (count > 0) AppendChar(s, digits[--count]);
  return s;
}

// Never cuts; stops at the capacity so an over-wide width still ends.
ShortString ZeroPad(const ShortString& text, KInt width) {
  ShortString s = text;
  while (s.len < width && s.len < kShortCapacity) s = CharStr('0') + s;
  return s;
}

static int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v < base ? v : -1;
}

// Blanks in front, an optional sign, then decimal digits or "$" and hex
// digits, and nothing else; out of the signed 32-bit range is no number.
int32_t TextToInt32(const ShortString& text) {
  int i = 1;
  while (i <= text.len && At(text, i) == ' ') i++;
  bool negative = false;
  if (i <= text.len && (At(text, i) == '+' || At(text, i) == '-')) {
    negative = At(text, i) == '-';
    i++;
  }
  int base = 10;
  if (i <= text.len && At(text, i) == '$') {
    base = 16;
    i++;
  }
  if (i > text.len) return 0;
  uint32_t limit = negative ? 2147483648u : 2147483647u;
  uint32_t n = 0;
  for (; i <= text.len; i++) {
    int d = DigitValue(At(text, i), base);
    if (d < 0) return 0;
    if (n > (limit - static_cast<uint32_t>(d)) / static_cast<uint32_t>(base)) return 0;
    n = n * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  }
  if (negative) return n == 2147483648u ? INT32_MIN : -static_cast<int32_t>(n);
  return static_cast<int32_t>(n);
}

// The build's width keeps the low bits (16 on DOS).
KInt TextToInt(const ShortString& text) {
  int32_t n = TextToInt32(text);
  if (sizeof(KInt) >= sizeof(int32_t)) return static_cast<KInt>(n);
  uint16_t low = static_cast<uint16_t>(static_cast<uint32_t>(n) & 0xFFFFu);
  return low >= 0x8000u ? static_cast<KInt>(static_cast<int32_t>(low) - 0x10000) : static_cast<KInt>(low);
}

// A path cut at 255 characters would name another file (or none), so a name
// that does not fit behind its directory is refused rather than cut.
bool JoinPath(const ShortString& prefix, const ShortString& name, ShortString& path) {
  if (Length(prefix) + Length(name) > kShortCapacity) return false;
  path = prefix + name;
  return true;
}
