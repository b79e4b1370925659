// safety_test.cc — runs that may meet other runs and other users, on the fake platform:
// the private scratch directory, a directory held by another run, aliases of the
// configuration and the list, names in two letter cases, files that are not regular.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "driver/driver.h"
#include "config/tables.h"
#include "diz2bbs/diz2bbs.h"
#include "fake_platform.h"
#include "log/log.h"
#include "tests/pass_fixture.h"
#include "tests/testutil.h"

namespace {

const std::string kParsing = kStamp + " [-] -> Parsing C:\\FILES\\\r\n";

// Every case here keeps this run apart from others; the DOS program meets none
// (kRunsMeet 0), so its twin reports them skipped, and checks its own way below.
class SafetyTest : public PassTest {
 protected:
  void SetUp() override {
    Arrange();
    if (!kRunsMeet) GTEST_SKIP() << "no other run meets the DOS program: nothing to keep apart";
  }
  void Arrange() {
    PassTest::SetUp();
    fake::MakeDirectory("C:\\TMP");
    run.settings.TMPDIR = S("C:\\TMP\\");
    run.settings.DESCNOFOUND = S("-");
    Dearchiver("zip");
  }

  // The dearchiver extracts text for every archive, into the directory its
  // parameter line names after "-d ": the scratch directory it was given.
  static void ExtractInto(const std::string& text) {
    fake::OnRun([text](const std::string& program, const std::string& parameters) {
      if (program != kUnzip) return ResultCode(0);
      size_t at = parameters.find("-d ");
      if (at == std::string::npos) return ResultCode(0);
      fake::PutFile(parameters.substr(at + 3) + "file_id.diz", text);
      return ResultCode(0);
    });
  }

  static std::vector<std::string> FilesUnder(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& f : fake::Files())
      if (f.compare(0, prefix.size(), prefix) == 0) found.push_back(f);
    return found;
  }
};

// Each pass works in a fresh directory of its own inside TMPDIR, names it to the
// dearchivers as @tmpDir, and removes it with what it holds at its end; a file
// another user put into TMPDIR itself is never read, written or removed.
TEST_F(SafetyTest, EachPassHasAPrivateScratchDirectory) {
  fake::PrivateScratch(true);
  fake::PutFile("C:\\TMP\\file_id.diz", "planted\r\n");
  fake::PutFile("C:\\TMP\\falles.bbs", "A.ZIP planted listing\r\n");
  fake::PutFile("C:\\FILES\\A.ZIP", "PK");
  fake::PutFile(kList, "");
  AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
  ExtractInto("Own text\r\n");
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));

  EXPECT_EQ(fake::FileBytes(kList), "A.ZIP          Own text\r\n");
  ASSERT_EQ(fake::Runs().size(), 1u);
  EXPECT_EQ(fake::Runs()[0].parameters, "-o C:\\FILES\\A.ZIP file_id.diz -d C:\\TMP\\KEL00001\\");
  EXPECT_TRUE(fake::ScratchDirectories().empty());
  EXPECT_EQ(FilesUnder("C:\\TMP\\"), (std::vector<std::string>{"C:\\TMP\\file_id.diz", "C:\\TMP\\falles.bbs"}));
  EXPECT_EQ(fake::FileBytes("C:\\TMP\\file_id.diz"), "planted\r\n");
  EXPECT_EQ(T(run.settings.TMPDIR), "C:\\TMP\\");  // the passes never change the settings

  // BBS2DIZ looks for TMPNAME in its own scratch directory too.
  fake::ClearConsole();
  AddArchiverEntry(run.archivers, S("ARCHIVER " + kZip + " zip \"-j @File @FDiz\""));
  WholeBbs2DizPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::Runs().back().program, kUnzip);  // the extracted file made it count as described
  EXPECT_NE(fake::Console().find("A.ZIP ....skip"), std::string::npos) << fake::Console();
  EXPECT_TRUE(fake::ScratchDirectories().empty());
}

// Where no other run can meet this one (the DOS program) a pass works in TMPDIR itself,
// as the program always did, and leaves nothing of its own there.
class SingleRunTest : public SafetyTest {
 protected:
  void SetUp() override {
    Arrange();
    if (kRunsMeet) GTEST_SKIP() << "runs meet in this build: the private scratch directory above";
  }
};

