// list_rules.h — the text and list rules read straight, for tests that check the program against them.
#ifndef KELMOOR_TESTS_LIST_RULES_H
#define KELMOOR_TESTS_LIST_RULES_H

#include <string>
#include <vector>

#include "kelcfg.h"

namespace rules {

inline std::string Fold866(const std::string& s) {  // the letters of code page 866, upper-cased
  std::string u(s);
  for (char& ch : u) {
    unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 160 && c <= 175)) c = static_cast<unsigned char>(c - 32);
    else if (c >= 224 && c <= 239) c = static_cast<unsigned char>(c - 80);
    ch = static_cast<char>(c);
  }
  return u;
}

// The lines of a text file: 26 ends the text; with kCrAloneEndsLine a CR ends a line
// (an LF right behind it goes with it), else an LF does and a CR is dropped; a line
// keeps 255 characters; a last line without its end is a line.
inline std::vector<std::string> TextLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\x1a') break;
    bool ends = kCrAloneEndsLine ? c == '\r' : c == '\n';
    if (ends) {
      if (kCrAloneEndsLine && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
      continue;
    }
    open = true;
    if (!kCrAloneEndsLine && c == '\r') continue;
    if (line.size() < 255) line += c;
  }
  if (open) lines.push_back(line);
  return lines;
}

// Whether a list names name: one of its lines begins with the name (letters folded)
// followed by a blank or the line's end.
inline bool ListNames(const std::string& bytes, const std::string& name) {
  if (name.empty()) return false;
  for (const std::string& line : TextLines(bytes))
    if (line.size() >= name.size() && Fold866(line.substr(0, name.size())) == Fold866(name) &&
        (line.size() == name.size() || line[name.size()] == ' '))
      return true;
  return false;
}

// A leading "[...]" counter goes, with the blanks before it.
inline std::string WithoutCounter(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos || text[first] != '[') return text;
  size_t close = text.find(']');
  return close == std::string::npos ? text : text.substr(close + 1);
}

}  // namespace rules

#endif  // KELMOOR_TESTS_LIST_RULES_H
