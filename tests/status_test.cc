// status_test.cc — the status title, and the Win32 layer's code page 1251 conversion of it.
#include "log/status.h"
#include "platform/win32/cyrillic.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "fake_platform.h"
#include "tests/testrun.h"
#include "tests/testutil.h"

namespace {

// iconv's bytes in code page to for one code page 866 byte; empty when it has none.
std::string Iconv866(unsigned char byte, const char* to) {
  iconv_t cd = iconv_open(to, "CP866");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r == static_cast<size_t>(-1) ? std::string() : std::string(out, sizeof out - ol);
}

// The Unicode character of a code page 866 byte, as iconv knows it.
unsigned Unicode866(unsigned char byte) {
  std::string u = Iconv866(byte, "UTF-32BE");
  if (u.size() != 4) return 0;
  unsigned c = 0;
  for (char b : u) c = c << 8 | static_cast<unsigned char>(b);
  return c;
}

// Letters become iconv's code page 1251 letter; pseudo-graphics, which code page
// 1251 lacks, become a bar for the vertical line and its two tees, a minus for
// the horizontal line and a blank otherwise; the other signs of 242 to 255
// pass through, as the title has always shown them.
TEST(ToWindowsCyrillic, LettersAsIconvAndGraphicsByTheirUnicodeShape) {
  ASSERT_EQ(Iconv866(0x80, "CP1251"), "\xC0");  // iconv knows both code pages
  for (int b = 0; b < 256; b++) {
    unsigned char c = static_cast<unsigned char>(b);
    unsigned u = Unicode866(c);
    SCOPED_TRACE(testing::Message() << "byte " << b << " U+" << std::hex << u);
    bool letter = u < 128 || (u >= 0x410 && u <= 0x44F) || u == 0x401 || u == 0x451;
    bool graphic = (u >= 0x2500 && u <= 0x25FF);
    if (letter) {
      EXPECT_EQ(std::string(1, static_cast<char>(ToWindowsCyrillic(c))), Iconv866(c, "CP1251"));
    } else if (u == 0x2502 || u == 0x2524 || u == 0x251C) {  // │ ┤ ├
      EXPECT_EQ(ToWindowsCyrillic(c), '|');
    } else if (u == 0x2500) {  // ─
      EXPECT_EQ(ToWindowsCyrillic(c), '-');
    } else if (graphic) {
      EXPECT_EQ(ToWindowsCyrillic(c), ' ');
    } else {
      EXPECT_GE(b, 242);
      EXPECT_EQ(ToWindowsCyrillic(c), c);
    }
  }
}

class StatusTest : public testing::Test {
 protected:
  ::Run run{};  // the run under test, fresh in SetUp (::, as a test has a Run of its own)
  void SetUp() override { FreshRun(run); }
};

// The core hands the layer its own code page 866 text; the fake shows it as given.
TEST_F(StatusTest, TitleIsBannerColonAndText) {
  ActivityLog log = {};
  log.title = Str("-= kelmoor =- [v0.1.W32]");
  ShowStatus(log, Str("Searching for desc of D:\\FILES\\ARC.ZIP"));
  EXPECT_EQ(fake::WindowTitle(), "-= kelmoor =- [v0.1.W32]: Searching for desc of D:\\FILES\\ARC.ZIP");
  ShowStatus(log, S("\x8f\xe0\xa8\xa2\xa5\xe2 \xf1\xf0 \xda\xc4\xbf\xb3\xc3\xb4"));
  EXPECT_EQ(fake::WindowTitle(),
            "-= kelmoor =- [v0.1.W32]: \x8f\xe0\xa8\xa2\xa5\xe2 \xf1\xf0 \xda\xc4\xbf\xb3\xc3\xb4");
  ShowStatus(log, S(std::string(300, 'x')));
  EXPECT_EQ(fake::WindowTitle(), ("-= kelmoor =- [v0.1.W32]: " + std::string(300, 'x')).substr(0, 255));
}

}  // namespace
