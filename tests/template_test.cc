// template_test.cc — parameter templates: macros, width fields, values that are
// never expanded again, and the arguments a template gives.
#include "text/template.h"
#include "area/area.h"
#include "config/tables.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "fake_platform.h"
#include "tests/testrun.h"
#include "tests/testutil.h"

namespace {

// Expansion always ends (inserted text is never searched again); a change that made
// it loop fails its test here after a few seconds instead of hanging the run.
void ExpansionDidNotEnd(int) {
  const char text[] = "\ntemplate expansion did not end: a loop in the test that ran\n";
  (void)!write(2, text, sizeof text - 1);
  _exit(1);
}

class ExpansionLimit : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    signal(SIGALRM, ExpansionDidNotEnd);
    alarm(10);
  }
  void OnTestEnd(const testing::TestInfo&) override { alarm(0); }
};

const bool kLimited = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ExpansionLimit);
  return true;
}();

TEST(ExpandTemplate, MacrosAndFieldSpecifications) {
  struct Case { const char* templ; const char* value; const char* macro; std::string expected; };
  const Case cases[] = {
      {"-a @File", "ARC.ZIP", "@File", "-a ARC.ZIP"},
      {"@file @FILE @fIlE", "A", "@File", "A A A"},
      {"x@Space@spacey", "", "", "x  y"},
      {"a\\nb\\Nc", "", "", "a\n\rb\n\rc"},
      {"@File(12,L)", "ARC.ZIP", "@File", "ARC.ZIP" + B(5)},
      {"@File(12)", "ARC.ZIP", "@File", B(5) + "ARC.ZIP"},
      {"@File(12,R)", "ARC.ZIP", "@File", B(5) + "ARC.ZIP"},
      {"@File(12,c)", "ARC.ZIP", "@File", B(2) + "ARC.ZIP" + B(3)},
      {"@File(11,C)", "ARC.ZIP", "@File", B(2) + "ARC.ZIP" + B(2)},
      {"@File(12,left)", "ARC.ZIP", "@File", "ARC.ZIP" + B(5)},
      {"@File(12,x)", "ARC.ZIP", "@File", B(5) + "ARC.ZIP"},
      {"@File(12,)", "ARC.ZIP", "@File", B(5) + "ARC.ZIP"},
      {"@File(3)", "ARC.ZIP", "@File", "ARC.ZIP"},
      {"@File(x)", "ARC.ZIP", "@File", "ARC.ZIP"},
      {"@File()", "ARC.ZIP", "@File", "ARC.ZIP"},
      {"@File(12 )", "ARC.ZIP", "@File", "ARC.ZIP"},
      {"@File( 12 , L )", "ARC.ZIP", "@File", "ARC.ZIP" + B(5)},
      {"@File( 12 x, L )", "ARC.ZIP", "@File", "ARC.ZIP" + B(5)},  // first words only
      {"@File(1x2,L)", "ARC.ZIP", "@File", "ARC.ZIP"},
      {"@File($C)", "ARC.ZIP", "@File", B(5) + "ARC.ZIP"},
      {"@File(300)", "ARC.ZIP", "@File", B(37) + "ARC.ZIP"},
      {"@File(-1)", "ARC.ZIP", "@File", B(248) + "ARC.ZIP"},
      {"x@File(-1)y", "ARC.ZIP", "@File", "x" + B(248) + "ARC.ZI"},
      {"@Space(4)", "", "", B(4)},
      {"\\n(4)", "", "", "  \n\r"},
      {"@File(12", "ARC.ZIP", "@File", "ARC.ZIP12"},
      {"@File (12)", "ARC.ZIP", "@File", "ARC.ZIP (12)"},
      {"@File(8)x)", "ARC.ZIP", "@File", " ARC.ZIPx)"},
      {"@File(5)(3)", "ARC.ZIP", "@File", "ARC.ZIP(3)"},
      {"@File@File", "AB", "@File", "ABAB"},
      {"@Fil @Files @tmpDir @Bogus", "V", "@File", "@Fil Vs @tmpDir @Bogus"},
      {"a @File", "V", "", "a @File"},
      {"", "V", "@File", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("template [") + c.templ + "]");
    EXPECT_EQ(T(ExpandTemplate(S(c.templ), S(c.value), S(c.macro))), c.expected);
  }
}

