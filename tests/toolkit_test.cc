// toolkit_test.cc — words, paths, numbers, code page 866 upper case, and the
// two operations that touch the (fake) disk.
#include "text/toolkit.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <clocale>
#include <cwctype>

#include <string>

#include "fake_platform.h"
#include "files/entries.h"
#include "files/lines.h"
#include "tests/testutil.h"

namespace {

// The Unicode character of one code page 866 byte, by iconv; 0 when none.
wchar_t FromCp866(unsigned char byte) {
  // iconv_open takes the target encoding first. WCHAR_T output can go straight to towupper, with
  // no byte order or surrogate handling here.
  iconv_t cd = iconv_open("WCHAR_T", "CP866");
  // Failure is reported as the value -1 cast to iconv_t, not as null. The 0 returned for it also
  // stands for byte 0 itself, so callers treat 0 as no usable character.
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(byte)};
  wchar_t out[2] = {0, 0};
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  size_t il = 1, ol = sizeof out;
  // iconv moves both pointers and lowers both counts as it converts, which is why it gets the
  // copies ip and op while out stays at the start of the result.
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r == static_cast<size_t>(-1) ? 0 : out[0];
}

TEST(UpperCase866, FoldsLatinAndCyrillicAsIconvKnowsThem) {
  // towupper follows LC_CTYPE; in the plain "C" locale it need not fold Cyrillic, and the expected
  // values would then be wrong.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  // Unicode upper case of every byte, back in code page 866.
  wchar_t upperOf[256];
  // The way back from Unicode to the code page, indexed by character. 0x500 entries take in Latin
  // and the basic Cyrillic block; box-drawing characters lie far above and are left out. An entry
  // of 0 means that no byte was recorded.
  unsigned char byteOf[0x500] = {};
  for (int b = 0; b < 256; b++) {
    upperOf[b] = static_cast<wchar_t>(std::towupper(FromCp866(static_cast<unsigned char>(b))));
    wchar_t w = FromCp866(static_cast<unsigned char>(b));
    if (w > 0 && w < 0x500) byteOf[w] = static_cast<unsigned char>(b);
  }
  // Without this check a failed conversion would fill upperOf with zeros, and the comparisons
  // below would blame the folding instead of iconv.
  ASSERT_EQ(FromCp866(0xA0), L'\x0430');  // iconv knows the code page
  for (int b = 0; b < 256; b++) {
    unsigned char c = static_cast<unsigned char>(b);
    // The small Cyrillic letters sit in two stretches with the box-drawing characters between
    // them, at different distances from their capitals: 160 becomes 128 (32 less), but 224 becomes
    // 144 (80 less).
    bool folded = (b >= 'a' && b <= 'z') || (b >= 160 && b <= 175) || (b >= 224 && b <= 239);
    SCOPED_TRACE(testing::Message() << "byte " << b);
    if (folded) {
      // This has to stop the test before the next line, which uses the value as an index into
      // byteOf.
      ASSERT_LT(upperOf[b], 0x500);
      EXPECT_EQ(UpperCase866Char(c), byteOf[upperOf[b]]);
      EXPECT_NE(UpperCase866Char(c), c);
    } else {
      // Everything else stays, the small yo (241) and the Ukrainian and
      // Belarusian letters (242 to 247) included.
      EXPECT_EQ(UpperCase866Char(c), c);
    }
  }
  std::string all;
  for (int b = 0; b < 256; b++) all += static_cast<char>(b);
  // All 256 bytes would exceed the capacity of 255 and lose the last one. Dropping byte 0 instead
  // makes them fit and puts byte b at position b, as the loop below relies on.
  ShortString up = UpperCase866(S(all.substr(1)));
  ASSERT_EQ(Length(up), 255);
  for (int b = 1; b < 256; b++)
    EXPECT_EQ(static_cast<unsigned char>(At(up, b)), UpperCase866Char(static_cast<unsigned char>(b)));
  EXPECT_TRUE(SameText(S("file_ID.diz \xa0\xef"), S("FILE_id.DIZ \x80\x9f")));
  EXPECT_FALSE(SameText(S("\xf1"), S("\xf0")));
  EXPECT_FALSE(SameText(S("abc"), S("abcd")));
}

