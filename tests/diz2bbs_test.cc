// diz2bbs_test.cc — the DIZ2BBS pass on the fake platform: the list snapshot, the
// already-listed test, the entry layout, the scratch file and failures on cue.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/tables.h"
#include "diz2bbs/diz2bbs.h"
#include "fake_platform.h"
#include "log/log.h"
#include "platform/sys.h"
#include "tests/one_file.h"
#include "tests/pass_fixture.h"
#include "tests/testutil.h"

namespace {

class Diz2BbsTest : public PassTest {
 protected:
  // Each dearchiver start extracts the description of the archive it names, if it has one.
  void Descriptions(const std::map<std::string, std::string>& dizOf) {
    fake::OnRun([dizOf, this](const std::string& program, const std::string& parameters) {
      if (!fake::HasFile(program)) return ResultCode(2);
      for (const auto& archive : dizOf)
        if (parameters.find(archive.first) != std::string::npos)
          fake::PutFile(std::string(run.settings.TMPDIR.ch, run.settings.TMPDIR.len) +
                            std::string(run.settings.DIZNAME.ch, run.settings.DIZNAME.len),
                        archive.second);
      return ResultCode(0);
    });
  }
};

TEST_F(Diz2BbsTest, PassAppendsNewFilesToARealList) {
  const std::string owl = RealList("files_bbs-night_owl_7-1992.bbs");
  ASSERT_EQ(owl.back(), '\x1a');
  fake::PutFile(kList, owl);
  fake::PutFile("C:\\FILES\\1WOLF3D.ZIP", "PK");
  fake::PutFile("C:\\FILES\\adr11a.zip", "PK");  // listed in other letter case
  fake::PutFile("C:\\FILES\\NEW.ZIP", "PK");
  fake::PutFile("C:\\FILES\\NODIZ.ZIP", "PK");
  fake::PutFile("C:\\FILES\\HIDDEN.ZIP", "PK", kAttrArchive | kAttrHidden);
  fake::MakeDirectory("C:\\FILES\\SUB.ZIP");
  fake::PutFile("C:\\FILES\\|", "");  // the first word of every continuation line, no entry
  Dearchiver("zip");
  AddPattern(run.skipFiles, S("SKIPFILE files.bbs"));
  run.settings.DESCNOFOUND = S("No description");
  Descriptions({{"NEW.ZIP", "New game\r\nsecond\r\n"}});
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));

  const std::string line = kStamp + " [-] -> Searching for desc of ";
  EXPECT_EQ(fake::Console(), kStamp + " [-] -> Parsing C:\\FILES\\\r\n" +
                                 line + "1WOLF3D.ZIP - already existing...\r\n" +
                                 line + "adr11a.zip - already existing...\r\n" +
                                 line + "NEW.ZIP - ok\r\n" +
                                 line + "NODIZ.ZIP - not found, using default description\r\n" +
                                 line + "| - not found, using default description\r\n");
  EXPECT_EQ(fake::FileBytes(kList), owl.substr(0, owl.size() - 1) +
                                        "NEW.ZIP        New game\r\n" + B(14) + "second\r\n" +
                                        "NODIZ.ZIP     No description\r\n" +
                                        "|             No description\r\n");
  EXPECT_EQ(RunsText(), kUnzip + " -o C:\\FILES\\NEW.ZIP file_id.diz -d\n" +
                            kUnzip + " -o C:\\FILES\\NODIZ.ZIP file_id.diz -d\n");
  EXPECT_FALSE(fake::HasFile("falles.bbs"));
  EXPECT_FALSE(fake::HasFile("file_id.diz"));
  EXPECT_EQ(fake::WindowTitle(),
            "-= kelmoor =- [v0.1.W32]:  [-] -> Searching for desc of C:\\FILES\\|");

  // A second pass finds everything listed and changes nothing.
  fake::ClearConsole();
  const std::string after = fake::FileBytes(kList);
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::FileBytes(kList), after);
  EXPECT_EQ(Count(fake::Console(), "already existing"), 5u);
}

TEST_F(Diz2BbsTest, EntryLayout) {
  const std::string none = "\x01";  // no description file is extracted
  const int32_t large = sizeof(KInt) == 2 ? 32767 : 100000;  // the most a 16-bit setting holds
  struct Case {
    const char* what;
    std::string name, diz;
    int32_t descpos, maxdesclen;
    std::string descnofound, entry, logEnd;
    std::string dosEntry = "";  // where a CR alone ends a line, when it differs
  } cases[] = {
      {"lines, an empty one among them", "FOO.ZIP", "Great game\r\n\r\nMore\r\n", 14, 240, "",
       "FOO.ZIP" + B(8) + "Great game\r\n" + B(14) + "\r\n" + B(14) + "More\r\n", " - ok\r\n"},
      {"default description", "FOO.ZIP", none, 14, 240, "No description",
       "FOO.ZIP" + B(7) + "No description\r\n", " - not found, using default description\r\n"},
      {"no description at all", "FOO.ZIP", none, 14, 240, "", "", " - not found\r\n"},
      {"name of DESCPOS characters", "ABCDEFGHIJ.ZIP", "x\r\n", 14, 240, "", "ABCDEFGHIJ.ZIP x\r\n", " - ok\r\n"},
      {"name of DESCPOS characters, default", "ABCDEFGHIJ.ZIP", none, 14, 240, "-", "ABCDEFGHIJ.ZIP -\r\n",
       " - not found, using default description\r\n"},
      {"longer name: one blank still", "ABCDEFGHIJK.ZIP", "x\r\n", 14, 240, "", "ABCDEFGHIJK.ZIP x\r\n", " - ok\r\n"},
      {"empty description file", "FOO.ZIP", "", 14, 240, "", "FOO.ZIP" + B(8) + "\r\n", " - ok\r\n"},
      {"first line whole, later lines cut", "FOO.ZIP", "abcdefgh\r\nabcdefgh\r\n", 2, 5, "",
       "FOO.ZIP abcdefgh\r\n  abcde\r\n", " - ok\r\n"},
      {"MAXDESCLEN 0", "FOO.ZIP", "a\r\nb\r\n", 3, 0, "", "FOO.ZIP a\r\n   \r\n", " - ok\r\n"},
      {"DESCPOS 0", "FOO.ZIP", "a\r\nb\r\n", 0, 240, "-", "FOO.ZIP a\r\nb\r\n", " - ok\r\n"},
      {"DESCPOS below 0", "FOO.ZIP", none, -3, 240, "-", "FOO.ZIP -\r\n",
       " - not found, using default description\r\n"},
      {"DESCPOS beyond a line", "FOO.ZIP", "a\r\nb\r\n", 300, 240, "", "FOO.ZIP" + B(248) + "\r\n" + B(255) + "\r\n",
       " - ok\r\n"},
      {"DESCPOS beyond a line, default", "FOO.ZIP", none, 2147483647, 240, "-", "FOO.ZIP" + B(248) + "\r\n",
       " - not found, using default description\r\n"},
      {"continuation cut at 255", "FOO.ZIP", "a\r\n" + std::string(3000, 'b') + "\r\nc\r\n", 14, large, "",
       "FOO.ZIP" + B(8) + "a\r\n" + B(14) + std::string(241, 'b') + "\r\n" + B(14) + "c\r\n", " - ok\r\n"},
      {"long first line", "FOO.ZIP", std::string(3000, 'a'), 14, 240, "",
       "FOO.ZIP" + B(8) + std::string(240, 'a') + "\r\n", " - ok\r\n"},
      {"binary description file", "FOO.ZIP", std::string("\x00\xff\x08\r\nA\x1a" "B\r\n", 10), 1, 240, "",
       std::string("FOO.ZIP \x00\xff\x08\r\n A\r\n", 17), " - ok\r\n"},
      {"CP866 text, line feeds only", "\x8f\xe0\xa8.ZIP", "\x8f\xe0\xa8\xa2\xa5\xe2\n\xac\xa8\xe0\n", 8, 240, "",
       "\x8f\xe0\xa8.ZIP  \x8f\xe0\xa8\xa2\xa5\xe2\r\n" + B(8) + "\xac\xa8\xe0\r\n", " - ok\r\n",
       // a LF is an ordinary character there: the whole text is the first line
       "\x8f\xe0\xa8.ZIP  \x8f\xe0\xa8\xa2\xa5\xe2\n\xac\xa8\xe0\n\r\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    Dearchiver("zip");
    run.settings.DESCPOS = c.descpos;
    run.settings.MAXDESCLEN = c.maxdesclen;
    run.settings.DESCNOFOUND = S(c.descnofound);
    const std::string old = "OLD.ZIP old entry\r\n";
    fake::PutFile(kList, old + "\x1a");
    const std::string path = "C:\\FILES\\" + c.name;
    if (c.diz == none) Descriptions({});
    else Descriptions({{path, c.diz}});
    ImportOne(run, path);
    EXPECT_EQ(fake::FileBytes(kList), old + (kCrAloneEndsLine && !c.dosEntry.empty() ? c.dosEntry : c.entry)) << c.what;
    EXPECT_EQ(fake::Console(), kStamp + " [-] -> Searching for desc of " + c.name + c.logEnd) << c.what;
    EXPECT_FALSE(fake::HasFile("file_id.diz")) << c.what;
  }
}

// Lines L00001 to Ln of eight bytes each, and the entry of FOO.ZIP that their first k
// lines make by the layout (DESCPOS 14): the first behind the name padded to 15
// characters, each later one behind 14 blanks.
std::string Numbered(int n) {
  std::string text;
  char line[16];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(line, sizeof line, "L%05d\r\n", i);
    text += line;
  }
  return text;
}
std::string NumberedEntry(int k) {
  std::string entry, lines = Numbered(k);
  for (int i = 0; i < k; ++i) entry += (i == 0 ? "FOO.ZIP" + B(8) : B(14)) + lines.substr(8 * i, 8);
  return entry;
}

