// stop_test.cc — whole runs that end early: a stop asked for from outside, and what the log holds after the run-time error stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver.h"
#include "fake_platform.h"
#include "tests/testrun.h"
#include "platform/sys.h"
#include "tests/testutil.h"

namespace {

const std::string kMade = kStamp + " * Made new log file\r\n";
const std::string kStarted = kStamp + kProgramBanner + ": started..\r\n";
const std::string kEnd = kStamp + "End..\r\n\r\n";
const std::string kStopped = kStamp + " ! Stopped on request, the run ends here..\r\n";
const std::string kList = "OLD.ZIP       An old archive\r\n";
const int kTerm = 143;  // what a layer answers after a termination signal

// The programs of the runs: the dearchiver extracts "desc of NAME" for every
// archive; a stop is asked for while the stopAt-th program runs (0: never).
struct Programs {
  int started = 0;
  int stopAt = 0;
};

void Install(Programs& p) {
  fake::OnRun([&p](const std::string& program, const std::string& parameters) {
    ++p.started;
    if (program == "C:\\UNZIP.EXE") {
      std::string name = parameters.substr(parameters.rfind('\\') + 1);
      fake::PutFile("C:\\TMP\\file_id.diz", "desc of " + name + "\r\n");
    }
    if (p.started == p.stopAt) fake::RequestStop(kTerm);
    return ResultCode(0);
  });
}

// One run of the program; the code it ended with (0 at its normal end).
int RunWith(const std::vector<std::string>& arguments) {
  fake::SetArguments(arguments);
  ResetFileLayer();  // as a new process: nothing open, nothing pending, nothing in flight
  StartQueue();
  int result = 99;
  int stop = fake::RunGuarded([&result] { result = KelmoorMain(); });
  return stop == -1 ? result : stop;
}

class StopTest : public ::testing::Test {
 protected:
  ::Run run{};  // the run under test, fresh in SetUp (::, as a test has a Run of its own)
  void SetUp() override {
    FreshRun(run);
    fake::MakeDirectory("C:\\F");
    fake::MakeDirectory("C:\\TMP");
    fake::PutFile("C:\\UNZIP.EXE", "MZ");
    fake::PutFile("C:\\ZIP.EXE", "MZ");
    fake::PutFile("C:\\F\\A.ZIP", "PK");
    fake::PutFile("C:\\F\\B.ZIP", "PK");
    fake::PutFile("kelmoor.cfg",
                  Lines({"TMPDIR C:\\TMP\\", "DEARCHIVER C:\\UNZIP.EXE zip \"@File\"",
                         "ARCHIVER C:\\ZIP.EXE zip \"@File\"", "SKIPFILE files.bbs"}));
  }
};

TEST_F(StopTest, Diz2BbsStopsAfterTheRunningDearchiverAndTakesNothingItLeft) {
  fake::PutFile("C:\\F\\files.bbs", kList);
  Programs programs;
  programs.stopAt = 1;
  Install(programs);
  EXPECT_EQ(RunWith({"C:\\F\\"}), kTerm);
  EXPECT_TRUE(fake::Ended());
  EXPECT_EQ(fake::Runs().size(), 1u);  // no program starts after the request
  EXPECT_EQ(fake::FileBytes("C:\\F\\files.bbs"), kList);  // a dearchiver stopped by the same
                                                          // signal may have left half a file
  EXPECT_EQ(fake::FileBytes("kelmoor.log"),
            kMade + kStarted + kStamp + " [-] -> Parsing C:\\F\\\r\n" + kStamp +
                " [-] -> Searching for desc of A.ZIP\r\n" + kStopped + kEnd);
  // Without an index of the snapshot (kIndexBlocks 0, the DOS program) the snapshot is
  // read as the pass goes, so it is open still when the stop ends the process.
  EXPECT_EQ(fake::OpenHandles(), kIndexBlocks == 0 ? 1 : 0);

  // the next run imports both archives, each once
  fake::RequestStop(0);
  programs.stopAt = 0;
  EXPECT_EQ(RunWith({"C:\\F\\"}), 0);
  EXPECT_EQ(fake::FileBytes("C:\\F\\files.bbs"),
            kList + "A.ZIP" + B(10) + "desc of A.ZIP\r\n" + "B.ZIP" + B(10) + "desc of B.ZIP\r\n");
}

TEST_F(StopTest, Bbs2DizStartsNoProgramAfterTheRequest) {
  fake::PutFile("C:\\F\\files.bbs", "A.ZIP         first\r\nB.ZIP         second\r\n");
  // programs per archive: the presence check's dearchiver, then the archiver
  struct Case {
    int stopAt;
    size_t runs;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}};
  for (const Case& c : cases) {
    SetUp();
    fake::PutFile("C:\\F\\files.bbs", "A.ZIP         first\r\nB.ZIP         second\r\n");
    Programs programs;
    programs.stopAt = c.stopAt;
    fake::OnRun([&programs](const std::string&, const std::string&) {
      if (++programs.started == programs.stopAt) fake::RequestStop(kTerm);
      return ResultCode(0);  // nothing extracted: no archive has a description yet
    });
    EXPECT_EQ(RunWith({"C:\\F\\", "-bbs2diz"}), kTerm) << c.stopAt;
    EXPECT_EQ(fake::Runs().size(), c.runs) << c.stopAt;
    std::string log = fake::FileBytes("kelmoor.log");
    EXPECT_EQ(log.substr(log.size() - (kStopped + kEnd).size()), kStopped + kEnd) << log;
    EXPECT_EQ(Count(log, "\r\n" + kStopped), 1u) << log;  // a whole line of its own
    EXPECT_EQ(fake::FileBytes("C:\\F\\files.bbs"), "A.ZIP         first\r\nB.ZIP         second\r\n");
  }
}