TEST(ExpandTemplate, ReplaceMacroAndFormatFieldAlone) {
  Expansion e = StartExpansion(S("<@tmpDir(9,l)>"));
  ReplaceMacro(e, S("T"), S("@TMPDIR"));
  EXPECT_EQ(T(e.text), "<T        >");
  e = StartExpansion(S("ab(4,R)cd"));  // the macro already taken out before "("
  FormatField(e, 3, S("V"));
  EXPECT_EQ(T(e.text), "ab   Vcd");
}

class ArchiverTemplateTest : public testing::Test {
 protected:
  ::Run run{};  // the run under test, fresh in SetUp (::, as a test has a Run of its own)
  void SetUp() override { FreshRun(run); }
  std::string Expanded(const char* templ, const std::string& path) {
    return T(ExpandArchiverTemplate(run.settings, TmpDirPlaces(run.settings), false, S(templ), S(path)).text);
  }
  std::vector<std::string> ArgumentsOf(const char* templ, const std::string& path) {
    ArgumentList arguments;
    ArchiverArguments(run.settings, TmpDirPlaces(run.settings), false, S(templ), S(path), arguments);
    return Texts(arguments);
  }
};

TEST_F(ArchiverTemplateTest, FiveStepsWithTheSettings) {
  EXPECT_EQ(Expanded("-a @File @FDiz", "D:\\FILES\\ARC.ZIP"), "-a D:\\FILES\\ARC.ZIP file_id.diz");
  EXPECT_EQ(ArgumentsOf("-a @File @FDiz", "D:\\FILES\\ARC.ZIP"),
            (std::vector<std::string>{"-a", "D:\\FILES\\ARC.ZIP", "file_id.diz"}));
  run.settings.TMPDIR = S("C:\\TMP\\");
  run.settings.TMPNAME = S("desc.txt");
  run.settings.FILESBBS = S("files.bbs");
  const char* templ = "e -o @FILE @FDIZ @FBBS @TMPDIR@TMPNAME\\N@space.";
  EXPECT_EQ(Expanded(templ, "A.ZIP"), "e -o A.ZIP file_id.diz files.bbs C:\\TMP\\desc.txt\n\r .");
  // "@Space" is a blank of the template: it separates; a line break does not.
  EXPECT_EQ(ArgumentsOf(templ, "A.ZIP"),
            (std::vector<std::string>{"e", "-o", "A.ZIP", "file_id.diz", "files.bbs", "C:\\TMP\\desc.txt\n\r", "."}));
}

