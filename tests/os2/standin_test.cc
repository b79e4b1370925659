// standin_test.cc — the DOSCALLS stand-in on its own: OS/2 names on Linux,
// return codes, search masks and handles, handles duplicated and the NUL device,
// how DosExecPgm hands the argument area to a Linux program, and how a child is
// waited for and killed.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os2/standin/standin.h"
#include "tests/cmdline_rules.h"
#include "tests/testutil.h"

namespace {

// The stand-in on a scratch directory of its own.
class Standin : public ScratchDirTest {
 protected:
  Standin() : ScratchDirTest("kelos2.XXXXXX") {}
  bool Exists(const std::string& rel) {
    struct stat st;
    return lstat((dir_ + "/" + rel).c_str(), &st) == 0;
  }
  OsResult Open(const std::string& name, uint32_t flags, uint32_t mode, OsFile* f = nullptr) {
    OsFile file = 0;
    uint32_t action = 0;
    OsResult rc = DosOpen(name.c_str(), &file, &action, 0, kOsNormalFile, flags, mode, nullptr);
    if (rc == kOsNoError) {
      if (f) *f = file;
      else DosClose(file);
    }
    return rc;
  }

  // Every name a search with mask gives, in a set; rc of the first step.
  std::set<std::string> Names(const std::string& pattern, uint32_t mask, OsResult* first) {
    std::set<std::string> names;
    // Asks DosFindFirst for a new handle, which it stores in h for the steps that follow.
    OsSearch h = kOsSearchCreate;
    OsFindEntry e;
    uint32_t count = 1;
    *first = DosFindFirst(pattern.c_str(), &h, mask, &e, sizeof e, &count, kOsStandardLevel);
    // A failed first step returns without DosFindClose. SearchMasksAndNamesAsStored later checks
    // that no search stays open, which covers this path too.
    if (*first != kOsNoError) return names;
    do {
      names.insert(std::string(e.name, e.nameLength));
      // The count is both input and output: entries wanted going in, entries found coming out. It
      // is set back to 1 before each further step because e has room for one entry.
      count = 1;
    } while (DosFindNext(h, &e, sizeof e, &count) == kOsNoError);
    EXPECT_EQ(kOsNoError, DosFindClose(h));
    return names;
  }
};

TEST_F(Standin, NamesAreFoundWithoutRegardToCaseAndCodesAreOs2s) {
  mkdir("Files", 0755);
  mkdir("Files/Sub", 0755);
  Put("Files/Readme.TXT", "hello");
  struct Case { std::string name; OsResult rc; } cases[] = {
    {Os2("FILES\\README.TXT"), 0},
    {Os2("files\\sub\\..\\readme.txt"), 0},
    {"files\\readme.txt", 0},                 // relative to the current directory
    {"Files/Readme.TXT", 0},                  // OS/2 takes "/" too
    {"\\" + dir_.substr(1) + "\\files\\README.txt", 0},  // root of the current drive
    {Os2("FILES\\MISSING.TXT"), kOsOpenFailed},   // not told to create
    {Os2("NOPE\\README.TXT"), kOsPathNotFound},
    {Os2("FILES\\README.TXT\\X"), kOsPathNotFound},
    {"C:\\FILES\\README.TXT", 15},             // only Z: is mapped
    {Os2("FILES\\SUB"), kOsAccessDenied},      // a directory
    {Os2("FILES\\R*.TXT"), 123},               // no wildcards in names
  };
  // Opening only what exists, and failing otherwise, keeps the table from creating files, so no
  // row can change what a later row finds.
  for (const Case& c : cases)
    EXPECT_EQ(c.rc, Open(c.name, kOsIfExistsOpen | kOsIfNewFail, kOsReadOnly)) << c.name;
}

TEST_F(Standin, CreatingKeepsTheNameAsWrittenOrReusesTheStoredOne) {
  Put("FILES.BBS", "old list");
  OsFile f;
  // The lowercase request meets the stored FILES.BBS: its content is replaced, but the directory
  // entry keeps its old spelling and no second file appears beside it.
  ASSERT_EQ(kOsNoError, Open("files.bbs", kOsIfExistsReplace | kOsIfNewCreate, kOsReadWrite, &f));
  uint32_t done = 0;
  ASSERT_EQ(kOsNoError, DosWrite(f, "new", 3, &done));
  DosClose(f);
  EXPECT_EQ("new", Read("FILES.BBS"));
  EXPECT_FALSE(Exists("files.bbs"));

  // Nothing matches this name yet, so the spelling given here becomes the stored one. The erase
  // table below relies on this file.
  ASSERT_EQ(kOsNoError, Open("New.Diz", kOsIfExistsReplace | kOsIfNewCreate, kOsReadWrite));
  EXPECT_TRUE(Exists("New.Diz"));

  Put("LOCKED.TXT", "x", 0444);    // read-only: no writing, no replacing, no deleting
  EXPECT_EQ(kOsAccessDenied, Open("locked.txt", kOsIfExistsOpen, kOsReadWrite));
  EXPECT_EQ(kOsAccessDenied, Open("locked.txt", kOsIfExistsReplace | kOsIfNewCreate, kOsReadWrite));
  EXPECT_EQ(kOsNoError, Open("locked.txt", kOsIfExistsOpen, kOsReadOnly));
  EXPECT_EQ(kOsAccessDenied, DosDelete("LOCKED.TXT"));

  mkdir("ADIR", 0755);
  // Row order matters: NEW.DIZ deletes the stored New.Diz despite the different case, so the last
  // row, with the exact spelling, finds nothing.
  struct Case { const char* name; OsResult rc; } erase[] = {
    {"adir", kOsAccessDenied}, {"missing.txt", kOsFileNotFound},
    {"nodir\\x.txt", kOsPathNotFound}, {"NEW.DIZ", kOsNoError}, {"New.Diz", kOsFileNotFound},
  };
  for (const Case& c : erase) EXPECT_EQ(c.rc, DosDelete(c.name)) << c.name;
}

TEST_F(Standin, FilePointerAndSize) {
  Put("A.BIN", "0123456789");
  OsFile f;
  ASSERT_EQ(kOsNoError, Open("a.bin", kOsIfExistsOpen, kOsReadWrite, &f));
  uint32_t at = 0;
  // Three back from the end of ten bytes is position 7.
  EXPECT_EQ(kOsNoError, DosSetFilePtr(f, -3, kOsFromEnd, &at));
  EXPECT_EQ(7u, at);
  // 7 - 20 would be -13, so the move is refused. The next line passes at on as the new size, so
  // the refused call must leave the 7 in it.
  EXPECT_EQ(131u, DosSetFilePtr(f, -20, kOsFromCurrent, &at));   // before the start
  EXPECT_EQ(kOsNoError, DosSetFileSize(f, at));
  char buf[16];
  uint32_t done = 0;
  // Back to the start, so that the read shows the whole remaining file: asking for 16 bytes yields
  // the 7 that survived the cut.
  DosSetFilePtr(f, 0, kOsFromStart, &at);
  EXPECT_EQ(kOsNoError, DosRead(f, buf, sizeof buf, &done));
  EXPECT_EQ("0123456", std::string(buf, done));
  EXPECT_EQ(kOsNoError, DosClose(f));
  // A closed handle is dead: a second close reports it instead of succeeding quietly.
  EXPECT_EQ(kOsInvalidHandle, DosClose(f));
}

// A handle opened deny-read-write keeps every other open of its file out, in this
// process and in others, before the open changes anything, and keeps the file from
// being deleted, until it is closed or its process ends; a handle that denies nothing
// keeps a deny-read-write open out in turn.
TEST_F(Standin, DenyReadWriteKeepsOtherHandlesOutUntilItsHolderEnds) {
  const uint32_t held = kOsReadWrite | kOsDenyReadWrite | kOsNoInherit;
  struct Case { const char* how; uint32_t flags, mode; } others[] = {
    {"read, deny none", kOsIfExistsOpen, kOsReadOnly | kOsDenyNone},
    {"read and write, deny both", kOsIfExistsOpen, held},
    {"replace", kOsIfExistsReplace | kOsIfNewCreate, kOsReadWrite | kOsDenyNone},
  };
  OsFile f;
  ASSERT_EQ(kOsNoError, Open("Held.Run", kOsIfExistsFail | kOsIfNewCreate, held, &f));
  uint32_t done = 0;
  ASSERT_EQ(kOsNoError, DosWrite(f, "kept", 4, &done));
  for (const Case& c : others) EXPECT_EQ(kOsSharingViolation, Open("HELD.RUN", c.flags, c.mode)) << c.how;
  EXPECT_EQ(kOsSharingViolation, DosDelete("held.run"));
  EXPECT_EQ("kept", Read("Held.Run"));
  DosClose(f);

  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  pid_t holder = fork();
  if (holder == 0) {
    char ok = Open("held.run", kOsIfExistsOpen, held, &f) == kOsNoError ? 'y' : 'n';
    if (write(ready[1], &ok, 1) == 1 && ok == 'y') pause();
    _exit(0);
  }
  char ok = 0;
  EXPECT_EQ(1, read(ready[0], &ok, 1));
  EXPECT_EQ('y', ok);
  for (const Case& c : others) EXPECT_EQ(kOsSharingViolation, Open("held.run", c.flags, c.mode)) << "another process: " << c.how;
  EXPECT_EQ(kOsSharingViolation, DosDelete("held.run"));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  ASSERT_EQ(kOsNoError, Open("held.run", kOsIfExistsOpen, kOsReadOnly | kOsDenyNone, &f));
  EXPECT_EQ(kOsSharingViolation, Open("held.run", kOsIfExistsOpen, held));
  DosClose(f);
  EXPECT_EQ(kOsNoError, DosDelete("held.run"));
}

TEST_F(Standin, HandlesDuplicateAndNulIsTheDevice) {
  OsFile nul = 0;
  ASSERT_EQ(kOsNoError, Open("nul", kOsIfExistsOpen | kOsIfNewFail, kOsReadOnly, &nul));
  uint32_t type = 0, attributes = 0, done = 9;
  char buffer[8];
  EXPECT_EQ(kOsNoError, DosQueryHType(nul, &type, &attributes));
  EXPECT_EQ(kOsHandleDevice, type & 0xFF);
  EXPECT_EQ(kOsNoError, DosRead(nul, buffer, sizeof buffer, &done));
  EXPECT_EQ(0u, done);  // its end at once
  EXPECT_FALSE(Exists("nul"));

  // A new handle and a chosen one share the file and its position; the chosen one
  // is closed first.
  OsFile file = 0, copy = kOsNewHandle, onto = nul;
  ASSERT_EQ(kOsNoError, Open("one.txt", kOsIfExistsFail | kOsIfNewCreate, kOsWriteOnly, &file));
  ASSERT_EQ(kOsNoError, DosDupHandle(file, &copy));
  EXPECT_NE(file, copy);
  ASSERT_EQ(kOsNoError, DosDupHandle(file, &onto));
  EXPECT_EQ(nul, onto);
  DosWrite(file, "a", 1, &done);
  DosWrite(copy, "b", 1, &done);
  DosWrite(onto, "c", 1, &done);
  EXPECT_EQ("abc", Read("one.txt"));
  EXPECT_EQ(kOsInvalidHandle, DosDupHandle(4000, &copy));

  // A started program gets a handle unless it is marked not to be inherited; the
  // state set is the one asked for, and only the bits that can be set are taken.
  std::string write = "echo x >&" + std::to_string(copy);
  EXPECT_EQ(kOsInvalidParameter, DosSetFHState(copy, kOsWriteOnly));
  for (uint32_t state : {0u, static_cast<uint32_t>(kOsNoInherit)}) {
    ASSERT_EQ(kOsNoError, DosSetFHState(copy, state));
    uint32_t now = 99;
    ASSERT_EQ(kOsNoError, DosQueryFHState(copy, &now));
    EXPECT_EQ(state | kOsWriteOnly | kOsDenyNone, now);
    Put("WRITER", "#!/bin/sh\n" + write + "\n", 0755);
    std::string area = std::string("WRITER") + '\0' + '\0' + '\0';
    char fail[64];
    OsExecResult result;
    ASSERT_EQ(kOsNoError, DosExecPgm(fail, sizeof fail, kOsExecSync, area.data(), nullptr, &result, "WRITER"));
  }
  EXPECT_EQ("abcx\n", Read("one.txt"));  // the first child's line only
  for (OsFile h : {file, copy, onto}) DosClose(h);
}

TEST_F(Standin, SleepAndTheMillisecondCount) {
  uint32_t before = 0, after = 0;
  ASSERT_EQ(kOsNoError, DosQuerySysInfo(kOsMsCount, kOsMsCount, &before, sizeof before));
  EXPECT_EQ(kOsNoError, DosSleep(200));
  DosQuerySysInfo(kOsMsCount, kOsMsCount, &after, sizeof after);
  EXPECT_GE(after - before, 200u);
  EXPECT_LT(after - before, 1000u);
  EXPECT_EQ(kOsNoError, DosSleep(0));  // the rest of the time slice
}

TEST_F(Standin, SearchMasksAndNamesAsStored) {
  mkdir("Area", 0755);
  mkdir("Area/SubDir", 0755);
  Put("Area/Game.Zip", "z");
  Put("Area/NODOT", "n");
  Put("Area/Locked.Arj", "r", 0444);
  Put("Area/.hidden", "h");
  mkfifo((dir_ + "/Area/pipe").c_str(), 0644);
  // What a search gives without asking for anything special. Locked.Arj is among them even with
  // mask 0, so read-only files need no bit of their own, while the dot file, the FIFO and the
  // directory stay out.
  std::set<std::string> files = {"Game.Zip", "NODOT", "Locked.Arj"};
  std::set<std::string> all = {"Game.Zip", "NODOT", "Locked.Arj", ".hidden", "pipe", "SubDir"};
  // The mask adds kinds of entry to the plain files rather than selecting one kind: 16 brings
  // SubDir in beside them. An exact name obeys the mask as well, so SUBDIR is not found with 32
  // but is with 55. An empty directory gives kOsNoMoreFiles, a missing exact name kOsFileNotFound.
  // 63 is 55 plus 8, the volume bit, and is refused outright.
  struct Case { std::string pattern; uint32_t mask; OsResult rc; std::set<std::string> names; } cases[] = {
    {Os2("AREA\\*.*"), 32, 0, files},
    {Os2("area\\*.*"), 55, 0, all},
    {Os2("AREA\\*"), 0, 0, files},
    {Os2("AREA\\*.*"), 16, 0, {"Game.Zip", "NODOT", "Locked.Arj", "SubDir"}},
    {Os2("AREA\\GAME.ZIP"), 32, 0, {"Game.Zip"}},
    {Os2("AREA\\g?me.*"), 32, 0, {"Game.Zip"}},
    {Os2("AREA\\SUBDIR"), 32, kOsFileNotFound, {}},
    {Os2("AREA\\SUBDIR"), 55, 0, {"SubDir"}},
    {Os2("AREA\\.HIDDEN"), 32, kOsFileNotFound, {}},
    {Os2("AREA\\.HIDDEN"), 55, 0, {".hidden"}},
    {Os2("AREA\\SUBDIR\\*.*"), 32, kOsNoMoreFiles, {}},
    {Os2("NOAREA\\*.*"), 32, kOsPathNotFound, {}},
    {Os2("AREA\\*.*"), 63, kOsInvalidParameter, {}},   // OS/2 searches no volume labels
  };
  for (const Case& c : cases) {
    OsResult rc;
    // Names fills rc, so this check has to come before the one that reads it.
    EXPECT_EQ(c.names, Names(c.pattern, c.mask, &rc)) << c.pattern << " mask " << c.mask;
    EXPECT_EQ(c.rc, rc) << c.pattern << " mask " << c.mask;
  }
  EXPECT_EQ(0, StandinOpenSearches());

  // The standard level carries size, attributes and the FAT date and time.
  OsSearch h = kOsSearchCreate;
  OsFindEntry e;
  uint32_t count = 1;
  ASSERT_EQ(kOsNoError, DosFindFirst(Os2("area\\locked.arj").c_str(), &h, 32, &e, sizeof e,
                                     &count, kOsStandardLevel));
  EXPECT_EQ(1u, e.size);
  EXPECT_EQ(33u, e.attributes);      // archive and read-only
  // A FAT date keeps the years since 1980 in its top seven bits, so shifting by 9 leaves 40 for
  // 2020.
  EXPECT_GE(e.writtenDate >> 9, 40); // 2020 or later
  DosFindClose(h);
}

TEST_F(Standin, SearchHandlesRunOutUnlessClosed) {
  Put("X.ZIP", "x");
  std::vector<OsSearch> held;
  OsFindEntry e;
  // Takes handles up to the limit without closing one. This counts on no search being open when
  // the test begins.
  for (int i = 0; i < kStandinSearchHandles; ++i) {
    OsSearch h = kOsSearchCreate;
    uint32_t count = 1;
    ASSERT_EQ(kOsNoError, DosFindFirst("*.*", &h, 32, &e, sizeof e, &count, kOsStandardLevel));
    held.push_back(h);
  }
  OsSearch h = kOsSearchCreate;
  uint32_t count = 1;
  EXPECT_EQ(kOsNoMoreSearchHandles,
            DosFindFirst("*.*", &h, 32, &e, sizeof e, &count, kOsStandardLevel));
  // X.ZIP was the one match and the first step already gave it, so the next step finds nothing.
  // Reaching the end does not free the handle; the loop below still closes it with success.
  EXPECT_EQ(kOsNoMoreFiles, DosFindNext(held[0], &e, sizeof e, &count));  // still held after the end
  for (OsSearch s : held) EXPECT_EQ(kOsNoError, DosFindClose(s));
  EXPECT_EQ(0, StandinOpenSearches());
}

// ---- DosExecPgm -------------------------------------------------------------

// Named mutex semaphores live in files of TMPDIR while some process has them open,
// as OS/2 keeps a semaphore while it has a handle: nothing stays behind.
class Semaphores : public Standin {
 protected:
  void SetUp() override {
    Standin::SetUp();
    const char* t = getenv("TMPDIR");
    saved_ = t ? t : "";
    had_ = t != nullptr;
    setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (had_) setenv("TMPDIR", saved_.c_str(), 1);
    else unsetenv("TMPDIR");
    Standin::TearDown();
  }
  // The semaphore files in the scratch directory.
  std::set<std::string> Files() {
    OsResult first;
    return Names(os2_ + "\\KELMOOR-STANDIN-SEM.*", kOsNormalFile, &first);
  }
  // A child that opens name (making it when make is set), owns it when own is set,
  // says so through a pipe and waits to be killed or told to close it and end.
  pid_t Holder(const char* name, bool make, bool own, int& tell) {
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
      uint32_t m = 0;
      OsResult rc = make ? DosCreateMutexSem(name, &m, 0, 0) : DosOpenMutexSem(name, &m);
      if (rc == kOsNoError && own) rc = DosRequestMutexSem(m, 0);
      char c = rc == kOsNoError ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(2);
      DosCloseMutexSem(m);
      _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    char c = 'n';
    if (read(ready[0], &c, 1) != 1 || c != 'y') {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      child = -1;
    }
    close(ready[0]);
    tell = go[1];
    return child;
  }
  static void EndHolder(pid_t child, int tell) {
    char c = 'x';
    EXPECT_EQ(1, write(tell, &c, 1));
    close(tell);
    waitpid(child, nullptr, 0);
  }
  std::string saved_;
  bool had_ = false;
};

TEST_F(Semaphores, TheLastCloseAnywhereRemovesTheName) {
  const std::set<std::string> none;
  uint32_t a = 0, b = 0;
  ASSERT_EQ(kOsNoError, DosCreateMutexSem("\\SEM32\\KELMOOR\\ONE", &a, 0, 0));
  EXPECT_EQ(Files(), std::set<std::string>{"kelmoor-standin-sem._SEM32_KELMOOR_ONE"});  // in TMPDIR
  ASSERT_EQ(kOsNoError, DosOpenMutexSem("\\sem32\\kelmoor\\one", &b));  // any letter case
  EXPECT_EQ(kOsNoError, DosCloseMutexSem(a));
  EXPECT_EQ(1u, Files().size());  // a handle is left
  EXPECT_EQ(kOsNoError, DosCloseMutexSem(b));
  EXPECT_EQ(Files(), none);
  EXPECT_EQ(187, DosOpenMutexSem("\\SEM32\\KELMOOR\\ONE", &a));  // gone with its last handle

  // Open in another process: this one's close leaves it, the other's removes it.
  int tell;
  pid_t child = Holder("\\SEM32\\KELMOOR\\TWO", true, false, tell);
  ASSERT_GT(child, 0);
  EXPECT_EQ(kOsDuplicateName, DosCreateMutexSem("\\SEM32\\KELMOOR\\TWO", &a, 0, 0));
  ASSERT_EQ(kOsNoError, DosOpenMutexSem("\\SEM32\\KELMOOR\\TWO", &a));
  EXPECT_EQ(kOsNoError, DosRequestMutexSem(a, 0));
  EXPECT_EQ(kOsNoError, DosReleaseMutexSem(a));
  EXPECT_EQ(kOsNoError, DosCloseMutexSem(a));
  EXPECT_EQ(1u, Files().size());
  EndHolder(child, tell);
  EXPECT_EQ(Files(), none);
}

TEST_F(Semaphores, DosExitClosesTheProcesssSemaphores) {
  pid_t child = fork();
  if (child == 0) {
    uint32_t m = 0;
    if (DosCreateMutexSem("\\SEM32\\KELMOOR\\ENDS", &m, 0, 0) != kOsNoError || DosRequestMutexSem(m, 0) != kOsNoError)
      _exit(2);
    DosExit(kOsExitProcess, 0);  // owned and open
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Files(), std::set<std::string>{});
}

TEST_F(Semaphores, ANameLeftByAKilledHolderIsTakenOverAndThenRemoved) {
  int tell;
  pid_t child = Holder("\\SEM32\\KELMOOR\\GONE", true, true, tell);
  ASSERT_GT(child, 0);
  uint32_t m = 0;
  ASSERT_EQ(kOsNoError, DosOpenMutexSem("\\SEM32\\KELMOOR\\GONE", &m));
  EXPECT_EQ(kOsTimeout, DosRequestMutexSem(m, 0));  // owned by the child
  EXPECT_EQ(kOsNoError, DosCloseMutexSem(m));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(tell);
  EXPECT_EQ(1u, Files().size());  // no close ran
  ASSERT_EQ(kOsNoError, DosCreateMutexSem("\\SEM32\\KELMOOR\\GONE", &m, 0, 0));  // no one has it open
  EXPECT_EQ(kOsNoError, DosRequestMutexSem(m, 0));
  EXPECT_EQ(kOsNoError, DosReleaseMutexSem(m));
  EXPECT_EQ(kOsNoError, DosCloseMutexSem(m));
  EXPECT_EQ(Files(), std::set<std::string>{});
}

class Exec : public Standin {
 protected:
  void SetUp() override {
    Standin::SetUp();
    Put("REC", "#!/bin/sh\nprintf '%s\\n' \"$0\" > \"$KEL_REC\"\n"
               "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> \"$KEL_REC\"\n", 0755);
    setenv("KEL_REC", (dir_ + "/rec.out").c_str(), 1);
  }
  OsResult Run(const std::string& program, const std::string& line, char* area) {
    memcpy(area, program.c_str(), program.size() + 1);
    memcpy(area + program.size() + 1, line.c_str(), line.size() + 1);
    area[program.size() + line.size() + 2] = 0;
    char fail[64];
    OsExecResult result;
    unlink("rec.out");
    return DosExecPgm(fail, sizeof fail, kOsExecSync, area, nullptr, &result, program.c_str());
  }
  // What the recorder got: its argv[0], and the other arguments in brackets.
  std::string Argv0() {
    std::string r = Read("rec.out");
    return r.substr(0, r.find('\n'));
  }
  std::string Args() {
    std::string r = Read("rec.out"), out;
    std::istringstream in(r.substr(r.find('\n') + 1));
    for (std::string l; std::getline(in, l);) out += l;
    return out;
  }
  // The area at the start of a 64 KB segment, as the layer places its own: one on the
  // heap may cross a segment's end, which DosExecPgm refuses.
  OsResult Run(const std::string& program, const std::string& line) {
    static char* area = static_cast<char*>(aligned_alloc(0x10000, 0x10000));
    return Run(program, line, area);
  }
};

TEST_F(Exec, AsyncResultStartsReturnTheChildsIdAndDosWaitChildItsEnd) {
  Put("EXIT7", "#!/bin/sh\nexit 7\n", 0755);
  std::string program = Os2("exit7");
  alignas(4096) char area[300];  // within one 64 KB segment, as DosExecPgm asks
  memcpy(area, program.c_str(), program.size() + 1);
  area[program.size() + 1] = 0;
  area[program.size() + 2] = 0;
  char fail[64];
  OsExecResult started = {0, 99};
  ASSERT_EQ(kOsNoError, DosExecPgm(fail, sizeof fail, kOsExecAsyncResult, area, nullptr,
                                   &started, program.c_str()));
  EXPECT_GT(started.termination, 0u);  // the child's process id
  OsExecResult ended = {99, 99};
  uint32_t id = 0;
  ASSERT_EQ(kOsNoError, DosWaitChild(kOsWaitProcess, kOsWaitBlock, &ended, &id, kOsAnyChild));
  EXPECT_EQ(started.termination, id);
  EXPECT_EQ(0u, ended.termination);    // it exited
  EXPECT_EQ(7u, ended.exitCode);
  EXPECT_EQ(kOsWaitNoChildren, DosWaitChild(kOsWaitProcess, kOsWaitBlock, &ended, &id, kOsAnyChild));
  EXPECT_EQ(kOsFileNotFound, DosExecPgm(fail, sizeof fail, kOsExecAsyncResult, area, nullptr,
                                        &started, Os2("none.exe").c_str()));
  EXPECT_EQ(kOsInvalidParameter, DosExecPgm(fail, sizeof fail, 1, area, nullptr, &started,
                                            program.c_str()));  // a start whose end is never told
}

// A child whose sleep writes its id into the file given, then waits for it.
TEST_F(Exec, KillEndsTheTreeOrTheProcessAloneAndANoWaitOnlyLooks) {
  Put("TREE", "#!/bin/sh\nsleep 30 &\necho $! > \"$1\"\nwait\n", 0755);
  Put("TAKER", "#!/bin/sh\ntrap '' TERM\nsleep 1\necho went on > \"$1\"\n", 0755);
  struct Row { const char* program; uint32_t action; bool sleepEnds; } rows[] = {
    {"TREE", kOsKillTree, true},
    {"TREE", kOsKillProcess, false},   // its sleep goes on
    {"TAKER", kOsKillTree, false},     // it takes the kill itself and goes on
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.program) + (row.action == kOsKillTree ? " tree" : " process"));
    unlink("told");
    std::string told = dir_ + "/told", area = std::string(row.program) + '\0' + told + '\0' + '\0';
    char fail[64];
    OsExecResult started, ended = {99, 99};
    ASSERT_EQ(kOsNoError, DosExecPgm(fail, sizeof fail, kOsExecAsyncResult, area.data(), nullptr,
                                     &started, row.program));
    uint32_t id = 0;
    EXPECT_EQ(kOsChildNotComplete, DosWaitChild(kOsWaitProcess, kOsWaitNoWait, &ended, &id, started.termination));
    for (int i = 0; i < 200 && row.program[1] == 'R' && Read("told").empty(); ++i) usleep(10000);
    usleep(100000);  // the trap is set
    ASSERT_EQ(kOsNoError, DosKillProcess(row.action, started.termination));
    ASSERT_EQ(kOsNoError, DosWaitChild(kOsWaitProcess, kOsWaitBlock, &ended, &id, started.termination));
    EXPECT_EQ(row.program[1] == 'R' ? 3u : 0u, ended.termination);  // killed, or ended by itself
    EXPECT_EQ(kOsInvalidProcessId, DosKillProcess(row.action, started.termination));
    if (row.program[1] == 'A') {
      EXPECT_EQ("went on\n", Read("told"));
      continue;
    }
    pid_t sleeper = atoi(Read("told").c_str());
    ASSERT_GT(sleeper, 0);
    bool ended_ = false;
    for (int i = 0; i < 100 && !ended_; ++i, usleep(10000)) {
      std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
      std::string line;
      ended_ = !std::getline(stat, line) || line.compare(line.rfind(')') + 2, 1, "Z") == 0;
    }
    EXPECT_EQ(row.sleepEnds, ended_);
    kill(sleeper, SIGKILL);
  }
}