TEST_F(SingleRunTest, PassWorksInTmpdirItself) {
  fake::PutFile("C:\\FILES\\A.ZIP", "PK");
  fake::PutFile(kList, "");
  AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
  ExtractInto("Own text\r\n");
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::FileBytes(kList), "A.ZIP          Own text\r\n");
  ASSERT_EQ(fake::Runs().size(), 1u);
  EXPECT_EQ(fake::Runs()[0].parameters, "-o C:\\FILES\\A.ZIP file_id.diz -d C:\\TMP\\");
  EXPECT_TRUE(fake::ScratchDirectories().empty());
  EXPECT_TRUE(FilesUnder("C:\\TMP\\").empty());
}

// Where the scratch files go, on every build: the private directory inside TMPDIR
// where runs meet, TMPDIR itself on DOS.
class ScratchPlaceTest : public PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    fake::PrivateScratch(kRunsMeet);  // as the build's own layer makes it
    run.settings.DESCNOFOUND = S("x");
    Dearchiver("zip");
    AddArchiverEntry(run.archivers, S("ARCHIVER " + kZip + " zip \"-j @File @FDiz\""));
    fake::PutFile("C:\\FILES\\A.ZIP", "PK");
    // The archive carries its description: unzip extracts it where it is told to.
    fake::OnRun([](const std::string& program, const std::string& parameters) {
      size_t at = parameters.find("-d ");
      if (program != kUnzip || at == std::string::npos) return ResultCode(0);
      std::string into = parameters.substr(at + 3);
      if (fake::HasDirectory(into)) fake::PutFile(into + "file_id.diz", "Its own\r\n");
      return ResultCode(0);
    });
  }
  // Both directions over C:\FILES\ with TMPDIR tmpdir; the run-time error stop's code or -1.
  int Pass(bool bbs2diz, const std::string& tmpdir) {
    run.settings.TMPDIR = S(tmpdir);
    fake::ClearConsole();
    return fake::RunGuarded([this, bbs2diz] {
      if (bbs2diz) WholeBbs2DizPass(run, S("C:\\FILES\\"));
      else WholeDiz2BbsPass(run, S("C:\\FILES\\"));
    });
  }
};

// A TMPDIR that is not there leaves the directory alone with an error line in both
// directions, also on DOS, where no dearchiver could extract into it: nothing is
// appended (not the default for good), nothing stops the run.
TEST_F(ScratchPlaceTest, MissingTmpdirLeavesTheDirectoryAlone) {
  const std::string error = kStamp + "[err] Path to file C:\\NOSUCH\\ not found, can't make scratch "
                                     "directory, directory left alone..\r\n";
  const size_t files = fake::Files().size();
  for (bool bbs2diz : {false, true}) {
    EXPECT_EQ(Pass(bbs2diz, "C:\\NOSUCH\\"), -1) << bbs2diz << fake::Console();
    EXPECT_EQ(fake::Console(), kParsing + error) << bbs2diz;
  }
  EXPECT_TRUE(fake::Runs().empty()) << RunsText();
  EXPECT_EQ(fake::Files().size(), files);  // no list made
  EXPECT_EQ(fake::FileBytes("C:\\FILES\\A.ZIP"), "PK");
}

// A TMPDIR whose scratch directory (TMPDIR, the private name and its separator) or
// scratch files would not fit in 255 characters leaves the directory alone as any
// such path does, with "Path too long", never as a TMPDIR that is not there.
TEST_F(ScratchPlaceTest, LongTmpdirIsAPathTooLong) {
  const size_t own = kRunsMeet ? 9 : 0;  // "KEL00001\" where each pass makes its own
  const size_t longest = 11;             // file_id.diz, the scratch file of both directions
  for (size_t length : {200, 230, 235, 236, 240, 241, 244, 245, 246, 247, 250, 252, 253, 255}) {
    const std::string tmpdir = "C:\\" + std::string(length - 4, 'T') + "\\";
    fake::MakeDirectory(tmpdir);
    const bool fits = length + own + longest <= 255;
    for (bool bbs2diz : {false, true}) {
      EXPECT_EQ(Pass(bbs2diz, tmpdir), -1) << length << fake::Console();
      const std::string& console = fake::Console();
      EXPECT_EQ(console.find("[err] Path too long, directory left alone: C:\\FILES\\") != std::string::npos, !fits)
          << length << " " << bbs2diz << console;
      EXPECT_EQ(console.find("earching for desc of") != std::string::npos, fits) << length << " " << bbs2diz << console;
      EXPECT_EQ(console.find("can't make scratch directory"), std::string::npos) << length << console;
    }
    fake::RemoveFile(kList);
  }
  EXPECT_TRUE(fake::ScratchDirectories().empty());
}

