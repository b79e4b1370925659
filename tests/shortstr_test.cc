// shortstr_test.cc — the cutting and clipping rules of ShortString.
#include "text/shortstr.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/testutil.h"

namespace {

TEST(ShortString, EveryWayInCutsAt255) {
  std::string big(300, 'x');
  EXPECT_EQ(Length(Str(big.c_str())), 255);
  EXPECT_EQ(Length(Str(big.data(), 300)), 255);
  // A negative length yields an empty string.
  EXPECT_EQ(Length(Str("abc", -4)), 0);
  ShortString full = S(std::string(250, 'a'));
  // Only five of the seven characters fit after the first 250.
  EXPECT_EQ(T(full + S("bcdefgh")), std::string(250, 'a') + "bcdef");
  // The z takes position 251 and four of the ten q fill 252 to 255; the other six are dropped.
  AppendChar(full, 'z');
  for (int i = 0; i < 10; i++) AppendChar(full, 'q');
  EXPECT_EQ(Length(full), 255);
  EXPECT_EQ(At(full, 251), 'z');
  EXPECT_EQ(At(full, 255), 'q');
  ShortString s = S("abcdef");
  Insert(S(std::string(253, 'i')), s, 2);  // the tail of s falls off
  EXPECT_EQ(T(s), "a" + std::string(253, 'i') + "b");
  // Bytes above 127 and zero bytes are ordinary characters.
  EXPECT_EQ(T(S(std::string("\0\xff\x80", 3)) + CharStr('\xf1')), std::string("\0\xff\x80\xf1", 4));
  // Equality counts the trailing zero byte: lengths 2 and 1 differ.
  EXPECT_FALSE(S(std::string("a\0", 2)) == S("a"));
}

TEST(ShortString, PascalEditsClipInsteadOfFailing) {
  // The count runs from the position as given, before clipping: ten characters from -5 end at
  // position 4, so Copy gives abcd and Delete leaves ef. A count of zero or less touches nothing.
  struct Case { int pos, count; const char* copy; const char* afterDelete; };
  const Case cases[] = {
      {1, 3, "abc", "def"},   {2, 2, "bc", "adef"},    {4, 100, "def", "abc"},
      {6, 1, "f", "abcde"},   {7, 1, "", "abcdef"},    {300, 5, "", "abcdef"},
      {0, 2, "a", "bcdef"},   {-5, 10, "abcd", "ef"},  {3, 0, "", "abcdef"},
      {3, -2, "", "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pos " << c.pos << " count " << c.count);
    EXPECT_EQ(T(Copy(S("abcdef"), c.pos, c.count)), c.copy);
    ShortString s = S("abcdef");
    Delete(s, c.pos, c.count);
    EXPECT_EQ(T(s), c.afterDelete);
  }
  struct InsertCase { int pos; const char* result; };
  // Position 9, past the end, appends; position 0 inserts at the front.
  const InsertCase inserts[] = {{1, "XYabc"}, {2, "aXYbc"}, {4, "abcXY"}, {9, "abcXY"}, {0, "XYabc"}};
  for (const InsertCase& c : inserts) {
    ShortString s = S("abc");
    Insert(S("XY"), s, c.pos);
    EXPECT_EQ(T(s), c.result) << "pos " << c.pos;
  }
}

TEST(ShortString, SearchAndConversions) {
  EXPECT_EQ(Pos(S("cd"), S("abcdcd")), 3);
  EXPECT_EQ(Pos(S("abcdcdx"), S("abcdcd")), 0);
  // An empty pattern counts as not found, so 0 instead of position 1.
  EXPECT_EQ(Pos(S(""), S("abc")), 0);
  EXPECT_EQ(Pos(S("c"), S("abc")), 3);
  EXPECT_EQ(PosChar('c', S("abcc")), 3);
  EXPECT_EQ(PosChar('z', S("abc")), 0);
  // Room for 255 characters and the terminating zero.
  char out[256];
  ShortString longest = S(std::string(255, 'w'));
  ToCString(longest, out);
  EXPECT_EQ(std::string(out), std::string(255, 'w'));
  // The 80-character form cuts the longer string, keeping its start.
  EXPECT_EQ(T(From80(To80(longest))), std::string(80, 'w'));
  EXPECT_EQ(T(From80(To80(S("pkzip.exe")))), "pkzip.exe");
}

}  // namespace