// A stop that comes while programs run ends them (kErrStopped from the layer): the run
// ends as at any stop, one at a time and side by side, taking in nothing they left.
TEST_F(StopTest, ProgramsEndedByAStopLeaveNothingTakenIn) {
  const std::string list = "A.ZIP         first\r\nB.ZIP         second\r\n";
  for (int jobs : {1, 4})
    for (bool bbs2diz : {false, true}) {
      SetUp();
      fake::PrivateScratch(true);
      fake::PutFile("C:\\F\\C.ZIP", "PK");
      fake::PutFile("C:\\F\\files.bbs", list);
      fake::PutFile("kelmoor.cfg", Lines({"JOBS " + std::to_string(jobs), "TMPDIR C:\\TMP\\", "SKIPFILE files.bbs",
                                          "DEARCHIVER C:\\UNZIP.EXE zip \"@File @tmpDir\"",
                                          "ARCHIVER C:\\ZIP.EXE zip \"-j @File @FDiz\""}));
      fake::OnRun([](const std::string& program, const std::string& parameters) {
        std::vector<std::string> args = SplitArguments(parameters);
        if (program == "C:\\UNZIP.EXE") fake::PutFile(args.back() + "file_id.diz", "half a desc");
        fake::RequestStop(kTerm);
        return ResultCode(kErrStopped);
      });
      std::string what = "JOBS " + std::to_string(jobs) + (bbs2diz ? " BBS2DIZ" : " DIZ2BBS");
      EXPECT_EQ(RunWith(bbs2diz ? std::vector<std::string>{"C:\\F\\", "-bbs2diz"} : std::vector<std::string>{"C:\\F\\"}),
                kTerm) << what;
      EXPECT_EQ(fake::FileBytes("C:\\F\\files.bbs"), list) << what;
      for (const char* archive : {"C:\\F\\A.ZIP", "C:\\F\\B.ZIP", "C:\\F\\C.ZIP"})
        EXPECT_EQ(fake::FileBytes(archive), "PK") << what;
      for (const fake::ProgramRun& r : fake::Runs()) EXPECT_EQ(r.program, "C:\\UNZIP.EXE") << what;
      std::string log = fake::FileBytes("kelmoor.log");
      EXPECT_EQ(log.substr(log.size() - (kStopped + kEnd).size()), kStopped + kEnd) << what << log;
      EXPECT_EQ(Count(log, kStopped), 1u) << what;
      EXPECT_EQ(Count(log, "[err]"), 0u) << what << log;  // a stop, not a program left
      EXPECT_TRUE(fake::ScratchDirectories().empty()) << what;
    }
}

TEST_F(StopTest, RequestBeforeAnyFileEndsTheRunAtTheFirstFile) {
  fake::RequestStop(130);
  EXPECT_EQ(RunWith({"C:\\F\\"}), 130);
  EXPECT_EQ(fake::Runs().size(), 0u);
  EXPECT_EQ(fake::FileBytes("kelmoor.log"),
            kMade + kStarted + kStamp + " [-] -> Parsing C:\\F\\\r\n" + kStopped + kEnd);
  EXPECT_EQ(fake::Console(), fake::FileBytes("kelmoor.log"));
}

// BBS2DIZ on a directory without a list ends with the run-time error stop: the
// log's open line gets the stop's message, and the next run starts on a line of its own.
TEST_F(StopTest, RunTimeErrorStopReachesTheLogAndTheNextRunStartsANewLine) {
  fake::OnRun([](const std::string&, const std::string&) { return ResultCode(0); });  // none found
  EXPECT_EQ(RunWith({"C:\\F\\", "-bbs2diz"}), kErrFileNotFound);
  const std::string open = kMade + kStarted + kStamp + " [-] -> Parsing C:\\F\\\r\n" + kStamp +
                           " [-] -> searching for desc of C:\\F\\A.ZIP";
  const std::string first = open + "Runtime error 2 at 0000:0000.\r\n";
  EXPECT_EQ(fake::FileBytes("kelmoor.log"), first);
  EXPECT_EQ(fake::Console(), first);

  fake::PutFile("kelmoor.log", open);  // as a kill leaves it
  fake::PutFile("kelmoor.cfg", "");
  EXPECT_EQ(RunWith({}), 0);
  EXPECT_EQ(fake::FileBytes("kelmoor.log"), open + "\r\n" + kStarted + kEnd);
}

}  // namespace
