// driver_test.cc — whole runs: run modes, the log of a run, SELFLOG around sections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "config/tables.h"
#include "driver/driver.h"
#include "fake_platform.h"
#include "tests/testrun.h"
#include "log/log.h"
#include "tests/testutil.h"

namespace {

const std::string kMade = kStamp + " * Made new log file\r\n";
const std::string kStarted = kStamp + kProgramBanner + ": started..\r\n";
const std::string kEnd = kStamp + "End..\r\n\r\n";

int RunKelmoor() {
  int result = 99;
  int stop = fake::RunGuarded([&result] { result = KelmoorMain(); });
  EXPECT_EQ(stop, -1) << fake::Console();
  return result;
}

class DriverTest : public ::testing::Test {
 protected:
  ::Run run{};  // the run under test, fresh in SetUp (::, as a test has a Run of its own)
  // Every search the core starts it also ends (a stop ends the program instead).
  void TearDown() override {
    if (!fake::Stopped()) EXPECT_EQ(0, fake::OpenSearches()) << "searches left open";
  }

  void SetUp() override {
    FreshRun(run);
    // each directory holds an archive and a description list (BBS2DIZ stops without one)
    for (const std::string d : {"C:\\FILES\\", "A\\", "B\\"}) {
      fake::MakeDirectory(d);
      fake::PutFile(d + "ARC.ZIP", "PK");
      fake::PutFile(d + "files.bbs", "OLD.ZIP       An old archive\r\n");
    }
    fake::MakeDirectory("C:\\LOG");
  }
};

TEST_F(DriverTest, RunWithoutConfigurationOrArguments) {
  EXPECT_EQ(RunKelmoor(), 0);
  EXPECT_EQ(fake::FileBytes("kelmoor.log"), kMade + kStarted + kEnd);
  EXPECT_EQ(fake::Console(), kMade + kStarted + kEnd);
  EXPECT_EQ(fake::Runs().size(), 0u);

  // the next run appends after the empty line
  fake::ClearConsole();
  EXPECT_EQ(RunKelmoor(), 0);
  EXPECT_EQ(fake::FileBytes("kelmoor.log"), kMade + kStarted + kEnd + kStarted + kEnd);
}

TEST_F(DriverTest, SingleDirectoryModeChoosesTheDirection) {
  struct Case {
    std::vector<std::string> arguments;
    std::string passes;
  } cases[] = {
      {{"C:\\FILES\\", "-bbs2diz"}, "B:C:\\FILES\\ "},
      {{"C:\\FILES\\", "-BBS2DIZ"}, "B:C:\\FILES\\ "},
      {{"C:\\FILES\\", "-BbS2dIz"}, "B:C:\\FILES\\ "},
      {{"C:\\FILES\\"}, "D:C:\\FILES\\ "},
      {{"C:\\FILES\\", ""}, "D:C:\\FILES\\ "},
      {{"c:\\files\\", "-BBS2DIZ"}, "B:c:\\files\\ "},  // the directory is taken as typed
  };
  for (const Case& c : cases) {
    fake::RemoveFile("kelmoor.log");
    fake::ClearConsole();
    fake::SetArguments(c.arguments);
    EXPECT_EQ(RunKelmoor(), 0);
    EXPECT_EQ(PassesIn(fake::Console()), c.passes) << c.arguments[0];
    EXPECT_EQ(fake::FileBytes("kelmoor.log"), fake::Console()) << c.arguments[0];
    EXPECT_EQ(fake::Console().rfind(kEnd), fake::Console().size() - kEnd.size());
  }
}

TEST_F(DriverTest, SingleDirectoryModeTakesEveryKeyLineAndRunsNoSection) {
  fake::PutFile("kelmoor.cfg", Lines({
      "DESCPOS 20",
      "[BBS2DIZ]", "A\\", "FILESBBS files.lst",
      "[DIZ2BBS]", "B\\", "DEARCHIVER UNPACK.EXE ZIP \"e @File\"",
      "[END]", "MAXDESCLEN 60",
  }));
  fake::PutFile("UNPACK.EXE", "");
  fake::SetArguments({"C:\\FILES\\"});
  EXPECT_EQ(RunKelmoor(), 0);
  EXPECT_EQ(PassesIn(fake::Console()), "D:C:\\FILES\\ ");
  // the pass saw the dearchiver written below the sections
  ASSERT_EQ(fake::Runs().size(), 1u);
  EXPECT_EQ(fake::Runs()[0].parameters, "e C:\\FILES\\ARC.ZIP");
  EXPECT_EQ(fake::FileBytes("kelmoor.log").substr(0, kMade.size() + kStarted.size()), kMade + kStarted);
  // the same configuration read into a run of the test's own, as the driver reads it
  run.commandLineDirectory = S("C:\\FILES\\");
  fake::ClearConsole();
  EXPECT_EQ(ReadConfiguration(run), 0);
  EXPECT_EQ(fake::Console(), "");  // no section ran
  EXPECT_EQ(run.settings.DESCPOS, 20);
  EXPECT_EQ(run.settings.MAXDESCLEN, 60);
  EXPECT_EQ(std::string(run.settings.FILESBBS.ch, run.settings.FILESBBS.len), "files.lst");
  EXPECT_EQ(run.dearchivers.count, 1);
}

TEST_F(DriverTest, SectionModeRunsTheSectionsAndNothingElse) {
  fake::PutFile("kelmoor.cfg", Lines({"[BBS2DIZ]", "A\\", "[DIZ2BBS]", "B\\"}));
  EXPECT_EQ(RunKelmoor(), 0);
  const std::string log = fake::FileBytes("kelmoor.log");
  EXPECT_EQ(PassesIn(log), "B:A\\ D:B\\ ");
  EXPECT_EQ(log.substr(0, kMade.size() + kStarted.size()), kMade + kStarted);
  EXPECT_EQ(log.substr(log.size() - kEnd.size()), kEnd);
  EXPECT_EQ(fake::Console(), log);
}

TEST_F(DriverTest, SelflogAboveTheSectionsTakesTheWholeRun) {
  fake::PutFile("kelmoor.cfg", Lines({"SELFLOG C:\\LOG\\RUN.LOG", "[DIZ2BBS]", "B\\"}));
  EXPECT_EQ(RunKelmoor(), 0);
  EXPECT_FALSE(fake::HasFile("kelmoor.log"));
  const std::string log = fake::FileBytes("C:\\LOG\\RUN.LOG");
  EXPECT_EQ(log.substr(0, kMade.size() + kStarted.size()), kMade + kStarted);
  EXPECT_EQ(PassesIn(log), "D:B\\ ");
  EXPECT_EQ(log.substr(log.size() - kEnd.size()), kEnd);
  EXPECT_EQ(log.find("started..", kMade.size() + kStarted.size()), std::string::npos);  // opened once
}

TEST_F(DriverTest, SelflogBelowASectionMovesTheRestOfTheRun) {
  fake::PutFile("kelmoor.cfg", Lines({"[DIZ2BBS]", "A\\", "[END]", "SELFLOG C:\\LOG\\RUN.LOG",
                                      "[DIZ2BBS]", "B\\"}));
  EXPECT_EQ(RunKelmoor(), 0);
  const std::string first = fake::FileBytes("kelmoor.log");
  const std::string second = fake::FileBytes("C:\\LOG\\RUN.LOG");
  EXPECT_EQ(first.substr(0, kMade.size() + kStarted.size()), kMade + kStarted);
  EXPECT_EQ(PassesIn(first), "D:A\\ ");
  EXPECT_EQ(first.find("End.."), std::string::npos);
  EXPECT_EQ(second.substr(0, kMade.size() + kStarted.size()), kMade + kStarted);
  EXPECT_EQ(PassesIn(second), "D:B\\ ");
  EXPECT_EQ(second.substr(second.size() - kEnd.size()), kEnd);
  EXPECT_EQ(fake::Console(), first + second);
}

TEST_F(DriverTest, UnavailableLogIsTriedAgainAndTheRunGoesOn) {
  fake::PutFile("kelmoor.cfg", Lines({"SELFLOG C:\\MISSING\\RUN.LOG", "[DIZ2BBS]", "B\\"}));
  EXPECT_EQ(RunKelmoor(), kExitErrorTold);  // the run kept no record
  const std::string console = fake::Console();
  const std::string cannot = kStamp + " ! I can't make log file!!!..\r\n";
  // at the SELFLOG line, at the header and once more after the configuration
  EXPECT_EQ(console.substr(0, 2 * cannot.size()), cannot + cannot);
  EXPECT_EQ(console.substr(console.size() - cannot.size()), cannot);
  EXPECT_EQ(PassesIn(console), "D:B\\ ");
  EXPECT_EQ(console.find("End.."), std::string::npos);
  EXPECT_EQ(console.find("started.."), std::string::npos);
}

// The exit status: 0 when the run did all its work; 1 when it told any error, in
// the log or (the presence check's failed start, a log it cannot make) on the
// console only; the run-time error stop's number; 128 + the signal's number.
TEST_F(DriverTest, ExitStatusTellsWhetherTheRunDidAllItsWork) {
  const std::string unpack = "DEARCHIVER UNPACK.EXE ZIP \"e @File\"";
  const std::string pack = "ARCHIVER PACK.EXE ZIP \"a @File\"";
  struct Case {
    const char* label;
    std::vector<std::string> cfg, arguments;
    int status;
    const char* told;  // on the console; "" for nothing in particular
  } cases[] = {
      {"clean DIZ2BBS", {unpack}, {"A\\"}, 0, ""},
      {"clean BBS2DIZ", {unpack, pack}, {"A\\", "-BBS2DIZ"}, 0, ""},
      {"clean sections", {unpack, "[DIZ2BBS]", "A\\", "[BBS2DIZ]", "B\\"}, {}, 0, ""},
      {"field over 80", {"ARCHIVER " + std::string(81, 'P') + " ZIP \"a\""}, {}, 1,
       "[err] Field longer than 80 characters, line ignored: "},
      {"missing directory", {}, {"NOSUCH\\"}, 1, "[err] Directory NOSUCH\\ not found"},
      {"dearchiver not started, DIZ2BBS", {"DEARCHIVER MISSING.EXE ZIP \"e @File\""}, {"A\\"}, 1,
       "[err] File MISSING.EXE not found"},
      {"dearchiver not started, presence check (console only)",
       {"DEARCHIVER MISSING.EXE ZIP \"e @File\"", pack}, {"A\\", "-BBS2DIZ"}, 1,
       "searching for desc of A\\ARC.ZIPFile MISSING.EXE not found\r\n"},
      {"archiver not started (a plain line)", {unpack, "ARCHIVER MISSING.EXE ZIP \"a @File\""},
       {"A\\", "-BBS2DIZ"}, 1, " File MISSING.EXE not found\r\n"},
      {"log not made, nothing else", {"SELFLOG C:\\NOSUCH\\RUN.LOG", unpack}, {"A\\"}, 1,
       " ! I can't make log file!!!.."},
      {"a section after an error: still 1", {"[DIZ2BBS]", "NOSUCH\\", "A\\"}, {}, 1, "[err] "},
  };
  for (const Case& c : cases) {
    SetUp();
    fake::PutFile("UNPACK.EXE", "");
    fake::PutFile("PACK.EXE", "");
    fake::PutFile("kelmoor.cfg", Lines(c.cfg));
    fake::SetArguments(c.arguments);
    EXPECT_EQ(RunKelmoor(), c.status) << c.label << "\n" << fake::Console();
    EXPECT_NE(fake::Console().find(c.told), std::string::npos) << c.label << "\n" << fake::Console();
    EXPECT_EQ(fake::ErrorOutput(), "") << c.label;  // standard error is for refused arguments
  }
  // The presence check's failed start never reaches the log, yet counts.
  EXPECT_EQ(Count(fake::FileBytes("kelmoor.log"), "MISSING.EXE"), 0u);

  // The run-time error stop keeps its number: a BBS2DIZ directory without its list
  // is 2 (a stop asked for keeps 128 + the signal's number: stop_test).
  SetUp();
  fake::RemoveFile("A\\files.bbs");
  fake::SetArguments({"A\\", "-BBS2DIZ"});
  EXPECT_EQ(fake::RunGuarded([] { KelmoorMain(); }), kErrFileNotFound);
  EXPECT_TRUE(fake::Stopped());
}

// --help, -h, /?, --version and -V answer on standard output before anything is
// read: the configuration below would open its log at once if it were read.
TEST_F(DriverTest, HelpAndVersionReadNothingAndWriteNoLog) {
  fake::PutFile("kelmoor.cfg", Lines({"SELFLOG C:\\LOG\\RUN.LOG", "[DIZ2BBS]", "A\\"}));
  const std::string banner = kProgramBanner + "\r\n";
  struct Case {
    std::vector<std::string> arguments;
    bool help;
  } cases[] = {
      {{"--help"}, true}, {{"-h"}, true}, {{"/?"}, true}, {{"--help", "-BBS2DIZ"}, true},
      {{"--version"}, false}, {{"-V"}, false},
  };
  for (const Case& c : cases) {
    fake::ClearConsole();
    fake::SetArguments(c.arguments);
    EXPECT_EQ(RunKelmoor(), 0) << c.arguments[0];
    EXPECT_FALSE(fake::HasFile("kelmoor.log")) << c.arguments[0];
    EXPECT_FALSE(fake::HasFile("C:\\LOG\\RUN.LOG")) << c.arguments[0];
    EXPECT_EQ(fake::Runs().size(), 0u);
    const std::string out = fake::Console();
    EXPECT_EQ(out.substr(0, banner.size()), banner) << c.arguments[0];
    if (!c.help) {
      EXPECT_EQ(out, banner);
      continue;
    }
    // the two run modes, the files and where they are, the exit codes, the options
    for (const char* fact : {"kelmoor DIRECTORY\\ ", "-BBS2DIZ", "kelmoor.cfg", "current directory",
                             "kelmoor.log", "SELFLOG", "Exit status", "Runtime error", "--help",
                             " -h", "/?", "--version", "-V"})
      EXPECT_NE(out.find(fact), std::string::npos) << fact;
    size_t start = 0, end;
    while ((end = out.find("\r\n", start)) != std::string::npos) {  // fits an 80-column console
      EXPECT_LE(end - start, 79u) << out.substr(start, end - start);
      start = end + 2;
    }
    EXPECT_EQ(start, out.size());
  }
}

// Arguments it does not take: a line saying why and the usage on standard error,
// exit status 2, and nothing read or written. Read, the configuration would open
// its log at once; each directory holds an archive a pass would work on.
TEST_F(DriverTest, ArgumentsItDoesNotTakeAreRefusedBeforeAnythingIsRead) {
  fake::PutFile("kelmoor.cfg", Lines({"SELFLOG C:\\LOG\\RUN.LOG", "DEARCHIVER UNPACK.EXE ZIP \"e @File\""}));
  fake::PutFile("UNPACK.EXE", "");
  fake::PutFile("-BBS2DIZ.ZIP", "PK");  // what a pass on the text -BBS2DIZ would find
  fake::SetArguments({"--help"});
  RunKelmoor();
  const std::string help = fake::Console();
  const std::string usage = help.substr(help.find("\r\n") + 2);  // without the banner
  const std::vector<std::string> files = fake::Files();
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"-"}, "unknown option -"},
      {{"--HELP"}, "unknown option --HELP"},
      {{"-H"}, "unknown option -H"},
      {{"-v"}, "unknown option -v"},
      {{"--versions"}, "unknown option --versions"},
      {{"-DIR\\"}, "unknown option -DIR\\"},  // a directory of that name is written .\-DIR\ .
      {{"-BBS2DIZ", "C:\\FILES\\"}, "-BBS2DIZ comes after the directory"},
      {{"-bbs2diz"}, "-bbs2diz comes after the directory"},
      {{"C:\\FILES\\", "-bbs2dz"}, "the second argument can only be -BBS2DIZ, not -bbs2dz"},
      {{"C:\\FILES\\", "-BBS2DIZX"}, "the second argument can only be -BBS2DIZ, not -BBS2DIZX"},
      {{"C:\\FILES\\", "/BBS2DIZ"}, "the second argument can only be -BBS2DIZ, not /BBS2DIZ"},
      {{"C:\\FILES\\", "BBS2DIZ"}, "the second argument can only be -BBS2DIZ, not BBS2DIZ"},
      {{"C:\\FILES\\", "-DIZ2BBS"}, "the second argument can only be -BBS2DIZ, not -DIZ2BBS"},
      {{"C:\\FILES\\", "--help"}, "the second argument can only be -BBS2DIZ, not --help"},
      {{"C:\\FILES\\", "A\\"}, "the second argument can only be -BBS2DIZ, not A\\"},
      {{"C:\\FILES\\", "-BbS2dIz", "extra"}, "one argument too many: extra"},
      {{"C:\\FILES\\", "-BBS2DIZ", "-x", "y"}, "one argument too many: -x"},
  };
  for (const Case& c : cases) {
    fake::ClearConsole();
    fake::SetArguments(c.arguments);
    const std::string before = fake::ErrorOutput();
    EXPECT_EQ(RunKelmoor(), kExitBadArguments) << c.reason;
    EXPECT_EQ(fake::ErrorOutput().substr(before.size()), "kelmoor: " + c.reason + "\r\n" + usage);
    EXPECT_EQ(fake::Console(), "") << c.reason;
    EXPECT_EQ(fake::Files(), files) << c.reason;  // no log, no list, no description file
    EXPECT_EQ(fake::FileBytes("C:\\FILES\\ARC.ZIP"), "PK");
    EXPECT_EQ(fake::Runs().size(), 0u) << c.reason;
    EXPECT_EQ(fake::OpenHandles(), 0) << c.reason;
  }
  // Standard error told only these: --help and a run write none.
  fake::SetArguments({"C:\\FILES\\"});
  const std::string before = fake::ErrorOutput();
  EXPECT_EQ(RunKelmoor(), kExitDone);
  EXPECT_EQ(fake::ErrorOutput(), before);
  EXPECT_EQ(help.find("kelmoor: "), std::string::npos);
}