// An extracted description gives at most MAXDESCLINES lines, the entry line the first,
// read from its first MAXEXTRACT bytes (0 or less: no bound, both as whole 32-bit
// values on every build); a file read up to MAXEXTRACT bytes counts as cut. The log
// line says which bound cut the entry.
TEST_F(Diz2BbsTest, DescriptionBoundedInLinesAndBytes) {
  const std::string emptyLines = [] {
    std::string t;
    for (int i = 0; i < 1000000; ++i) t += "\r\n";
    return t;
  }();
  std::string bombEntry = "FOO.ZIP" + B(8) + "\r\n";
  for (int i = 2; i <= 100; ++i) bombEntry += B(14) + "\r\n";
  struct Case {
    const char* what;
    std::string diz;
    int32_t lines, bytes;
    std::string entry, logEnd;
  } cases[] = {
      {"fewer lines than the bound", Numbered(5), 100, 262144, NumberedEntry(5), " - ok"},
      {"as many lines as the bound", Numbered(100), 100, 262144, NumberedEntry(100), " - ok"},
      {"one line more", Numbered(101), 100, 262144, NumberedEntry(100), " - ok, description cut at 100 lines"},
      {"the entry line alone", Numbered(10000), 1, 262144, NumberedEntry(1), " - ok, description cut at 1 line"},
      {"a bomb of empty lines, the defaults", emptyLines, 100, 262144, bombEntry,
       " - ok, description cut at 100 lines"},
      {"0: every line, no byte bound", Numbered(300), 0, 0, NumberedEntry(300), " - ok"},
      {"below 0: the same", Numbered(300), -1, -7, NumberedEntry(300), " - ok"},
      {"a bound beyond 16 bits, not cut", Numbered(3), 65537, 262144, NumberedEntry(3), " - ok"},
      {"a bound beyond 16 bits, cut", Numbered(65538), 65537, 0, NumberedEntry(65537),
       " - ok, description cut at 65537 lines"},
      {"bytes: cut within a line", Numbered(3), 100, 10, "FOO.ZIP" + B(8) + "L00001\r\n" + B(14) + "L0\r\n",
       " - ok, extraction cut at 10 bytes"},
      {"bytes: cut between CR and LF", Numbered(3), 100, 15, NumberedEntry(2), " - ok, extraction cut at 15 bytes"},
      {"bytes: a file of the bound's length", Numbered(3), 100, 24, NumberedEntry(3),
       " - ok, extraction cut at 24 bytes"},
      {"bytes: a shorter file", Numbered(3), 100, 25, NumberedEntry(3), " - ok"},
      {"bytes before lines", Numbered(200), 100, 80, NumberedEntry(10), " - ok, extraction cut at 80 bytes"},
      {"lines before bytes", Numbered(200), 3, 80, NumberedEntry(3), " - ok, description cut at 3 lines"},
      {"bytes beyond 16 bits", Numbered(20000), 0, 65537, NumberedEntry(8192) + B(14) + "L\r\n",
       " - ok, extraction cut at 65537 bytes"},
      {"an end-of-file character before the bound", "L00001\r\n\x1aL00002\r\n", 100, 10, NumberedEntry(1), " - ok"},
      {"an empty file", "", 1, 262144, "FOO.ZIP" + B(8) + "\r\n", " - ok"},
      {"one long line", std::string(3000, 'a'), 100, 300, "FOO.ZIP" + B(8) + std::string(240, 'a') + "\r\n",
       " - ok, extraction cut at 300 bytes"},
  };
  for (const Case& c : cases) {
    SetUp();
    Dearchiver("zip");
    run.settings.MAXDESCLINES = c.lines;
    run.settings.MAXEXTRACT = c.bytes;
    Descriptions({{"C:\\FILES\\FOO.ZIP", c.diz}});
    ImportOne(run, "C:\\FILES\\FOO.ZIP");
    EXPECT_TRUE(fake::FileBytes(kList) == c.entry) << c.what << ": " << fake::FileBytes(kList).size()
                                                    << " bytes, " << c.entry.size() << " expected";
    EXPECT_EQ(fake::Console(), kStamp + " [-] -> Searching for desc of FOO.ZIP" + c.logEnd + "\r\n") << c.what;
    EXPECT_FALSE(fake::HasFile("file_id.diz")) << c.what;
  }
}

