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
  fake::PutFile("-BBS2DIZ.ZIP", "PK");  // so that a pass on the text -BBS2DIZ finds a file
  struct Case {
    std::vector<std::string> arguments;
    std::string passes;
  } cases[] = {
      {{"C:\\FILES\\", "-bbs2diz"}, "B:C:\\FILES\\ "},
      {{"C:\\FILES\\", "-BBS2DIZ"}, "B:C:\\FILES\\ "},
      {{"C:\\FILES\\", "-BbS2dIz", "extra"}, "B:C:\\FILES\\ "},
      {{"C:\\FILES\\", "-BBS2DIZX"}, "D:C:\\FILES\\ "},
      {{"C:\\FILES\\", "/BBS2DIZ"}, "D:C:\\FILES\\ "},
      {{"C:\\FILES\\", "BBS2DIZ"}, "D:C:\\FILES\\ "},
      {{"C:\\FILES\\", "-DIZ2BBS"}, "D:C:\\FILES\\ "},
      {{"C:\\FILES\\"}, "D:C:\\FILES\\ "},
      {{"C:\\FILES\\", ""}, "D:C:\\FILES\\ "},
      {{"-BBS2DIZ", "C:\\FILES\\"}, "D:-BBS2DIZ "},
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
  EXPECT_EQ(RunKelmoor(), 0);
  const std::string console = fake::Console();
  const std::string cannot = kStamp + " ! I can't make log file!!!..\r\n";
  // at the SELFLOG line, at the header and once more after the configuration
  EXPECT_EQ(console.substr(0, 2 * cannot.size()), cannot + cannot);
  EXPECT_EQ(console.substr(console.size() - cannot.size()), cannot);
  EXPECT_EQ(PassesIn(console), "D:B\\ ");
  EXPECT_EQ(console.find("End.."), std::string::npos);
  EXPECT_EQ(console.find("started.."), std::string::npos);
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

// Anything else, an option after the directory included, is a run as before.
TEST_F(DriverTest, OtherArgumentsAreNoOptions) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--HELP"}, {"-H"}, {"-v"}, {"-help"}, {"--versions"}, {"/h"}, {"C:\\FILES\\", "--help"}}) {
    fake::RemoveFile("kelmoor.log");
    fake::ClearConsole();
    fake::SetArguments(arguments);
    EXPECT_EQ(RunKelmoor(), 0);
    EXPECT_NE(fake::Console().find(" [-] -> Parsing " + arguments[0] + "\r\n"), std::string::npos)
        << arguments[0];
    EXPECT_TRUE(fake::HasFile("kelmoor.log")) << arguments[0];
  }
}

// A directory that lacks its separator is that directory, on the command line and
// as a section line; one that is not there gets an error line, and the run its end.
TEST_F(DriverTest, DirectoryWithoutSeparatorAndMissingDirectory) {
  fake::SetArguments({"C:\\FILES", "-BBS2DIZ"});
  EXPECT_EQ(RunKelmoor(), 0);
  EXPECT_EQ(PassesIn(fake::Console()), "B:C:\\FILES\\ ");

  fake::RemoveFile("kelmoor.log");
  fake::ClearConsole();
  fake::SetArguments({});
  fake::PutFile("kelmoor.cfg", Lines({"[BBS2DIZ]", "A", "C:\\NOSUCH\\", "[DIZ2BBS]", "B", "C:\\NOSUCH"}));
  EXPECT_EQ(RunKelmoor(), 0);
  const std::string console = fake::Console();
  EXPECT_EQ(PassesIn(console), "B:A\\ ?:C:\\NOSUCH\\ D:B\\ ?:C:\\NOSUCH ");
  EXPECT_EQ(Count(console, "[err] Directory C:\\NOSUCH\\ not found\r\n"), 1u) << console;
  EXPECT_EQ(Count(console, "[err]"), 1u) << console;  // C:\NOSUCH is a prefix in C:\
  EXPECT_EQ(console.substr(console.size() - kEnd.size()), kEnd);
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
    EXPECT_EQ(RunKelmoor(), 0) << c.label;
    // Where no other run can meet this one (kRunsMeet 0, the DOS program), a configuration
    // that cannot be read gives the defaults silently, as a missing one does.
    std::string error = c.error.empty() || !kRunsMeet ? "" : kStamp + "[err] " + c.error + "\r\n";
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
    EXPECT_EQ(RunKelmoor(), 0);
    EXPECT_EQ(PassesIn(fake::Console()), "") << direction;
    const std::string error = kStamp + "[err] Path too long, directory left alone: " + cut;
    EXPECT_EQ(fake::Console(), kMade + kStarted + error.substr(0, 255) + "\r\n" + kEnd)  // a line holds 255
        << direction;
  }
  SetUp();
  fake::MakeDirectory("C:\\" + std::string(251, 'D') + "\\");
  fake::SetArguments({"C:\\" + std::string(251, 'D') + "\\"});  // 255 characters: whole
  EXPECT_EQ(RunKelmoor(), 0);
  EXPECT_EQ(Count(fake::Console(), "Parsing C:\\DDD"), 1u) << fake::Console();
}
