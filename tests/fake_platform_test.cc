// fake_platform_test.cc — the fake platform keeps the rules the core tests rely on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/sys.h"
#include "tests/fake/fake_platform.h"
#include "tests/layer_contract.h"
#include "tests/testutil.h"

namespace {

// Every test starts from the same small disk: one subdirectory and four files in C:\FILES, two of
// them with attributes that show how a search mask filters. Several tests compare exact lists of
// names, so a file added to SetUp, or a change in the order of its calls, changes what they
// expect.
class Fake : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    // No call makes C:\FILES by itself. PutFile needs the directory to exist, so the files below
    // rely on this call making the parent along with SUB.
    fake::MakeDirectory("C:\\FILES\\SUB");
    fake::PutFile("C:\\FILES\\A.ZIP", "a");
    fake::PutFile("C:\\FILES\\README", "r");
    fake::PutFile("C:\\FILES\\HIDDEN.TXT", "h", kAttrHidden | kAttrArchive);
    fake::PutFile("C:\\FILES\\RO.TXT", "o", kAttrReadOnly);
  }
  // The fake's state lives outside the fixture object, so limits, handlers and pending faults are
  // cleared here too, before another suite in the same program can meet them.
  void TearDown() override { fake::Reset(); }

  static std::vector<std::string> Search(const std::string& pattern, int mask) {
    std::vector<std::string> names;
    SearchState s;
    // Any nonzero result ends the loop, so a search that fails returns the names found so far,
    // just as one that runs out of entries does.
    for (ResultCode r = FindFirstEntry(S(pattern), mask, s); r == 0; r = FindNextEntry(s))
      names.push_back(T(s.name));
    return names;
  }
};

// The layer contract every layer keeps, on the fake's own disk.
TEST_F(Fake, KeepsTheLayerContract) {
  fake::MakeDirectory("C:\\AREA");
  // The area is built from the contract's own table, so an entry added there appears here without
  // a change. A kind not named below becomes a plain archive file.
  for (const contract::AreaEntry& e : contract::kArea) {
    std::string path = std::string("C:\\AREA\\") + e.name;
    if (e.kind == contract::kDirectory) fake::MakeDirectory(path);
    else
      fake::PutFile(path, "x", e.kind == contract::kHidden     ? kAttrHidden | kAttrArchive
                               : e.kind == contract::kReadOnly ? kAttrReadOnly | kAttrArchive
                                                               : kAttrArchive);
  }
  auto path = [](const std::string& rel) { return "C:\\AREA\\" + rel; };
  fake::PrivateScratch(true);  // directories of their own, as every layer but DOS's makes
  contract::Findings found = contract::RunAll({path, true, true});
  for (const std::string& failure : found.failures) ADD_FAILURE() << failure;
  // Searches and handles are counted across the whole contract run, so one left open by any of its
  // checks shows up here.
  EXPECT_EQ(fake::OpenSearches(), 0);
  EXPECT_EQ(fake::OpenHandles(), 0);
  // Its own: entries come in the order they were made, directories after files.
  EXPECT_EQ((std::vector<std::string>{"SUB", "A.ZIP", "README", "HIDDEN.TXT", "RO.TXT"}),
            Search("C:\\FILES\\*.*", 63));
}

// Mask 32 leaves out SUB and HIDDEN.TXT but lets the read-only RO.TXT through. The first pass, on
// A.ZIP, creates NEW1 and removes README before the search reaches it, so the second pass gets
// RO.TXT and the third call ends the loop.
TEST_F(Fake, AnEnumerationSeesTheDirectoryAsItWasWhenItBegan) {
  SearchState s;
  std::vector<std::string> seen;
  for (ResultCode r = FindFirstEntry(S("C:\\FILES\\*.*"), 32, s); r == 0; r = FindNextEntry(s)) {
    seen.push_back(T(s.name));
    fake::PutFile("C:\\FILES\\NEW" + std::to_string(seen.size()), "");  // never visited
    fake::RemoveFile("C:\\FILES\\README");                               // gone: passed over
  }
  EXPECT_EQ((std::vector<std::string>{"A.ZIP", "RO.TXT"}), seen);
  // Asking again after the end must give the same answer, not restart the search or fail
  // differently.
  EXPECT_EQ(kErrNoMoreFiles, FindNextEntry(s));
}

