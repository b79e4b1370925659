// limits_test.cc — programs ended past their time limit: what each direction leaves of the file, one at a time and side by side, and the limits each start gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "fake_platform.h"
#include "platform/sys.h"
#include "tests/testutil.h"

namespace {

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("\\:") + 1); }

// The programs. An archive is a text: "DIZ" in it means it carries a description,
// which UNPACK extracts as "desc of NAME" (UNPACK2 as "2:desc of NAME"); "HANG1" makes
// UNPACK, "HANG2" UNPACK2, "HANGZ" the first ZIP run past its time: the dearchivers
// after having begun the scratch file, the archiver before it changed anything. ZIP
// adds the description file's text behind "+".
ResultCode Program(const std::string& program, const std::string& parameters) {
  std::vector<std::string> args = SplitArguments(parameters);
  std::string name = BaseName(program), bytes = fake::FileBytes(args.size() > 1 ? args[1] : "");
  if (name == "UNPACK.EXE" || name == "UNPACK2.EXE") {
    const std::string target = (args.size() > 3 ? args[3] : "") + args[2], hang = name == "UNPACK.EXE" ? "HANG1" : "HANG2";
    if (bytes.find(hang) != std::string::npos) {
      fake::PutFile(target, "half a desc");
      return kErrTimeLimit;
    }
    if (bytes.find("DIZ") != std::string::npos)
      fake::PutFile(target, (name == "UNPACK2.EXE" ? "2:" : "") + std::string("desc of ") + BaseName(args[1]) + "\r\n");
  } else if (name == "ZIP.EXE") {
    if (program == "C:\\BIN\\ZIP.EXE" && bytes.find("HANGZ") != std::string::npos) return kErrTimeLimit;
    fake::PutFile(args[1], bytes + "+" + fake::FileBytes(args[2]));
  }
  return 0;
}

struct Case {
  const char* what;
  bool bbs2diz;
  std::vector<std::string> tables;  // the ARCHIVER and DEARCHIVER lines
  std::string a;                    // A.ZIP's bytes; B.ZIP carries "DIZ" and never hangs
  std::string list, archive;        // afterwards: the list, A.ZIP
  std::string line;                 // the end of A's log line: the error line
  std::vector<std::string> runs;    // program and file of each start, in JOBS 1 order
};

const std::string kUnpack = "DEARCHIVER C:\\BIN\\UNPACK.EXE zip \"x @File @FDiz @tmpDir\"";
const std::string kUnpack2 = "DEARCHIVER C:\\BIN\\UNPACK2.EXE zip \"x @File @FDiz @tmpDir\"";
const std::string kZip = "ARCHIVER C:\\BIN\\ZIP.EXE zip \"-j @File @FDiz\"";
const std::string kZip2 = "ARCHIVER C:\\OTHER\\ZIP.EXE zip \"-j @File @FDiz\"";
const std::string kListed = "A.ZIP         from the list\r\nB.ZIP         b from the list\r\n";
const std::string kEnded = " and was ended, file left for a later run..\r\n";

std::string EndedLine(const std::string& program) {
  return kStamp + "[err] " + program + " ran past its time limit of 5 s on C:\\F\\A.ZIP" + kEnded;
}

const Case kCases[] = {
    {"DIZ2BBS: the dearchiver runs past its time", false, {kUnpack}, "PK DIZ HANG1",
     "B.ZIP" + B(10) + "desc of B.ZIP\r\n", "PK DIZ HANG1", EndedLine("C:\\BIN\\UNPACK.EXE"),
     {"UNPACK A", "UNPACK B"}},
    {"DIZ2BBS: what another dearchiver extracted is not listed", false, {kUnpack, kUnpack2}, "PK DIZ HANG2",
     "B.ZIP" + B(10) + "2:desc of B.ZIP\r\n", "PK DIZ HANG2", EndedLine("C:\\BIN\\UNPACK2.EXE"),
     {"UNPACK A", "UNPACK2 A", "UNPACK B", "UNPACK2 B"}},
    {"DIZ2BBS: no dearchiver runs after the ended one", false, {kUnpack, kUnpack2}, "PK DIZ HANG1",
     "B.ZIP" + B(10) + "2:desc of B.ZIP\r\n", "PK DIZ HANG1", EndedLine("C:\\BIN\\UNPACK.EXE"),
     {"UNPACK A", "UNPACK B", "UNPACK2 B"}},
    {"BBS2DIZ: no archiver after an ended presence check", true, {kUnpack, kZip}, "PK HANG1", kListed,
     "PK HANG1", EndedLine("C:\\BIN\\UNPACK.EXE"), {"UNPACK A", "UNPACK B", "ZIP B"}},
    {"BBS2DIZ: an ended archiver is told, the next one not run", true, {kUnpack, kZip, kZip2}, "PK HANGZ", kListed,
     "PK HANGZ", ", adding desctiption\r\n" + EndedLine("C:\\BIN\\ZIP.EXE"),
     {"UNPACK A", "ZIP A", "UNPACK B", "ZIP B", "ZIP B"}},
};

std::string Config(const Case& c, int jobs) {
  std::vector<std::string> lines = {"JOBS " + std::to_string(jobs), "TMPDIR C:\\TMP\\", "TIMELIMIT 5",
                                    "MAXEXTRACT 1000", "DESCNOFOUND No description", "SKIPFILE files.bbs"};
  lines.insert(lines.end(), c.tables.begin(), c.tables.end());
  lines.insert(lines.end(), {c.bbs2diz ? "[BBS2DIZ]" : "[DIZ2BBS]", "C:\\F\\", "[END]"});
  return Lines(lines);
}

