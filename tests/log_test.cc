// log_test.cc — the activity log's line kinds, opening, rebinding and closing.
#include <gtest/gtest.h>

#include <string>

#include "area/area.h"
#include "config/tables.h"
#include "fake_platform.h"
#include "tests/testrun.h"
#include "log/log.h"
#include "tests/testutil.h"

namespace {

const std::string kBanner = "-= kelmoor =- [v0.1.W32]";

class LogTest : public ::testing::Test {
 protected:
  ::Run run{};  // the run under test, fresh in SetUp (::, as a test has a Run of its own)
  void SetUp() override {
    FreshRun(run);
    run.log.title = Str(kBanner.c_str());
  }
};

TEST_F(LogTest, LineKindsGiveTheSameBytesOnConsoleAndInFile) {
  fake::PutFile("kelmoor.log", "");
  OpenLog(run.log, S("kelmoor.log"));
  fake::ClearConsole();
  const std::string long240(240, 'x');
  struct Case {
    void (*op)(ActivityLog&, const ShortString&);
    std::string text, expected;
  } cases[] = {
      {LogLine, "X", kStamp + "X\r\n"},
      {LogLine, " [-] -> Parsing C:\\FILES\\", kStamp + " [-] -> Parsing C:\\FILES\\\r\n"},
      {LogPartial, " [-] -> searching for desc of A.ZIP", kStamp + " [-] -> searching for desc of A.ZIP"},
      {LogRawLine, " ....skip", " ....skip\r\n"},
      {LogText, " - ok", " - ok"},
      {LogRawLine, "", "\r\n"},
      {LogError, "File not found", kStamp + "[err] File not found\r\n"},
      // stamped lines are cut to 255 as a whole
      {LogLine, long240, kStamp + std::string(236, 'x') + "\r\n"},
      {LogError, long240, kStamp + "[err] " + std::string(230, 'x') + "\r\n"},
  };
  std::string expected;
  for (const Case& c : cases) {
    c.op(run.log, S(c.text));
    expected += c.expected;
  }
  EXPECT_EQ(fake::Console(), expected);
  CloseLog(run.log);
  EXPECT_EQ(fake::FileBytes("kelmoor.log"),
            kStamp + kBanner + ": started..\r\n" + expected + kStamp + "End..\r\n\r\n");
}

// Every stamped kind carries the stamp of the clock at its writing, and only those;
// the texts behind it are the same whatever the date.
TEST_F(LogTest, StampsFollowTheClockAndComeOffWhole) {
  fake::PutFile("kelmoor.log", "");
  fake::SetClock(1999, 12, 31, 23, 59, 58);
  OpenLog(run.log, S("kelmoor.log"));
  LogPartial(run.log, S(" [-] -> searching for desc of A.ZIP"));
  LogRawLine(run.log, S(" ....skip"));
  fake::SetClock(2000, 1, 1, 0, 0, 1);
  LogError(run.log, S("File X not found"));
  LogLine(run.log, S("12.34.56 78:90:12 is text"));
  CloseLog(run.log);
  const std::string unstamped = kBanner + ": started..\r\n" + " [-] -> searching for desc of A.ZIP ....skip\r\n" +
                                "[err] File X not found\r\n" + "12.34.56 78:90:12 is text\r\n" +
                                "End..\r\n\r\n";
  EXPECT_EQ(Unstamped(fake::FileBytes("kelmoor.log")), unstamped);
  EXPECT_EQ(Count(fake::FileBytes("kelmoor.log"), " 31.12.99 23:59:58 "), 2u);
  EXPECT_EQ(Count(fake::FileBytes("kelmoor.log"), " 01.01.00 00:00:01 "), 3u);
  EXPECT_EQ(Unstamped(fake::Console()), unstamped);
}

TEST_F(LogTest, DateUsesTheLastTwoDigitsOfTheYear) {
  fake::SetClock(2000, 1, 1, 0, 0, 0);
  EXPECT_EQ(std::string(DateText().ch, DateText().len), "01.01.00");
  fake::SetClock(2024, 12, 31, 23, 59, 58);
  EXPECT_EQ(std::string(DateText().ch, DateText().len), "31.12.24");
  EXPECT_EQ(std::string(TimeText().ch, TimeText().len), "23:59:58");
}

TEST_F(LogTest, FirstRunCreatesTheLogAndSecondRunAppends) {
  OpenLog(run.log, S("kelmoor.log"));
  LogLine(run.log, S("one"));
  CloseLog(run.log);
  const std::string first = kStamp + " * Made new log file\r\n" + kStamp + kBanner +
                            ": started..\r\n" + kStamp + "one\r\n" + kStamp + "End..\r\n\r\n";
  EXPECT_EQ(fake::FileBytes("kelmoor.log"), first);
  EXPECT_EQ(fake::Console(), first);

  run.log.unavailable = true;
  OpenLog(run.log, S("KELMOOR.LOG"));  // the same file, in other letter case
  CloseLog(run.log);
  EXPECT_EQ(fake::FileBytes("kelmoor.log"),
            first + kStamp + kBanner + ": started..\r\n" + kStamp + "End..\r\n\r\n");
}

TEST_F(LogTest, LogThatCannotBeMadeLeavesTheConsoleOnly) {
  OpenLog(run.log, S("C:\\NOWHERE\\RUN.LOG"));
  EXPECT_FALSE(IsLogOpen(run.log));
  LogLine(run.log, S("still shown"));
  CloseLog(run.log);  // writes nothing at all
  EXPECT_EQ(fake::Console(),
            kStamp + " ! I can't make log file!!!..\r\n" + kStamp + "still shown\r\n");
  EXPECT_TRUE(fake::Files().empty());
}

TEST_F(LogTest, DirectoryAsLogNameIsUnavailable) {
  fake::MakeDirectory("C:\\LOGS");
  OpenLog(run.log, S("C:\\LOGS"));
  EXPECT_FALSE(IsLogOpen(run.log));
}

TEST_F(LogTest, ReadOnlyExistingLogStopsTheRun) {
  fake::PutFile("kelmoor.log", "old\r\n", kAttrArchive | kAttrReadOnly);
  int stop = fake::RunGuarded([this] { OpenLog(run.log, S("kelmoor.log")); });
  EXPECT_EQ(stop, kErrAccessDenied);
  EXPECT_EQ(fake::FileBytes("kelmoor.log"), "old\r\n");
}

TEST_F(LogTest, AppendingReplacesAnEndOfFileCharacter) {
  fake::PutFile("kelmoor.log", std::string("old\r\n\x1a", 6));
  OpenLog(run.log, S("kelmoor.log"));
  CloseLog(run.log);
  EXPECT_EQ(fake::FileBytes("kelmoor.log"),
            "old\r\n" + kStamp + kBanner + ": started..\r\n" + kStamp + "End..\r\n\r\n");
}

TEST_F(LogTest, RebindingKeepsEveryLineOfTheEarlierFile) {
  OpenLog(run.log, S("FIRST.LOG"));
  LogLine(run.log, S("for the first"));
  OpenLog(run.log, S("SECOND.LOG"));
  LogLine(run.log, S("for the second"));
  CloseLog(run.log);
  // the earlier file gets no End.., but nothing written to it is lost
  EXPECT_EQ(fake::FileBytes("FIRST.LOG"), kStamp + " * Made new log file\r\n" + kStamp +
                                              kBanner + ": started..\r\n" + kStamp +
                                              "for the first\r\n");
  EXPECT_EQ(fake::FileBytes("SECOND.LOG"), kStamp + " * Made new log file\r\n" + kStamp +
                                               kBanner + ": started..\r\n" + kStamp +
                                               "for the second\r\n" + kStamp + "End..\r\n\r\n");
}

TEST_F(LogTest, RebindingToTheSameFileLosesNothing) {
  OpenLog(run.log, S("RUN.LOG"));
  LogLine(run.log, S("before"));
  OpenLog(run.log, S("run.log"));
  CloseLog(run.log);
  EXPECT_EQ(fake::FileBytes("RUN.LOG"), kStamp + " * Made new log file\r\n" + kStamp + kBanner +
                                            ": started..\r\n" + kStamp + "before\r\n" + kStamp +
                                            kBanner + ": started..\r\n" + kStamp +
                                            "End..\r\n\r\n");
}

TEST_F(LogTest, FailedLogWriteStopsTheRunAtTheClose) {
  OpenLog(run.log, S("kelmoor.log"));
  fake::FailOperation(fake::kWrite, 1, kErrWrite);
  int stop = fake::RunGuarded([this] {
    LogLine(run.log, S("lost"));
    CloseLog(run.log);
  });
  EXPECT_EQ(stop, kErrWrite);
}

TEST_F(LogTest, FailedCloseOfTheEarlierLogStopsTheRun) {
  OpenLog(run.log, S("FIRST.LOG"));
  fake::FailOperation(fake::kClose, 1, kErrWrite);
  EXPECT_EQ(fake::RunGuarded([this] { OpenLog(run.log, S("SECOND.LOG")); }), kErrWrite);
}

// A run that ended in mid-line (killed, or stopped where the log could not take
// its message) must not glue the next run's start line onto that line.
TEST_F(LogTest, RunOpeningALogWithAnUnfinishedLastLineBeginsOnANewLine) {
  const std::string start = kStamp + kBanner + ": started..\r\n";
  struct Case {
    std::string before, kept;
  } cases[] = {
      {"", ""},
      {"old\r\n", "old\r\n"},
      {"old\r\n\r\n", "old\r\n\r\n"},
      {" 07.03.24 09:05:03  [-] -> Searching for desc of A.ZIP",
       " 07.03.24 09:05:03  [-] -> Searching for desc of A.ZIP\r\n"},
      {"old\r", "old\r\n"},              // a lone CR gets its LF
      // LF ends a line in the 32-bit builds; where a CR alone ends one (the DOS program)
      // it is an ordinary character, and the line is ended.
      {"old\n", kCrAloneEndsLine ? "old\n\r\n" : "old\n"},
      {std::string("half\x1a" "junk", 9), "half\r\n"},   // after the cut at character 26
      {std::string("old\r\n\x1a", 6), "old\r\n"},
  };
  for (const Case& c : cases) {
    FreshRun(run);
    run.log.title = Str(kBanner.c_str());
    fake::PutFile("kelmoor.log", c.before);
    OpenLog(run.log, S("kelmoor.log"));
    CloseLog(run.log);
    EXPECT_EQ(fake::FileBytes("kelmoor.log"), c.kept + start + kStamp + "End..\r\n\r\n") << c.before;
  }
}

// A begun line is in the file before a program starts, so a run killed while the
// program runs shows what it was working on. (Where runs share a log, every
// finished line goes out at its end as well; the fake keeps its log buffered.)
TEST_F(LogTest, BegunLineIsWrittenOutBeforeAProgramStarts) {
  OpenLog(run.log, S("kelmoor.log"));
  const std::string made = kStamp + " * Made new log file\r\n" + kStamp + kBanner + ": started..\r\n";
  LogLine(run.log, S(" [-] -> Parsing C:\\FILES\\"));
  LogPartial(run.log, S(" [-] -> Searching for desc of A.ZIP"));
  WriteOutLog(run.log);
  const std::string begun = made + kStamp + " [-] -> Parsing C:\\FILES\\\r\n" + kStamp +
                            " [-] -> Searching for desc of A.ZIP";
  EXPECT_EQ(fake::FileBytes("kelmoor.log"), begun);
  LogRawLine(run.log, S(" - ok"));
  CloseLog(run.log);
  EXPECT_EQ(fake::FileBytes("kelmoor.log"), begun + " - ok\r\n" + kStamp + "End..\r\n\r\n");
}

// A program start writes the begun line out first.
TEST_F(LogTest, StartingAnArchiverWritesTheBegunLineOut) {
  fake::MakeDirectory("C:\\");
  fake::PutFile("C:\\UNZIP.EXE", "MZ");
  OpenLog(run.log, S("kelmoor.log"));
  LogPartial(run.log, S(" [-] -> Searching for desc of A.ZIP"));
  std::string atStart;
  fake::OnRun([&atStart](const std::string&, const std::string&) {
    atStart = fake::FileBytes("kelmoor.log");
    return ResultCode(0);
  });
  AddArchiverEntry(run.dearchivers, S("DEARCHIVER C:\\UNZIP.EXE zip \"@File\""));
  Places places{};
  ShortString failure;
  EXPECT_EQ(0, StartArchiver(run, places, *run.dearchivers.entry[0], false, S("A.ZIP"), -1, failure));
  EXPECT_EQ(atStart, kStamp + " * Made new log file\r\n" + kStamp + kBanner + ": started..\r\n" + kStamp +
                         " [-] -> Searching for desc of A.ZIP");
}

// A start that fails is told where the call says: on the console only (the log's
// line stays open for its outcome), as a stamped line or as an error line.
TEST_F(LogTest, FailedArchiverStartIsToldAsTheCallChooses) {
  const std::string begun = kStamp + " [-] -> Searching for desc of A.ZIP";
  const std::string failed = "File C:\\NONE.EXE not found";
  struct Case {
    FailureReport how;
    std::string console, log;  // after the begun line
  } cases[] = {
      {kReportOnConsole, failed + "\r\n", ""},
      {kReportAsLine, kStamp + failed + "\r\n", kStamp + failed + "\r\n"},
      {kReportAsError, kStamp + "[err] " + failed + "\r\n", kStamp + "[err] " + failed + "\r\n"},
  };
  for (const Case& c : cases) {
    FreshRun(run);
    fake::MakeDirectory("C:\\");  // the program's directory is there, the program not
    run.log.title = Str(kBanner.c_str());
    OpenLog(run.log, S("kelmoor.log"));
    LogPartial(run.log, S(" [-] -> Searching for desc of A.ZIP"));
    fake::ClearConsole();
    AddArchiverEntry(run.dearchivers, S("DEARCHIVER C:\\NONE.EXE zip \"@File\""));
    EXPECT_FALSE(run.log.errorTold);
    Places places{};
    ShortString failure;
    EXPECT_EQ(kErrFileNotFound, StartArchiver(run, places, *run.dearchivers.entry[0], false, S("A.ZIP"), -1, failure))
        << c.how;
    ReportFailure(run.log, c.how, failure);
    EXPECT_TRUE(run.log.errorTold) << c.how;  // however told, the run did not do its work
    EXPECT_EQ(fake::Console(), c.console) << c.how;
    LogRawLine(run.log, S(" - end"));
    CloseLog(run.log);
    std::string log = fake::FileBytes("kelmoor.log");
    EXPECT_NE(log.find(begun + c.log + " - end\r\n"), std::string::npos) << c.how << "\n" << log;
  }
}

// Which lines count as an error told, whether a log is open or not: the error line
// and the log that cannot be made, not the plain lines.
TEST_F(LogTest, ErrorsToldAreRecordedWithOrWithoutALog) {
  struct Case {
    const char* label;
    bool open;                       // a log file is open
    void (*tell)(ActivityLog& log);
    bool told;
  } cases[] = {
      {"error line", true, [](ActivityLog& log) { LogError(log, S("x")); }, true},
      {"error line, console only", false, [](ActivityLog& log) { LogError(log, S("x")); }, true},
      {"log not made", false, [](ActivityLog& log) { OpenLog(log, S("C:\\NOSUCH\\RUN.LOG")); }, true},
      {"plain lines", true, [](ActivityLog& log) {
         LogLine(log, S("x"));
         LogPartial(log, S("y"));
         LogText(log, S(" - not found"));
         LogRawLine(log, S(""));
       }, false},
      {"log made", false, [](ActivityLog& log) { OpenLog(log, S("other.log")); }, false},
  };
  for (const Case& c : cases) {
    FreshRun(run);
    run.log.title = Str(kBanner.c_str());
    if (c.open) OpenLog(run.log, S("kelmoor.log"));
    EXPECT_FALSE(run.log.errorTold) << c.label;
    c.tell(run.log);
    EXPECT_EQ(run.log.errorTold, c.told) << c.label;
  }
}

// The run-time error stop's message ends the log's open line, as on the console,
// or stands on a line of its own; where the log cannot take it the stop still ends the run.
TEST_F(LogTest, RunTimeErrorStopEndsTheLogLineWithItsMessage) {
  const std::string message = "Runtime error 2 at 0000:0000.\r\n";
  const std::string opened = kStamp + kBanner + ": started..\r\n";
  struct Case {
    const char* label;
    void (*before)(::Run& run);
    std::string logged;
  } cases[] = {
      {"open line", [](::Run& run) { LogPartial(run.log, S(" [-] -> searching for desc of C:\\F\\A.ZIP")); },
       opened + kStamp + " [-] -> searching for desc of C:\\F\\A.ZIP" + message},
      {"after a whole line", [](::Run& run) { LogLine(run.log, S(" [-] -> Parsing C:\\F\\")); },
       opened + kStamp + " [-] -> Parsing C:\\F\\\r\n" + message},
      {"log full", [](::Run& run) {
         LogPartial(run.log, S(" [-] -> x"));
         fake::FailOperation(fake::kWrite, 1, kErrWrite);
         fake::FailOperation(fake::kWrite, 2, kErrWrite);
       },
       ""},  // nothing of the buffered lines could go out, and the stop still ends the run
  };
  for (const Case& c : cases) {
    FreshRun(run);
    run.log.title = Str(kBanner.c_str());
    fake::PutFile("kelmoor.log", "");
    OpenLog(run.log, S("kelmoor.log"));
    fake::ClearConsole();
    c.before(run);
    EXPECT_EQ(fake::RunGuarded([] { RunError(kErrFileNotFound); }), kErrFileNotFound) << c.label;
    EXPECT_EQ(fake::FileBytes("kelmoor.log"), c.logged) << c.label;
    EXPECT_EQ(fake::Console().substr(fake::Console().size() - message.size()), message) << c.label;
  }
  // no log open: the console only
  FreshRun(run);
  OpenLog(run.log, S("C:\\NOWHERE\\RUN.LOG"));
  EXPECT_EQ(fake::RunGuarded([] { RunError(kErrWrite); }), kErrWrite);
  EXPECT_EQ(fake::Files().size(), 0u);
}

}  // namespace