// An inserted value is never searched again, by a later step nor by its own.
TEST_F(ArchiverTemplateTest, InsertedValuesStayAsTheyAre) {
  struct Case { const char* templ; const char* path; const char* tmpdir; const char* diz; const char* expected; };
  const Case cases[] = {
      {"-a @File", "C:\\FILES\\NEWS\\ARC.ZIP", "", "file_id.diz", "-a C:\\FILES\\NEWS\\ARC.ZIP"},
      {"@tmpDir@tmpName", "A.ZIP", "C:\\TMP\\NEW\\", "file_id.diz", "C:\\TMP\\NEW\\file_id.diz"},
      {"@File", "C:\\FILES\\@tmpDir.zip", "C:\\T\\", "file_id.diz", "C:\\FILES\\@tmpDir.zip"},
      {"@File @File", "@FILE\\@file.zip", "", "file_id.diz", "@FILE\\@file.zip @FILE\\@file.zip"},
      {"@File", "x@Spacey@FDiz", "", "file_id.diz", "x@Spacey@FDiz"},
      {"@FDiz", "A.ZIP", "", "@fdiz@FDiz(3)", "@fdiz@FDiz(3)"},
      // An inserted "(" opens no field for the next step, an inserted ")" closes none.
      {"@FDiz@File", "(12)", "", "D", "D(12)"},
      {"@FDiz(12@File,L)", "a)b", "", "D", "D"},
      // A padded value is inserted text as well.
      {"@File(8)", "@FDiz", "", "D", "   @FDiz"},
      // Replacements before a macro shift the marks with the text.
      {"@File(10)-@fBBS-@tmpDir", "P", "T", "D", "         P-files.bbs-T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("template [") + c.templ + "] path [" + c.path + "]");
    run.settings.TMPDIR = S(c.tmpdir);
    run.settings.DIZNAME = S(c.diz);
    EXPECT_EQ(Expanded(c.templ, c.path), c.expected);
  }
}

TEST_F(ArchiverTemplateTest, LongValuesAreCutAndStillEnd) {
  std::string path = std::string(200, 'p') + "@File";
  run.settings.DIZNAME = S(std::string(100, 'd'));
  ArgumentList arguments;
  EXPECT_FALSE(ArchiverArguments(run.settings, TmpDirPlaces(run.settings), false, S("@File @File @FDiz"), S(path), arguments));  // never to be started
  Expansion e = ExpandArchiverTemplate(run.settings, TmpDirPlaces(run.settings), false, S("@File @File @FDiz"), S(path));
  EXPECT_TRUE(e.cut);
  EXPECT_EQ(Length(e.text), 255);
  EXPECT_EQ(T(e.text), (path + " " + path).substr(0, 255));
}

// Arguments that had to be cut would name other files: the caller must not start them.
// Values are not quoted here (the layer that needs quotes adds them, and has room),
// so a value with a blank fits as well as one without.
TEST_F(ArchiverTemplateTest, TellsWhetherTheWholeExpansionFits) {
  struct Case { const char* what; std::string templ, path, tmpname; bool fits; };
  const Case cases[] = {
      {"exactly 255", "@File", std::string(255, 'a'), "file_id.diz", true},
      {"one over", "x@File", std::string(255, 'a'), "file_id.diz", false},
      {"template text behind the value", "@File -x", std::string(253, 'a'), "file_id.diz", false},
      {"a path for an option gets ./ in front", "@File", "-" + std::string(252, 'a'), "file_id.diz", true},
      {"and then no longer fits", "@File", "-" + std::string(253, 'a'), "file_id.diz", false},
      {"a blank needs no room here", "@File", std::string(253, 'a') + " b", "file_id.diz", true},
      {"a long value the template does not use", "@File", "A.ZIP", std::string(254, 't') + " ", true},
      {"padding past the end", "@File(255) x", "A.ZIP", "file_id.diz", false},
  };
  for (const Case& c : cases) {
    run.settings.TMPNAME = S(c.tmpname);
    ArgumentList arguments;
    EXPECT_EQ(ArchiverArguments(run.settings, TmpDirPlaces(run.settings), false, S(c.templ.c_str()), S(c.path), arguments), c.fits) << c.what;
  }
}

// What a macro puts in stays inside one argument, whatever it holds; the
// template's own blanks and quotes split and group as on a Windows command line.
TEST_F(ArchiverTemplateTest, EveryValueIsOneArgument) {
  const char* const paths[] = {"C:\\my files\\my game.zip", "a \"quoted\" name.zip", "odd\\\" \\\\.zip",
                               "semi;colon $(touch x).zip", "tab\there.zip", "end\\", "\"", "\\\\\"\"",
                               "line\n\rbreak.zip"};
  run.settings.TMPDIR = S("C:\\my tmp\\");
  run.settings.TMPNAME = S("file id.diz");
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ArgumentsOf("-a @File @FDiz @tmpDir@tmpName", path),
              (std::vector<std::string>{"-a", path, "file_id.diz", "C:\\my tmp\\file id.diz"}));
    // Values beside template quotes and backslashes: the value's characters never
    // close, open or escape anything.
    EXPECT_EQ(ArgumentsOf("\"-x @File\" \\@File\\\"", path),
              (std::vector<std::string>{std::string("-x ") + path, std::string("\\") + path + "\""}));
  }
}

struct SplitCase { const char* templ; std::vector<std::string> arguments; };