// Reading stops at the bounds: a description file of a million empty lines costs what
// one of 101 does, a line of two million bytes what one of the byte bound does.
TEST_F(Diz2BbsTest, ReadingStopsAtTheBounds) {
  auto bytesRead = [this](const std::string& diz, int32_t lines, int32_t bytes) {
    SetUp();
    Dearchiver("zip");
    run.settings.MAXDESCLINES = lines;
    run.settings.MAXEXTRACT = bytes;
    Descriptions({{"C:\\FILES\\FOO.ZIP", diz}});
    ImportOne(run, "C:\\FILES\\FOO.ZIP");
    EXPECT_NE(fake::Console().find(" - ok"), std::string::npos);
    return fake::BytesRead("file_id.diz");
  };
  std::string lines101, linesMillion;
  for (int i = 0; i < 101; ++i) lines101 += "\r\n";
  for (int i = 0; i < 1000000; ++i) linesMillion += "\r\n";
  long few = bytesRead(lines101, 100, 0), many = bytesRead(linesMillion, 100, 0);
  EXPECT_LE(many, few + kTextBufferSize) << few;
  EXPECT_LT(many, 1000);
  long shortLine = bytesRead(std::string(300, 'x'), 100, 300);
  long longLine = bytesRead(std::string(2000000, 'x'), 100, 300);
  EXPECT_LE(longLine, shortLine) << shortLine;
  EXPECT_LT(longLine, 1000);
}

TEST_F(Diz2BbsTest, NamesLongerThanTheColumnAreListedOnce) {
  Dearchiver("zip");
  const std::string name = "A_VERY_LONG_NAME.ZIP";  // longer than DESCPOS
  fake::PutFile("C:\\FILES\\" + name, "PK");
  Descriptions({{"C:\\FILES\\" + name, "Long one\r\n"}});
  AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::FileBytes(kList), name + " Long one\r\n");
  EXPECT_NE(fake::Console().find(name + " - already existing..."), std::string::npos);
}

TEST_F(Diz2BbsTest, WhatTheSnapshotLists) {
  const std::string longLine = std::string(3000, 'x') + "\r\n";
  struct Case {
    std::string snapshot, name;
    bool listed;
  } cases[] = {
      {"FOO.ZIP  desc\r\n", "foo.zip", true},
      {"BAR.ZIP  desc\r\n" + B(14) + "foo.zip is in here\r\n", "FOO.ZIP", false},  // a continuation line
      {"BAR.ZIP  desc\r\n FOO.ZIP\r\n", "FOO.ZIP", false},  // one blank makes it one
      {"  FOO.ZIP  header\r\n", "FOO.ZIP", false},
      {"BAR.ZIP  desc\r\n" + B(14) + "foo.zip is in here\r\nfoo.zip here\r\n", "FOO.ZIP", true},
      {"BAR.ZIP  FOO.ZIP\r\n", "FOO.ZIP", false},
      {"\r\n" + B(5) + "\r\n", "FOO.ZIP", false},
      {longLine + "FOO.ZIP\r\n", "FOO.ZIP", true},  // the next line after one of thousands
      {"MY GAME.ZIP desc\r\n", "my game.zip", true},  // a long name with a blank, whole
      {"MY GAME.ZIP\r\n", "MY GAME.ZIP", true},
      {"MY GAME.ZIPS x\r\n", "MY GAME.ZIP", false},
      {"MY GAMES.ZIP x\r\n", "MY GAME.ZIP", false},
      {"MY x\r\n", "MY GAME.ZIP", false},
      {"\x8f\xe0\xa8.ZIP x\r\n", "\xaf\xe0\xa8.zip", true},  // CP866 letters fold
      {"BAR.ZIP\r\n\x1a" "FOO.ZIP\r\n", "FOO.ZIP", false},
      {"\tFOO.ZIP\r\n", "FOO.ZIP", false},  // a tab is no blank
  };
  for (const Case& c : cases) {
    fake::PutFile("falles.bbs", c.snapshot);
    for (unsigned share : {static_cast<unsigned>(kIndexBlocks), 0u}) {  // the index, and the scan
      ListedNames listed;
      ReadListedNames(listed, S("falles.bbs"), share);
      EXPECT_EQ(NameListed(listed, S(c.name)), c.listed) << c.snapshot.substr(0, 40) << " share " << share;
      DropListedNames(listed);
    }
  }
  fake::RemoveFile("falles.bbs");  // no snapshot: nothing is listed
  ImportOne(run, "C:\\FILES\\FOO.ZIP");
  EXPECT_EQ(fake::Console().find("already existing"), std::string::npos);
}

TEST_F(Diz2BbsTest, ScratchFileLeftBeforeTheDearchiversRun) {
  fake::MakeDirectory("C:\\TMP");
  run.settings.TMPDIR = S("C:\\TMP\\");
  const std::string scratch = "C:\\TMP\\file_id.diz";
  run.settings.DESCNOFOUND = S("-");
  Dearchiver("zip");
  Dearchiver("zip", "@File", "C:\\UTIL\\OTHER.EXE");  // extracts to another name
  fake::PutFile("C:\\UTIL\\OTHER.EXE", "MZ");
  fake::OnRun([](const std::string& program, const std::string& parameters) {
    if (program == "C:\\UTIL\\OTHER.EXE") fake::PutFile("C:\\TMP\\FILE_ID.TXT", "elsewhere\r\n");
    if (parameters.find("GOOD.ZIP") != std::string::npos) fake::PutFile("C:\\TMP\\file_id.diz", "good\r\n");
    return ResultCode(0);
  });
  const std::string line = kStamp + " [-] -> Searching for desc of ";

  // A leftover is removed before the dearchivers run and is never taken as a description.
  fake::PutFile(scratch, "someone else's\r\n");
  ImportOne(run, "C:\\FILES\\EMPTY.ZIP");
  fake::PutFile(scratch, "someone else's\r\n");
  ImportOne(run, "C:\\FILES\\GOOD.ZIP");
  EXPECT_EQ(fake::FileBytes(kList), "EMPTY.ZIP     -\r\nGOOD.ZIP       good\r\n");
  EXPECT_EQ(fake::Runs().size(), 4u);

  // One that cannot be removed: the file is left for a later run, the list is untouched.
  fake::PutFile(scratch, "someone else's\r\n", kAttrArchive | kAttrReadOnly);
  fake::ClearConsole();
  ImportOne(run, "C:\\FILES\\GOOD.ZIP");
  EXPECT_EQ(fake::Console(), line + "GOOD.ZIP" + kStamp +
                                 "[err] Access to file C:\\TMP\\file_id.diz denied, can't erase file..\r\n");
  EXPECT_EQ(fake::FileBytes(kList), "EMPTY.ZIP     -\r\nGOOD.ZIP       good\r\n");
  EXPECT_EQ(fake::Runs().size(), 4u);
  EXPECT_EQ(fake::FileBytes(scratch), "someone else's\r\n");
}

