// toolkit_fuzz.cc — the toolkit's parsers on any text: words, paths, numbers.
#include <string>

#include "fake_platform.h"
#include "fuzz_util.h"
#include "text/toolkit.h"

using fuzz::S;
using fuzz::T;

// An independent reading of a whole number: blanks, sign, digits or "$" hex.
static int64_t Reference(const std::string& text, bool& ok) {
  size_t i = text.find_first_not_of(' ');
  ok = false;
  if (i == std::string::npos) return 0;
  bool negative = false;
  // The sign is read before the "$", so "-$10" reads as -16, while "$-10" fails at the "-", which
  // is no digit.
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') base = 16, i++;
  // A lone sign or "$" has no digits and is refused, with ok still false.
  if (i >= text.size()) return 0;
  int64_t n = 0;
  for (; i < text.size(); i++) {
    const char* digits = base == 10 ? "0123456789" : "0123456789abcdef";
    char c = text[i];
    if (base == 16 && c >= 'A' && c <= 'F') c = static_cast<char>(c + 32);
    // A digit's value is its offset in the table, and only the first base characters are searched:
    // "a" gives 10 in hex.
    const char* hit = c ? std::char_traits<char>::find(digits, base, c) : nullptr;
    if (!hit) return 0;
    n = n * base + (hit - digits);
    // Stopping here keeps n far from overflowing 64 bits. 2147483648 itself must pass, since a
    // minus sign may still make it the lowest 32-bit value; without the sign the range check below
    // refuses it.
    if (n > 2147483648LL) return 0;
  }
  if (negative) n = -n;
  if (n > 2147483647LL || n < -2147483648LL) return 0;
  ok = true;
  return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string raw(reinterpret_cast<const char*>(data), size);
  ShortString text = S(raw);
  // Expectations are built from the text as the ShortString holds it, not from raw, so both sides
  // read the same characters.
  std::string t = T(text);

  bool ok;
  int64_t expected = Reference(t, ok);
  // Refused text must give 0, the same answer as a real zero.
  FUZZ_CHECK(TextToInt32(text) == (ok ? expected : 0));
  FUZZ_CHECK(TextToInt(text) == static_cast<KInt>(TextToInt32(text)));
  // Negative values are left out because NumberText is handed an unsigned number.
  if (TextToInt32(text) >= 0) FUZZ_CHECK(TextToInt32(NumberText(static_cast<unsigned>(TextToInt32(text)))) == TextToInt32(text));

  // Words: the first word and what follows it are pieces of the trimmed text.
  std::string trimmed = T(WithoutLeadingBlanks(text));
  FUZZ_CHECK(trimmed == t.substr(t.size() - trimmed.size()));
  FUZZ_CHECK(trimmed.empty() || trimmed[0] != ' ');
  std::string first = T(FirstWord(text)), after = T(AfterFirstWord(text));
  FUZZ_CHECK(first.find(' ') == std::string::npos);
  // With no blank left, both functions must give the whole trimmed text: after "abc" comes "abc"
  // again, not an empty string.
  if (trimmed.find(' ') == std::string::npos) {
    FUZZ_CHECK(first == trimmed && after == trimmed);
  } else {
    FUZZ_CHECK(trimmed.compare(0, first.size(), first) == 0 && trimmed[first.size()] == ' ');
    FUZZ_CHECK(after.size() < trimmed.size() && trimmed.compare(trimmed.size() - after.size(), after.size(), after) == 0);
    FUZZ_CHECK(after.empty() || after[0] != ' ');
    // All blanks between the words are skipped: in "ab  cd" the search from 2 stops at 4, which is
    // 6 - 2. If only blanks follow, after is empty.
    FUZZ_CHECK(trimmed.find_first_not_of(' ', first.size()) == (after.empty() ? std::string::npos : trimmed.size() - after.size()));
  }

  // Paths: directory part and name join up when "\" is the last separator.
  std::string dir = T(DirectoryPart(text)), name = T(NameOnly(text));
  FUZZ_CHECK(name.find(kNameSeparator) == std::string::npos);
  FUZZ_CHECK(t.compare(0, dir.size(), dir) == 0);
  FUZZ_CHECK(dir.empty() || dir.back() == kNameSeparator || dir.back() == kDriveSeparator);
  // No separator of either kind may follow dir, so it reaches to the last one.
  FUZZ_CHECK(t.find_first_of(std::string(1, static_cast<char>(kNameSeparator)) + static_cast<char>(kDriveSeparator), dir.size()) == std::string::npos);
  // The join is not checked when the last separator is the drive's.
  if (t.find_last_of(static_cast<char>(kDriveSeparator)) == std::string::npos ||
      (t.find_last_of(static_cast<char>(kNameSeparator)) != std::string::npos &&
       t.find_last_of(static_cast<char>(kNameSeparator)) > t.find_last_of(static_cast<char>(kDriveSeparator))))
    FUZZ_CHECK(dir + name == t);
  std::string ext = T(ExtensionOf(text));
  // The first dot counts, even one in a directory name, and at most three characters follow:
  // "A.TAR.GZ" gives "TAR".
  size_t dot = t.find('.');
  FUZZ_CHECK(ext == (dot == std::string::npos ? std::string() : t.substr(dot + 1, 3)));

  ShortString up = UpperCase866(text);
  FUZZ_CHECK(Length(up) == Length(text) && UpperCase866(up) == up && SameText(up, text));

  // The width, 0 to 255, comes from the input's first byte, which is also part of the text.
  KInt width = static_cast<KInt>(size > 0 ? data[0] : 0);
  std::string padded = T(ZeroPad(text, width));
  size_t want = t.size() < static_cast<size_t>(width) ? static_cast<size_t>(width) : t.size();
  FUZZ_CHECK(padded.size() == (want > 255 ? 255 : want));
  // The text keeps the right end, so padding goes in front and nothing is cut.
  FUZZ_CHECK(padded.compare(padded.size() - t.size(), t.size(), t) == 0);
  return 0;
}