// A text that looks like an option of another system is a directory text as before.
TEST_F(DriverTest, TextsOfOtherSystemsOptionsAreDirectories) {
  for (const std::string text : {"/h", "/BBS2DIZ"}) {
    fake::RemoveFile("kelmoor.log");
    fake::ClearConsole();
    fake::SetArguments({text});
    EXPECT_EQ(RunKelmoor(), kExitErrorTold);  // no such directory
    EXPECT_NE(fake::Console().find(" [-] -> Parsing " + text + "\\\r\n"), std::string::npos) << text;
    EXPECT_TRUE(fake::HasFile("kelmoor.log")) << text;
  }
}

// A directory that lacks its separator is that directory, on the command line and
// as a section line; one that is not there gets the error line it gets with its
// separator, whether its directory part is there or not, and the run its end. A
// prefix of names that are there stays a prefix.
TEST_F(DriverTest, DirectoryWithoutSeparatorAndMissingDirectory) {
  fake::SetArguments({"C:\\FILES", "-BBS2DIZ"});
  EXPECT_EQ(RunKelmoor(), kExitDone);
  EXPECT_EQ(PassesIn(fake::Console()), "B:C:\\FILES\\ ");

  struct Case {
    std::string line;
    std::string pass;   // as PassesIn shows it
    std::string error;  // "" for none
  } cases[] = {
      {"A", "B:A\\ ", ""},
      {"C:\\FILES\\AR", "B:C:\\FILES\\AR ", ""},  // a prefix of ARC.ZIP
      {"C:\\NOSUCH\\", "?:C:\\NOSUCH\\ ", "Directory C:\\NOSUCH\\ not found"},
      {"C:\\NOSUCH", "?:C:\\NOSUCH\\ ", "Directory C:\\NOSUCH\\ not found"},
      {"NOSUCH", "?:NOSUCH\\ ", "Directory NOSUCH\\ not found"},
      {"C:\\FILES\\ZZ", "?:C:\\FILES\\ZZ\\ ", "Directory C:\\FILES\\ZZ\\ not found"},
      {"C:\\NOSUCH\\X", "?:C:\\NOSUCH\\X ", "Directory C:\\NOSUCH\\ not found"},  // the part not there
  };
  for (const Case& c : cases) {
    for (bool section : {false, true}) {
      fake::RemoveFile("kelmoor.log");
      fake::ClearConsole();
      fake::SetArguments(section ? std::vector<std::string>{} : std::vector<std::string>{c.line, "-BBS2DIZ"});
      fake::PutFile("kelmoor.cfg", section ? Lines({"[BBS2DIZ]", c.line}) : "");
      EXPECT_EQ(RunKelmoor(), c.error.empty() ? kExitDone : kExitErrorTold) << c.line;
      const std::string console = fake::Console();
      EXPECT_EQ(PassesIn(console), c.pass) << c.line;
      std::string error = c.error.empty() ? "" : kStamp + "[err] " + c.error + "\r\n";
      EXPECT_EQ(Count(console, "[err]"), c.error.empty() ? 0u : 1u) << console;
      if (!c.error.empty()) EXPECT_EQ(Count(console, error), 1u) << console;
      EXPECT_EQ(console.substr(console.size() - kEnd.size()), kEnd);
    }
  }
}