// (Here the scratch directory is TMPDIR itself, as on DOS. The DOS program leaves a
// directory alone at once when TMPDIR is not there: no dearchiver could extract.)
TEST_F(Diz2BbsTest, SnapshotThatCannotBeMade) {
  const std::string list = "A.ZIP  listed\r\n";
  const std::string head = kStamp + " [-] -> Parsing C:\\FILES\\\r\n";
  const std::string noTmpdir =
      head + kStamp + "[err] Path to file C:\\NOTMP\\ not found, can't make scratch directory, directory left alone..\r\n";
  struct Case {
    const char* what;
    std::string tmpdir;
    bool hasList;
    int listAttributes, snapshotAttributes;  // -1: no file of that name
    std::string console, listAfter;
    size_t runs;
  } cases[] = {
      {"missing scratch directory", "C:\\NOTMP\\", true, kAttrArchive, -1,
       kRunsMeet ? head + kStamp + "[err] Path to file C:\\NOTMP\\falles.bbs not found, can't make list snapshot..\r\n" +
                       kStamp + "[err] Path to file C:\\NOTMP\\falles.bbs not found, can't erase file..\r\n"
                 : noTmpdir,
       list, 0},
      {"read-only file in the way", "", true, kAttrArchive, kAttrArchive | kAttrReadOnly,
       head + kStamp + "[err] Access to file falles.bbs denied, can't make list snapshot..\r\n" +
       kStamp + "[err] Access to file falles.bbs denied, can't erase file..\r\n", list, 0},
      {"read-only list", "", true, kAttrArchive | kAttrReadOnly, -1,
       head + kStamp + "[err] Access to file C:\\FILES\\files.bbs denied, can't make list snapshot..\r\n", list, 0},
      {"no list: every file goes in", kRunsMeet ? "C:\\NOTMP\\" : "", false, -1, -1,
       head + kStamp + " [-] -> Searching for desc of A.ZIP - not found, using default description\r\n" +
       kStamp + " [-] -> Searching for desc of B.ZIP - not found, using default description\r\n" +
       (kRunsMeet ? kStamp + "[err] Path to file C:\\NOTMP\\falles.bbs not found, can't erase file..\r\n" : ""),
       "A.ZIP         -\r\nB.ZIP         -\r\n", 2},
      {"no list, no TMPDIR", "C:\\NOTMP\\", false, -1, -1,
       kRunsMeet ? head + kStamp + " [-] -> Searching for desc of A.ZIP - not found, using default description\r\n" +
                       kStamp + " [-] -> Searching for desc of B.ZIP - not found, using default description\r\n" +
                       kStamp + "[err] Path to file C:\\NOTMP\\falles.bbs not found, can't erase file..\r\n"
                 : noTmpdir,
       kRunsMeet ? "A.ZIP         -\r\nB.ZIP         -\r\n" : "", kRunsMeet ? 2u : 0u},
  };
  for (const Case& c : cases) {
    SetUp();
    run.settings.TMPDIR = S(c.tmpdir);
    run.settings.DESCNOFOUND = S("-");
    AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
    Dearchiver("zip", "@File");
    fake::PutFile("C:\\FILES\\A.ZIP", "PK");
    fake::PutFile("C:\\FILES\\B.ZIP", "PK");
    if (c.hasList) fake::PutFile(kList, list, c.listAttributes);
    if (c.snapshotAttributes >= 0) fake::PutFile("falles.bbs", "old", c.snapshotAttributes);
    WholeDiz2BbsPass(run, S("C:\\FILES\\"));
    EXPECT_EQ(fake::Console(), c.console) << c.what;
    EXPECT_EQ(fake::FileBytes("C:\\FILES\\files.bbs"), c.listAfter) << c.what;
    EXPECT_EQ(fake::Runs().size(), c.runs) << c.what;
  }
}

// A failure left pending by an earlier unchecked write (the log's, when its disk is full)
// is not the outcome of the snapshot's opens: it ends the run at the next checked step,
// and no listed file is taken for a new one and appended again.
TEST_F(Diz2BbsTest, PendingFailureIsNeverTakenForAnOpenThatWorked) {
  const std::string list = "A.ZIP  listed\r\n";
  struct Case {
    const char* what;
    bool snapshot;  // the snapshot is there already and only the import runs
  } cases[] = {{"the pass making its snapshot", false}, {"the import reading the snapshot", true}};
  for (const Case& c : cases) {
    SetUp();
    run.settings.DESCNOFOUND = S("-");
    AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
    Dearchiver("zip", "@File");
    fake::PutFile("C:\\FILES\\A.ZIP", "PK");
    fake::PutFile("C:\\FILES\\B.ZIP", "PK");
    fake::PutFile(kList, list);
    if (c.snapshot) fake::PutFile("falles.bbs", list);
    SetFailure(101);
    int stop = fake::RunGuarded([&c, this] {
      if (c.snapshot) ImportOne(run, "C:\\FILES\\A.ZIP");
      else WholeDiz2BbsPass(run, S("C:\\FILES\\"));
    });
    EXPECT_EQ(stop, 101) << c.what << fake::Console();
    EXPECT_EQ(fake::FileBytes(kList), list) << c.what;
    EXPECT_TRUE(fake::Runs().empty()) << c.what;
  }
}

// Without a list the snapshot's source fails to open and the import makes the list:
// neither takes a failure an earlier write left pending, which ends the run at the
// list's (checked) open for appending, with nothing said of the list.
TEST_F(Diz2BbsTest, PendingFailureOutlivesTheOpensOfAMissingList) {
  struct Case {
    const char* what;
    bool pass;  // the whole pass, else only the import
  } cases[] = {{"the pass making its snapshot", true}, {"the import making the list", false}};
  for (const Case& c : cases) {
    SetUp();
    Dearchiver("zip", "@File");
    fake::PutFile("C:\\FILES\\A.ZIP", "PK");
    SetFailure(101);
    int stop = fake::RunGuarded([&c, this] {
      if (c.pass) WholeDiz2BbsPass(run, S("C:\\FILES\\"));
      else ImportOne(run, "C:\\FILES\\A.ZIP");
    });
    EXPECT_EQ(stop, 101) << c.what;
    EXPECT_EQ(fake::Console(), "Runtime error 101 at 0000:0000.\r\n") << c.what;
    EXPECT_EQ(fake::FileBytes(kList), "") << c.what;  // made, and nothing appended
    EXPECT_EQ(fake::Runs().size(), 1u) << c.what;
  }
}

TEST_F(Diz2BbsTest, ListCreationAndDearchiverStarts) {
  const std::string line = kStamp + " [-] -> Searching for desc of ";
  // The list cannot be created: the file is left out.
  Dearchiver("zip");
  fake::FailOperation(fake::kCreate, 1, 5);
  ImportOne(run, "C:\\FILES\\A.ZIP");
  EXPECT_EQ(fake::Console(), line + "A.ZIP" + kStamp + "[err] Access to file C:\\FILES\\files.bbs denied\r\n");
  EXPECT_FALSE(fake::HasFile(kList));
  EXPECT_TRUE(fake::Runs().empty());

  // A dearchiver that cannot start: its error line, the next one still runs, the outcome
  // then stands on a line of its own.
  SetUp();
  Dearchiver("zip", "@File", "C:\\UTIL\\NONE.EXE");
  Dearchiver("ZIP", "@File");
  Dearchiver("arj", "@File");
  Descriptions({{"C:\\FILES\\A.ZIP", "text\r\n"}});
  ImportOne(run, "C:\\FILES\\A.ZIP");
  EXPECT_EQ(fake::Console(), line + "A.ZIP" + kStamp + "[err] File C:\\UTIL\\NONE.EXE not found\r\n - ok\r\n");
  EXPECT_EQ(fake::FileBytes(kList), "A.ZIP" + B(10) + "text\r\n");
  EXPECT_EQ(fake::Runs().size(), 2u);

  // No DEARCHIVER entries: the list is made, stays empty, and the lines run together.
  // (The fake's enumeration does not see the list made meanwhile.)
  SetUp();
  fake::PutFile("C:\\FILES\\A.ZIP", "PK");
  fake::PutFile("C:\\FILES\\B.ZIP", "PK");
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::Console(), kStamp + " [-] -> Parsing C:\\FILES\\\r\n" + line + "A.ZIP" + line + "B.ZIP");
  EXPECT_EQ(fake::FileBytes(kList), "");
  EXPECT_TRUE(fake::HasFile(kList));
}

