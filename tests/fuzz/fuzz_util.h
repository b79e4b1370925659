// fuzz_util.h — what the fuzz targets share: input fields and an argument split.
#ifndef KELMOOR_TESTS_FUZZ_FUZZ_UTIL_H
#define KELMOOR_TESTS_FUZZ_FUZZ_UTIL_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "text/shortstr.h"

namespace fuzz {

inline ShortString S(const std::string& s) { return Str(s.data(), static_cast<int>(s.size())); }
inline std::string T(const ShortString& s) { return std::string(s.ch, s.len); }

// The input cut at NUL bytes into count fields (missing ones empty).
inline std::vector<std::string> Fields(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < size; i++) {
    if (data[i] == 0 && fields.size() < count) fields.emplace_back();
    else fields.back() += static_cast<char>(data[i]);
  }
  fields.resize(count);
  return fields;
}

// The Windows C runtime's split of a command line into arguments.
inline std::vector<std::string> SplitArguments(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') backslashes++, i++;
      if (i < line.size() && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2) arg += '"';
        else quoted = !quoted;
        i++;
      } else {
        arg.append(backslashes, '\\');
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  do {                        \
    if (!(condition)) abort(); \
  } while (0)

#endif