TEST_F(SafetyTest, ScratchDirectoryThatCannotBeMadeLeavesTheDirectoryAlone) {
  fake::PrivateScratch(true);
  run.settings.TMPDIR = S("C:\\NOSUCH\\");
  fake::PutFile("C:\\FILES\\A.ZIP", "PK");
  fake::PutFile(kList, "OLD.ZIP  x\r\n");
  const std::string error = kStamp + "[err] Path to file C:\\NOSUCH\\ not found, can't make scratch "
                                     "directory, directory left alone..\r\n";
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::Console(), kParsing + error);
  fake::ClearConsole();
  WholeBbs2DizPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::Console(), kParsing + error);
  EXPECT_TRUE(fake::Runs().empty());
  EXPECT_EQ(fake::FileBytes(kList), "OLD.ZIP  x\r\n");
  EXPECT_EQ(fake::DirectoriesLocked(), 0);
}

// A directory another run works on is waited for a bounded time, then left alone
// with an error line naming the holder; a pass holds its directory only while it runs.
TEST_F(SafetyTest, DirectoryHeldByAnotherRunIsLeftAlone) {
  fake::PutFile("C:\\FILES\\A.ZIP", "PK");
  fake::PutFile(kList, "");
  struct Case {
    const char* holder;
    const char* named;
  } cases[] = {{"process 4242 (kelmoor)", "process 4242 (kelmoor)"}, {"", "another run"}};
  for (const Case& c : cases) {
    for (bool bbs2diz : {false, true}) {
      fake::ClearConsole();
      fake::HoldDirectory("C:\\FILES\\", c.holder);
      if (bbs2diz) WholeBbs2DizPass(run, S("C:\\FILES\\")); else WholeDiz2BbsPass(run, S("C:\\FILES\\"));
      EXPECT_EQ(fake::Console(), kParsing + kStamp + "[err] Directory C:\\FILES\\ is held by " +
                                     c.named + ", left alone..\r\n");
    }
  }
  EXPECT_TRUE(fake::Runs().empty());
  EXPECT_EQ(fake::FileBytes(kList), "");
  for (int seconds : fake::LockWaits()) EXPECT_EQ(seconds, kPassWaitSeconds);
  EXPECT_GT(kPassWaitSeconds, 0);
  EXPECT_LE(kPassWaitSeconds, 60);
}

TEST_F(SafetyTest, PassHoldsItsDirectoryOnlyWhileItRuns) {
  fake::PutFile("C:\\FILES\\A.ZIP", "PK");
  int heldDuringRun = -1;
  fake::OnRun([&heldDuringRun](const std::string&, const std::string&) {
    heldDuringRun = fake::DirectoriesLocked();
    return ResultCode(0);
  });
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(heldDuringRun, 1);
  EXPECT_EQ(fake::DirectoriesLocked(), 0);
  // With TMPDIR empty the scratch files lie in the current directory: it is held too.
  run.settings.TMPDIR = S("");
  heldDuringRun = -1;
  fake::PutFile("C:\\FILES\\B.ZIP", "PK");  // A.ZIP is listed now
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(heldDuringRun, 2);
  EXPECT_EQ(fake::DirectoriesLocked(), 0);
  // ... unless it is the directory of the pass itself.
  fake::PutFile("B.ZIP", "PK");
  heldDuringRun = -1;
  WholeDiz2BbsPass(run, S(""));
  EXPECT_EQ(heldDuringRun, 1) << fake::Console();
  EXPECT_EQ(fake::DirectoriesLocked(), 0);
}

