// layer_test.cc — the OS/2 layer with the OS/2 core, on the DOSCALLS stand-in:
// what differs from the other builds (the mask of FileExists, names as the
// file system stores them, the argument area, the arguments, 32-bit widths),
// what bounds a child (its time, its input, a stop), and what keeps runs that
// meet apart (scratch directories, holds, FIFOs).
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "files/entries.h"
#include "platform/os2/standin/standin.h"
#include "platform/platform.h"
#include "platform/sys.h"
#include "tests/cmdline_rules.h"
#include "tests/layer_contract.h"
#include "tests/posix/lockchild.h"
#include "tests/testutil.h"
#include "text/template.h"
#include "text/toolkit.h"

void CatchStopSignals(OsExceptionRegistration& registration);  // os2.cc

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
  EXPECT_EQ(0, RunProgram(S(Os2("rec")), Args({word, word.substr(0, 127) + "z"}), kNoLimits));
  EXPECT_EQ("[" + word + "][" + word + "z]", Read("rec.out"));

  // A name with blanks stays one argument; so do quotes, backslashes and empty ones.
  EXPECT_EQ(0, RunProgram(S(Os2("rec")), Args({"-q", "Z:\\tmp\\my files\\my game.zip", "file_id.diz"}), kNoLimits));
  EXPECT_EQ("[-q][Z:\\tmp\\my files\\my game.zip][file_id.diz]", Read("rec.out"));
  for (const cmdline_rules::Row& row : cmdline_rules::Rows()) {
    std::string expected;
    for (const std::string& a : row.argv) expected += "[" + a + "]";
    EXPECT_EQ(0, RunProgram(S(Os2("rec")), Args(row.argv), kNoLimits)) << row.line;
    EXPECT_EQ(expected, Read("rec.out")) << row.line;
  }
  // The most a list can ask of the argument area: 127 empty arguments and quotes.
  ArgumentList list;
  ClearArguments(list);
  for (int i = 0; i < kArgumentCapacity - 1; ++i) AddArgument(list, S(""));
  AddArgument(list, S(std::string(kShortCapacity, '"')));
  EXPECT_EQ(0, RunProgram(S(Os2("rec")), list, kNoLimits));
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
  ASSERT_EQ(0, StartProgram(S(Os2("blocker")), Args({}), 4, kNoLimits));
  ASSERT_EQ(0, StartProgram(S(Os2("quick")), Args({"second one"}), 5, kNoLimits));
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

// ---- what bounds a child ------------------------------------------------------------

// Stand-ins for archivers: HANG never ends; STARTER starts a sleep of its own (its
// id into $1) and waits for it; READER writes what a read of its standard input gave
// into $1; ASKER is a STARTER that asks this program to stop (a kill) after a moment.
class Limits : public Layer {
 protected:
  void SetUp() override {
    Layer::SetUp();
    Put("HANG", "#!/bin/sh\nexec sleep 30\n", 0755);
    Put("STARTER", "#!/bin/sh\nsleep 30 &\necho $! > \"$1\"\nwait\n", 0755);
    Put("READER", "#!/bin/sh\nif read line; then echo \"read $line\"; else echo eof; fi > \"$1\"\n", 0755);
    Put("ASKER", "#!/bin/sh\nsleep 30 &\necho $! > \"$1\"\nsleep 0.3\nkill -TERM $PPID\nwait\n", 0755);
    // This program's standard input: a pipe that someone types into after 3 seconds,
    // so a child that read it would wait for that.
    int input[2];
    ASSERT_EQ(0, pipe(input));
    typist_ = fork();
    if (typist_ == 0) {
      close(input[0]);
      sleep(3);
      _exit(write(input[1], "typed\n", 6) == 6 ? 0 : 1);
    }
    close(input[1]);
    saved_ = dup(0);
    dup2(input[0], 0);
    close(input[0]);
    fstat(0, &pipe_);
  }
  void TearDown() override {
    kill(typist_, SIGKILL);
    waitpid(typist_, nullptr, 0);  // unless a wait for any child took it
    dup2(saved_, 0);
    close(saved_);
    Layer::TearDown();
  }
  // Whether the process whose id the file holds has ended within two seconds (an
  // orphan's end may wait in the zombie state for a reaper that never comes).
  bool Gone(const std::string& rel) {
    int pid = atoi(Read(rel).c_str());
    if (pid <= 0) return false;
    for (int i = 0; i < 200; ++i) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      if (!std::getline(stat, line)) return true;
      size_t paren = line.rfind(')');
      if (paren != std::string::npos && line.compare(paren + 2, 1, "Z") == 0) return true;
      usleep(10000);
    }
    return false;
  }
  // Whether handle 0 is this program's own again.
  bool InputKept() {
    struct stat now;
    return fstat(0, &now) == 0 && now.st_ino == pipe_.st_ino && now.st_dev == pipe_.st_dev;
  }
  static long MsSince(std::chrono::steady_clock::time_point begun) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - begun).count());
  }
  // What body tells, run in a child process of its own (a stop stays there).
  static std::string InChild(const std::function<std::string()>& body) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
      close(out[0]);
      std::string told = body();
      ssize_t put = write(out[1], told.data(), told.size());
      _exit(put == static_cast<ssize_t>(told.size()) ? 0 : 1);
    }
    close(out[1]);
    std::string told;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    waitpid(pid, nullptr, 0);
    return told;
  }

  pid_t typist_ = -1;
  int saved_ = -1;
  struct stat pipe_;
};