// AfterFirstWord tells a word that ends the text from one followed by blanks: "SELFLOG" comes back
// whole, while " A  " gives an empty text.
TEST(Words, BlankIsTheOnlySeparator) {
  struct Case { const char* text; const char* first; const char* after; const char* trimmed; };
  const Case cases[] = {
      {"  ZIP pkzip.exe", "ZIP", "pkzip.exe", "ZIP pkzip.exe"},
      {"ARCHIVER  zip pkzip.exe", "ARCHIVER", "zip pkzip.exe", "ARCHIVER  zip pkzip.exe"},
      {"SELFLOG", "SELFLOG", "SELFLOG", "SELFLOG"},   // no blank: whole, not emptied
      {"  SELFLOG", "SELFLOG", "SELFLOG", "SELFLOG"},
      {" A  ", "A", "", "A  "},
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"a\tb c", "a\tb", "c", "a\tb c"},              // a tab is an ordinary character
      {"\tx", "\tx", "\tx", "\tx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text [") + c.text + "]");
    EXPECT_EQ(T(FirstWord(S(c.text))), c.first);
    EXPECT_EQ(T(AfterFirstWord(S(c.text))), c.after);
    EXPECT_EQ(T(WithoutLeadingBlanks(S(c.text))), c.trimmed);
    ShortString v = S(c.text);
    TrimLeadingBlanks(v);
    EXPECT_EQ(T(v), c.trimmed);
  }
  // Blanks up to the full capacity: the scan has to end at the length, as no other character stops
  // it.
  ShortString blanks = S(std::string(255, ' '));
  EXPECT_EQ(Length(WithoutLeadingBlanks(blanks)), 0);
}

TEST(Paths, SeparatorsAndTheFirstDot) {
  // The fake platform is of the DOS family: "\" separates, ":" ends a drive.
  struct Case { const char* path; const char* name; const char* dir; };
  // Name and directory do not always join up to the path: for "C:ARC.ZIP" the directory is "C:",
  // yet the name keeps the drive as well.
  const Case cases[] = {
      {"C:\\FILES\\ARC.ZIP", "ARC.ZIP", "C:\\FILES\\"},
      {"C:\\FILES\\", "", "C:\\FILES\\"},
      {"C:ARC.ZIP", "C:ARC.ZIP", "C:"},
      {"ARC.ZIP", "ARC.ZIP", ""},
      {"a/b/c.zip", "a/b/c.zip", ""},                 // "/" is an ordinary character
      {"\\", "", "\\"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("path ") + c.path);
    EXPECT_EQ(T(NameOnly(S(c.path))), c.name);
    EXPECT_EQ(T(DirectoryPart(S(c.path))), c.dir);
  }
  struct Ext { const char* name; const char* ext; };
  // The extension is at most three characters after the first dot, later dots included: "A.B.ZIP"
  // gives "B.Z", and "A.ZIP1" loses its last character.
  const Ext exts[] = {{"ARC.ZIP", "ZIP"}, {"A.B.ZIP", "B.Z"}, {"FILE.TAR.GZ", "TAR"}, {"README", ""},
                      {".ZIP", "ZIP"},    {"A.ZIP1", "ZIP"},  {"NAME.", ""},           {"A.Z", "Z"},
                      {"", ""}};
  for (const Ext& e : exts) EXPECT_EQ(T(ExtensionOf(S(e.name))), e.ext) << e.name;
}

TEST(Numbers, TextAndPadding) {
  EXPECT_EQ(T(NumberText(0)), "0");
  EXPECT_EQ(T(NumberText(2024)), "2024");
  EXPECT_EQ(T(NumberText(65535)), "65535");
  EXPECT_EQ(T(NumberText(4294967295u)), "4294967295");
  EXPECT_EQ(T(ZeroPad(S("7"), 2)), "07");
  EXPECT_EQ(T(ZeroPad(S("123"), 2)), "123");
  EXPECT_EQ(T(ZeroPad(S(""), 3)), "000");
  EXPECT_EQ(T(ZeroPad(S("5"), -1)), "5");
  EXPECT_EQ(T(ZeroPad(S("5"), 1000)), std::string(254, '0') + "5");  // ends at the capacity
}