// Two files whose names differ only in letter case where it matters which is meant.
TEST_F(SafetyTest, NamesInTwoLetterCasesAreLeftAlone) {
  fake::PutFile("C:\\FILES\\GAME.ZIP", "PK");
  fake::PutFile(kList, "GAME.ZIP  Sysop's text\r\n");
  fake::CaseTwin(kList, "files.bbs");
  const std::string error = kStamp + "[err] Files C:\\FILES\\FILES.BBS and C:\\FILES\\files.bbs differ "
                                     "only in letter case, directory left alone..\r\n";
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::Console(), kParsing + error);
  fake::ClearConsole();
  AddArchiverEntry(run.archivers, S("ARCHIVER " + kZip + " zip \"-j @File @FDiz\""));
  WholeBbs2DizPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::Console(), kParsing + error);
  EXPECT_TRUE(fake::Runs().empty());
  EXPECT_FALSE(fake::HasFile("file_id.diz"));
  EXPECT_EQ(fake::DirectoriesLocked(), 0);
}

TEST_F(SafetyTest, ExtractedFileInTwoLetterCasesIsNotTaken) {
  fake::PutFile("C:\\FILES\\GAME.ZIP", "PK");
  fake::PutFile(kList, "");
  AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
  ExtractInto("one of two\r\n");
  fake::CaseTwin("C:\\TMP\\file_id.diz", "FILE_ID.DIZ");
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::FileBytes(kList), "");
  EXPECT_NE(fake::Console().find("GAME.ZIP" + kStamp + "[err] Files C:\\TMP\\file_id.diz and "
                                 "C:\\TMP\\FILE_ID.DIZ differ only in letter case, file left alone..\r\n"),
            std::string::npos)
      << fake::Console();

  // BBS2DIZ cannot tell whether the archive has its description: left alone.
  fake::ClearConsole();
  run.settings.TMPNAME = S("file_id.diz");
  AddArchiverEntry(run.archivers, S("ARCHIVER " + kZip + " zip \"-j @File @FDiz\""));
  fake::PutFile(kList, "GAME.ZIP  text\r\n");
  WholeBbs2DizPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::Runs().back().program, kUnzip);
  EXPECT_NE(fake::Console().find("GAME.ZIP" + kStamp + "[err] Files C:\\TMP\\file_id.diz and "
                                 "C:\\TMP\\FILE_ID.DIZ differ only in letter case, archive left alone..\r\n"),
            std::string::npos)
      << fake::Console();
}

// A list that is not a regular file (a FIFO) is never read: the snapshot cannot be
// made, and the directory is left alone.
TEST_F(SafetyTest, ListThatIsNoRegularFileLeavesTheDirectoryAlone) {
  fake::PutFile("C:\\FILES\\GAME.ZIP", "PK");
  fake::PutFile(kList, "GAME.ZIP  x\r\n");
  fake::MakeSpecial(kList);
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::Console(), kParsing + kStamp + "[err] File C:\\FILES\\files.bbs" +
                                 " is not a regular file, can't make list snapshot..\r\n");
  EXPECT_TRUE(fake::Runs().empty());
  // The pass itself never visits it as a file.
  fake::ClearConsole();
  fake::PutFile("C:\\FILES\\PIPE.ZIP", "");
  fake::MakeSpecial("C:\\FILES\\PIPE.ZIP");
  fake::RemoveFile(kList);
  AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(Count(fake::Console(), "PIPE.ZIP"), 0u) << fake::Console();
}