// A full disk (no room, no free inode) where the pass must make a file is told by
// that file's name: the list made for each file, or the snapshot of the list; the
// file, or the directory, is left as it was.
TEST_F(Diz2BbsTest, FullDiskIsToldByTheFileItStopped) {
  const std::string head = kStamp + " [-] -> Parsing C:\\FILES\\\r\n";
  const std::string search = kStamp + " [-] -> Searching for desc of ";
  const std::string full = kStamp + "[err] Disk full writing ";
  const std::string noSnapshot = kStamp + "[err] File C:\\TMP\\falles.bbs not found, can't erase file..\r\n";
  struct Case {
    const char* what;
    bool hasList;
    int creates;  // the creates that fail, from the next one on (the snapshot's is the first)
    std::string console;
  } cases[] = {
      {"the list, for each file", false, 3,
       head + search + "A.ZIP" + full + "C:\\FILES\\files.bbs\r\n" + search + "B.ZIP" + full +
           "C:\\FILES\\files.bbs\r\n" + noSnapshot},
      {"the snapshot of the list", true, 1,
       head + full + "C:\\TMP\\falles.bbs, can't make list snapshot..\r\n" + noSnapshot},
  };
  for (const Case& c : cases) {
    SetUp();
    fake::MakeDirectory("C:\\TMP");
    run.settings.TMPDIR = S("C:\\TMP\\");
    run.settings.DESCNOFOUND = S("-");
    Dearchiver("zip", "@File");
    fake::PutFile("C:\\FILES\\A.ZIP", "PK");
    fake::PutFile("C:\\FILES\\B.ZIP", "PK");
    if (c.hasList) fake::PutFile(kList, "OLD.ZIP  x\r\n");
    for (int i = 0; i < c.creates; ++i) fake::FailOperation(fake::kCreate, 1, kErrWrite);
    WholeDiz2BbsPass(run, S("C:\\FILES\\"));
    EXPECT_EQ(fake::Console(), c.console) << c.what;
    EXPECT_EQ(fake::HasFile(kList), c.hasList) << c.what;
    if (c.hasList) EXPECT_EQ(fake::FileBytes(kList), "OLD.ZIP  x\r\n") << c.what;
    EXPECT_TRUE(fake::Runs().empty()) << c.what;
  }
}

// The nth operation of each kind fails, n raised until the pass runs through: the list
// keeps every byte it had and holds the new entry at most once.
TEST_F(Diz2BbsTest, FailedListWritesNeverTruncateNorDouble) {
  const std::string old = RealList("files_bbs-cpm_cdrom-walnut_creek-1994.bbs");
  std::string diz, entry = "NEW.ZIP" + B(8);
  for (int i = 0; i < 20; ++i) {
    diz += "description line " + std::to_string(i) + "\r\n";
    entry += (i ? B(14) : "") + "description line " + std::to_string(i) + "\r\n";
  }
  struct Case {
    fake::Operation op;
    int code;
    bool stops;  // the snapshot's create is the only create, and it is not checked
  } cases[] = {{fake::kWrite, 101, true}, {fake::kClose, 101, true}, {fake::kTruncate, 5, true},
               {fake::kSeek, 6, true},    {fake::kOpen, 5, true},    {fake::kCreate, 5, false},
               {fake::kRead, 100, true},  {fake::kErase, 5, true}};
  for (const Case& c : cases) {
    int stops = 0;
    for (int nth = 1; nth <= 30; ++nth) {
      SetUp();
      Dearchiver("zip");
      fake::PutFile(kList, old + "\x1a");
      fake::PutFile("C:\\FILES\\NEW.ZIP", "PK");
      AddPattern(run.skipFiles, S("SKIPFILE files.bbs"));
      Descriptions({{"C:\\FILES\\NEW.ZIP", diz}});
      fake::FailOperation(c.op, nth, c.code);
      int stop = fake::RunGuarded([this] { WholeDiz2BbsPass(run, S("C:\\FILES\\")); });
      std::string after = fake::FileBytes(kList);
      std::string what = "operation " + std::to_string(c.op) + " #" + std::to_string(nth);
      EXPECT_EQ(after.compare(0, old.size(), old), 0) << what;
      EXPECT_LE(Count(after, "NEW.ZIP"), 1u) << what;
      if (stop == -1) {
        if (Count(after, "NEW.ZIP") == 1) {
          EXPECT_EQ(after, old + entry) << what;
        }
      } else {
        EXPECT_EQ(stop, c.code) << what;
        // Stopped: the list is as it was, the end-of-file character perhaps cut off. Where
        // the snapshot is scanned (kIndexBlocks 0, the DOS program) it is closed after the
        // entry went in whole, and a failing close of it stops the run with the entry there.
        const bool afterTheEntry = kIndexBlocks == 0 && c.op == fake::kClose && after == old + entry;
        EXPECT_TRUE(after == old || after == old + "\x1a" || afterTheEntry) << what;
        ++stops;
      }
    }
    EXPECT_EQ(stops > 0, c.stops) << "operation " << c.op;
  }
}

// The snapshot is the list byte for byte, however its length falls on the copy's
// blocks; a list that is not there leaves an empty one, never an older one's names.
TEST_F(Diz2BbsTest, SnapshotIsTheListByteForByte) {
  struct Case {
    size_t size;
    char last;
  } cases[] = {{0, 0}, {1, 'x'}, {1023, 'y'}, {1024, 'z'}, {1025, '\x1a'}, {2048, '\x1a'}, {5000, '\0'}};
  for (const Case& c : cases) {
    SetUp();
    Dearchiver("zip");
    std::string bytes;
    for (size_t i = 0; i < c.size; ++i) {
      char b = static_cast<char>(i * 7 + 3);
      bytes += b == '\x1a' ? '\x1b' : b;  // only the last may end the text
    }
    if (c.size) bytes.back() = c.last;
    fake::PutFile(kList, bytes);
    fake::PutFile("C:\\FILES\\NEW.ZIP", "PK");
    std::string snapshot = "none";
    fake::OnRun([&snapshot](const std::string&, const std::string&) {
      snapshot = fake::FileBytes("falles.bbs");
      return ResultCode(0);
    });
    WholeDiz2BbsPass(run, S("C:\\FILES\\"));
    EXPECT_TRUE(snapshot == bytes) << c.size;
  }
  SetUp();
  Dearchiver("zip");
  fake::PutFile("falles.bbs", "NEW.ZIP  an older snapshot's\r\n");
  fake::PutFile("C:\\FILES\\NEW.ZIP", "PK");
  Descriptions({});
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::Console().find("already existing"), std::string::npos) << fake::Console();
  EXPECT_EQ(fake::Runs().size(), 1u);
}

