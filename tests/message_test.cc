// message_test.cc — result codes in words.
#include "files/message.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/testutil.h"

namespace {

const char kUnknown[] = "Unknown error... =)";

// The layers' codes for the situations a user meets: the words say that situation.
TEST(ResultMessage, TheLayersCodesSayTheirSituation) {
  const ShortString unzip = Str("C:\\UTIL\\UNZIP.EXE");
  struct Case { ResultCode code; const char* text; };
  const Case cases[] = {
      {kErrFileNotFound, "File C:\\UTIL\\UNZIP.EXE not found"},
      {kErrPathNotFound, "Path to file C:\\UTIL\\UNZIP.EXE not found"},
      {kErrAccessDenied, "Access to file C:\\UTIL\\UNZIP.EXE denied"},
      {kErrInvalidHandle, "Invalid handle"},
      {kErrNoMemory, "Not enough memory"},
      {kErrInvalidFormat, "Invalid format"},
      {kErrNoMoreFiles, "No more files"},
      // Only where runs meet is a FIFO or device refused by name (the DOS program never meets one).
      {kErrNotRegular, kRunsMeet ? "File C:\\UTIL\\UNZIP.EXE is not a regular file" : kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(T(ResultMessage(c.code, unzip)), c.text) << c.code;
  // A full disk, where a file is written or made, names that file.
  EXPECT_EQ(T(ResultMessage(kErrWrite, Str("C:\\FILES\\files.bbs"))), "Disk full writing C:\\FILES\\files.bbs");
  // The other codes the layers add (file states, critical errors, memory) have no words.
  const ResultCode layers[] = {kErrRead, kErrNotAssigned, kErrNotOpen, kErrNotOpenForInput,
                               kErrNotOpenForOutput, kErrCritical, kErrCritical + 12, kErrHeapOverflow,
                               kErrNoChildren, kErrArgumentsTooLong};
  for (ResultCode code : layers) EXPECT_EQ(T(ResultMessage(code, unzip)), kUnknown) << code;
}

// Over every 16-bit code, only success, the seven DOS codes above, 10 (invalid
// environment) and the full disk have words of their own, and the non-regular
// file where runs meet.
TEST(ResultMessage, EveryOtherCodeIsUnknown) {
  int worded = 0;
  for (int32_t code = -32768; code <= 32767; ++code)
    if (T(ResultMessage(code, Str("X"))) != kUnknown) ++worded;
  EXPECT_EQ(worded, kRunsMeet ? 11 : 10);
  EXPECT_EQ(T(ResultMessage(0, Str("X"))), "allright");  // the program's own wording
  EXPECT_EQ(T(ResultMessage(10, Str("X"))), "Invalid environment");
}

TEST(ResultMessage, NameGoesInAsGivenAndTheTextIsCut) {
  EXPECT_EQ(T(ResultMessage(2, Str(""))), "File  not found");
  std::string name(240, 'n');
  ShortString longName = Str(name.c_str());
  EXPECT_EQ(T(ResultMessage(2, longName)), ("File " + name + " not found").substr(0, 255));
  EXPECT_EQ(T(ResultMessage(5, longName)), ("Access to file " + name).substr(0, 255));
  EXPECT_EQ(T(ResultMessage(101, longName)), ("Disk full writing " + name).substr(0, 255));
}

}  // namespace