// One whole run of the case's area; the code it ended with (-1: its normal end).
int RunCase(const Case& c, int jobs, unsigned seed) {
  fake::Reset();
  fake::PrivateScratch(true);
  for (const char* dir : {"C:\\BIN", "C:\\OTHER", "C:\\TMP", "C:\\F"}) fake::MakeDirectory(dir);
  for (const char* p : {"C:\\BIN\\UNPACK.EXE", "C:\\BIN\\UNPACK2.EXE", "C:\\BIN\\ZIP.EXE", "C:\\OTHER\\ZIP.EXE"})
    fake::PutFile(p, "MZ");
  fake::PutFile("C:\\F\\A.ZIP", c.a);
  fake::PutFile("C:\\F\\B.ZIP", c.bbs2diz ? "PK" : "PK DIZ");
  if (c.bbs2diz) fake::PutFile("C:\\F\\files.bbs", kListed);
  fake::PutFile("kelmoor.cfg", Config(c, jobs));
  fake::OnRun(Program);
  std::mt19937 pick(seed);
  fake::PickEndingChild([&pick](size_t running) { return pick() % running; });
  ResetFileLayer();
  int result = 99;
  return fake::RunGuarded([&result] { result = KelmoorMain(); });
}

std::vector<std::string> Starts() {
  std::vector<std::string> starts;
  for (const fake::ProgramRun& r : fake::Runs()) {
    std::string program = BaseName(r.program);
    starts.push_back(program.substr(0, program.find('.')) + " " + BaseName(r.arguments[1]).substr(0, 1));
  }
  return starts;
}

// A program ended past its time limit leaves its file as a file left alone is left: no
// entry, the archive as it was, nothing it began kept in scratch; the error line names
// the program, the file and the limit. Side by side, the lines and the disk are one at
// a time's, whichever child ends first.
TEST(Limits, AProgramEndedPastItsTimeLeavesTheFileForALaterRun) {
  for (const Case& c : kCases) {
    ASSERT_EQ(-1, RunCase(c, 1, 0)) << c.what << fake::Console();
    const std::string log = fake::FileBytes("kelmoor.log"), console = fake::Console();
    EXPECT_EQ(c.list, fake::FileBytes("C:\\F\\files.bbs")) << c.what;
    EXPECT_EQ(c.archive, fake::FileBytes("C:\\F\\A.ZIP")) << c.what;
    const std::string begun = c.bbs2diz ? " [-] -> searching for desc of C:\\F\\A.ZIP" : " [-] -> Searching for desc of A.ZIP";
    EXPECT_EQ(1u, Count(log, begun + c.line)) << c.what << "\n" << log;
    EXPECT_EQ(1u, Count(log, "[err]")) << c.what << "\n" << log;
    EXPECT_EQ(c.runs, Starts()) << c.what;
    for (const fake::ProgramRun& r : fake::Runs()) {
      EXPECT_EQ(5, r.limits.seconds) << c.what << r.program;
      EXPECT_EQ(BaseName(r.program).find("UNPACK") == 0 ? 1000 : 0, r.limits.fileSize) << c.what << r.program;
    }
    EXPECT_EQ(std::vector<std::string>{}, fake::ScratchDirectories()) << c.what;
    std::vector<std::string> one = c.runs;
    std::sort(one.begin(), one.end());
    for (unsigned seed = 1; seed <= 4; ++seed) {
      ASSERT_EQ(-1, RunCase(c, 4, seed)) << c.what;
      EXPECT_EQ(log, fake::FileBytes("kelmoor.log")) << c.what << " seed " << seed;
      EXPECT_EQ(console, fake::Console()) << c.what << " seed " << seed;
      EXPECT_EQ(c.list, fake::FileBytes("C:\\F\\files.bbs")) << c.what << " seed " << seed;
      EXPECT_EQ(c.archive, fake::FileBytes("C:\\F\\A.ZIP")) << c.what << " seed " << seed;
      std::vector<std::string> side = Starts();
      std::sort(side.begin(), side.end());
      EXPECT_EQ(one, side) << c.what << " seed " << seed;
      if (kChildCapacity > 1) EXPECT_GT(fake::PeakChildren(), 0) << c.what;
    }
  }
}

// With the scratch files in the current directory (TMPDIR empty) nothing an ended
// dearchiver began stays there, in either direction (BBS2DIZ writes its description
// file of the same name there for the list itself, which no program ends).
TEST(Limits, WhatAnEndedDearchiverBeganIsRemoved) {
  for (bool bbs2diz : {false, true}) {
    Case c = kCases[bbs2diz ? 3 : 1];
    fake::Reset();
    fake::MakeDirectory("C:\\BIN");
    fake::MakeDirectory("C:\\F");
    for (const char* p : {"C:\\BIN\\UNPACK.EXE", "C:\\BIN\\UNPACK2.EXE", "C:\\BIN\\ZIP.EXE"}) fake::PutFile(p, "MZ");
    fake::PutFile("C:\\F\\A.ZIP", bbs2diz ? "PK HANG1" : "PK DIZ HANG2");
    if (bbs2diz) fake::PutFile("C:\\F\\files.bbs", kListed);
    std::string config = Config(c, 1);
    config.replace(config.find("TMPDIR C:\\TMP\\"), 14, "TMPDIR");
    fake::PutFile("kelmoor.cfg", config);
    fake::OnRun(Program);
    ResetFileLayer();
    int result = 99;
    ASSERT_EQ(-1, fake::RunGuarded([&result] { result = KelmoorMain(); })) << fake::Console();
    EXPECT_EQ(std::string::npos, fake::FileBytes("file_id.diz").find("half")) << bbs2diz;
    EXPECT_EQ(1u, Count(fake::FileBytes("kelmoor.log"), kEnded)) << bbs2diz;
  }
}

}  // namespace
