// arguments_test.cc — argument lists, the split of template text and the command-line builder, against the Windows rules.
#include "text/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/cmdline.h"
#include "tests/cmdline_rules.h"
#include "tests/testutil.h"
#include "text/template.h"

namespace {

std::vector<std::string> TemplateSplit(const std::string& text) {
  ArgumentList arguments;
  ExpansionArguments(StartExpansion(S(text)), arguments);
  return Texts(arguments);
}

std::string Built(const std::vector<std::string>& argv) {
  char line[kCommandLineCapacity];
  EXPECT_GE(BuildCommandLine(Args(argv), line, sizeof line), 0);
  return line;
}

TEST(ArgumentList, HoldsTextsOneAfterAnother) {
  ArgumentList list = Args({"-o", "", "my game.zip"});
  ASSERT_EQ(list.count, 3);
  EXPECT_EQ(T(Argument(list, 1)), "-o");
  EXPECT_EQ(ArgumentLength(list, 2), 0);
  EXPECT_EQ(T(Argument(list, 3)), "my game.zip");
  // 255 characters in all, 128 arguments at most; what does not fit is refused whole.
  ClearArguments(list);
  EXPECT_TRUE(AddArgument(list, S(std::string(250, 'a'))));
  EXPECT_FALSE(AddArgument(list, S("123456")));
  EXPECT_TRUE(AddArgument(list, S("12345")));
  EXPECT_EQ(list.count, 2);
  EXPECT_FALSE(AppendToArgument(list, 'x'));
  ClearArguments(list);
  for (int i = 0; i < kArgumentCapacity; ++i) EXPECT_TRUE(AddArgument(list, S("")));
  EXPECT_FALSE(StartArgument(list));
  EXPECT_EQ(list.count, kArgumentCapacity);
}

// Template text (no macro) splits as a Windows program's C runtime splits its command line.
TEST(WindowsRules, TemplateTextSplitsByTheTable) {
  for (const cmdline_rules::Row& row : cmdline_rules::Rows())
    EXPECT_EQ(TemplateSplit(row.line), row.argv) << "[" << row.line << "]";
}

// The tests' own splitter, used to read the fake's recorded command lines, follows the same table.
TEST(WindowsRules, TestSplitterFollowsTheTable) {
  for (const cmdline_rules::Row& row : cmdline_rules::Rows())
    EXPECT_EQ(SplitArguments(row.line), row.argv) << "[" << row.line << "]";
}

TEST(WindowsRules, EachArgumentIsQuotedOnce) {
  for (const cmdline_rules::Quoted& q : cmdline_rules::QuotedArguments()) {
    EXPECT_EQ(Built({q.argument}), q.line) << "[" << q.argument << "]";
    EXPECT_EQ(SplitArguments(q.line), std::vector<std::string>{q.argument}) << "[" << q.line << "]";
  }
  EXPECT_EQ(Built({}), "");
  EXPECT_EQ(Built({"-o", "", "a b", "c"}), "-o \"\" \"a b\" c");
}

// Every list the table shows, and every quoted argument beside the others,
// comes back whole from the built line.
TEST(WindowsRules, BuiltLinesGiveTheArgumentsBack) {
  std::vector<std::vector<std::string>> lists;
  for (const cmdline_rules::Row& row : cmdline_rules::Rows()) lists.push_back(row.argv);
  std::vector<std::string> all;
  for (const cmdline_rules::Quoted& q : cmdline_rules::QuotedArguments()) all.push_back(q.argument);
  lists.push_back(all);
  lists.push_back({"C:\\my tmp\\file id.diz", "\\\\\"\"\\", "\"\"", "\\"});
  for (const std::vector<std::string>& argv : lists) {
    std::string line = Built(argv);
    EXPECT_EQ(SplitArguments(line), argv) << "[" << line << "]";
    if (line.size() <= 255) {
      EXPECT_EQ(TemplateSplit(line), argv) << "[" << line << "]";
    }
  }
}

TEST(WindowsRules, TheBuilderNeverWritesPastItsRoom) {
  ArgumentList list = Args({"ab", "c d"});  // ab "c d": 8 characters and the zero
  char line[16];
  EXPECT_EQ(BuildCommandLine(list, line, 8), -1);
  EXPECT_EQ(BuildCommandLine(list, line, 9), 8);
  EXPECT_EQ(std::string(line), "ab \"c d\"");
  // The worst list there is still fits the room the layers keep.
  ArgumentList worst;
  ClearArguments(worst);
  std::vector<char> big(kCommandLineCapacity);
  for (int i = 0; i < kArgumentCapacity - 1; ++i) AddArgument(worst, S(""));
  AddArgument(worst, S(std::string(kShortCapacity - worst.text.len, '"')));
  EXPECT_GT(BuildCommandLine(worst, big.data(), kCommandLineCapacity), 0);
}

}  // namespace
