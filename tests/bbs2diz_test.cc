// bbs2diz_test.cc — the BBS2DIZ pass on the fake platform: the presence check, the entry
// lookup in made-up and real description lists, the description file and the archiver starts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "config/tables.h"
#include "fake_platform.h"
#include "log/log.h"
#include "tests/one_file.h"
#include "tests/pass_fixture.h"
#include "tests/testutil.h"

namespace {

class Bbs2DizTest : public PassTest {
 protected:
  // The dearchiver leaves the scratch file for the archives named in described; each
  // archiver start records the description file as it stood then.
  void Programs(const std::set<std::string>& described) {
    fake::OnRun([this, described](const std::string& program, const std::string& parameters) {
      if (!fake::HasFile(program)) return ResultCode(2);
      if (program == kUnzip) {
        for (const std::string& name : described)
          if (parameters.find(name) != std::string::npos) {
            std::string scratch = std::string(run.settings.TMPDIR.ch, run.settings.TMPDIR.len) +
                                  std::string(run.settings.TMPNAME.ch, run.settings.TMPNAME.len);
            fake::PutFile(scratch, "extracted\r\n");
          }
      } else {
        added.push_back(fake::FileBytes("file_id.diz"));
      }
      return ResultCode(0);
    });
  }

  // The presence check's answer for path, as the pass gives it: an archive found
  // without its description gets the description file written for its archivers.
  bool Present(const std::string& path) {
    const std::string directory = path.substr(0, path.rfind('\\'));
    if (!fake::HasDirectory(directory)) fake::MakeDirectory(directory);
    if (!fake::HasFile(directory + "\\files.bbs")) fake::PutFile(directory + "\\files.bbs", "");
    UpdateOne(run, path);
    return !fake::HasFile("file_id.diz");
  }
  // The start of an archive's log line.
  static std::string Line(const std::string& path) { return kStamp + " [-] -> searching for desc of " + path; }