// A configuration that is there but cannot be read is told, then the run goes on
// on the defaults, as for a missing one (which is told nothing).
TEST_F(DriverTest, UnreadableConfigurationIsNamedInAnErrorLine) {
  struct Case {
    const char* label;
    void (*arrange)();
    std::string error;  // "" for no error line
  } cases[] = {
      {"missing", [] {}, ""},
      {"a directory", [] { fake::MakeDirectory("kelmoor.cfg"); },
       "Access to file kelmoor.cfg denied, configuration not read.."},
      {"no permission", [] {
         fake::PutFile("kelmoor.cfg", "DESCPOS 3\r\n");
         fake::FailOperation(fake::kOpen, 1, kErrAccessDenied);
       },
       "Access to file kelmoor.cfg denied, configuration not read.."},
      {"a link loop", [] {
         fake::PutFile("kelmoor.cfg", "DESCPOS 3\r\n");
         fake::FailOperation(fake::kOpen, 1, 40);  // what POSIX gives for too many links
       },
       "Unknown error... =) (kelmoor.cfg), configuration not read.."},
  };
  for (const Case& c : cases) {
    SetUp();
    c.arrange();
    int status = RunKelmoor();
    // Where no other run can meet this one (kRunsMeet 0, the DOS program), a configuration
    // that cannot be read gives the defaults silently, as a missing one does.
    std::string error = c.error.empty() || !kRunsMeet ? "" : kStamp + "[err] " + c.error + "\r\n";
    EXPECT_EQ(status, error.empty() ? kExitDone : kExitErrorTold) << c.label;
    EXPECT_EQ(fake::FileBytes("kelmoor.log"), kMade + kStarted + error + kEnd) << c.label;
    EXPECT_EQ(fake::Console(), kMade + kStarted + error + kEnd) << c.label;
    // read into a run of the test's own: the defaults stand
    SetUp();
    c.arrange();
    EXPECT_NE(ReadConfiguration(run), 0) << c.label;
    EXPECT_EQ(run.settings.DESCPOS, 14) << c.label;
  }
}

}  // namespace