TEST_F(Diz2BbsTest, NamesAsTheyStandOnTheEntryLine) {
  Dearchiver("zip", "-o @File");
  const std::vector<std::string> names = {"MY GAME.ZIP", "SAY \"HI\".ZIP", "A;B.ZIP", "-X.ZIP",
                                          "\x8f\xe0\xa8\xa2\xa5\xe2.ZIP"};
  for (const std::string& name : names) fake::PutFile("C:\\FILES\\" + name, "PK");
  AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
  run.settings.DESCNOFOUND = S("-");
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  // Every name is listed once: the second pass finds them all, the one with a blank too.
  EXPECT_EQ(fake::FileBytes(kList),
            "MY GAME.ZIP   -\r\nSAY \"HI\".ZIP  -\r\nA;B.ZIP       -\r\n-X.ZIP        -\r\n"
            "\x8f\xe0\xa8\xa2\xa5\xe2.ZIP    -\r\n");
  // A name of the current directory that begins with "-" reaches the program as a path.
  SetUp();
  fake::PutFile("-X.ZIP", "PK");
  Dearchiver("zip", "-o @File");
  WholeDiz2BbsPass(run, S(""));
  EXPECT_EQ(fake::Runs().at(0).parameters, "-o .\\-X.ZIP");
  EXPECT_EQ(fake::FileBytes("files.bbs"), "");
  // Drive-relative prefix: the names keep the drive and are never found listed.
  SetUp();
  fake::PutFile("C:FOO.ZIP", "PK");
  run.settings.DESCNOFOUND = S("-");
  Dearchiver("zip", "@File");
  WholeDiz2BbsPass(run, S("C:"));
  EXPECT_EQ(fake::FileBytes("C:files.bbs"), "C:FOO.ZIP     -\r\n");
}

}  // namespace

// A name that does not fit behind its directory in 255 characters is left alone with
// an error line: cut, it would be looked for and listed as another name on every pass.
TEST_F(Diz2BbsTest, PathTooLongForATextIsLeftAlone) {
  Dearchiver("zip");
  const std::string longName = std::string(243, 'L') + ".ZIP";  // 9 + 247 = 256 characters
  fake::PutFile("C:\\FILES\\" + longName, "PK");
  fake::PutFile(kList, "");
  AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
  run.settings.DESCNOFOUND = S("-");
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_TRUE(fake::Runs().empty()) << RunsText();
  EXPECT_EQ(fake::FileBytes(kList), "");
  EXPECT_EQ(Count(fake::Console(), "[err] Path too long, file left alone: C:\\FILES\\LLL"), 2u);
}

// A parameter line that would have to be cut is never started: cut, it could make the
// dearchiver work on another archive.
TEST_F(Diz2BbsTest, ParameterLineTooLongIsNotStarted) {
  const std::string name = std::string(230, 'N') + ".ZIP";  // fits as a path, not in the line
  Dearchiver("zip", "-o -qq -C -j @File @FDiz -d @tmpDir");
  run.settings.TMPDIR = S("C:\\TEMP\\");
  fake::MakeDirectory("C:\\TEMP");
  fake::PutFile("C:\\FILES\\" + name, "PK");
  run.settings.DESCNOFOUND = S("-");
  ImportOne(run, "C:\\FILES\\" + name);
  EXPECT_TRUE(fake::Runs().empty()) << RunsText();
  EXPECT_NE(fake::Console().find("[err] Parameters for C:\\UTIL\\UNZIP.EXE too long, not started\r\n"),
            std::string::npos) << fake::Console();
  EXPECT_EQ(fake::FileBytes(kList), name + " -\r\n");  // the default, as for a failed start
}

// A snapshot that names the list itself would be created empty over it and then removed.
TEST_F(Diz2BbsTest, SnapshotNamedAsTheListLeavesTheDirectoryAlone) {
  run.settings.TMPDIR = S("C:\\files\\");
  run.settings.FBBSTMPNAME = S("FILES.BBS");
  Dearchiver("zip", "@File");
  fake::PutFile("C:\\FILES\\A.ZIP", "PK");
  fake::PutFile(kList, "A.ZIP  listed\r\n");
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::FileBytes(kList), "A.ZIP  listed\r\n");
  EXPECT_TRUE(fake::Runs().empty());
  EXPECT_EQ(fake::Console(), kStamp + " [-] -> Parsing C:\\FILES\\\r\n" + kStamp +
                                 "[err] Snapshot C:\\files\\FILES.BBS names the list itself, directory left alone..\r\n");
}

// A last line without its line end (also once an end-of-file character is cut off) is
// ended before the entry, so the entry never becomes part of the old line's text.
TEST_F(Diz2BbsTest, UnfinishedLastLineIsEndedBeforeTheEntry) {
  const std::string junk(127, 'j');
  const std::string entry = "NEW.ZIP" + B(8) + "New\r\n";
  struct Case {
    const char* what;
    std::string list, after;
  } cases[] = {
      {"no line end", "OLD.ZIP old", "OLD.ZIP old\r\n" + entry},
      {"no line end, then 26", "OLD.ZIP old\x1a", "OLD.ZIP old\r\n" + entry},
      {"no line end, then 26s", "OLD.ZIP old\x1a\x1a\x1a", "OLD.ZIP old\r\n" + entry},
      {"a lone CR", "OLD.ZIP old\r", "OLD.ZIP old\r\n" + entry},
      {"a lone CR, then 26", "OLD.ZIP old\r\x1a", "OLD.ZIP old\r\n" + entry},
      // Where a CR alone ends a line (the DOS program) a lone LF is no line end: the line is ended.
      {"LF only", "OLD.ZIP old\n", (kCrAloneEndsLine ? "OLD.ZIP old\n\r\n" : "OLD.ZIP old\n") + entry},
      {"CR LF", "OLD.ZIP old\r\n", "OLD.ZIP old\r\n" + entry},
      {"CR LF, then 26", "OLD.ZIP old\r\n\x1a", "OLD.ZIP old\r\n" + entry},
      {"empty", "", entry},
      {"only 26", "\x1a", entry},
      {"26 opens the last 128 bytes, text before", "OLD.ZIP old\x1a" + junk, "OLD.ZIP old\r\n" + entry},
      {"26 opens the last 128 bytes, line end before", "OLD.ZIP old\r\n\x1a" + junk, "OLD.ZIP old\r\n" + entry},
      {"a long last line", "OLD.ZIP " + std::string(300, 'o') + "\x1a",
       "OLD.ZIP " + std::string(300, 'o') + "\r\n" + entry},
  };
  for (const Case& c : cases) {
    SetUp();
    Dearchiver("zip");
    AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
    fake::PutFile(kList, c.list);
    fake::PutFile("C:\\FILES\\OLD.ZIP", "PK");
    fake::PutFile("C:\\FILES\\NEW.ZIP", "PK");
    Descriptions({{"NEW.ZIP", "New\r\n"}});
    WholeDiz2BbsPass(run, S("C:\\FILES\\"));
    EXPECT_EQ(fake::FileBytes(kList), c.after) << c.what;
    // The next pass finds both listed where the old one was listed before.
    fake::ClearConsole();
    WholeDiz2BbsPass(run, S("C:\\FILES\\"));
    EXPECT_EQ(fake::FileBytes(kList), c.after) << c.what;
    EXPECT_EQ(Count(fake::Console(), "NEW.ZIP - already existing"), 1u) << c.what << fake::Console();
  }

  // Nothing to append: the list keeps its unfinished line (only the 26 goes).
  SetUp();
  Dearchiver("zip");
  fake::PutFile(kList, "OLD.ZIP old\x1a");
  Descriptions({});
  ImportOne(run, "C:\\FILES\\NEW.ZIP");
  EXPECT_EQ(fake::FileBytes(kList), "OLD.ZIP old");
  // The default description is an entry as well.
  run.settings.DESCNOFOUND = S("-");
  ImportOne(run, "C:\\FILES\\NEW.ZIP");
  EXPECT_EQ(fake::FileBytes(kList), "OLD.ZIP old\r\nNEW.ZIP       -\r\n");
}