TEST_F(Limits, ChildPastItsTimeIsEndedWithWhatItStartedAndNoChildWaitsForInput) {
  struct Row { const char* program; int seconds; ResultCode code; long low, high; } rows[] = {
    {"HANG", 1, kErrTimeLimit, 1000, 2500},
    {"STARTER", 1, kErrTimeLimit, 1000, 2500},  // its sleep ends with it
    {"READER", 2, 0, 0, 1500},                  // reads the end at once
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.program);
    unlink("told");
    auto begun = std::chrono::steady_clock::now();
    ChildLimits limits = {row.seconds, 0};
    EXPECT_EQ(row.code, RunProgram(S(Os2(row.program)), Args({dir_ + "/told"}), limits));
    long ms = MsSince(begun);
    EXPECT_TRUE(ms >= row.low && ms <= row.high) << ms << " ms";
    EXPECT_TRUE(InputKept());
    if (row.program[0] == 'S') EXPECT_TRUE(Gone("told"));
    if (row.program[0] == 'R') EXPECT_EQ("eof\n", Read("told"));
  }
}

TEST_F(Limits, SideBySideOnlyTheChildPastItsTimeIsEnded) {
  auto begun = std::chrono::steady_clock::now();
  ChildLimits second = {1, 0};
  ASSERT_EQ(0, StartProgram(S(Os2("STARTER")), Args({dir_ + "/grand"}), 7, second));
  ASSERT_EQ(0, StartProgram(S(Os2("READER")), Args({dir_ + "/read"}), 8, kNoLimits));
  EXPECT_TRUE(InputKept());
  int tag = 0;
  EXPECT_EQ(0, WaitForChild(tag));
  EXPECT_EQ(8, tag);
  EXPECT_EQ("eof\n", Read("read"));
  EXPECT_EQ(kErrTimeLimit, WaitForChild(tag));
  EXPECT_EQ(7, tag);
  long ms = MsSince(begun);
  EXPECT_TRUE(ms >= 1000 && ms <= 2500) << ms << " ms";
  EXPECT_TRUE(Gone("grand"));
  EXPECT_EQ(kErrNoChildren, WaitForChild(tag));
}