TEST(Numbers, TextToIntAcceptsOnlyWholeNumbers) {
  struct Case { const char* text; int32_t value; };
  // Leading blanks are accepted, trailing ones are not. Malformed and out-of-range texts both give
  // 0, so the result alone cannot tell them from a real zero; "$80000000" is out of range too and
  // does not wrap to a negative number.
  const Case cases[] = {
      {"12", 12},           {"   12", 12},        {"12 ", 0},           {"", 0},
      {"-3", -3},           {"+7", 7},            {"$1F", 31},          {"$1f", 31},
      {"-$10", -16},        {"$", 0},             {"-", 0},             {"+", 0},
      {"1x", 0},            {"x1", 0},            {"\t5", 0},           {"- 5", 0},
      {"0x10", 0},          {"$G", 0},            {"12.5", 0},          {"007", 7},
      {"2147483647", 2147483647},                 {"2147483648", 0},
      {"-2147483648", INT32_MIN},                 {"-2147483649", 0},
      {"$7FFFFFFF", 2147483647},                  {"$80000000", 0},
      {"99999999999999999999", 0},                {"65536", 65536},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt32(S(c.text)), c.value) << "[" << c.text << "]";
  // TextToInt has the build's width: as TextToInt32 with 32 bits; with the DOS
  // program's 16 the low 16 bits of it, as a signed number.
  struct Width { const char* text; int32_t bits32, bits16; };
  // Worked through for 16 bits: 40000 - 65536 = -25536, and -70000 + 65536 = -4464. The last row
  // is already 0 from the 32-bit range check, before any narrowing.
  const Width widths[] = {
      {"12", 12, 12},         {"-3", -3, -3},           {"32767", 32767, 32767},
      {"32768", 32768, -32768}, {"40000", 40000, -25536}, {"65535", 65535, -1},
      {"65536", 65536, 0},    {"-70000", -70000, -4464}, {"$10000", 65536, 0},
      {"2147483648", 0, 0},
  };
  for (const Width& w : widths)
    EXPECT_EQ(TextToInt(S(w.text)), sizeof(KInt) == 2 ? w.bits16 : w.bits32) << "[" << w.text << "]";
}

class DiskTest : public testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }
};

TEST_F(DiskTest, FileExistsSeesEveryKindOfEntry) {
  fake::MakeDirectory("C:\\FILES");
  fake::MakeDirectory("C:\\FILES\\SUB");
  fake::PutFile("C:\\FILES\\ARC.ZIP", "PK");
  // Hidden and system attributes, because a directory search that asks for ordinary files only
  // would pass over this entry.
  fake::PutFile("C:\\FILES\\SECRET.ZIP", "", kAttrHidden | kAttrSystem);
  struct Case { const char* name; bool exists; };
  // A pattern counts as existing when at least one entry matches it, and a directory that is not
  // there gives a plain false.
  const Case cases[] = {
      {"C:\\FILES\\ARC.ZIP", true},  {"c:\\files\\arc.zip", true}, {"C:\\FILES\\SECRET.ZIP", true},
      {"C:\\FILES\\SUB", true},      {"C:\\FILES\\*.ZIP", true},   {"C:\\FILES\\*.RAR", false},
      {"C:\\FILES\\NONE.ZIP", false}, {"D:\\NOWHERE\\ARC.ZIP", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(S(c.name)), c.exists) << c.name;
}

TEST_F(DiskTest, NextNonEmptyLineSkipsOnlyEmptyLines) {
  struct Case { const char* bytes; const char* first; const char* second; };
  const Case cases[] = {
      {"\r\n\r\nX\r\n", "X", ""},
      {"\r\n\r\n", "", ""},
      {"", "", ""},
      {"   \r\nY", "   ", "Y"},       // a line of blanks is not empty
      {"A\r\n\r\n\r\nB\r\n", "A", "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "file [" << c.bytes << "]");
    fake::PutFile("LIST.TXT", c.bytes);
    TextFile f;
    AssignText(f, Str("LIST.TXT"));
    OpenTextForReading(f);
    // An empty result can only mean the end of the file, since empty lines are skipped. The second
    // call checks that asking again at the end still gives an empty text.
    EXPECT_EQ(T(NextNonEmptyLine(f)), c.first);
    EXPECT_EQ(T(NextNonEmptyLine(f)), c.second);
    EXPECT_TRUE(AtEnd(f));
    CloseText(f);
  }
}

TEST_F(DiskTest, NextNonEmptyLineStopsTheRunWhenAReadFails) {
  fake::PutFile("LIST.TXT", "\r\n\r\nX\r\n");
  TextFile f;
  AssignText(f, Str("LIST.TXT"));
  OpenTextForReading(f);
  // Set after the file is open, so that the failure meets the reading and not the preparation.
  fake::FailOperation(fake::kRead, 1, 5);
  // Returning an empty line here would look just like the end of the list; the run has to stop
  // with the error's own number, 5, instead.
  int code = fake::RunGuarded([&] { NextNonEmptyLine(f); });
  EXPECT_EQ(code, 5);
  EXPECT_NE(fake::Console().find("Runtime error 5"), std::string::npos);
}

}  // namespace