  std::vector<std::string> added;  // the description file at each archiver start
};

TEST_F(Bbs2DizTest, PassSkipsDescribedArchivesAndAddsTheListEntryToTheOthers) {
  Entry(run.dearchivers, kUnzip, "zip", "-o @File @tmpName");
  Entry(run.archivers, kZip, "ZIP", "-j @File @FDiz");
  fake::PutFile("C:\\FILES\\A.ZIP", "PK");
  fake::PutFile("C:\\FILES\\B.ZIP", "PK");
  fake::PutFile("C:\\FILES\\C.ZIP", "PK");
  fake::PutFile("C:\\FILES\\README", "text");
  fake::PutFile("C:\\FILES\\HIDDEN.ZIP", "PK", kAttrArchive | kAttrHidden);
  fake::MakeDirectory("C:\\FILES\\SUB.ZIP");
  fake::PutFile("C:\\FILES\\files.bbs",
                "B.ZIP         [3] Best game\r\n"
                "              second line\r\n"
                "c.zip         Other\r\n");
  Programs({"A.ZIP"});
  WholeBbs2DizPass(run, S("C:\\FILES\\"));

  // The description written for B.ZIP stands at the scratch name when C.ZIP is checked:
  // it is removed first and never makes C.ZIP look described.
  EXPECT_EQ(fake::Console(),
            kStamp + " [-] -> Parsing C:\\FILES\\\r\n" +
            kStamp + " [-] -> searching for desc of C:\\FILES\\A.ZIP ....skip\r\n" +
            kStamp + " [-] -> searching for desc of C:\\FILES\\B.ZIP, adding desctiption\r\n" +
            kStamp + " [-] -> searching for desc of C:\\FILES\\C.ZIP, adding desctiption\r\n" +
            kStamp + " [-] -> searching for desc of C:\\FILES\\README\r\n" +
            kStamp + " [-] -> searching for desc of C:\\FILES\\files.bbs\r\n");
  EXPECT_EQ(RunsText(),
            kUnzip + " -o C:\\FILES\\A.ZIP file_id.diz\n" +
            kUnzip + " -o C:\\FILES\\B.ZIP file_id.diz\n" +
            kZip + " -j C:\\FILES\\B.ZIP file_id.diz\n" +
            kUnzip + " -o C:\\FILES\\C.ZIP file_id.diz\n" +
            kZip + " -j C:\\FILES\\C.ZIP file_id.diz\n");
  EXPECT_EQ(added, (std::vector<std::string>{" Best game\r\n second line\r\n", "Other\r\n"}));
  EXPECT_EQ(fake::FileBytes("file_id.diz"), "\r\n");  // the last file's: no entry, DESCNOFOUND
  EXPECT_EQ(fake::WindowTitle(),
            "-= kelmoor =- [v0.1.W32]: Searching for desc of C:\\FILES\\files.bbs");
}

TEST_F(Bbs2DizTest, PresenceCheckRunsEveryFittingDearchiverAndLooksOnce) {
  const std::string other = "C:\\UTIL\\ARJ.EXE";
  struct Case {
    std::string path, runs;
  } cases[] = {
      {"C:\\FILES\\A.ZIP", kUnzip + " C:\\FILES\\A.ZIP\n" + other + " x C:\\FILES\\A.ZIP\n"},
      {"C:\\FILES\\file.zipx", kUnzip + " C:\\FILES\\file.zipx\n" + other + " x C:\\FILES\\file.zipx\n"},
      {"C:\\FILES\\ARC.TAR.GZ", other + " C:\\FILES\\ARC.TAR.GZ\n"},
      {"C:\\FILES\\README", ""},
      {"C:\\FILES\\X.\xa0\xe0\xe5", kUnzip + " C:\\FILES\\X.\xa0\xe0\xe5\n"},  // CP866 small letters
      {"C:\\V1.0\\GZ", ""},  // the dot of a directory does not count
  };
  for (const Case& c : cases) {
    SetUp();
    fake::PutFile(other, "MZ");
    Entry(run.dearchivers, kUnzip, "ZIP", "@File");
    Entry(run.dearchivers, other, "tar", "@File");
    Entry(run.dearchivers, kUnzip, "gz", "@File");
    Entry(run.dearchivers, other, "zip", "x @File");
    Entry(run.dearchivers, kUnzip, "\x80\x90\x95", "@File");  // CP866 capitals
    Programs({});
    EXPECT_FALSE(Present(c.path)) << c.path;
    EXPECT_EQ(RunsText(), c.runs) << c.path;
    EXPECT_EQ(fake::Console(), Line(c.path) + "\r\n") << c.path;  // no archiver: the line ends bare
  }
}

TEST_F(Bbs2DizTest, ScratchFileLeftOverOrInTheWay) {
  const std::string scratch = "C:\\TMP\\SCRATCH.DIZ";
  const std::string line = kStamp + " [-] -> searching for desc of C:\\FILES\\A.ZIP";
  const int kept = kAttrArchive | kAttrReadOnly;
  struct Case {
    const char* what;
    bool dearchiver;  // a DEARCHIVER entry for zip (else for arj only, or none at all)
    bool table;
    int leftover;     // -1 none, else the attributes of a file at the scratch name
    bool extracts, present, scratchAfter, ran;
    std::string console;
  } cases[] = {
      {"empty table: nothing run, nothing looked for", false, false, kAttrArchive, false, false, true, false, line + "\r\n"},
      {"leftover, no entry for the extension", false, true, kAttrArchive, false, false, false, false, line + "\r\n"},
      {"leftover, nothing extracted", true, true, kAttrArchive, false, false, false, true, line + "\r\n"},
      {"leftover, extracted again", true, true, kAttrArchive, true, true, false, true, line + " ....skip\r\n"},
      {"nothing left over, extracted", true, true, -1, true, true, false, true, line + " ....skip\r\n"},
      {"hidden leftover never counts", true, true, kAttrArchive | kAttrHidden, false, false, false, true, line + "\r\n"},
      {"leftover that cannot be removed", true, true, kept, true, true, true, false,
       line + kStamp + "[err] Access to file C:\\TMP\\SCRATCH.DIZ denied, can't erase file..\r\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    fake::MakeDirectory("C:\\TMP");
    run.settings.TMPDIR = S("C:\\TMP\\");
    run.settings.TMPNAME = S("SCRATCH.DIZ");
    if (c.table) Entry(run.dearchivers, kUnzip, c.dearchiver ? "zip" : "arj", "@File");
    if (c.leftover >= 0) fake::PutFile(scratch, "old\r\n", c.leftover);
    Programs(c.extracts ? std::set<std::string>{"A.ZIP"} : std::set<std::string>{});
    EXPECT_EQ(Present("C:\\FILES\\A.ZIP"), c.present) << c.what;
    EXPECT_EQ(fake::HasFile(scratch), c.scratchAfter) << c.what;
    EXPECT_EQ(fake::Console(), c.console) << c.what;
    EXPECT_EQ(!fake::Runs().empty(), c.ran) << c.what;
  }
}

TEST_F(Bbs2DizTest, DearchiverThatCannotStartWritesToTheConsoleOnly) {
  fake::PutFile("kelmoor.log", "");
  OpenLog(run.log, S("kelmoor.log"));
  fake::ClearConsole();
  Entry(run.dearchivers, "C:\\UTIL\\NONE.EXE", "zip", "@File");
  Entry(run.dearchivers, kUnzip, "zip", "@File");
  Programs({"A.ZIP"});
  EXPECT_TRUE(Present("C:\\FILES\\A.ZIP"));
  const std::string line = kStamp + " [-] -> searching for desc of C:\\FILES\\A.ZIP";
  EXPECT_EQ(fake::Console(), line + "File C:\\UTIL\\NONE.EXE not found\r\n ....skip\r\n");
  CloseLog(run.log);
  std::string log = fake::FileBytes("kelmoor.log");
  EXPECT_NE(log.find(line + " ....skip\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("not found"), std::string::npos) << log;
}

TEST_F(Bbs2DizTest, LookupInMadeUpLists) {
  struct Case {
    const char* what;
    std::string list, archive;
    int32_t descpos;
    std::vector<std::string> skiplines;
    std::string descnofound, diz;
  } cases[] = {
      {"letter case of the name is ignored; the entry as spelled", "foo.zip\r\n", "FOO.ZIP", 14, {}, "", "foo.zip\r\n"},
      {"name and blanks only", "FOO.ZIP   \r\n              more\r\n", "FOO.ZIP", 14, {}, "", "\r\n more\r\n"},
      {"the first of two entries", "FOO.ZIP one\r\nFOO.ZIP two\r\n", "FOO.ZIP", 14, {}, "", "one\r\n"},
      {"empty lines before, a continuation line names no file", "\r\n\r\nBAR.ZIP x\r\n FOO.ZIP   hidden here\r\n              y\r\n",
       "FOO.ZIP", 14, {}, "-", "-\r\n"},
      {"the entry after a continuation line that begins with its name",
       "BAR.ZIP x\r\n              FOO.ZIP is on disk 2\r\nFOO.ZIP disk 2\r\n              z\r\n", "FOO.ZIP", 14,
       {}, "", "disk 2\r\n z\r\n"},
      {"an empty line ends the entry", "FOO.ZIP a\r\n\r\n              b\r\n", "FOO.ZIP", 14, {}, "", "a\r\n"},
      {"a tab ends the entry", "FOO.ZIP a\r\n\t\t  b\r\n", "FOO.ZIP", 14, {}, "", "a\r\n"},
      {"short continuation, blanks only", "FOO.ZIP a\r\n short\r\n" + B(20) + "\r\n", "FOO.ZIP", 14, {}, "",
       "a\r\n\r\n" + B(7) + "\r\n"},
      {"DESCPOS 1 takes the whole line", "FOO.ZIP a\r\n   b\r\n", "FOO.ZIP", 1, {}, "", "a\r\n   b\r\n"},
      {"DESCPOS 0 takes the whole line", "FOO.ZIP a\r\n   b\r\n", "FOO.ZIP", 0, {}, "", "a\r\n   b\r\n"},
      {"DESCPOS beyond the line", "FOO.ZIP a\r\n   b\r\n", "FOO.ZIP", 70000, {}, "", "a\r\n\r\n"},
      {"counters go", "FOO.ZIP [12] Best game\r\n  [3 dl] x\r\n", "FOO.ZIP", 1, {}, "", " Best game\r\n x\r\n"},
      {"brackets that stay", "FOO.ZIP [open\r\n x [1]\r\n", "FOO.ZIP", 1, {}, "", "[open\r\n x [1]\r\n"},
      {"skipped first line", "FOO.ZIP *NEW*\r\n              kept\r\n", "FOO.ZIP", 14, {"*new*"}, "", " kept\r\n"},
      {"every line skipped", "FOO.ZIP *NEW*\r\n   *new*\r\n", "FOO.ZIP", 14, {"*NEW*"}, "None", "None\r\n"},
      {"no entry", "BAR.ZIP FOO.ZIP\r\n", "FOO.ZIP", 14, {}, "No description", "No description\r\n"},
      {"a name with a blank, whole", "MY GAMES.ZIP no\r\nMY GAME.ZIP   x\r\n", "my game.zip", 14, {}, "", "x\r\n"},
      {"a name with a blank alone", "MY GAME.ZIP\r\n", "MY GAME.ZIP", 14, {}, "", "MY GAME.ZIP\r\n"},
      {"an end-of-file character ends the list", "BAR.ZIP x\r\n\x1a" "FOO.ZIP y\r\n", "FOO.ZIP", 14, {}, "-", "-\r\n"},
      {"CP866 and binary bytes pass", "FOO.ZIP \x8f\xe0\xa8\x01\xff\r\n", "FOO.ZIP", 14, {}, "", "\x8f\xe0\xa8\x01\xff\r\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    run.settings.DESCPOS = c.descpos;
    run.settings.DESCNOFOUND = S(c.descnofound);
    for (const std::string& p : c.skiplines) AddPattern(run.skipLines, S("SKIPLINE " + p));
    fake::PutFile("C:\\FILES\\files.bbs", c.list);
    UpdateOne(run, "C:\\FILES\\" + c.archive);
    EXPECT_EQ(fake::FileBytes("file_id.diz"), c.diz) << c.what;
    EXPECT_EQ(fake::Console(), Line("C:\\FILES\\" + c.archive) + "\r\n") << c.what;  // no archiver: a bare line end
    EXPECT_EQ(fake::BlocksHeld(), run.skipLines.count) << c.what;
  }
}

TEST_F(Bbs2DizTest, LookupInRealLists) {
  const std::string b18 = B(18), b21 = B(21);
  struct Case {
    const char* list;
    std::string archive, diz;
  } cases[] = {
      {"files_bbs-night_owl_7-1992.bbs", "1WOLF3D.ZIP",
       "  Wolfenstein 3-D - Shareware demo version \r\n" +
       b18 + "| game.  Has 3-D \"fast\" game play, Soundblaster\r\n" +
       b18 + "| sound effects.  Requires at least an 80286\r\n" +
       b18 + "| CPU, VGA and Soundblaster.   <ASP>\r\n"},
      {"files_bbs-night_owl_7-1992.bbs", "zpelr200.zip",  // the last entry, before the 26
       "  Zpeller 2.00 Spelling & Vocabulary Teacher.\r\n" +
       b18 + "| Handles up to 19 students, student enters\r\n" +
       b18 + "| correct spelling & definitions for up to\r\n" +
       b18 + "| 32000 words. Performs 7 different types of\r\n" +
       b18 + "| tests, and tracks wrong answer for immediate\r\n" +
       b18 + "| retest. Also has test battery for problem\r\n" +
       b18 + "| words that are constantly missed.  <ASP>\r\n"},
      {"files_bbs-gus_archive-toastednet_org.bbs", "XIXIT.ZIP",
       " \xb0\xb1  TERMINAL VELOCITY v1.2 from 3D Realms! \xb1\xb0\r\n"},
      {"files_bbs-aminet_cd_10-1996.bbs", "8N1.LHA", "27K Replaces serial.device.  V37.13\r\n"},
      {"files_bbs-aminet_amiga_cdrom-walnut_creek.bbs", "4DBETA.LHA", "4D-BBS Ser II Version 1.20D \r\n"},
      {"files_bbs-unknown1.bbs", "15_GOAT.ZIP", "04/28/93 PCX Graphics of A Goat Ram\r\n of A Goat Ram \r\n"},
      {"files_bbs-expanding_your_bbs-david_wolfe-1995.bbs", "1LINE14B.ZIP",
       "55475  03-27-92  {THP}'s One Liners Door v1.4b (3-25-92) Door\r\n" +
       b21 + "designed to load in login, to let users add a\r\n" +
       b21 + "line of garble, displays last few callers,\r\n" +
       b21 + "and user stats screen. All options fully\r\n" +
       b21 + "configuarble, etc...\r\n"},
      {"files_bbs-cpm_cdrom-walnut_creek-1994.bbs", "NOSUCH.ARK", "\r\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string list = RealList(c.list);
    fake::PutFile("C:\\FILES\\FILES.BBS", list);
    UpdateOne(run, "C:\\FILES\\" + c.archive);
    std::string diz = c.diz;
    // A list with LF line ends where a CR alone ends a line (the DOS program): its first
    // line is the whole list, cut at 255 characters, and the first entry's text is the
    // rest of that after the name and its blanks.
    if (kCrAloneEndsLine && list.find('\r') == std::string::npos) {
      const std::string line = list.substr(0, 255);
      diz = line.substr(line.find_first_not_of(' ', c.archive.size())) + "\r\n";
    }
    EXPECT_EQ(fake::FileBytes("file_id.diz"), diz) << c.list << " " << c.archive;
  }
}

TEST_F(Bbs2DizTest, LongLinesAndLongDescriptions) {
  // A line of thousands of characters is cut at 255; the next line is read whole.
  std::string list = "FOO.ZIP " + std::string(3000, 'a') + "\r\n" + B(14) + std::string(3000, 'b') + "\r\n";
  fake::PutFile("C:\\FILES\\files.bbs", list);
  UpdateOne(run, "C:\\FILES\\FOO.ZIP");
  EXPECT_EQ(fake::FileBytes("file_id.diz"),
            std::string(247, 'a') + "\r\n " + std::string(241, 'b') + "\r\n");

  // More lines than the store holds, and no MAXDESCLINES: the first 1024 are kept, the
  // blocks all come back.
  run.settings.MAXDESCLINES = 0;
  std::string many = "FOO.ZIP first\r\n", expected = "first\r\n";
  for (int i = 2; i <= 1100; ++i) {
    many += B(14) + std::to_string(i) + "\r\n";
    if (i <= 1024) expected += " " + std::to_string(i) + "\r\n";
  }
  many += "BAR.ZIP x\r\n";
  fake::PutFile("C:\\FILES\\files.bbs", many);
  UpdateOne(run, "C:\\FILES\\FOO.ZIP");
  EXPECT_EQ(fake::FileBytes("file_id.diz"), expected);
  EXPECT_EQ(fake::BlocksHeld(), 0);
}

// An entry gives no more description lines than MAXDESCLINES (its whole value on every
// build), nor than the store's 1024, the first line among them; lines SKIPLINE leaves
// out do not count. The archive's log line says where the description was cut.
TEST_F(Bbs2DizTest, DescriptionBoundedInLines) {
  struct Case {
    const char* what;
    int lines;     // of the entry: the first "L1", then continuation lines "L2"...
    int32_t most;  // MAXDESCLINES
    bool skips;    // an "upload" line left out after each line
    int written;
    std::string note;
  } cases[] = {
      {"shorter than the bound", 5, 100, false, 5, ""},
      {"as long as the bound", 100, 100, false, 100, ""},
      {"one line more", 101, 100, false, 100, ", description cut at 100 lines"},
      {"the first line alone", 10, 1, false, 1, ", description cut at 1 line"},
      {"0: the store's capacity", 1100, 0, false, 1024, ", description cut at 1024 lines"},
      {"below 0, as many as the store holds", 1024, -1, false, 1024, ""},
      {"a bound beyond the store", 1100, 5000, false, 1024, ", description cut at 1024 lines"},
      {"a bound beyond 16 bits", 300, 65537, false, 300, ""},
      {"lines left out do not count", 10, 3, true, 3, ", description cut at 3 lines"},
      {"left out behind the last line taken", 3, 3, true, 3, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    run.settings.MAXDESCLINES = c.most;
    AddPattern(run.skipLines, S("SKIPLINE upload"));
    Entry(run.archivers, kZip, "zip", "-j @File @FDiz");
    std::string list = "FOO.ZIP L1\r\n", diz;
    for (int i = 1; i <= c.lines; ++i) {
      if (i > 1) list += B(13) + "L" + std::to_string(i) + "\r\n";
      if (c.skips) list += B(13) + "upload\r\n";
      if (i <= c.written) diz += "L" + std::to_string(i) + "\r\n";
    }
    fake::PutFile("C:\\FILES\\files.bbs", list + "BAR.ZIP x\r\n");
    added.clear();
    Programs({});
    const int tables = fake::BlocksHeld();
    UpdateOne(run, "C:\\FILES\\FOO.ZIP");
    EXPECT_TRUE(fake::FileBytes("file_id.diz") == diz) << c.what;
    EXPECT_TRUE(added == std::vector<std::string>{diz}) << c.what;
    EXPECT_EQ(fake::Console(), Line("C:\\FILES\\FOO.ZIP") + c.note + ", adding desctiption\r\n") << c.what;
    EXPECT_EQ(fake::BlocksHeld(), tables) << c.what;
  }

  // The reading stops at the first line beyond: an entry of a million lines costs
  // what one of 101 does.
  auto bytesRead = [this](int lines) {
    SetUp();
    std::string list = "FOO.ZIP\r\n";
    for (int i = 2; i <= lines; ++i) list += B(14) + "\r\n";
    fake::PutFile("C:\\FILES\\files.bbs", list);
    UpdateOne(run, "C:\\FILES\\FOO.ZIP", nullptr, true);
    EXPECT_EQ(fake::FileBytes("file_id.diz").size(), 9u + 99u * 3u);  // the name, 99 lines of a blank
    return fake::BytesRead("C:\\FILES\\files.bbs");
  };
  long few = bytesRead(101), many = bytesRead(1000000);
  EXPECT_LE(many, few + kTextBufferSize) << few;
}

TEST_F(Bbs2DizTest, ArchiverStartsAndTheirLogLines) {
  fake::PutFile("C:\\FILES\\files.bbs", "A.ZIP x\r\nB.TXT y\r\n");
  Entry(run.archivers, "C:\\UTIL\\NONE.EXE", "zip", "a @File");
  Entry(run.archivers, kZip, "ZIP", "b @File @FDiz @fBBS @tmpDir @tmpName");
  Entry(run.archivers, kZip, "arj", "c @File");
  Programs({});
  UpdateOne(run, "C:\\FILES\\A.ZIP");
  EXPECT_EQ(fake::WindowTitle(), "-= kelmoor =- [v0.1.W32]: adding description to C:\\FILES\\A.ZIP");
  UpdateOne(run, "C:\\FILES\\B.TXT");
  EXPECT_EQ(fake::Console(),
            Line("C:\\FILES\\A.ZIP") + ", adding desctiption\r\n" +
            kStamp + "File C:\\UTIL\\NONE.EXE not found\r\n"
            ", adding desctiption\r\n" +
            Line("C:\\FILES\\B.TXT") + "\r\n");
  // The empty TMPDIR is no argument (a child never saw one for it).
  EXPECT_EQ(RunsText(), "C:\\UTIL\\NONE.EXE a C:\\FILES\\A.ZIP\n" +
                            kZip + " b C:\\FILES\\A.ZIP file_id.diz files.bbs file_id.diz\n");
  EXPECT_EQ(added, std::vector<std::string>{"x\r\n"});
  EXPECT_EQ(fake::FileBytes("file_id.diz"), "y\r\n");
}

TEST_F(Bbs2DizTest, ArchiveNamesReachTheProgramsAsOneArgumentEach) {
  Entry(run.dearchivers, kUnzip, "zip", "-o @File @tmpName");
  Entry(run.archivers, kZip, "zip", "-j @File @FDiz");
  const std::vector<std::string> names = {
      "MY GAME.ZIP", "SAY \"HI\".ZIP", "A;B.ZIP", "-X.ZIP", "\x8f\xe0\xa8\xa2\xa5\xe2.ZIP", "TAB\tA.ZIP"};
  std::string list;
  for (const std::string& name : names) {
    fake::PutFile("C:\\FILES\\" + name, "PK");
    list += name + " described\r\n";
  }
  fake::PutFile("C:\\FILES\\files.bbs", list);
  Programs({});
  WholeBbs2DizPass(run, S("C:\\FILES\\"));
  std::vector<fake::ProgramRun> runs = fake::Runs();
  ASSERT_EQ(runs.size(), 2 * names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string path = "C:\\FILES\\" + names[i];
    EXPECT_EQ(runs[2 * i].arguments, (std::vector<std::string>{"-o", path, "file_id.diz"})) << path;
    EXPECT_EQ(runs[2 * i + 1].arguments, (std::vector<std::string>{"-j", path, "file_id.diz"})) << path;
    // and a Windows child gets them back from its command line
    EXPECT_EQ(SplitArguments(runs[2 * i].parameters), runs[2 * i].arguments) << runs[2 * i].parameters;
  }
  // The entry of a name with a blank is found by the whole name.
  EXPECT_EQ(added[0], "described\r\n");
  EXPECT_EQ(added[2], "described\r\n");
  EXPECT_EQ(added[4], "described\r\n");
}

TEST_F(Bbs2DizTest, NameWithALeadingDashNeverReachesAProgramAsAnOption) {
  Entry(run.dearchivers, kUnzip, "zip", "-o @File @tmpName");
  Entry(run.archivers, kZip, "zip", "-j @File @FDiz");
  fake::PutFile("-X.ZIP", "PK");  // in the current directory
  fake::PutFile("files.bbs", "-x.zip  dash\r\n");
  Programs({});
  WholeBbs2DizPass(run, S(""));
  EXPECT_EQ(RunsText(), kUnzip + " -o .\\-X.ZIP file_id.diz\n" + kZip + " -j .\\-X.ZIP file_id.diz\n");
  EXPECT_EQ(added, std::vector<std::string>{"dash\r\n"});
  EXPECT_NE(fake::Console().find("searching for desc of -X.ZIP, adding desctiption\r\n"), std::string::npos);
}

TEST_F(Bbs2DizTest, FailuresEndTheRunBeforeTheArchiveIsTouched) {
  struct Case {
    const char* what;
    bool list;
    void (*fault)();
    int code;
  } cases[] = {
      {"no description list", false, [] {}, 2},
      {"list cannot be read", true, [] { fake::FailOperation(fake::kRead, 1, 100); }, 100},
      {"list cannot be closed", true, [] { fake::FailOperation(fake::kClose, 1, 6); }, 6},
      {"description file cannot be created", true, [] { fake::FailOperation(fake::kCreate, 1, 5); }, 5},
      {"description file cannot be written", true, [] { fake::FailOperation(fake::kWrite, 1, 101); }, 101},
      {"no memory for a line", true, [] { fake::LimitBlocks(2 + 1); }, 203},
      {"extracted file cannot be deleted", true, [] {
         fake::OnRun([](const std::string&, const std::string&) {
           fake::PutFile("file_id.diz", "x", kAttrArchive | kAttrReadOnly);
           return ResultCode(0);
         });
       }, 5},
  };
  for (const Case& c : cases) {
    SetUp();  // also forgets the files the stop left open
    Entry(run.dearchivers, kUnzip, "zip", "@File");
    Entry(run.archivers, kZip, "zip", "@File");
    if (c.list) fake::PutFile("C:\\FILES\\files.bbs", "A.ZIP one\r\n              two\r\n");
    fake::PutFile("C:\\FILES\\A.ZIP", "PK");
    Programs({});
    c.fault();
    EXPECT_EQ(fake::RunGuarded([this] { WholeBbs2DizPass(run, S("C:\\FILES\\")); }), c.code) << c.what;
    EXPECT_NE(fake::Console().find("Runtime error " + std::to_string(c.code) + " at "),
              std::string::npos) << c.what << fake::Console();
    for (const fake::ProgramRun& run : fake::Runs()) EXPECT_EQ(run.program, kUnzip) << c.what;
  }
}

// A failure left pending by an earlier unchecked write (the log's, when its disk is full)
// ends the run at the presence check's next checked step: the console message of a
// dearchiver that cannot start, or the removal of the extracted file.
TEST_F(Bbs2DizTest, PendingFailureEndsTheRunAtTheNextCheckedStep) {
  struct Case {
    const char* what;
    bool missingFirst;  // a DEARCHIVER entry whose program cannot start comes first
    size_t runs;
  } cases[] = {
      {"console message of a start that failed", true, 1},
      {"removal of the extracted file", false, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.missingFirst) Entry(run.dearchivers, "C:\\UTIL\\NONE.EXE", "zip", "@File");
    Entry(run.dearchivers, kUnzip, "zip", "@File");
    Entry(run.archivers, kZip, "zip", "@File");
    fake::PutFile("C:\\FILES\\A.ZIP", "PK");
    fake::PutFile("C:\\FILES\\B.ZIP", "PK");
    fake::PutFile("C:\\FILES\\files.bbs", "A.ZIP one\r\nB.ZIP two\r\n");
    Programs({"A.ZIP", "B.ZIP"});
    SetFailure(101);
    EXPECT_EQ(fake::RunGuarded([this] { WholeBbs2DizPass(run, S("C:\\FILES\\")); }), 101) << c.what;
    EXPECT_EQ(fake::Runs().size(), c.runs) << c.what << RunsText();
  }
}

// A directory text that names an existing directory is that directory, with or
// without its separator; any other text is a prefix joined to the names as given,
// and a prefix whose directory part is not there gets one error line.
TEST_F(Bbs2DizTest, DirectoryTextIsADirectoryOrAPrefix) {
  run.settings.FILESBBS = S("LIST.BBS");
  fake::PutFile("C:\\FILESX.ZIP", "PK");  // what the prefix "C:\FIL" + "*.*" names
  fake::PutFile("C:\\LIST.BBS", "");
  fake::PutFile("C:\\FILES\\A.ZIP", "PK");
  fake::PutFile("C:\\FILES\\LIST.BBS", "");
  fake::MakeDirectory("C:\\EMPTY\\");
  const std::string parsing = kStamp + " [-] -> Parsing ", desc = kStamp + " [-] -> searching for desc of ";
  struct Case {
    const char* text;
    std::string console;
  } cases[] = {
      {"C:\\FILES", parsing + "C:\\FILES\\\r\n" + desc + "C:\\FILES\\A.ZIP\r\n" + desc + "C:\\FILES\\LIST.BBS\r\n"},
      {"C:\\FILES\\", parsing + "C:\\FILES\\\r\n" + desc + "C:\\FILES\\A.ZIP\r\n" + desc + "C:\\FILES\\LIST.BBS\r\n"},
      {"c:\\files", parsing + "c:\\files\\\r\n" + desc + "c:\\files\\A.ZIP\r\n" + desc + "c:\\files\\LIST.BBS\r\n"},
      {"C:\\FIL", parsing + "C:\\FIL\r\n" + desc + "C:\\FILFILESX.ZIP\r\n"},
      {"C:\\EMPTY", parsing + "C:\\EMPTY\\\r\n"},
      {"C:", parsing + "C:\r\n"},  // a drive's current directory: kept, no error line
      {"C:\\NOWHERE\\", parsing + "C:\\NOWHERE\\\r\n" + kStamp + "[err] Directory C:\\NOWHERE\\ not found\r\n"},
      {"C:\\NOWHERE\\X", parsing + "C:\\NOWHERE\\X\r\n" + kStamp + "[err] Directory C:\\NOWHERE\\ not found\r\n"},
      {"C:\\FILES\\A.ZIP\\", parsing + "C:\\FILES\\A.ZIP\\\r\n" +
                                  kStamp + "[err] Directory C:\\FILES\\A.ZIP\\ not found\r\n"},
  };
  for (const Case& c : cases) {
    fake::ClearConsole();
    WholeBbs2DizPass(run, S(c.text));
    EXPECT_EQ(fake::Console(), c.console) << c.text;
  }
}

}  // namespace

// A name that does not fit behind its directory in 255 characters would reach the
// archivers cut, naming another file: it is left alone with an error line.
TEST_F(Bbs2DizTest, PathTooLongForATextIsLeftAlone) {
  Entry(run.dearchivers, kUnzip, "zip", "-o @File @tmpName");
  Entry(run.archivers, kZip, "zip", "-j @File @FDiz");
  const std::string longName = std::string(243, 'L') + ".ZIP";  // 9 + 247 = 256 characters
  const std::string fits = std::string(200, 'F') + ".ZIP";
  fake::PutFile("C:\\FILES\\" + longName, "PK");
  fake::PutFile("C:\\FILES\\" + fits, "PK");
  fake::PutFile("C:\\FILES\\files.bbs", fits + " described\r\n");
  Programs({});
  WholeBbs2DizPass(run, S("C:\\FILES\\"));
  for (const fake::ProgramRun& run : fake::Runs())
    EXPECT_EQ(run.parameters.find("LLLL"), std::string::npos) << run.parameters;
  EXPECT_EQ(fake::Runs().size(), 2u) << RunsText();  // the one that fits: unzip, zip
  EXPECT_NE(fake::Console().find("[err] Path too long, file left alone: C:\\FILES\\LLL"),
            std::string::npos);
  EXPECT_EQ(added, (std::vector<std::string>{"described\r\n"}));
}

// Names no list line can hold, and names the archivers would expand, never reach a
// program: one error line each; the other archives get their entries.
TEST_F(Bbs2DizTest, NamesNoListLineCanHoldAreLeftAlone) {
  Entry(run.dearchivers, kUnzip, "zip", "-o @File @tmpName");
  Entry(run.archivers, kZip, "zip", "-j @File @FDiz");
  const std::vector<std::string> odd = {"A\rB.ZIP", "A\nB.ZIP", " LEAD.ZIP", "EOF\x1a.ZIP",
                                        "Q?.ZIP", "*.ZIP", "[AB].ZIP"};
  std::string list = "QA.ZIP qa\r\n";
  for (const std::string& name : odd) {
    fake::PutFile("C:\\FILES\\" + name, "PK");
    list += name + " wrong\r\n";
  }
  fake::PutFile("C:\\FILES\\QA.ZIP", "PK");
  fake::PutFile("C:\\FILES\\files.bbs", list);
  Programs({});
  WholeBbs2DizPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(RunsText(), kUnzip + " -o C:\\FILES\\QA.ZIP file_id.diz\n" +
                            kZip + " -j C:\\FILES\\QA.ZIP file_id.diz\n") << fake::Console();
  EXPECT_EQ(added[0], "qa\r\n");
  const std::string err = kStamp + "[err] Name ";
  EXPECT_NE(fake::Console().find(err + "can't stand in a list line, file left alone: C:\\FILES\\A?B.ZIP\r\n"),
            std::string::npos) << fake::Console();
  EXPECT_NE(fake::Console().find(err + "can't stand in a list line, file left alone: C:\\FILES\\ LEAD.ZIP\r\n"),
            std::string::npos);
  EXPECT_NE(fake::Console().find(err + "can't stand in a list line, file left alone: C:\\FILES\\EOF?.ZIP\r\n"),
            std::string::npos);
  EXPECT_NE(fake::Console().find(err + "holds a wildcard, file left alone: C:\\FILES\\Q?.ZIP\r\n"), std::string::npos);
  EXPECT_NE(fake::Console().find(err + "holds a wildcard, file left alone: C:\\FILES\\*.ZIP\r\n"), std::string::npos);
  EXPECT_NE(fake::Console().find(err + "holds a wildcard, file left alone: C:\\FILES\\[AB].ZIP\r\n"), std::string::npos);
  EXPECT_EQ(Count(fake::Console(), "[err]"), odd.size()) << fake::Console();
}

// The nth open, create, read, write or close of a pass fails, n raised until the pass
// runs through. Every one of them is in checked use: the run stops with that code, the
// list keeps every byte, and no archiver ever starts with a description file that was
// not written whole; an archive is either untouched or carries its whole entry.
TEST_F(Bbs2DizTest, FailingFileOperationsStopTheRunBeforeAnArchiveIsTouched) {
  std::string list, diz[2];
  const char* names[2] = {"A.ZIP", "B.ZIP"};
  for (int a = 0; a < 2; ++a) {
    list += std::string(names[a]) + "        first line of " + names[a] + "\r\n";
    diz[a] = "first line of " + std::string(names[a]) + "\r\n";
    for (int i = 0; i < 8; ++i) {  // longer than the text buffer: written out in parts
      list += B(14) + "continuation " + std::to_string(i) + "\r\n";
      diz[a] += " continuation " + std::to_string(i) + "\r\n";
    }
  }
  struct Case {
    fake::Operation op;
    ResultCode code;
  } cases[] = {{fake::kOpen, 5}, {fake::kCreate, 5}, {fake::kRead, 100}, {fake::kWrite, 101},
               {fake::kClose, 6}};
  for (const Case& c : cases) {
    int completed = 0;
    for (int nth = 1; nth <= 40 && completed == 0; ++nth) {
      SetUp();
      Entry(run.dearchivers, kUnzip, "zip", "@File");
      Entry(run.archivers, kZip, "zip", "@File");
      fake::PutFile("C:\\FILES\\A.ZIP", "PK");
      fake::PutFile("C:\\FILES\\B.ZIP", "PK");
      fake::PutFile("C:\\FILES\\files.bbs", list);
      // The archiver puts the description file as it finds it into the archive.
      fake::OnRun([](const std::string& program, const std::string& parameters) {
        if (program == kZip) fake::PutFile(parameters, fake::FileBytes(parameters) + fake::FileBytes("file_id.diz"));
        return ResultCode(0);
      });
      fake::FailOperation(c.op, nth, c.code);
      int stop = fake::RunGuarded([this] { WholeBbs2DizPass(run, S("C:\\FILES\\")); });
      const std::string what = "operation " + std::to_string(c.op) + " #" + std::to_string(nth);
      EXPECT_EQ(fake::FileBytes("C:\\FILES\\files.bbs"), list) << what;
      for (int a = 0; a < 2; ++a) {
        std::string archive = fake::FileBytes(std::string("C:\\FILES\\") + names[a]);
        EXPECT_TRUE(archive == "PK" || archive == "PK" + diz[a]) << what << " " << names[a] << ": " << archive;
      }
      if (stop == -1) {
        ++completed;
        EXPECT_EQ(fake::FileBytes("C:\\FILES\\A.ZIP"), "PK" + diz[0]) << what;
        EXPECT_EQ(fake::FileBytes("C:\\FILES\\B.ZIP"), "PK" + diz[1]) << what;
      } else {
        EXPECT_EQ(stop, c.code) << what << fake::Console();
      }
      // Every archiver start was for an archive that got its whole entry.
      size_t zips = 0, whole = 0;
      for (const fake::ProgramRun& run : fake::Runs()) zips += run.program == kZip;
      for (int a = 0; a < 2; ++a) whole += fake::FileBytes(std::string("C:\\FILES\\") + names[a]) != "PK";
      EXPECT_EQ(zips, whole) << what;
    }
    EXPECT_EQ(completed, 1) << "operation " << c.op << ": the sweep never ran through";
  }
}

// A directory whose list, scratch file or search pattern would not fit in 255
// characters is left alone with an error line: no archive is checked or changed.
TEST_F(Bbs2DizTest, DirectoryWhosePathsDoNotFitIsLeftAlone) {
  struct Case {
    const char* what;
    std::string directory, tmpdir;
  } cases[] = {
      {"the list's path", "C:\\" + std::string(244, 'D') + "\\", ""},
      {"the search pattern", "C:\\" + std::string(250, 'D') + "\\", ""},
      {"the scratch path", "C:\\FILES\\", "C:\\" + std::string(241, 'T') + "\\"},
  };
  for (const Case& c : cases) {
    SetUp();
    fake::MakeDirectory(c.directory);
    if (!c.tmpdir.empty()) fake::MakeDirectory(c.tmpdir);
    run.settings.TMPDIR = S(c.tmpdir);
    Entry(run.dearchivers, kUnzip, "zip", "@File");
    Entry(run.archivers, kZip, "zip", "@File");
    fake::PutFile(c.directory + "A.ZIP", "PK");
    // A list under the name a cut path would give, which must never be read.
    std::string cut = (c.directory + "files.bbs").substr(0, 255);
    if (cut != c.directory + "files.bbs" && cut.size() > c.directory.size())
      fake::PutFile(cut, "A.ZIP wrong\r\n");
    Programs({});
    EXPECT_EQ(fake::RunGuarded([&c, this] { WholeBbs2DizPass(run, S(c.directory)); }), -1) << c.what;
    EXPECT_TRUE(fake::Runs().empty()) << c.what << RunsText();
    EXPECT_EQ(fake::FileBytes(c.directory + "A.ZIP"), "PK") << c.what;
    EXPECT_NE(fake::Console().find("[err] Path too long, directory left alone: C:\\"), std::string::npos)
        << c.what << fake::Console();
  }
}

// A scratch directory with no room left lets no dearchiver extract anything, so an
// archive that carries its description would look as if it had none and get the
// list's text over its own. The run stops as for a full disk before any archiver
// runs, one at a time and side by side alike; with room again the archives are found
// described.
TEST_F(Bbs2DizTest, FullScratchDiskNeverTakesADescribedArchiveForAnUndescribedOne) {
  for (int jobs : {1, 8}) {
    SetUp();
    fake::MakeDirectory("C:\\TMP");
    run.settings.TMPDIR = S("C:\\TMP\\");
    run.settings.JOBS = jobs;
    Entry(run.dearchivers, kUnzip, "zip", "-o -j @File @FDiz -d @tmpDir");
    Entry(run.archivers, kZip, "zip", "-q -j @File @FDiz");
    fake::PutFile("C:\\FILES\\A.ZIP", "PK");
    fake::PutFile("C:\\FILES\\B.ZIP", "PK");
    fake::PutFile("C:\\FILES\\files.bbs", "A.ZIP  From the list\r\nB.ZIP  Also listed\r\n");
    bool full = true;
    fake::OnRun([&](const std::string& program, const std::string& parameters) {
      if (program == kZip) {
        added.push_back(parameters);
      } else if (!full) {  // the archive's own FILE_ID.DIZ, into the -d directory
        std::string dir = parameters.substr(parameters.rfind(' ') + 1);
        fake::PutFile(dir + "file_id.diz", "Its own\r\n");
      }
      return ResultCode(0);
    });
    fake::LimitRoom("C:\\TMP\\", 0);
    EXPECT_EQ(fake::RunGuarded([this] { WholeBbs2DizPass(run, S("C:\\FILES\\")); }), 101) << jobs;
    EXPECT_TRUE(added.empty()) << jobs << ": no archiver may run\n" << fake::Console();

    full = false;  // a later run
    StartQueue();
    fake::LimitRoom("C:\\TMP\\", -1);
    EXPECT_EQ(fake::RunGuarded([this] { WholeBbs2DizPass(run, S("C:\\FILES\\")); }), -1) << jobs << fake::Console();
    EXPECT_TRUE(added.empty()) << jobs << fake::Console();
    EXPECT_EQ(Count(fake::Console(), " ....skip\r\n"), 2u) << jobs << fake::Console();
  }
}
