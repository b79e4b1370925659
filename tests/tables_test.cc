// tables_test.cc — archiver entries, their choice by extension, pattern lists.
#include <gtest/gtest.h>

#include <string>

#include "area/area.h"
#include "config/tables.h"
#include "fake_platform.h"
#include "tests/testrun.h"
#include "tests/testutil.h"

namespace {

using ::T;
// Together with the using-declaration above, this forms an overload set: without that line, this T
// would hide the global one inside the namespace, and T(*run.skipFiles.pattern[...]) and the
// String80 fields could not both be converted by the same name.
std::string T(const String80& s) { return std::string(s.ch, s.len); }

class TablesTest : public ::testing::Test {
 protected:
  ::Run run{};  // the run under test, fresh in SetUp (::, as a test has a Run of its own)
  // Resetting the fake also drops its held blocks and any block limit, so the block counts in the
  // last two tests start from a known state.
  void SetUp() override { FreshRun(run); }
};

// The cases fix what an incomplete line gives: a missing field falls back to the last word there
// is, so "ARCHIVER P" fills all three fields with P. Parameters without quotes start at the
// extension, hence "E T1 T2", while quoted ones end at the closing quote or, without one, at the
// end of the line.
TEST_F(TablesTest, ArchiverLineShapes) {
  struct Case {
    std::string line, program, extension, parameters;
  } cases[] = {
      {"ARCHIVER C:\\ARC\\PACK.EXE ZIP \"a -ex @File @FDiz\"", "C:\\ARC\\PACK.EXE", "ZIP", "a -ex @File @FDiz"},
      {"   ARCHIVER   C:\\ARC\\PACK.EXE    ZIP   \"a -ex @File @FDiz\"", "C:\\ARC\\PACK.EXE", "ZIP", "a -ex @File @FDiz"},
      {"archiver pkzip.exe zip \"-a @File\" trailing", "pkzip.exe", "zip", "-a @File"},
      {"ARCHIVER P E T1 T2", "P", "E", "E T1 T2"},
      {"ARCHIVER P E", "P", "E", "E"},
      {"ARCHIVER P", "P", "P", "P"},
      {"ARCHIVER ", "", "", ""},
      {"ARCHIVER", "ARCHIVER", "ARCHIVER", "ARCHIVER"},
      {"ARCHIVER P E \"open end", "P", "E", "open end"},
      // a field of 80 characters fits
      {"ARCHIVER " + std::string(80, 'p') + " " + std::string(80, 'e') + " \"" + std::string(80, 't') + "\"",
       std::string(80, 'p'), std::string(80, 'e'), std::string(80, 't')},
  };
  for (const Case& c : cases) {
    // Emptying the tables makes entry[0] the result of this case's line and not of an earlier one.
    ClearTables(run);
    AddArchiverEntry(run.archivers, S(c.line));
    // This has to be an ASSERT, as the next line dereferences entry[0].
    ASSERT_EQ(run.archivers.count, 1) << c.line;
    const ArchiverEntry& e = *run.archivers.entry[0];
    EXPECT_EQ(T(e.program), c.program) << c.line;
    EXPECT_EQ(T(e.extension), c.extension) << c.line;
    EXPECT_EQ(T(e.parameterTemplate), c.parameters) << c.line;
  }
}

// A field longer than its 80 characters is never cut: the line adds nothing.
TEST_F(TablesTest, ArchiverLineWithAFieldTooLongAddsNothing) {
  // Each field in turn is one character over the limit; the last line repeats the long template
  // without its closing quote, so both ways of ending a template are covered.
  const std::string lines[] = {
      "ARCHIVER " + std::string(81, 'p') + " E \"t\"",
      "ARCHIVER P " + std::string(81, 'e') + " \"t\"",
      "ARCHIVER P E \"" + std::string(81, 't') + "\"",
      "ARCHIVER P E \"" + std::string(81, 't'),  // no closing quote
  };
  for (const std::string& line : lines) {
    ClearTables(run);
    EXPECT_FALSE(AddArchiverEntry(run.archivers, S(line))) << line;
    EXPECT_EQ(run.archivers.count, 0) << line;
  }
  // The table is still empty after the last rejected line, so accepting a template of exactly 80
  // characters must bring the count to 1.
  EXPECT_TRUE(AddArchiverEntry(run.archivers, S("ARCHIVER P E \"" + std::string(80, 't') + "\"")));
  EXPECT_EQ(run.archivers.count, 1);
}

TEST_F(TablesTest, EntriesKeepLineOrderAndFitByExtension) {
  AddArchiverEntry(run.archivers, S("ARCHIVER ONE.EXE ZIP \"1\""));
  AddArchiverEntry(run.archivers, S("ARCHIVER ARJ.EXE ARJ \"2\""));
  AddArchiverEntry(run.archivers, S("ARCHIVER TWO.EXE zip \"3\""));
  ASSERT_EQ(run.archivers.count, 3);
  std::string zipUsers, arjUsers;
  for (KInt i = 0; i < run.archivers.count; i++) {
    // Names are gathered in index order, so the expected "ONE.EXE TWO.EXE " checks both that line
    // order is kept and that the ARJ entry between them is passed over.
    if (EntryFits(*run.archivers.entry[i], S("C:\\FILES\\a.zip"))) zipUsers += T(run.archivers.entry[i]->program) + " ";
    if (EntryFits(*run.archivers.entry[i], S("C:\\FILES\\B.ARJ"))) arjUsers += T(run.archivers.entry[i]->program) + " ";
  }
  EXPECT_EQ(zipUsers, "ONE.EXE TWO.EXE ");
  EXPECT_EQ(arjUsers, "ARJ.EXE ");
}

// The expected values agree with a path extension of at most three characters taken after the file
// name's first dot: A.TAR.GZ gives TAR, and PIC.JPEG gives JPE, so an entry for JPEG never fits
// it.
TEST_F(TablesTest, EntryFitsComparesTheWholeExtension) {
  struct Case {
    std::string extension, path;
    bool fits;
  } cases[] = {
      {"zip", "A.ZIP", true},
      {"ZIP", "C:\\FILES\\a.zip", true},
      {"TGZ", "A.TAR.GZ", false},
      {"TAR", "A.TAR.GZ", true},
      {"JPE", "PIC.JPEG", true},
      {"JPEG", "PIC.JPEG", false},
      {"", "C:\\FILES\\README", true},
      {"", "C:\\FILES.OLD\\README", true},  // dots of directories do not count
      {"", "A.ZIP", false},
      {"ZI", "A.ZIP", false},
      {"\xa0\xe0\xe5", "A.\x80\x90\x95", true},  // Cyrillic letters fold too
  };
  for (const Case& c : cases) {
    ClearTables(run);
    // only a line of the key and a blank gives an empty extension
    AddArchiverEntry(run.dearchivers, S(c.extension.empty() ? "DEARCHIVER " : "DEARCHIVER X.EXE " + c.extension + " \"t\""));
    EXPECT_EQ(EntryFits(*run.dearchivers.entry[0], S(c.path)), c.fits) << c.extension << " " << c.path;
  }
}

// Leading blanks are dropped from the text but trailing ones count on both sides. A text of blanks
// alone therefore equals the empty pattern, while a quoted pattern that begins with a blank can't
// match.
TEST_F(TablesTest, PatternsMatchWholeTextsWithoutRegardToCase) {
  struct Case {
    std::string line, text;
    bool matches;
  } cases[] = {
      {"SKIPLINE Uploaded by a user", "uploaded BY A USER", true},
      {"SKIPLINE Uploaded by a user", "    Uploaded by a user", true},
      {"SKIPLINE Uploaded by a user", "Uploaded by a user.", false},
      {"SKIPLINE Uploaded by a user", "Uploaded by a user ", false},
      {"SKIPLINE Uploaded by a user", "Uploaded by", false},
      {"   SKIPLINE Uploaded by a user", "Uploaded by a user", true},
      {"SKIPLINE Uploaded by a user  ", "Uploaded by a user  ", true},
      {"SKIPLINE \" Uploaded\"", " Uploaded", false},  // texts lose their leading blanks
      {"SKIPLINE \"quoted\" rest", "quoted", true},
      {"SKIPFILE README.TXT", "readme.txt", true},
      {"SKIPFILE README.TXT", "README.TXT.BAK", false},
      {"SKIPLINE ", "", true},
      {"SKIPLINE ", "    ", true},
      {"SKIPLINE ", "x", false},
      {"SKIPLINE \xa0\xaf\xe0", "\x80\x8f\x90", true},
      {"SKIPLINE \xf1", "\xf0", false},  // 241 is not folded
  };
  for (const Case& c : cases) {
    ClearTables(run);
    AddPattern(run.skipLines, S(c.line));
    EXPECT_EQ(MatchesPattern(run.skipLines, S(c.text)), c.matches) << c.line << " / " << c.text;
  }
}

// A list without patterns differs from one holding an empty pattern, which does match an empty
// text in the test above.
TEST_F(TablesTest, EmptyListMatchesNothing) {
  EXPECT_FALSE(MatchesPattern(run.skipFiles, S("")));
  EXPECT_FALSE(MatchesPattern(run.skipFiles, S("A.ZIP")));
}

TEST_F(TablesTest, LineBeyondTheCapacityIsIgnored) {
  // The loop goes one past the capacity, and each name carries its number, so the checks below can
  // tell which line was left out.
  for (int i = 1; i <= kTableCapacity + 1; i++) {
    std::string n = std::to_string(i);
    AddArchiverEntry(run.dearchivers, S("DEARCHIVER P" + n + " ZIP \"" + n + "\""));
    AddPattern(run.skipFiles, S("SKIPFILE F" + n));
  }
  ASSERT_EQ(run.dearchivers.count, kTableCapacity);
  ASSERT_EQ(run.skipFiles.count, kTableCapacity);
  EXPECT_EQ(T(run.dearchivers.entry[0]->program), "P1");
  const std::string last = std::to_string(kTableCapacity), beyond = std::to_string(kTableCapacity + 1);
  EXPECT_EQ(T(run.dearchivers.entry[kTableCapacity - 1]->program), "P" + last);
  EXPECT_EQ(T(*run.skipFiles.pattern[kTableCapacity - 1]), "F" + last);
  EXPECT_TRUE(MatchesPattern(run.skipFiles, S("f" + last)));
  EXPECT_FALSE(MatchesPattern(run.skipFiles, S("F" + beyond)));
  // One block is held per stored entry in each of the two tables; the ignored lines must not keep
  // any.
  EXPECT_EQ(fake::BlocksHeld(), 2 * kTableCapacity);
}

TEST_F(TablesTest, ExhaustedMemoryIsTheRunTimeErrorStop) {
  // The first entry and the pattern use up the two blocks, so the second archiver line is the one
  // that runs out.
  fake::LimitBlocks(2);
  int stop = fake::RunGuarded([this] {
    AddArchiverEntry(run.archivers, S("ARCHIVER A ZIP \"1\""));
    AddPattern(run.skipLines, S("SKIPLINE x"));
    AddArchiverEntry(run.archivers, S("ARCHIVER B ZIP \"2\""));
  });
  EXPECT_EQ(stop, kErrHeapOverflow);
  // The count still covers only the entry that got its memory, so the table never counts a slot
  // without a block.
  EXPECT_EQ(run.archivers.count, 1);
}

}  // namespace