// Names a list line cannot hold, and names the archivers would expand as patterns, are
// left alone with one error line each on every pass; the other files are not disturbed.
TEST_F(Diz2BbsTest, NamesNoListLineCanHoldAreLeftAlone) {
  struct Case {
    std::string name, shown;
    bool wildcard;
  } cases[] = {
      {"A\rB.ZIP", "A?B.ZIP", false}, {"C\nD.ZIP", "C?D.ZIP", false}, {"A\r\nB.ZIP", "A??B.ZIP", false},
      {" LEAD.ZIP", " LEAD.ZIP", false}, {"EOF\x1a.ZIP", "EOF?.ZIP", false},
      {"Q?.ZIP", "Q?.ZIP", true}, {"*.ZIP", "*.ZIP", true}, {"[AB].ZIP", "[AB].ZIP", true},
  };
  Dearchiver("zip");
  AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
  run.settings.DESCNOFOUND = S("-");
  std::map<std::string, std::string> dizOf;
  for (const Case& c : cases) {
    fake::PutFile("C:\\FILES\\" + c.name, "PK");
    dizOf[c.name] = "wrong\r\n";
  }
  fake::PutFile("C:\\FILES\\QA.ZIP", "PK");
  fake::PutFile("C:\\FILES\\A.ZIP", "PK");
  fake::PutFile("C:\\FILES\\B.ZIP", "PK");
  dizOf["QA.ZIP"] = "qa\r\n";
  Descriptions(dizOf);
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::FileBytes(kList), "QA.ZIP         qa\r\nA.ZIP         -\r\nB.ZIP         -\r\n");
  for (const fake::ProgramRun& run : fake::Runs())
    EXPECT_TRUE(run.parameters.find("QA.ZIP") != std::string::npos ||
                run.parameters.find("\\A.ZIP") != std::string::npos ||
                run.parameters.find("\\B.ZIP") != std::string::npos) << run.parameters;
  EXPECT_EQ(fake::Runs().size(), 3u);
  for (const Case& c : cases) {
    const std::string error = kStamp + "[err] Name " +
                              (c.wildcard ? "holds a wildcard" : "can't stand in a list line") +
                              ", file left alone: C:\\FILES\\" + c.shown + "\r\n";
    EXPECT_EQ(Count(fake::Console(), error), 2u) << c.shown << fake::Console();
  }
  EXPECT_EQ(Count(fake::Console(), "[err]"), 2 * (sizeof cases / sizeof cases[0]));
}

// A full list disk: whatever room is left, the entry goes in whole or not at all. When
// it does not fit, the list is cut back to its length before the entry, the log names
// the failure and the run stops with 101; the next run appends the entry once.
TEST_F(Diz2BbsTest, FullListDiskAppendsAnEntryWholeOrNotAtAll) {
  std::string diz, entry = "NEW.ZIP" + B(8);
  for (int i = 0; i < 12; ++i) {  // longer than the text buffer: written out in parts
    diz += "line " + std::to_string(i) + " of the description\r\n";
    entry += (i ? B(14) : "") + "line " + std::to_string(i) + " of the description\r\n";
  }
  struct Case {
    const char* what;
    std::string list, kept;  // the list before, and what is left of it when nothing fits
    bool extracted;
  } cases[] = {
      {"unfinished last line, extracted", "OLD.ZIP old", "OLD.ZIP old", true},
      {"26 at the end, extracted", "OLD.ZIP old\r\n\x1a", "OLD.ZIP old\r\n", true},
      {"unfinished last line, default", "OLD.ZIP old", "OLD.ZIP old", false},
  };
  for (const Case& c : cases) {
    const std::string full = c.kept + (c.kept.back() == '\n' ? "" : "\r\n") +
                             (c.extracted ? entry : "NEW.ZIP       -\r\n");
    const long needed = static_cast<long>(full.size() - c.list.size());
    for (long room = 0; room <= needed + 1; ++room) {
      SetUp();
      Dearchiver("zip");
      AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
      run.settings.DESCNOFOUND = S("-");
      fake::PutFile(kList, c.list);
      fake::PutFile("C:\\FILES\\NEW.ZIP", "PK");
      fake::PutFile("kelmoor.log", "");
      OpenLog(run.log, S("kelmoor.log"));
      Descriptions(c.extracted ? std::map<std::string, std::string>{{"NEW.ZIP", diz}}
                               : std::map<std::string, std::string>{});
      fake::LimitRoom("C:\\FILES\\", room);
      int stop = fake::RunGuarded([this] { WholeDiz2BbsPass(run, S("C:\\FILES\\")); });
      const std::string what = std::string(c.what) + ", room " + std::to_string(room);
      const std::string log = fake::FileBytes("kelmoor.log");
      if (room >= needed) {
        EXPECT_EQ(stop, -1) << what;
        EXPECT_EQ(fake::FileBytes(kList), full) << what;
        continue;
      }
      EXPECT_EQ(stop, 101) << what;
      EXPECT_EQ(fake::FileBytes(kList), c.kept) << what;
      EXPECT_NE(log.find("[err] Error 101 writing C:\\FILES\\files.bbs, entry not appended..\r\n"),
                std::string::npos) << what << log;
      EXPECT_EQ(log.find(" - ok"), std::string::npos) << what << log;
      EXPECT_EQ(log.find("using default"), std::string::npos) << what << log;

      // Room again: the next run appends the entry once, on a line of its own.
      ResetFileLayer();  // as a new process: nothing open, nothing pending, nothing in flight
      StartQueue();
      fake::LimitRoom("C:\\FILES\\", -1);
      run.log.unavailable = true;
      run.log.file.mode = kFileClosed;
      ClearTables(run);
      Dearchiver("zip");
      AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
      EXPECT_EQ(fake::RunGuarded([this] { WholeDiz2BbsPass(run, S("C:\\FILES\\")); }), -1) << what;
      EXPECT_EQ(fake::FileBytes(kList), full) << what;
    }
  }
}