// The configuration as a FIFO or in two letter cases: an error line (the log is
// opened for it) and the run goes on with the defaults.
TEST_F(SafetyTest, UnusableConfigurationIsReportedAndPassedOver) {
  const std::string config = "TMPDIR C:\\ELSEWHERE\\\r\n";
  struct Case {
    const char* why;
    bool special;
    bool twin;
    std::string error;
  } cases[] = {
      {"fifo", true, false, "[err] File kelmoor.cfg is not a regular file, configuration not read..\r\n"},
      {"twins", false, true,
       "[err] Files kelmoor.cfg and KELMOOR.CFG differ only in letter case, configuration not read..\r\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    fake::PutFile("kelmoor.cfg", config);
    if (c.special) fake::MakeSpecial("kelmoor.cfg");
    if (c.twin) fake::CaseTwin("kelmoor.cfg", "KELMOOR.CFG");
    run.settings.TMPDIR = S("");
    EXPECT_NE(ReadConfiguration(run), 0) << c.why;
    const std::string opened = kStamp + " * Made new log file\r\n" + kStamp + kProgramBanner + ": started..\r\n";
    EXPECT_EQ(fake::Console(), opened + kStamp + c.error) << c.why;
    CloseLog(run.log);
    EXPECT_EQ(fake::FileBytes("kelmoor.log"), opened + kStamp + c.error + kStamp + "End..\r\n\r\n") << c.why;
    EXPECT_EQ(T(run.settings.TMPDIR), "") << c.why;
  }
  // A missing one is no error: the defaults, silently.
  SetUp();
  EXPECT_EQ(ReadConfiguration(run), kErrFileNotFound);
  EXPECT_EQ(fake::Console(), "");
}

// The log and the configuration, the snapshot and the list, compared as files:
// another spelling of the same file (a link, another path) is caught too.
TEST_F(SafetyTest, AliasesAreComparedByIdentity) {
  fake::MakeDirectory("C:\\LOGS");
  fake::PutFile("kelmoor.cfg", "SELFLOG C:\\LOGS\\RUN.LOG\r\n");
  fake::PutFile("C:\\LOGS\\RUN.LOG", "");
  fake::Alias("C:\\LOGS\\RUN.LOG", "kelmoor.cfg");
  OpenLog(run.log, S("C:\\LOGS\\RUN.LOG"));
  EXPECT_FALSE(IsLogOpen(run.log));
  EXPECT_EQ(fake::Console(), kStamp + " ! I can't make log file!!!..\r\n");
  EXPECT_EQ(fake::FileBytes("kelmoor.cfg"), "SELFLOG C:\\LOGS\\RUN.LOG\r\n");

  fake::ClearConsole();
  fake::PutFile(kList, "A.ZIP  listed\r\n");
  fake::PutFile("C:\\FILES\\A.ZIP", "PK");
  fake::PutFile("C:\\TMP\\LINK.BBS", "");
  fake::Alias("C:\\TMP\\LINK.BBS", kList);
  run.settings.FBBSTMPNAME = S("LINK.BBS");
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::Console(), kParsing + kStamp +
                                 "[err] Snapshot C:\\TMP\\LINK.BBS names the list itself, directory left alone..\r\n");
  EXPECT_EQ(fake::FileBytes(kList), "A.ZIP  listed\r\n");
  EXPECT_TRUE(fake::Runs().empty());
}

// BBS2DIZ writes its description file in the current directory: that is held for each
// archive, and a run that keeps it leaves the rest of the directory alone.
TEST_F(SafetyTest, Bbs2DizHoldsTheCurrentDirectoryForEachArchive) {
  fake::PutFile("C:\\FILES\\A.ZIP", "PK");
  fake::PutFile("C:\\FILES\\B.ZIP", "PK");
  fake::PutFile(kList, "A.ZIP  Alpha\r\nB.ZIP  Beta\r\n");
  AddArchiverEntry(run.archivers, S("ARCHIVER " + kZip + " zip \"-j @File @FDiz\""));
  std::vector<int> held;
  fake::OnRun([&held](const std::string&, const std::string&) {
    held.push_back(fake::DirectoriesLocked());
    return ResultCode(0);
  });
  WholeBbs2DizPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(held, (std::vector<int>{2, 2, 2, 2}));  // the pass's directory and the current one
  EXPECT_EQ(fake::DirectoriesLocked(), 0);

  fake::ClearConsole();
  size_t runs = fake::Runs().size();
  fake::HoldDirectory("", "process 77 (kelmoor)");
  WholeBbs2DizPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::Runs().size(), runs);
  EXPECT_EQ(fake::Console(), kParsing + kStamp +
                                 "[err] Current directory is held by process 77 (kelmoor), directory C:\\FILES\\ left "
                                 "alone..\r\n");
  EXPECT_EQ(fake::DirectoriesLocked(), 0);
}

}  // namespace
