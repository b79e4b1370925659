// layer_test.cc — the OS/2 layer with the OS/2 core, on the DOSCALLS stand-in:
// what differs from the other builds (the mask of FileExists, names as the
// file system stores them, the argument area, the arguments, 32-bit widths),
// and what keeps runs that meet apart (scratch directories, holds, FIFOs).
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "platform/os2/standin/standin.h"
#include "platform/platform.h"
#include "platform/sys.h"
#include "tests/cmdline_rules.h"
#include "tests/layer_contract.h"
#include "tests/posix/lockchild.h"
#include "tests/testutil.h"
#include "text/template.h"
#include "text/toolkit.h"

namespace {

class Layer : public ScratchDirTest {
 protected:
  Layer() : ScratchDirTest("kelos2l.XXXXXX") {}
  void SetUp() override {
    ScratchDirTest::SetUp();
    TakeFailure();
  }
  void TearDown() override {
    TakeFailure();
    ScratchDirTest::TearDown();
  }
};

TEST_F(Layer, FileExistsAdmitsEveryKindOfEntryButVolumeLabels) {
  static_assert(kAllAttributes == 55, "OS/2 searches no volume labels");
  mkdir("Area", 0755);
  mkdir("Area/Sub", 0755);
  Put("Area/.Hidden", "h");
  Put("Area/Game.Zip", "z", 0444);
  struct Case { std::string name; bool exists; } cases[] = {
    {Os2("AREA\\SUB"), true},           // a directory
    {Os2("area\\.hidden"), true},       // a hidden file
    {Os2("AREA\\GAME.ZIP"), true},      // read-only, other letter case
    {Os2("AREA\\SUB\\*.*"), false},     // an empty directory
    {Os2("AREA\\MISSING.ZIP"), false},
    {Os2("NOAREA\\GAME.ZIP"), false},
    {"Y:\\AREA\\GAME.ZIP", false},      // a drive that is not there
  };
  for (const Case& c : cases) EXPECT_EQ(c.exists, FileExists(S(c.name))) << c.name;

  // Mask 63 of the other builds still works: the volume bit is taken out first.
  SearchState state;
  EXPECT_EQ(0, FindFirstEntry(S(Os2("AREA\\SUB")), 63, state));
  EXPECT_NE(0, FindFirstEntry(S(Os2("AREA\\SUB")), 32, state));
  EXPECT_EQ(0, StandinOpenSearches()) << "an exact name leaves no search open";

  // A name with wildcards is true when anything matches; the test ends its search.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(FileExists(S(Os2("AREA\\G*.*"))));
    EXPECT_FALSE(FileExists(S(Os2("AREA\\X*.*"))));
  }
  EXPECT_EQ(StandinOpenSearches(), 0);
}

// The layer contract every layer keeps, on the stand-in (hidden: a leading dot).
TEST_F(Layer, KeepsTheLayerContract) {
  mkdir("Area", 0755);
  for (const contract::AreaEntry& e : contract::kArea) {
    std::string rel = std::string("Area/") + (e.kind == contract::kHidden ? ".hidden" : e.name);
    if (e.kind == contract::kDirectory) mkdir(rel.c_str(), 0755);
    else Put(rel, "x", e.kind == contract::kReadOnly ? 0444 : 0644);
  }
  auto path = [this](const std::string& rel) { return Os2("AREA\\" + rel); };
  contract::Findings found = contract::RunAll({path, true, true});
  for (const std::string& failure : found.failures) ADD_FAILURE() << failure;
  EXPECT_EQ(StandinOpenSearches(), 0);
}

