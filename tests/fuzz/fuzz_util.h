// fuzz_util.h — what the fuzz targets share: input fields, and the test helpers they use.
#ifndef KELMOOR_TESTS_FUZZ_FUZZ_UTIL_H
#define KELMOOR_TESTS_FUZZ_FUZZ_UTIL_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/testutil.h"
#include "text/shortstr.h"

namespace fuzz {

using ::S;
using ::SplitArguments;
using ::T;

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

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  do {                        \
    if (!(condition)) abort(); \
  } while (0)

#endif
