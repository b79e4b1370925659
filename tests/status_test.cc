// status_test.cc — the status title and its code page 1251 conversion.
#include "log/status.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "fake_platform.h"
#include "tests/testutil.h"

namespace {

// iconv's code page 1251 byte for one code page 866 byte; -1 when it has none.
int IconvCp1251(unsigned char byte) {
  iconv_t cd = iconv_open("CP1251", "CP866");
  if (cd == reinterpret_cast<iconv_t>(-1)) return -2;
  char in[1] = {static_cast<char>(byte)};
  char out[4] = {};
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r == static_cast<size_t>(-1) || ol != sizeof out - 1 ? -1 : static_cast<unsigned char>(out[0]);
}

TEST(ToWindowsCyrillic, LettersAgreeWithIconvAndGraphicsAreFlattened) {
  ASSERT_EQ(IconvCp1251(0x80), 0xC0);  // iconv knows both code pages
  for (int b = 0; b < 256; b++) {
    unsigned char c = static_cast<unsigned char>(b);
    SCOPED_TRACE(testing::Message() << "byte " << b);
    bool letter = b < 128 || (b >= 128 && b <= 175) || (b >= 224 && b <= 241);
    if (letter) {
      EXPECT_EQ(ToWindowsCyrillic(c), IconvCp1251(c));
    } else if (b == 179 || b == 180 || b == 195) {
      EXPECT_EQ(ToWindowsCyrillic(c), '|');
    } else if (b == 196) {
      EXPECT_EQ(ToWindowsCyrillic(c), '-');
    } else if ((b >= 176 && b <= 223) || b == 254) {
      EXPECT_EQ(ToWindowsCyrillic(c), ' ');
    } else {
      EXPECT_EQ(ToWindowsCyrillic(c), c);  // 242 to 253 and 255 pass through
    }
  }
  std::string all;
  for (int b = 1; b < 256; b++) all += static_cast<char>(b);
  ShortString converted = TextToWindowsCyrillic(S(all));
  ASSERT_EQ(Length(converted), 255);
  for (int b = 1; b < 256; b++)
    EXPECT_EQ(static_cast<unsigned char>(At(converted, b)), ToWindowsCyrillic(static_cast<unsigned char>(b)));
}

class StatusTest : public testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }
};

TEST_F(StatusTest, TitleIsBannerColonAndConvertedText) {
  ActivityLog log = {};
  log.title = Str("-= kelmoor =- [v0.1.W32]");
  ShowStatus(log, Str("Searching for desc of D:\\FILES\\ARC.ZIP"));
  EXPECT_EQ(fake::WindowTitle(), "-= kelmoor =- [v0.1.W32]: Searching for desc of D:\\FILES\\ARC.ZIP");
  // Cyrillic (866: \x8f\xe0\xa8\xa2\xa5\xe2 \xf1\xf0) and a box frame.
  ShowStatus(log, S("\x8f\xe0\xa8\xa2\xa5\xe2 \xf1\xf0 \xda\xc4\xbf\xb3\xc3\xb4"));
  EXPECT_EQ(fake::WindowTitle(),
            "-= kelmoor =- [v0.1.W32]: \xcf\xf0\xe8\xe2\xe5\xf2 \xb8\xa8  - |||");
  ShowStatus(log, S(std::string(300, 'x')));
  EXPECT_EQ(fake::WindowTitle(), ("-= kelmoor =- [v0.1.W32]: " + std::string(300, 'x')).substr(0, 255));
}

}  // namespace
