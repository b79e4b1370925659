// message_test.cc — result codes in words.
#include "text/message.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/testutil.h"

namespace {

TEST(ResultMessage, EveryListedCodeAndTheRest) {
  const ShortString unzip = Str("C:\\UTIL\\UNZIP.EXE");
  struct Case { ResultCode code; const char* text; };
  const Case cases[] = {
      {0, "allright"},
      {2, "File C:\\UTIL\\UNZIP.EXE not found"},
      {3, "Path to file C:\\UTIL\\UNZIP.EXE not found"},
      {5, "Access to file C:\\UTIL\\UNZIP.EXE denied"},
      {6, "Invalid handle"},
      {8, "Not enough memory"},
      {10, "Invalid environment"},
      {11, "Invalid format"},
      {18, "No more files"},
      {106, "File C:\\UTIL\\UNZIP.EXE is not a regular file"},
  };
  for (const Case& c : cases) EXPECT_EQ(T(ResultMessage(c.code, unzip)), c.text) << c.code;
  const ResultCode unknown[] = {1, 4, 7, 9, 12, 13, 17, 19, 32, 100, 101, 203, -1, -2, 258, 32767, -32768};
  for (ResultCode code : unknown) EXPECT_EQ(T(ResultMessage(code, unzip)), "Unknown error... =)") << code;
}

TEST(ResultMessage, NameGoesInAsGivenAndTheTextIsCut) {
  EXPECT_EQ(T(ResultMessage(2, Str(""))), "File  not found");
  std::string name(240, 'n');
  ShortString longName = Str(name.c_str());
  EXPECT_EQ(T(ResultMessage(2, longName)), ("File " + name + " not found").substr(0, 255));
  EXPECT_EQ(T(ResultMessage(5, longName)), ("Access to file " + name).substr(0, 255));
}

}  // namespace