TEST_F(Layer, SearchesGiveNamesAsStoredAndNeverDisturbEachOther) {
  mkdir("Area", 0755);
  std::set<std::string> expected = {"Game.Zip", "TOOLS.ARJ", "readme.txt", "NoDot"};
  for (const std::string& n : expected) Put("Area/" + n, n);
  mkdir("Area/SubDir", 0755);

  std::set<std::string> seen;
  SearchState outer;
  for (ResultCode rc = FindFirstEntry(S(Os2("area\\*.*")), 32, outer); rc == 0;
       rc = FindNextEntry(outer)) {
    seen.insert(T(outer.name));
    EXPECT_TRUE(FileExists(S(Os2("AREA\\") + T(outer.name))));  // a search inside a search
    SearchState inner;                                            // stopped after one step
    EXPECT_EQ(0, FindFirstEntry(S(Os2("AREA\\*.*")), 55, inner));
    EXPECT_EQ(StandinOpenSearches(), 2);
    EndSearch(inner);
    EXPECT_EQ(StandinOpenSearches(), 1);
  }
  EXPECT_EQ(expected, seen);
  EXPECT_NE(0, FindNextEntry(outer));          // ended stays ended
  EXPECT_EQ(StandinOpenSearches(), 0);
  EndSearch(outer);                            // harmless after the end

  // Searches stopped early and ended never exhaust the process's search handles.
  for (int i = 0; i < 10 * kStandinSearchHandles; ++i) {
    SearchState s;
    ASSERT_EQ(0, FindFirstEntry(S(Os2("AREA\\*.*")), 32, s)) << "search " << i;
    EndSearch(s);
    EndSearch(s);
  }
  EXPECT_EQ(StandinOpenSearches(), 0);
}

TEST_F(Layer, RunProgramHandsTheArgumentsOverWhole) {
  Put("REC", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$KEL_REC\"\n", 0755);
  setenv("KEL_REC", (dir_ + "/rec.out").c_str(), 1);
  std::string word(127, 'a');
  EXPECT_EQ(0, RunProgram(S(Os2("rec")), Args({word, word.substr(0, 127) + "z"})));
  EXPECT_EQ("[" + word + "][" + word + "z]", Read("rec.out"));

  // A name with blanks stays one argument; so do quotes, backslashes and empty ones.
  EXPECT_EQ(0, RunProgram(S(Os2("rec")), Args({"-q", "Z:\\tmp\\my files\\my game.zip", "file_id.diz"})));
  EXPECT_EQ("[-q][Z:\\tmp\\my files\\my game.zip][file_id.diz]", Read("rec.out"));
  for (const cmdline_rules::Row& row : cmdline_rules::Rows()) {
    std::string expected;
    for (const std::string& a : row.argv) expected += "[" + a + "]";
    EXPECT_EQ(0, RunProgram(S(Os2("rec")), Args(row.argv))) << row.line;
    EXPECT_EQ(expected, Read("rec.out")) << row.line;
  }
  // The most a list can ask of the argument area: 127 empty arguments and quotes.
  ArgumentList list;
  ClearArguments(list);
  for (int i = 0; i < kArgumentCapacity - 1; ++i) AddArgument(list, S(""));
  AddArgument(list, S(std::string(kShortCapacity, '"')));
  EXPECT_EQ(0, RunProgram(S(Os2("rec")), list));
  std::string expected;
  for (int i = 0; i < kArgumentCapacity - 1; ++i) expected += "[]";
  expected += "[" + std::string(kShortCapacity, '"') + "]";
  EXPECT_EQ(expected, Read("rec.out"));
}

TEST_F(Layer, StartedProgramsRunSideBySideAndEndInAnyOrder) {
  // The first child blocks on a fifo until the test opens it, so the second can
  // only end first when both run at once.
  ASSERT_EQ(0, mkfifo((dir_ + "/gate").c_str(), 0600));
  Put("BLOCKER", "#!/bin/sh\nread x < \"$KEL_GATE\"\necho first > \"$KEL_DIR/first.out\"\n", 0755);
  Put("QUICK", "#!/bin/sh\necho \"$1\" > \"$KEL_DIR/second.out\"\n", 0755);
  setenv("KEL_GATE", (dir_ + "/gate").c_str(), 1);
  setenv("KEL_DIR", dir_.c_str(), 1);
  ASSERT_EQ(0, StartProgram(S(Os2("blocker")), Args({}), 4));
  ASSERT_EQ(0, StartProgram(S(Os2("quick")), Args({"second one"}), 5));
  int tag = 0;
  ASSERT_EQ(0, WaitForChild(tag));
  EXPECT_EQ(5, tag);
  EXPECT_EQ("second one\n", Read("second.out"));
  int gate = open((dir_ + "/gate").c_str(), O_WRONLY);
  ASSERT_GE(gate, 0);
  close(gate);
  ASSERT_EQ(0, WaitForChild(tag));
  EXPECT_EQ(4, tag);
  EXPECT_EQ("first\n", Read("first.out"));
  EXPECT_EQ(kErrNoChildren, WaitForChild(tag));
}