TEST_F(Exec, ParameterLineIsSplitAsAnOs2CRuntimeSplitsIt) {
  // Blanks and tabs separate arguments outside quotes, and quotes may open in the middle of a
  // word. A backslash counts as an escape only before a quote: \" gives a literal quote, while \\"
  // gives one backslash and closes the quotes. The row with ; and $(x) shows that no shell reads
  // the line.
  struct Case { std::string line, args; } cases[] = {
    {"-q -j Z:\\tmp\\A.ZIP file_id.diz", "[-q][-j][Z:\\tmp\\A.ZIP][file_id.diz]"},
    {"  a \t b  ", "[a][b]"},
    {"\"my game.zip\" x", "[my game.zip][x]"},
    {"a\"b c\"d", "[ab cd]"},
    {"\"\" x", "[][x]"},
    {"say\\\"hi\\\"", "[say\"hi\"]"},
    {"\"Z:\\my dir\\\\\" next", "[Z:\\my dir\\][next]"},
    {"C:\\dir\\ a;b $(x)", "[C:\\dir\\][a;b][$(x)]"},
    {"", ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(kOsNoError, Run(Os2("rec"), c.line)) << c.line;
    // The program was asked for as rec, yet it sees its full Linux path with the stored spelling
    // REC.
    EXPECT_EQ(dir_ + "/REC", Argv0()) << c.line;
    EXPECT_EQ(c.args, Args()) << c.line;
  }
  // The lines of the table of the Windows rules, which an OS/2 C runtime follows too.
  for (const cmdline_rules::Row& row : cmdline_rules::Rows()) {
    std::string expected;
    for (const std::string& a : row.argv) expected += "[" + a + "]";
    ASSERT_EQ(kOsNoError, Run(Os2("rec"), row.line)) << row.line;
    EXPECT_EQ(expected, Args()) << row.line;
  }
  // A parameter line of 255 characters arrives whole.
  std::string word(127, 'w'), line = word + " " + word;
  // Two words of 127 and one blank make 255.
  ASSERT_EQ(255u, line.size());
  ASSERT_EQ(kOsNoError, Run("rec", line));
  EXPECT_EQ("[" + word + "][" + word + "]", Args());
}

TEST_F(Exec, ProgramsThatCannotStart) {
  mkdir("BIN", 0755);
  Put("BIN/PLAIN.EXE", "not a program", 0644);
  Put("BIN/JUNK.EXE", "\x7f" "ELF junk", 0755);
  struct Case { std::string program; OsResult rc; } cases[] = {
    {Os2("BIN\\MISSING.EXE"), kOsFileNotFound},
    {Os2("BIN\\PLAIN"), kOsFileNotFound},           // no extension is added
    {Os2("NOBIN\\UNZIP.EXE"), kOsPathNotFound},
    {Os2("BIN"), kOsAccessDenied},
    {Os2("BIN\\PLAIN.EXE"), kOsAccessDenied},       // not executable
    {Os2("BIN\\JUNK.EXE"), 193},                    // bad format
    {Os2("bin\\..\\rec"), kOsNoError},
  };
  // The last row starts REC through BIN and back out again, which shows that the refusals above
  // come from the files themselves and not from the way paths are resolved.
  for (const Case& c : cases) EXPECT_EQ(c.rc, Run(c.program, "x")) << c.program;

  // The argument area must lie within one 64 KB segment.
  std::vector<char> big(3 * 65536);
  // Rounds up to a multiple of 65536. That skips at most 65535 bytes, so the three-segment buffer
  // still has more than two segments from base on.
  uintptr_t base = (reinterpret_cast<uintptr_t>(big.data()) + 0xFFFF) & ~uintptr_t(0xFFFF);
  // Starts 8 bytes before the segment ends. The area needs 11 bytes, so its last 3 fall into the
  // next segment; the same area placed at base fits and starts.
  char* crossing = reinterpret_cast<char*>(base + 65536 - 8);
  EXPECT_EQ(kOsInvalidParameter, Run("rec", "a b c", crossing));
  EXPECT_EQ(kOsNoError, Run("rec", "a b c", reinterpret_cast<char*>(base)));
}

TEST_F(Standin, CommandLineOfTheProcess) {
  OsProcessInfo* p = nullptr;
  ASSERT_EQ(kOsNoError, DosGetInfoBlocks(nullptr, &p));
  ASSERT_NE(nullptr, p->commandLine);
  EXPECT_NE(nullptr, strstr(p->commandLine, "standin_test"));   // the program name first
  // Replaces the command line for the whole process, so the check of the real program name has to
  // come first.
  StandinSetCommandLine("KELMOOR.EXE", "Z:\\FILES -bbs2diz");
  ASSERT_EQ(kOsNoError, DosGetInfoBlocks(nullptr, &p));
  EXPECT_STREQ("KELMOOR.EXE", p->commandLine);
  // The arguments follow the program name's NUL, so skipping its length plus 1 lands on them.
  EXPECT_STREQ("Z:\\FILES -bbs2diz", p->commandLine + strlen(p->commandLine) + 1);
}

}  // namespace