TEST_F(Fake, FaultsStrikeTheNthOperationOnce) {
  // The count covers opens for reading only: the first read is 1, the create between them is not
  // counted, the second read is 2 and gets 32. The read after that succeeds, as the fault is used
  // up.
  fake::FailOperation(fake::kOpen, 2, 32);
  fake::FailOperation(fake::kErase, 1, 5);
  SysHandle h;
  EXPECT_EQ(0, SysOpen(S("C:\\FILES\\A.ZIP"), kSysRead, h));
  SysClose(h);
  EXPECT_EQ(0, SysOpen(S("C:\\FILES\\A.ZIP"), kSysCreate, h));  // creating counts apart
  SysClose(h);
  EXPECT_EQ(32, SysOpen(S("C:\\FILES\\A.ZIP"), kSysRead, h));
  EXPECT_EQ(0, SysOpen(S("C:\\FILES\\A.ZIP"), kSysRead, h));
  SysClose(h);
  EXPECT_EQ(5, EraseFile(S("C:\\FILES\\README")));
  // The failed erase must have left README in place, or this second one could not succeed.
  EXPECT_EQ(0, EraseFile(S("C:\\FILES\\README")));
}

TEST_F(Fake, ProgramStartsAreRecorded) {
  fake::PutFile("C:\\FILES\\UNZIP.EXE", "");
  ConsoleWrite(S("before"));
  // With no handler set, the exact path decides: UNZIP.EXE is on the disk and gives 0, while UNZIP
  // gives 2 because no extension is tried.
  EXPECT_EQ(0, RunProgram(S("C:\\FILES\\UNZIP.EXE"), Args({"-o", "A.ZIP"}), kNoLimits));
  EXPECT_EQ(2, RunProgram(S("C:\\FILES\\UNZIP"), Args({}), kNoLimits));
  // Once set, the handler alone decides the result: X.EXE is not on the disk, yet its start gives
  // 8. Writing the program name into a file shows both what the handler received and that it can
  // change the disk.
  fake::OnRun([](const std::string& program, const std::string&) {
    fake::PutFile("FILE_ID.DIZ", program);
    return 8;
  });
  EXPECT_EQ(8, RunProgram(S("X.EXE"), Args({"p"}), kNoLimits));
  std::vector<fake::ProgramRun> runs = fake::Runs();
  // The start that failed with 2 is recorded as well, hence three.
  ASSERT_EQ(3u, runs.size());
  EXPECT_EQ("C:\\FILES\\UNZIP.EXE", runs[0].program);
  EXPECT_EQ("-o A.ZIP", runs[0].parameters);
  EXPECT_EQ((std::vector<std::string>{"-o", "A.ZIP"}), runs[0].arguments);
  EXPECT_EQ("before", runs[0].consoleBefore);
  EXPECT_EQ("X.EXE", fake::FileBytes("FILE_ID.DIZ"));
}