// A directory argument longer than a text holds is never worked on cut: cut to 255
// characters it would name another directory. A directory of 255 characters is used.
TEST_F(DriverTest, DirectoryArgumentTooLongIsLeftAlone) {
  const std::string longDir = "C:\\" + std::string(270, 'D') + "\\";  // 274 characters
  const std::string cut = longDir.substr(0, 255);
  fake::MakeDirectory(cut);
  fake::PutFile(cut + "ARC.ZIP", "PK");
  for (const char* direction : {"", "-BBS2DIZ"}) {
    SetUp();
    fake::MakeDirectory(cut);
    fake::PutFile(cut + "ARC.ZIP", "PK");
    fake::SetArguments({longDir, direction});
    EXPECT_EQ(RunKelmoor(), kExitErrorTold);
    EXPECT_EQ(PassesIn(fake::Console()), "") << direction;
    const std::string error = kStamp + "[err] Path too long, directory left alone: " + cut;
    EXPECT_EQ(fake::Console(), kMade + kStarted + error.substr(0, 255) + "\r\n" + kEnd)  // a line holds 255
        << direction;
  }
  SetUp();
  fake::MakeDirectory("C:\\" + std::string(251, 'D') + "\\");
  fake::SetArguments({"C:\\" + std::string(251, 'D') + "\\"});  // 255 characters: whole
  EXPECT_EQ(RunKelmoor(), kExitErrorTold);  // its "*.*" does not fit behind it
  EXPECT_EQ(Count(fake::Console(), "Parsing C:\\DDD"), 1u) << fake::Console();
}