TEST_F(Layer, FilesUseTheStoredName) {
  Put("FILES.BBS", "GAME.ZIP  A game\r\n\x1a junk");
  TextFile f;
  AssignText(f, S("files.bbs"));        // the existing list is appended to, not doubled
  OpenTextForAppending(f);
  WriteText(f, S("NEW.ZIP   New"));
  WriteLineEnd(f);
  CloseText(f);
  ASSERT_EQ(0, TakeFailure());
  EXPECT_EQ("GAME.ZIP  A game\r\nNEW.ZIP   New\r\n", Read("FILES.BBS"));
  struct stat st;
  EXPECT_NE(0, stat("files.bbs", &st));
  EXPECT_EQ(0, EraseFile(S("files.bbs")));  // the stored name goes; the codes: the layer contract
  EXPECT_NE(0, stat("FILES.BBS", &st));
}

TEST_F(Layer, ArgumentsFollowTheProgramNameInTheCommandLine) {
  struct Case { std::string line, first, second; } cases[] = {
    {"Z:\\FILES -BBS2DIZ", "Z:\\FILES", "-BBS2DIZ"},
    {"  \t Z:\\FILES\t\t-bbs2diz  ", "Z:\\FILES", "-bbs2diz"},
    {"\"Z:\\MY FILES\" -bbs2diz", "Z:\\MY FILES", "-bbs2diz"},
    {"\"\" Z:\\FILES", "Z:\\FILES", ""},
    {"\x01Z:\\A\x1f" "B", "Z:\\A", "B"},
    {"", "", ""},
  };
  for (const Case& c : cases) {
    StandinSetCommandLine("KELMOOR.EXE", c.line.c_str());
    EXPECT_EQ(c.first, T(ProgramArgument(1))) << c.line;
    EXPECT_EQ(c.second, T(ProgramArgument(2))) << c.line;
    EXPECT_EQ("", T(ProgramArgument(3))) << c.line;
  }
}

// ---- runs side by side ---------------------------------------------------------