// A full scratch disk leaves the extracted description file empty, cut or not made at
// all: such a file is never listed, it is left for a later run with an error line. An
// archive whose FILE_ID.DIZ is really empty still gets its entry while there is room.
TEST_F(Diz2BbsTest, FullScratchDiskNeverListsACutDescription) {
  fake::MakeDirectory("C:\\TMP");
  const std::string scratch = "C:\\TMP\\file_id.diz";
  const std::string real = "First line\r\n" + std::string(600, 'x') + "\r\nlast\r\n";
  struct Case {
    const char* what;
    int left;  // what the dearchiver leaves: -1 nothing, else that many bytes of real
    std::string descnofound;
    bool errorLine;
  } cases[] = {
      {"empty file", 0, "", true},
      {"cut file", 512, "", true},
      {"no file, default description", -1, "-", true},
      {"no file, no default", -1, "", false},
  };
  for (const Case& c : cases) {
    SetUp();
    fake::MakeDirectory("C:\\TMP");
    run.settings.TMPDIR = S("C:\\TMP\\");
    run.settings.DESCNOFOUND = S(c.descnofound);
    Dearchiver("zip");
    AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
    fake::PutFile(kList, "OLD.ZIP old\r\n");
    fake::PutFile("C:\\FILES\\NEW.ZIP", "PK");
    bool full = true;
    fake::OnRun([&](const std::string&, const std::string&) {
      if (!full) fake::PutFile(scratch, real);
      else if (c.left >= 0) fake::PutFile(scratch, real.substr(0, static_cast<size_t>(c.left)));
      return ResultCode(0);
    });
    fake::LimitRoom("C:\\TMP\\", 13);  // what the list snapshot takes, and no more
    WholeDiz2BbsPass(run, S("C:\\FILES\\"));
    EXPECT_EQ(fake::FileBytes(kList), "OLD.ZIP old\r\n") << c.what;
    EXPECT_EQ(Count(fake::Console(), "[err] No room for C:\\TMP\\file_id.diz, file left for a later run..\r\n"),
              c.errorLine ? 1u : 0u) << c.what << fake::Console();
    EXPECT_EQ(fake::Console().find(" - ok"), std::string::npos) << c.what;
    EXPECT_FALSE(fake::HasFile(scratch)) << c.what;

    // With room again the whole description goes in.
    full = false;
    fake::LimitRoom("C:\\TMP\\", -1);
    WholeDiz2BbsPass(run, S("C:\\FILES\\"));
    EXPECT_EQ(fake::FileBytes(kList), "OLD.ZIP old\r\nNEW.ZIP        First line\r\n" + B(14) +
                                          std::string(240, 'x') + "\r\n" + B(14) + "last\r\n") << c.what;
  }

  // A really empty description file, with room left: an entry with an empty description.
  SetUp();
  fake::MakeDirectory("C:\\TMP");
  run.settings.TMPDIR = S("C:\\TMP\\");
  Dearchiver("zip");
  fake::PutFile(kList, "");
  fake::OnRun([&](const std::string&, const std::string&) {
    fake::PutFile(scratch, "");
    return ResultCode(0);
  });
  fake::LimitRoom("C:\\TMP\\", 4096);
  ImportOne(run, "C:\\FILES\\NEW.ZIP");
  EXPECT_EQ(fake::FileBytes(kList), "NEW.ZIP" + B(8) + "\r\n");
  EXPECT_EQ(fake::Console(), kStamp + " [-] -> Searching for desc of NEW.ZIP - ok\r\n");
}

// Every path a pass builds is joined whole or not at all: a directory whose list,
// snapshot, scratch file or search pattern would not fit in 255 characters is left
// alone with an error line, never worked on under a cut name.
TEST_F(Diz2BbsTest, DirectoryWhosePathsDoNotFitIsLeftAlone) {
  struct Case {
    const char* what;
    std::string directory, tmpdir;
  } cases[] = {
      {"the list's path", "C:\\" + std::string(244, 'D') + "\\", ""},          // 248 + files.bbs
      {"the search pattern", "C:\\" + std::string(250, 'D') + "\\", ""},       // 254 + *.*
      {"the snapshot's path", "C:\\FILES\\", "C:\\" + std::string(247, 'T') + "\\"},  // 251 + falles.bbs
      {"the scratch path", "C:\\FILES\\", "C:\\" + std::string(241, 'T') + "\\"},     // 245 + file_id.diz
  };
  for (const Case& c : cases) {
    SetUp();
    fake::MakeDirectory(c.directory);
    if (!c.tmpdir.empty()) fake::MakeDirectory(c.tmpdir);
    run.settings.TMPDIR = S(c.tmpdir);
    run.settings.DESCNOFOUND = S("-");
    Dearchiver("zip");
    fake::PutFile(c.directory + "A.ZIP", "PK");
    const size_t before = fake::Files().size();
    WholeDiz2BbsPass(run, S(c.directory));
    EXPECT_TRUE(fake::Runs().empty()) << c.what;
    EXPECT_EQ(fake::Files().size(), before) << c.what;  // no list, no snapshot, cut or whole
    EXPECT_NE(fake::Console().find("[err] Path too long, directory left alone: C:\\"), std::string::npos)
        << c.what << fake::Console();
  }
}

// Every reader stops at the first end-of-file character (26). One that appending does
// not cut off (before the last 128 bytes) would hide every new entry, and each pass
// would append it again: such a directory is left alone with an error line.
TEST_F(Diz2BbsTest, ListEndingBeforeItsEndIsLeftAlone) {
  const std::string tail127(127, 't'), tail128(128, 't');
  struct Case {
    std::string list;
    bool leftAlone;
  } cases[] = {
      {"OLD.ZIP old\r\n\x1a" + tail127, false},  // cut off when appending
      {"OLD.ZIP old\r\n\x1a" + tail128, true},
      {"OLD.ZIP old\r\n\x1a" "SAUCE00" + std::string(500, 's'), true},
      {"OLD.ZIP old\r\n\x1a\x1a" + tail127, true},
  };
  for (const Case& c : cases) {
    SetUp();
    Dearchiver("zip");
    AddPattern(run.skipFiles, S("SKIPFILE FILES.BBS"));
    run.settings.DESCNOFOUND = S("-");
    fake::PutFile(kList, c.list);
    fake::PutFile("C:\\FILES\\NEW.ZIP", "PK");
    WholeDiz2BbsPass(run, S("C:\\FILES\\"));
    WholeDiz2BbsPass(run, S("C:\\FILES\\"));
    const std::string error = kStamp + "[err] List C:\\FILES\\files.bbs ends at character 26 before its end, "
                                       "directory left alone..\r\n";
    if (c.leftAlone) {
      EXPECT_EQ(fake::FileBytes(kList), c.list) << c.list.size();
      EXPECT_EQ(Count(fake::Console(), error), 2u) << fake::Console();
      EXPECT_TRUE(fake::Runs().empty());
    } else {
      EXPECT_EQ(fake::FileBytes(kList), "OLD.ZIP old\r\nNEW.ZIP       -\r\n") << c.list.size();
      EXPECT_EQ(Count(fake::Console(), "[err]"), 0u) << fake::Console();
    }
  }
}