// Widths: a field's blanks are blanks of the parameter line and separate, as
// "@Space" and the template's own blanks do.
TEST_F(ArchiverTemplateTest, FieldsAndBlanksOfTheTemplate) {
  run.settings.DIZNAME = S("file_id.diz");
  const SplitCase cases[] = {
      {"@File(12) @FDiz", {"ARC.ZIP", "file_id.diz"}},
      {"@File(12,L)@FDiz(14,R)", {"ARC.ZIP", "file_id.diz"}},
      {"-x@Space@File", {"-x", "ARC.ZIP"}},
      {"\"-x@Space(3)@File\"", {"-x   ARC.ZIP"}},
      {"@Space(4)@File@Space", {"ARC.ZIP"}},
      {"@File@tmpDir", {"ARC.ZIP"}},     // an empty value adds nothing
      {"-d @tmpDir", {"-d"}},
      {"-d \"@tmpDir\"", {"-d", ""}},    // unless the template quotes it
  };
  for (const SplitCase& c : cases) EXPECT_EQ(ArgumentsOf(c.templ, "ARC.ZIP"), c.arguments) << c.templ;
}

// A row of tests/data/width-fields.txt: a template and the arguments its program
// gets for the value ARC.ZIP, or none when it is not started.
struct WidthRow {
  std::string templ;
  bool started;
  std::vector<std::string> arguments;
};

std::string ControlsOf(std::string text) {
  const std::pair<const char*, char> names[] = {{"<LF>", '\n'}, {"<CR>", '\r'}};
  for (const auto& name : names)
    for (size_t at; (at = text.find(name.first)) != std::string::npos;) text.replace(at, 4, 1, name.second);
  return text;
}

std::vector<WidthRow> WidthRows() {
  std::string here = __FILE__;
  std::ifstream in(here.substr(0, here.rfind('/')) + "/data/width-fields.txt");
  std::vector<WidthRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    size_t bar = line.find('|');
    WidthRow row{line.substr(0, bar), line.substr(bar + 1) != "-", {}};
    for (size_t open = line.find('[', bar); row.started && open != std::string::npos;
         open = line.find('[', open + 1)) {
      size_t close = line.find(']', open);
      row.arguments.push_back(ControlsOf(line.substr(open + 1, close - open - 1)));
      open = close;
    }
    rows.push_back(row);
  }
  return rows;
}

// The examples of the width fields, after every macro that takes one: the blanks
// a field pads with separate; the expansion with them is what must fit.
TEST_F(ArchiverTemplateTest, WidthFieldsPadWithBlanksThatSeparate) {
  const std::vector<WidthRow> rows = WidthRows();
  ASSERT_EQ(rows.size(), 15u) << "tests/data/width-fields.txt";
  run.settings.DIZNAME = run.settings.FILESBBS = run.settings.TMPDIR = run.settings.TMPNAME = S("ARC.ZIP");
  for (const char* macro : {"@File", "@FDiz", "@fBBS", "@tmpDir", "@tmpName"}) {
    for (const WidthRow& row : rows) {
      std::string templ = row.templ;
      size_t at = templ.find("@File");
      if (at != std::string::npos) templ.replace(at, 5, macro);  // each row has one at most
      SCOPED_TRACE("template [" + templ + "]");
      ArgumentList arguments;
      EXPECT_EQ(ArchiverArguments(run.settings, TmpDirPlaces(run.settings), false, S(templ), S("ARC.ZIP"), arguments), row.started);
      if (row.started) EXPECT_EQ(Texts(arguments), row.arguments);
    }
  }
}

// Only what the value holds stays inside its argument, its own blanks included;
// an empty value padded adds no argument, and template quotes group field blanks
// as they group the template's own.
TEST_F(ArchiverTemplateTest, ValuesKeepTheirOwnBlanksInsideFields) {
  struct Case { const char* templ; const char* path; std::vector<std::string> arguments; };
  const Case cases[] = {
      {"-a @File(12,L)X", "d/a.zip", {"-a", "d/a.zip", "X"}},
      {"-o @File(20,R)", "d/a.zip", {"-o", "d/a.zip"}},
      {"@File(14,L)y", "my game.zip", {"my game.zip", "y"}},
      {"x@File(14)", "my game.zip", {"x", "my game.zip"}},
      {"x@File(16,C)y", "my game.zip", {"x", "my game.zip", "y"}},
      {"x@File(14,L)", "\"a b\" \\", {"x\"a b\" \\"}},
      {"-d @tmpDir(4) @File", "a.zip", {"-d", "a.zip"}},
      {"\"x@File(9,L)\"y", "ARC.ZIP", {"xARC.ZIP  y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ArgumentsOf(c.templ, c.path), c.arguments) << c.templ << " / " << c.path;
}

}  // namespace