// A stop asked for (the kill signal exception) while children run ends them at once.
TEST_F(Limits, StopRequestEndsTheChildrenAtOnce) {
  ChildLimits minute = {60, 0};
  auto run = [&]() {
    OsExceptionRegistration registration;
    CatchStopSignals(registration);
    auto begun = std::chrono::steady_clock::now();
    ResultCode code = RunProgram(S(Os2("ASKER")), Args({dir_ + "/asker"}), minute);
    return std::to_string(code) + (Gone("asker") ? " gone" : " running") + " request " +
           std::to_string(StopRequest()) + (MsSince(begun) < 2500 ? " in time" : " late");
  };
  auto jobs = [&]() {
    OsExceptionRegistration registration;
    CatchStopSignals(registration);
    auto begun = std::chrono::steady_clock::now();
    StartProgram(S(Os2("STARTER")), Args({dir_ + "/starter"}), 1, minute);
    StartProgram(S(Os2("ASKER")), Args({dir_ + "/asker"}), 2, minute);
    int tag = 0, tags = 0;
    std::string told;
    for (int i = 0; i < 3; ++i) {
      told += std::to_string(WaitForChild(tag)) + " ";
      tags += tag;
    }
    return told + "tags " + std::to_string(tags) + (Gone("asker") && Gone("starter") ? " gone" : " running") +
           " request " + std::to_string(StopRequest()) + (MsSince(begun) < 2500 ? " in time" : " late");
  };
  EXPECT_EQ("-3 gone request 143 in time", InChild(run));
  EXPECT_EQ("-3 -3 128 tags 5 gone request 143 in time", InChild(jobs));
  EXPECT_EQ(0, StopRequest());  // asked for in the children only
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

// Makes a pass's scratch directory in parent and, inside it, each file's that JOBS at
// its most makes, a file in each; then stops with a run-time error.
[[noreturn]] void StopWithEveryScratchDirectory(const std::string& parent) {
  ShortString pass, job;
  if (MakeScratchDirectory(S(parent), pass) != 0) _exit(1);
  for (int i = 0; i < kChildCapacity; ++i) {
    SysHandle file;
    if (MakeScratchDirectory(pass, job) != 0 || SysOpen(S(T(job) + "FILE_ID.DIZ"), kSysCreate, file) != 0) _exit(2);
    SysClose(file);
  }
  dup2(2, 1);
  RunError(kErrWrite);
}

// A run-time error stop takes every scratch directory with what it holds.
TEST_F(Layer, RunErrorStopRemovesEveryScratchDirectoryOfTheRun) {
  EXPECT_EXIT(StopWithEveryScratchDirectory(os2_ + "\\"), ::testing::ExitedWithCode(101), "Runtime error 101");
  EXPECT_EQ(0, system(("test -z \"$(ls -A " + dir_ + ")\"").c_str()));
}

// A run removes the scratch directories in TMPDIR of runs that have ended, however
// they ended, and nothing else that is named like one. OS/2 keeps no owners of files;
// the stand-in's links stand for whatever leads elsewhere.
TEST_F(Layer, ScratchDirectoriesOfEndedRunsAreRemovedAndNothingElse) {
  mkdir("tmp", 0700);
  mkdir("elsewhere", 0700);
  enum Kind { kExited, kKilled, kLiving, kLink, kFile, kYoung, kOldEmpty, kOldFull };
  struct Case {
    const char* name;
    Kind kind;
    bool stays;
  } cases[] = {
      {"KEL0000E", kExited, false},   // its run ended without removing it
      {"KEL0000D", kKilled, false},   // its run was killed
      {"KEL0000A", kLiving, true},    // its run still works in it
      {"KEL0000B", kLink, true},      // a link to an ended run's directory elsewhere
      {"KEL0000C", kFile, true},
      {"KEL00001", kYoung, true},     // empty, without a lock file: being made this moment
      {"KEL00002", kOldEmpty, false}, // ... and two hours old
      {"KEL00003", kOldFull, true},   // without a lock file, with files: not known to be a run's
  };
  int stages = 0;
  auto another = [&](const std::string& dest, RunEnd end) {
    std::string stage = "stage" + std::to_string(++stages);
    mkdir(stage.c_str(), 0700);
    return ScratchOfAnotherRun(Os2(stage) + "\\", stage, dest, end);
  };
  pid_t living = -1;
  for (const Case& c : cases) {
    std::string path = std::string("tmp/") + c.name;
    switch (c.kind) {
      case kExited: ASSERT_LT(0, another(path, kRunExits)) << c.name; break;
      case kKilled: ASSERT_LT(0, another(path, kRunIsKilled)) << c.name; break;
      case kLiving: ASSERT_LT(0, living = another(path, kRunLives)) << c.name; break;
      case kLink:
        ASSERT_LT(0, another(std::string("elsewhere/") + c.name, kRunExits));
        ASSERT_EQ(0, symlink((dir_ + "/elsewhere/" + c.name).c_str(), path.c_str()));
        break;
      case kFile: Put(path, "x"); break;
      case kYoung: case kOldEmpty: case kOldFull: {
        ASSERT_EQ(0, mkdir(path.c_str(), 0700));
        if (c.kind == kOldFull) Put(path + "/FILE_ID.DIZ", "x");
        struct timespec old[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
        if (c.kind != kYoung) ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), old, 0));
        break;
      }
    }
  }
  struct stat st;
  ASSERT_EQ(0, LaterRunIn(Os2("tmp") + "\\"));
  for (const Case& c : cases) EXPECT_EQ(c.stays, lstat((std::string("tmp/") + c.name).c_str(), &st) == 0) << c.name;
  EXPECT_EQ("left by a pass", Read("elsewhere/KEL0000B/FALLES.BBS"));
  EXPECT_EQ("left by a pass", Read("tmp/KEL0000A/FALLES.BBS"));

  // Once its run has ended, the living one goes too, and the rest stays as it was.
  kill(living, SIGKILL);
  waitpid(living, nullptr, 0);
  ASSERT_EQ(0, LaterRunIn(Os2("tmp") + "\\"));
  for (const Case& c : cases)
    EXPECT_EQ(c.stays && c.kind != kLiving, lstat((std::string("tmp/") + c.name).c_str(), &st) == 0) << c.name;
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