TEST_F(Layer, ScratchDirectoryIsFreshPrivateExclusiveAndRemovedWhole) {
  ShortString parent = S(os2_ + "\\"), one, two;
  ASSERT_EQ(0, MakeScratchDirectory(parent, one));
  ASSERT_EQ(0, MakeScratchDirectory(parent, two));
  EXPECT_NE(T(one), T(two));
  std::string name = T(one).substr(os2_.size() + 1);
  ASSERT_EQ(9u, name.size()) << name;  // KEL, five hex digits, the separator: an 8.3 name
  EXPECT_EQ("KEL", name.substr(0, 3));
  struct stat st;
  ASSERT_EQ(0, stat(name.substr(0, 8).c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 0777u);
  TextFile f;
  AssignText(f, S(T(one) + "FALLES.BBS"));
  CreateEmptyText(f);
  WriteText(f, S("x"));
  CloseText(f);
  ASSERT_EQ(0, TakeFailure());
  EXPECT_EQ(5, CreateEmptyText(f));  // never over a file already there
  Put(name.substr(0, 8) + "/file_id.diz", "left by a dearchiver");
  EXPECT_EQ(0, RemoveScratchDirectory(one));
  EXPECT_NE(0, stat(name.substr(0, 8).c_str(), &st));
  EXPECT_EQ(0, RemoveScratchDirectory(S(os2_ + "\\")));  // not one of ours: left as it is
  EXPECT_EQ(0, stat(dir_.c_str(), &st));
  EXPECT_EQ(0, RemoveScratchDirectory(two));
}

TEST_F(Layer, FifoIsNeverOpenedNorWaitedOn) {
  ASSERT_EQ(0, mkfifo("FILES.BBS", 0644));
  TextFile f;
  AssignText(f, S("files.bbs"));
  EXPECT_EQ(kErrNotRegular, OpenTextForReading(f));
  EXPECT_EQ(kErrNotRegular, OpenTextForAppending(f));
}

TEST_F(Layer, DirectoryHeldByAnotherProcessNamesItAndGoesWithIt) {
  mkdir("Area", 0755);
  pid_t child = HoldDirectoryInChild(Os2("AREA\\"));
  ASSERT_GT(child, 0);
  DirectoryLock lock;
  ShortString holder;
  EXPECT_EQ(kErrLocked, LockDirectory(S(Os2("area\\")), 1, lock, holder));  // any spelling
  EXPECT_FALSE(lock.held);
  EXPECT_EQ("process " + std::to_string(child), T(holder));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(0, LockDirectory(S(Os2("Area\\")), 1, lock, holder));  // the holder's end let it go
  EXPECT_TRUE(lock.held);
  UnlockDirectory(lock);
  EXPECT_FALSE(lock.held);
}

TEST_F(Layer, SameFileByFullNameInAnySpelling) {
  mkdir("Area", 0755);
  Put("Area/FILES.BBS", "x");
  Put("Other.bbs", "y");
  EXPECT_TRUE(SameFile(S("area\\files.bbs"), S(Os2("AREA\\FILES.BBS"))));
  EXPECT_TRUE(SameFile(S("AREA\\..\\area\\Files.Bbs"), S("Area\\FILES.BBS")));
  EXPECT_FALSE(SameFile(S("area\\files.bbs"), S("other.bbs")));
  EXPECT_FALSE(SameFile(S("missing.bbs"), S("missing.bbs")));
  ShortString a, b;
  EXPECT_FALSE(CaseTwins(S("area\\files.bbs"), a, b));  // names ignore case here
}

// A held line goes to the end of the file, behind what another writer put there meanwhile.
TEST_F(Layer, HeldLinesGoBehindAnotherWritersLines) {
  Put("KELMOOR.LOG", "");
  TextFile f;
  AssignText(f, S("kelmoor.log"));
  OpenTextForAppending(f);
  HoldText(f);
  WriteText(f, S("first"));
  WriteLineEnd(f);
  ReleaseText(f);
  int other = open("KELMOOR.LOG", O_WRONLY | O_APPEND);
  ASSERT_GE(other, 0);
  ASSERT_EQ(7, write(other, "other\r\n", 7));
  close(other);
  HoldText(f);
  WriteText(f, S("second"));
  WriteLineEnd(f);
  ReleaseText(f);
  CloseText(f);
  ASSERT_EQ(0, TakeFailure());
  EXPECT_EQ("first\r\nother\r\nsecond\r\n", Read("KELMOOR.LOG"));
}

// Holds of one run nest: the inner one lets go, the directory stays held until the first does.
TEST_F(Layer, HoldsOfOneRunNest) {
  DirectoryLock outer, inner;
  ShortString holder;
  ASSERT_EQ(0, LockDirectory(S(os2_ + "\\"), 0, outer, holder));
  ASSERT_EQ(0, LockDirectory(S(os2_ + "\\"), 0, inner, holder));  // at once, no wait
  UnlockDirectory(inner);
  EXPECT_TRUE(HeldElsewhere(os2_ + "\\"));
  UnlockDirectory(outer);
  EXPECT_FALSE(HeldElsewhere(os2_ + "\\"));
}

TEST(Os2Build, ThirtyTwoBitWidthsAndTag) {
  static_assert(sizeof(ResultCode) == 4 && sizeof(KInt) == 4, "32-bit widths");
  EXPECT_EQ(100000, TextToInt(S("100000")));
  EXPECT_EQ(-40000, TextToInt(S("-40000")));
  EXPECT_EQ(0, TextToInt(S("4294967296")));     // beyond 32 bits
  EXPECT_STREQ("-= kelmoor =- [v0.1.OS2]", KEL_BANNER);
  DateReading d = CurrentDate();
  TimeReading t = CurrentTime();
  EXPECT_GE(d.year, 2020);
  EXPECT_TRUE(d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31);
  EXPECT_TRUE(t.hour <= 23 && t.minute <= 59 && t.second <= 60 && t.hundredths <= 99);
}

TEST(Os2Build, RunErrorStopsWithTheNumber) {
  EXPECT_EXIT({ dup2(2, 1); RunError(101); }, ::testing::ExitedWithCode(101),
              "Runtime error 101 at [0-9A-F]{8}\\.\r\n");
}

}  // namespace