// Three children at once, or as many as the build lets run (the DOS program's one);
// a start beyond them is refused with 8 and not recorded.
TEST_F(Fake, StartedChildrenEndInTheOrderATestPicks) {
  const int running = kChildCapacity < 3 ? kChildCapacity : 3;
  fake::PutFile("C:\\UNZIP.EXE", "");
  // This start fails while there is still room, so it leaves a record with tag 9 but no running
  // child. That record is the extra 1 in the count of runs below.
  EXPECT_EQ(2, StartProgram(S("C:\\NONE.EXE"), Args({"x"}), 9, kNoLimits));  // recorded, never running
  for (int tag = 1; tag <= 3; ++tag)
    EXPECT_EQ(tag <= running ? 0 : kErrNoMemory, StartProgram(S("C:\\UNZIP.EXE"), Args({"n" + std::to_string(tag)}), tag, kNoLimits));
  EXPECT_EQ(running, fake::RunningChildren());
  std::string bodies;
  // Set only after the starts, so that those were judged by the disk alone; the bodies still run
  // through it, since it is called at WaitForChild.
  fake::OnRun([&](const std::string&, const std::string& parameters) {
    bodies += parameters + " ";  // a child's body runs when its end is taken
    return 0;
  });
  // With three running, the picks are index 2, then 1, then 0, which gives tags 3, 2, 1.
  fake::PickEndingChild([](size_t running) { return running - 1; });  // the youngest
  int tag = 0;
  std::vector<int> ended;
  while (WaitForChild(tag) == 0) ended.push_back(tag);
  EXPECT_EQ((running == 3 ? std::vector<int>{3, 2, 1} : std::vector<int>{1}), ended);
  EXPECT_EQ(running == 3 ? "n3 n2 n1 " : "n1 ", bodies);
  EXPECT_EQ(running, fake::PeakChildren());
  EXPECT_EQ(kErrNoChildren, WaitForChild(tag));
  std::vector<fake::ProgramRun> runs = fake::Runs();
  ASSERT_EQ(1u + running, runs.size());
  EXPECT_EQ(9, runs[0].tag);
  EXPECT_EQ("n1", runs[1].parameters);

  // The OnRun handler is still set and would by itself make both starts give 0, so the 11 shows
  // that OnStart takes precedence.
  fake::OnStart([](const std::string& program, const std::string&) {
    return program == "BAD.EXE" ? 11 : 0;
  });
  EXPECT_EQ(11, StartProgram(S("BAD.EXE"), Args({}), 1, kNoLimits));
  EXPECT_EQ(0, StartProgram(S("GOOD.EXE"), Args({}), 2, kNoLimits));
  EXPECT_EQ(1, fake::RunningChildren());
}

TEST_F(Fake, BlocksAndTheStop) {
  fake::LimitBlocks(2);
  void* a = nullptr;
  void* b = nullptr;
  // The pointers are declared outside the body because the third GetBlock stops it partway; the
  // two blocks already held must still be reachable to be freed.
  int code = fake::RunGuarded([&] {
    a = GetBlock(243);
    b = GetBlock(256);
    GetBlock(8);
  });
  EXPECT_EQ(kErrHeapOverflow, code);
  EXPECT_EQ(2, fake::BlocksHeld());
  EXPECT_EQ("Runtime error 203 at 0000:0000.\r\n", fake::Console());
  FreeBlock(a, 243);
  FreeBlock(b, 256);
  EXPECT_EQ(0, fake::BlocksHeld());
  // The limit of 2 still applies, but it counts blocks held now, not blocks ever taken, so this
  // body ends normally with -1.
  EXPECT_EQ(-1, fake::RunGuarded([] { FreeBlock(GetBlock(10), 10); }));
}

TEST_F(Fake, ArgumentsClockAndTitle) {
  fake::SetArguments({"C:\\FILES", "-BBS2DIZ"});
  EXPECT_EQ("C:\\FILES", T(ProgramArgument(1)));
  EXPECT_EQ("-BBS2DIZ", T(ProgramArgument(2)));
  // Arguments are numbered from 1, and a number past the last gives an empty string.
  EXPECT_EQ("", T(ProgramArgument(3)));
  // No SetClock here: the expected values are the ones Reset sets.
  DateReading d = CurrentDate();
  TimeReading t = CurrentTime();
  EXPECT_EQ(2024, d.year);
  EXPECT_EQ(3, d.month);
  EXPECT_EQ(7, d.day);
  EXPECT_EQ(4, d.weekday);  // a Thursday
  EXPECT_EQ(9, t.hour);
  EXPECT_EQ(5, t.minute);
  EXPECT_EQ(3, t.second);
  SetWindowTitle(S("kelmoor"));
  EXPECT_EQ("kelmoor", fake::WindowTitle());
}

}  // namespace
