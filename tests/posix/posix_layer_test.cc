// posix_layer_test.cc — the native layer on the real file system: names, search, program start, the stop, runs and users kept apart.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "platform/sys.h"
#include "tests/cmdline_rules.h"
#include "tests/layer_contract.h"
#include "tests/posix/lockchild.h"
#include "tests/testutil.h"
#include "text/template.h"

namespace {

void Put(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << bytes;
  chmod(path.c_str(), mode);
}

std::string Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

int OpenDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (readdir(d)) n++;
  closedir(d);
  return n;
}

class Posix : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = TempRoot() + "/kelposix.XXXXXX";
    dir = mkdtemp(&tmpl[0]);
    dir += "/";
    TakeFailure();
  }
  void TearDown() override {
    std::string cmd = "chmod -R u+rwx '" + dir + "' && rm -rf '" + dir + "'";
    ASSERT_EQ(0, system(cmd.c_str()));
  }
  std::string dir;
};

TEST_F(Posix, NamesAreFoundWithoutRegardToLetterCase) {
  Put(dir + "FILES.BBS", "OLD.ZIP  Old entry\r\n");
  TextFile f;
  AssignText(f, S(dir + "files.bbs"));
  OpenTextForAppending(f);  // the old list grows, no second list appears
  WriteText(f, S("NEW.ZIP  New entry"));
  WriteLineEnd(f);
  CloseText(f);
  EXPECT_EQ(0, TakeFailure());
  EXPECT_EQ("OLD.ZIP  Old entry\r\nNEW.ZIP  New entry\r\n", Get(dir + "FILES.BBS"));
  EXPECT_FALSE(Exists(dir + "files.bbs"));

  AssignText(f, S(dir + "Files.Bbs"));
  CreateEmptyText(f);  // empties and uses FILES.BBS
  CloseText(f);
  EXPECT_EQ(0, TakeFailure());
  EXPECT_EQ("", Get(dir + "FILES.BBS"));
  EXPECT_FALSE(Exists(dir + "Files.Bbs"));

  Put(dir + "FILE_ID.DIZ", "desc");
  SearchState s;
  ASSERT_EQ(0, FindFirstEntry(S(dir + "file_id.diz"), 32, s));
  EXPECT_EQ("FILE_ID.DIZ", T(s.name));
  EXPECT_EQ(0, EraseFile(S(dir + "file_id.diz")));
  EXPECT_FALSE(Exists(dir + "FILE_ID.DIZ"));

  // the exact spelling wins; a new name keeps the spelling given
  Put(dir + "a.txt", "lower");
  Put(dir + "A.TXT", "upper");
  AssignText(f, S(dir + "a.txt"));
  OpenTextForReading(f);
  EXPECT_EQ("lower", T(ReadLine(f)));
  CloseText(f);
  AssignText(f, S(dir + "New.Txt"));
  CreateEmptyText(f);
  CloseText(f);
  EXPECT_EQ(0, TakeFailure());
  EXPECT_TRUE(Exists(dir + "New.Txt"));
}

TEST_F(Posix, SearchAttributesAndMasks) {
  Put(dir + "plain.zip", "12345");
  Put(dir + ".hidden", "h");
  Put(dir + "ro.txt", "r", 0444);
  mkdir((dir + "sub").c_str(), 0755);
  mkfifo((dir + "fifo").c_str(), 0644);
  symlink("nowhere", (dir + "dangling").c_str());
  symlink("plain.zip", (dir + "link.zip").c_str());
  const bool root = geteuid() == 0;  // root may write a 0444 file

  auto list = [&](int mask) {
    std::map<std::string, int> found;
    SearchState s;
    for (ResultCode r = FindFirstEntry(S(dir + "*.*"), mask, s); r == 0; r = FindNextEntry(s))
      found[T(s.name)] = s.attribute;
    return found;
  };
  std::map<std::string, int> all = list(63);
  std::map<std::string, int> expected = {
      {"plain.zip", 32}, {".hidden", 2 | 32}, {"ro.txt", (root ? 0 : 1) | 32}, {"sub", 16},
      {"fifo", 4}, {"dangling", 4 | 1}, {"link.zip", 32}};
  EXPECT_EQ(expected, all);
  std::map<std::string, int> files = list(32);
  EXPECT_EQ((std::set<std::string>{"plain.zip", "ro.txt", "link.zip"}),
            [&] { std::set<std::string> n; for (auto& e : files) n.insert(e.first); return n; }());
  // The read-only bit comes with a mask that holds it, enumerated or named exactly.
  std::map<std::string, int> marked = list(32 | 1);
  EXPECT_EQ(files.size(), marked.size());
  for (const char* name : {"plain.zip", "ro.txt", "link.zip"}) {
    EXPECT_EQ(all[name], marked[name]) << name;
    SearchState one;
    ASSERT_EQ(0, FindFirstEntry(S(dir + name), 32 | 1, one)) << name;
    EXPECT_EQ(all[name], one.attribute) << name;
  }

  struct Case {
    const char* name;
    int mask;
    bool found;
  } exact[] = {
      {"fifo", 32, false}, {"fifo", 63, true}, {".", 63, false}, {"..", 63, false},
      {"nothing", 63, false},  // the rest: the layer contract
  };
  for (const Case& c : exact) {
    SearchState s;
    EXPECT_EQ(c.found, FindFirstEntry(S(dir + c.name), c.mask, s) == 0) << c.name << " " << c.mask;
  }

  SearchState s;
  ASSERT_EQ(0, FindFirstEntry(S(dir + "plain.zip"), 32, s));
  EXPECT_EQ(5, s.size);

  mkdir((dir + "only").c_str(), 0755);
  mkdir((dir + "only/d1").c_str(), 0755);
  mkdir((dir + "only/d2").c_str(), 0755);
  EXPECT_EQ(kErrFileNotFound, FindFirstEntry(S(dir + "only/*.*"), 32, s));
}

// The layer contract every layer keeps, on the real file system (hidden: a leading dot;
// a read-only file binds no root, and erasing it is the directory's matter).
TEST_F(Posix, KeepsTheLayerContract) {
  mkdir((dir + "Area").c_str(), 0755);
  for (const contract::AreaEntry& e : contract::kArea) {
    std::string path = dir + "Area/" + (e.kind == contract::kHidden ? ".hidden" : e.name);
    if (e.kind == contract::kDirectory) mkdir(path.c_str(), 0755);
    else Put(path, "x", e.kind == contract::kReadOnly ? 0444 : 0644);
  }
  auto path = [this](const std::string& rel) {
    std::string p = dir + "Area/" + rel;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
  };
  const int before = OpenDescriptors();
  contract::Findings found = contract::RunAll({path, geteuid() != 0, false});
  for (const std::string& failure : found.failures) ADD_FAILURE() << failure;
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(Posix, WildcardMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "README", true},        {"*.*", "a.b.c", true},        {"*.*", ".hidden", true},
      {"*.ZIP", "game.zip", true},     {"*.zip", "game.zip.bak", false}, {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},      {"A*", "abc", true},           {"*z", "abc", false},
      {"F?LE_ID.*", "file_id.diz", true}, {"*.arj", "x.ARJ", true},   {"x.*", "xy", false},
      {"*", "anything.at.all", true},  {"a?c", "ac", false},      {"*a*b*c", "xaxbxcx", false},
      {"*a*b*c", "xaxbxc", true},      {"**.zip", "a.zip", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.matches, MatchesWildcards(c.pattern, c.name)) << c.pattern << " " << c.name;
  // A pattern of many stars (a FILESBBS a sysop got wrong) is answered at once.
  const std::string stars = std::string(120, '*') + "b", name(250, 'a');
  EXPECT_FALSE(MatchesWildcards(stars, name));
}

TEST_F(Posix, SearchesNeitherDisturbEachOtherNorLeak) {
  for (const char* n : {"a.zip", "b.zip", "c.zip"}) Put(dir + n, "x");
  std::multiset<std::string> pairs;
  SearchState outer, inner;
  for (ResultCode r = FindFirstEntry(S(dir + "*.zip"), 32, outer); r == 0; r = FindNextEntry(outer)) {
    for (ResultCode q = FindFirstEntry(S(dir + "*.*"), 32, inner); q == 0; q = FindNextEntry(inner))
      pairs.insert(T(outer.name) + T(inner.name));
    EndSearch(inner);
  }
  EXPECT_EQ(9u, pairs.size());
  EXPECT_EQ(kErrNoMoreFiles, FindNextEntry(outer));
  EndSearch(outer);
  EndSearch(outer);  // a second end is harmless

  const int before = OpenDescriptors();
  SearchState exact;
  for (int i = 0; i < 200; i++) ASSERT_EQ(0, FindFirstEntry(S(dir + "a.zip"), 63, exact));
  EXPECT_EQ(before, OpenDescriptors());  // an exact name holds nothing, even unended
  EndSearch(exact);
  // Searches stopped after their first step hold their directory until they are ended.
  std::vector<SearchState> stopped(200);
  for (SearchState& s : stopped) ASSERT_EQ(0, FindFirstEntry(S(dir + "*.*"), 63, s));
  EXPECT_EQ(before + 200, OpenDescriptors());
  for (SearchState& s : stopped) EndSearch(s);
  EXPECT_EQ(before, OpenDescriptors());
  EXPECT_EQ(kErrNoMoreFiles, FindNextEntry(stopped[0]));  // an ended search finds nothing more
  // One that found nothing holds nothing either.
  SearchState none;
  EXPECT_EQ(kErrFileNotFound, FindFirstEntry(S(dir + "*.arj"), 63, none));
  EXPECT_EQ(before, OpenDescriptors());
  EndSearch(none);
}

// Runs the recording script with an argument list; the arguments it got
// (each recorded with its length, so blanks and line ends come back as they were).
std::vector<std::string> ArgumentsOf(const std::string& dir, const ArgumentList& arguments) {
  std::string script = dir + "record.sh", out = dir + "args.txt";
  if (!Exists(script))
    Put(script, "#!/bin/sh\n: > \"$KEL_RECORD\"\nfor a in \"$@\"; do printf '%d:%s\\n' \"${#a}\" \"$a\" >> \"$KEL_RECORD\"; done\n",
        0755);
  setenv("KEL_RECORD", out.c_str(), 1);
  unlink(out.c_str());
  EXPECT_EQ(0, RunProgram(S(script), arguments, kNoLimits));
  std::vector<std::string> args;
  std::string text = Get(out);
  for (size_t at = 0; at < text.size();) {
    size_t colon = text.find(':', at);
    size_t length = std::stoul(text.substr(at, colon - at));
    args.push_back(text.substr(colon + 1, length));
    at = colon + 1 + length + 1;
  }
  return args;
}

// The child's argv is the argument list itself, nothing joined or split: the
// arguments of each command line of the table (split from a template) arrive as
// the table says a Windows program gets them.
TEST_F(Posix, TheChildGetsTheArgumentsAsTheyAre) {
  for (const cmdline_rules::Row& row : cmdline_rules::Rows()) {
    ArgumentList arguments;
    ExpansionArguments(StartExpansion(S(row.line)), arguments);
    EXPECT_EQ(row.argv, ArgumentsOf(dir, arguments)) << row.line;
  }
  const std::vector<std::string> odd = {"", "my game.zip", "\"", "a\\\"b\\", "tab\there", "line\n\rend", " "};
  EXPECT_EQ(odd, ArgumentsOf(dir, Args(odd)));
  EXPECT_EQ(std::vector<std::string>{}, ArgumentsOf(dir, Args({})));
}

// A child's program starts with the signals this program ignores still ignored
// (nohup and the like) and every other one at its default: none of the program's
// own handlers, with both kinds of start, also after the handling changed; none of
// the signals the program blocks for its own waits is blocked in it.
TEST_F(Posix, ChildrenStartWithTheSignalsIgnoredThatTheProgramIgnores) {
  Put(dir + "status.sh", "#!/bin/sh\nexec cat /proc/self/status > \"$1\"\n", 0755);
  // The child's masks of ignored and caught signals, as the kernel shows them.
  auto masks = [&](bool started) {
    std::string out = dir + "status.txt";
    unlink(out.c_str());
    if (started) {
      int tag = 0;
      EXPECT_EQ(0, StartProgram(S(dir + "status.sh"), Args({out}), 3, kNoLimits));
      EXPECT_EQ(0, WaitForChild(tag));
    } else {
      EXPECT_EQ(0, RunProgram(S(dir + "status.sh"), Args({out}), kNoLimits));
    }
    std::string text = Get(out), ignored, caught, blocked;
    std::smatch m;
    if (std::regex_search(text, m, std::regex("SigIgn:\\s*([0-9a-f]+)"))) ignored = m[1];
    if (std::regex_search(text, m, std::regex("SigCgt:\\s*([0-9a-f]+)"))) caught = m[1];
    if (std::regex_search(text, m, std::regex("SigBlk:\\s*([0-9a-f]+)"))) blocked = m[1];
    EXPECT_EQ(0u, std::stoull(blocked, nullptr, 16)) << "none blocked, as this program's own mask was";
    return std::make_pair(std::stoull(ignored, nullptr, 16), std::stoull(caught, nullptr, 16));
  };
  auto bit = [](int signal) { return 1ULL << (signal - 1); };
  struct sigaction hup, term, quit;
  sigaction(SIGHUP, nullptr, &hup);
  sigaction(SIGTERM, nullptr, &term);
  sigaction(SIGQUIT, nullptr, &quit);
  struct Case {
    const char* what;
    void (*hupHandling)(int);
    void (*quitHandling)(int);
  } cases[] = {{"started under nohup", SIG_IGN, SIG_DFL},
               {"nothing ignored", SIG_DFL, SIG_DFL},
               {"quit ignored later", SIG_DFL, SIG_IGN}};
  for (const Case& c : cases) {
    signal(SIGHUP, c.hupHandling);
    signal(SIGQUIT, c.quitHandling);
    CatchStopSignals();  // as the program does at its start
    for (bool started : {false, true}) {
      std::pair<unsigned long long, unsigned long long> got = masks(started);
      EXPECT_EQ(c.hupHandling == SIG_IGN, (got.first & bit(SIGHUP)) != 0) << c.what << started;
      EXPECT_EQ(c.quitHandling == SIG_IGN, (got.first & bit(SIGQUIT)) != 0) << c.what << started;
      EXPECT_EQ(0u, got.first & (bit(SIGTERM) | bit(SIGINT))) << c.what << started;
      EXPECT_EQ(0u, got.second) << c.what << started;  // cat catches none itself
    }
  }
  sigaction(SIGHUP, &hup, nullptr);
  sigaction(SIGTERM, &term, nullptr);
  sigaction(SIGQUIT, &quit, nullptr);
  signal(SIGINT, SIG_DFL);
}

TEST_F(Posix, ProgramsThatCannotStart) {
  Put(dir + "plain.txt", "not a program", 0644);
  Put(dir + "garbage", std::string("\x7f\x01\x02\x03 not any format", 22), 0755);
  Put(dir + "fails.sh", "#!/bin/sh\nexit 3\n", 0755);
  struct Case {
    std::string program;
    ResultCode code;
  } cases[] = {
      {dir + "plain.txt", 5}, {dir + "garbage", 11}, {dir + "fails.sh", 0},
      {"sh", 2},  // no search path; a missing one or a directory: the layer contract
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, RunProgram(S(c.program), Args({"x"}), kNoLimits)) << c.program;
}

TEST_F(Posix, StartedProgramsRunSideBySideAndEndInAnyOrder) {
  // The first child blocks on a fifo until the test opens and closes it, so the
  // second can only end first if both run at once.
  std::string fifo = dir + "gate", blocker = dir + "blocker.sh", quick = dir + "quick.sh";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  Put(blocker, "#!/bin/sh\nread x < \"$1\"\necho \"$2\" > \"$3\"\n", 0755);
  Put(quick, "#!/bin/sh\necho \"$1\" > \"$2\"\n", 0755);
  ASSERT_EQ(0, StartProgram(S(blocker), Args({fifo, "first", dir + "first.txt"}), 11, kNoLimits));
  ASSERT_EQ(0, StartProgram(S(quick), Args({"second child", dir + "second.txt"}), 22, kNoLimits));
  // A program run to its end meanwhile takes none of the started ones' ends.
  EXPECT_EQ(0, RunProgram(S(quick), Args({"sync", dir + "sync.txt"}), kNoLimits));
  EXPECT_EQ("sync\n", Get(dir + "sync.txt"));
  int tag = 0;
  ASSERT_EQ(0, WaitForChild(tag));
  EXPECT_EQ(22, tag);
  EXPECT_EQ("second child\n", Get(dir + "second.txt"));
  EXPECT_FALSE(Exists(dir + "first.txt"));
  int gate = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(gate, 0);
  close(gate);
  ASSERT_EQ(0, WaitForChild(tag));
  EXPECT_EQ(11, tag);
  EXPECT_EQ("first\n", Get(dir + "first.txt"));
  EXPECT_EQ(kErrNoChildren, WaitForChild(tag));
}

// StartProgram takes a start and makes it beside the run: a failed one is told by its end.
TEST_F(Posix, StartedProgramsFailToStartAsRunOnesDo) {
  mkdir((dir + "sub").c_str(), 0755);
  Put(dir + "plain.txt", "not a program", 0644);
  Put(dir + "garbage", std::string("\x7f\x01\x02\x03 not any format", 22), 0755);
  const char* programs[] = {"none", "nodir/none", "plain.txt", "sub", "garbage", ""};
  for (const char* p : programs) {
    std::string program = *p ? dir + p : std::string();
    ResultCode run = RunProgram(S(program), Args({"x"}), kNoLimits);
    EXPECT_NE(0, run) << p;
    ArgumentList x = Args({"x"});
    EXPECT_EQ(run, contract::StartAnswer(S(program), x, 1)) << p;
  }
  int tag;
  EXPECT_EQ(kErrNoChildren, WaitForChild(tag));  // none of them is waited for
}

TEST_F(Posix, StartedProgramsAreLimitedToTheChildCapacity) {
  std::string quick = dir + "quick.sh";
  Put(quick, "#!/bin/sh\n", 0755);
  for (int i = 0; i < kChildCapacity; ++i) ASSERT_EQ(0, StartProgram(S(quick), Args({}), i, kNoLimits));
  EXPECT_EQ(kErrNoMemory, StartProgram(S(quick), Args({}), 99, kNoLimits));
  std::set<int> tags;
  int tag;
  while (WaitForChild(tag) == 0) tags.insert(tag);
  EXPECT_EQ(static_cast<size_t>(kChildCapacity), tags.size());
  EXPECT_EQ(0, *tags.begin());
  EXPECT_EQ(kChildCapacity - 1, *tags.rbegin());
}

// ---- what a child may do: input, terminal, file size, time, a stop ----------------------

// Whether process pid has ended (gone, or a zombie nobody reaps yet), looked at for
// up to a second while its parent reaps it.
bool Gone(pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    std::string stat = Get("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (stat.empty() || (close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0)) return true;
    usleep(10000);
  }
  return false;
}

pid_t PidIn(const std::string& path) {
  for (int i = 0; i < 300 && Get(path).empty(); ++i) usleep(10000);
  return static_cast<pid_t>(atol(Get(path).c_str()));
}

double SecondsOf(const std::function<void()>& step) {
  struct timespec a, b;
  clock_gettime(CLOCK_MONOTONIC, &a);
  step();
  clock_gettime(CLOCK_MONOTONIC, &b);
  return static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_nsec - a.tv_nsec) / 1e9;
}

// Each start in both kinds: RunProgram, or StartProgram and WaitForChild (tag 5).
ResultCode RunEither(bool started, const std::string& program, const std::vector<std::string>& args,
                     const ChildLimits& limits) {
  if (!started) return RunProgram(S(program), Args(args), limits);
  EXPECT_EQ(0, StartProgram(S(program), Args(args), 5, limits));
  int tag = -1;
  ResultCode end = WaitForChild(tag);
  EXPECT_EQ(5, tag);
  return end;
}

// The fields of /proc/PID/stat behind the program's name: state, ppid, pgrp, session, tty_nr...
std::vector<std::string> StatFields(const std::string& stat) {
  std::vector<std::string> fields;
  std::istringstream in(stat.substr(stat.rfind(')') + 2));
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

// Run from a process whose standard input is its controlling terminal, as a run
// started by hand, the child reads the null device, has no terminal to open (a
// password prompt fails at once) and leads a session and process group of its own.
// Run from one without a terminal (cron, systemd), a group of its own does.
TEST_F(Posix, ChildrenReadNothingAndHaveNoTerminal) {
  Put(dir + "where.sh",
      "#!/bin/sh\n{ readlink /proc/self/fd/0; if ( : < /dev/tty ) 2> /dev/null; then echo tty; else echo none; fi;"
      " echo $$; cat /proc/$$/stat; } > \"$1\"\n",
      0755);
  for (int row = 0; row < 4; ++row) {
    bool terminal = row < 2, started = row % 2 == 1;
    std::string out = dir + "where.txt";
    unlink(out.c_str());
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, grantpt(master));
    ASSERT_EQ(0, unlockpt(master));
    std::string slave = ptsname(master);
    pid_t helper = fork();
    if (helper == 0) {
      setsid();
      int tty = open(slave.c_str(), terminal ? O_RDWR : O_RDWR | O_NOCTTY);  // the session's terminal
      if (tty < 0 || dup2(tty, 0) < 0 || (open("/dev/tty", O_RDONLY) < 0) == terminal) _exit(3);
      _exit(RunEither(started, dir + "where.sh", {out}, kNoLimits) == 0 ? 0 : 4);
    }
    int status = 0;
    waitpid(helper, &status, 0);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(0, WEXITSTATUS(status)) << "3: the helper's terminal is not as asked";
    std::istringstream lines(Get(out));
    std::string input, answer, pid, stat;
    std::getline(lines, input);
    std::getline(lines, answer);
    std::getline(lines, pid);
    std::getline(lines, stat);
    std::vector<std::string> f = StatFields(stat);
    ASSERT_GE(f.size(), 5u) << stat;
    EXPECT_EQ("/dev/null", input) << started;
    EXPECT_EQ("none", answer) << started;
    EXPECT_EQ(pid, f[2]) << "its own process group " << started;
    if (terminal) EXPECT_EQ(pid, f[3]) << "its own session " << started;
    EXPECT_EQ("0", f[4]) << "no controlling terminal " << started;
  }
}

// A child with a file-size bound writes no file beyond it (the write past it fails and
// ends the writer), dumps no core, and leaves this program's own limits as they were.
TEST_F(Posix, AFileSizeBoundCutsWhatTheChildWrites) {
  Put(dir + "write.sh", "#!/bin/sh\nexec 2> /dev/null\ncat /proc/$$/limits > \"$2\"\n(head -c 1000000 /dev/zero > \"$1\") 2> /dev/null\n",
      0755);
  struct rlimit coreBefore, sizeBefore;
  getrlimit(RLIMIT_CORE, &coreBefore);
  getrlimit(RLIMIT_FSIZE, &sizeBefore);
  struct Case {
    int32_t bound;
    off_t size;
  } cases[] = {{100000, 100000}, {1, 1}, {0, 1000000}};
  for (const Case& c : cases)
    for (bool started : {false, true}) {
      std::string file = dir + "big", limits = dir + "limits";
      unlink(file.c_str());
      EXPECT_EQ(0, RunEither(started, dir + "write.sh", {file, limits}, ChildLimits{0, c.bound}));
      struct stat st;
      ASSERT_EQ(0, stat(file.c_str(), &st));
      EXPECT_EQ(c.size, st.st_size) << c.bound << started;
      if (c.bound == 1) continue;  // the limits themselves do not fit
      std::smatch m;
      std::string text = Get(limits);
      ASSERT_TRUE(std::regex_search(text, m, std::regex("Max core file size +([0-9]+|unlimited)"))) << text;
      EXPECT_EQ("0", m[1]) << started;
      ASSERT_TRUE(std::regex_search(text, m, std::regex("Max file size +([0-9]+|unlimited)"))) << text;
      if (c.bound > 0) EXPECT_EQ(std::to_string(c.bound), m[1]) << started;
      struct rlimit core, size;
      getrlimit(RLIMIT_CORE, &core);
      getrlimit(RLIMIT_FSIZE, &size);
      EXPECT_EQ(coreBefore.rlim_cur, core.rlim_cur);
      EXPECT_EQ(sizeBefore.rlim_cur, size.rlim_cur);
    }
  Put(dir + "mine", std::string(200000, 'x'));  // this program writes beyond any child's bound
  EXPECT_EQ(200000u, Get(dir + "mine").size());
}

// Children start beside the program's own work: while their starts are made, the
// program's own limits stay as they are (its lists outgrow any child's bound), and a
// start that fails ends its child at once, while the others still run.
TEST_F(Posix, StartsBesideTheRunKeepItsLimitsAndTellFailuresAtOnce) {
  Put(dir + "sleep.sh", "#!/bin/sh\nexec sleep \"$1\"\n", 0755);
  struct rlimit before, now;
  getrlimit(RLIMIT_FSIZE, &before);
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(0, StartProgram(S(dir + "sleep.sh"), Args({"0"}), i, ChildLimits{0, 1000}));
    for (int look = 0; look < 50; ++look) {
      getrlimit(RLIMIT_FSIZE, &now);
      ASSERT_EQ(before.rlim_cur, now.rlim_cur) << "start " << i;
    }
  }
  int tag;
  while (WaitForChild(tag) != kErrNoChildren) {
  }
  ASSERT_EQ(0, StartProgram(S(dir + "sleep.sh"), Args({"3"}), 1, kNoLimits));
  ResultCode start = StartProgram(S(dir + "none"), Args({"x"}), 2, kNoLimits);
  if (start == 0) {
    ResultCode end = -1;
    double took = SecondsOf([&] { end = WaitForChild(tag); });
    EXPECT_EQ(2, tag);
    EXPECT_EQ(kErrFileNotFound, end);
    EXPECT_LT(took, 2.0);  // not once the other has ended
  } else {
    EXPECT_EQ(kErrFileNotFound, start);
  }
  EXPECT_EQ(0, WaitForChild(tag));
  EXPECT_EQ(1, tag);
  EXPECT_EQ(kErrNoChildren, WaitForChild(tag));
}

// A child that runs past its time is ended with what it started: TERM to its process
// group, KILL a grace of two seconds later when TERM is ignored. One that ends in time
// ends by itself; what it left running in its group is ended with it.
TEST_F(Posix, AChildPastItsTimeIsEndedWithWhatItStarted) {
  struct Case {
    const char* what;
    const char* body;  // the child; it writes its grandchild's id to $1
    int32_t seconds;
    ResultCode end;
    double least, most;
  } cases[] = {
      {"sleeps with a grandchild", "sleep 30 & echo $! > \"$1\"\nwait\n", 1, kErrTimeLimit, 1.0, 2.5},
      {"ignores TERM", "trap '' TERM\nsleep 30 & echo $! > \"$1\"\nwait\n", 1, kErrTimeLimit, 3.0, 4.5},
      {"ends in time", "sleep 0.1 & echo $! > \"$1\"\nwait\n", 5, 0, 0.0, 1.5},
      {"leaves a process behind", "sleep 30 & echo $! > \"$1\"\n", 5, 0, 0.0, 1.5},
  };
  for (const Case& c : cases)
    for (bool started : {false, true}) {
      std::string pidFile = dir + "grandchild";
      unlink(pidFile.c_str());
      Put(dir + "child.sh", std::string("#!/bin/sh\n") + c.body, 0755);
      ResultCode end = -99;
      double took = SecondsOf([&] { end = RunEither(started, dir + "child.sh", {pidFile}, ChildLimits{c.seconds, 0}); });
      EXPECT_EQ(c.end, end) << c.what << started;
      EXPECT_GE(took, c.least) << c.what << started;
      EXPECT_LE(took, c.most) << c.what << started;
      pid_t grandchild = PidIn(pidFile);
      EXPECT_GT(grandchild, 0) << c.what << started;
      EXPECT_TRUE(Gone(grandchild)) << c.what << started;
    }
}

// Under JOBS each child has its own deadline, and one that ends early is told at once.
TEST_F(Posix, StartedChildrenKeepDeadlinesOfTheirOwn) {
  Put(dir + "sleep.sh", "#!/bin/sh\nexec sleep \"$1\"\n", 0755);
  std::map<int, ResultCode> ends;
  double run = 0, whole = SecondsOf([&] {
    ASSERT_EQ(0, StartProgram(S(dir + "sleep.sh"), Args({"30"}), 1, ChildLimits{2, 0}));
    ASSERT_EQ(0, StartProgram(S(dir + "sleep.sh"), Args({"30"}), 2, ChildLimits{1, 0}));
    ASSERT_EQ(0, StartProgram(S(dir + "sleep.sh"), Args({"0.2"}), 3, ChildLimits{1, 0}));
    ASSERT_EQ(0, StartProgram(S(dir + "sleep.sh"), Args({"0.1"}), 4, kNoLimits));
    // A program run to its end meanwhile keeps its own time; the others' ends wait.
    run = SecondsOf([&] { EXPECT_EQ(kErrTimeLimit, RunProgram(S(dir + "sleep.sh"), Args({"30"}), ChildLimits{1, 0})); });
    int tag;
    for (ResultCode end; (end = WaitForChild(tag)) != kErrNoChildren;) ends[tag] = end;
  });
  std::map<int, ResultCode> want = {{1, kErrTimeLimit}, {2, kErrTimeLimit}, {3, 0}, {4, 0}};
  EXPECT_EQ(want, ends);
  EXPECT_GE(run, 1.0);
  EXPECT_LE(run, 1.6);
  EXPECT_GE(whole, 2.0);
  EXPECT_LE(whole, 2.9);  // not one deadline after the other
}

// A stop asked for while the layer waits ends every running child at once, its
// grandchildren too (kErrStopped); so do the program's end and the run-time error stop.
// Each in a process of its own, as the stop cannot be taken back.
TEST_F(Posix, AStopEndsTheRunningChildren) {
  Put(dir + "hang.sh", "#!/bin/sh\nsleep 30 & echo $! > \"$1\"\n[ -n \"$2\" ] && kill -TERM $PPID\nwait\n", 0755);
  enum { kRun, kStarted, kEnd, kRunError };
  struct Case {
    const char* what;
    int how;
    int exit;  // the helper's exit code
  } cases[] = {{"a stop while RunProgram waits", kRun, 0},
               {"a stop while WaitForChild waits", kStarted, 0},
               {"EndProgram", kEnd, 7},
               {"the run-time error stop", kRunError, 101}};
  for (const Case& c : cases) {
    std::string first = dir + "first", second = dir + "second";
    unlink(first.c_str());
    unlink(second.c_str());
    double took = 0;
    int status = 0;
    took = SecondsOf([&] {
      pid_t helper = fork();
      if (helper == 0) {
        int quiet = open("/dev/null", O_WRONLY);  // the stop's message
        dup2(quiet, 1);
        CatchStopSignals();
        ResultCode a = -99, b = -99;
        int tag;
        switch (c.how) {
          case kRun:
            StartProgram(S(dir + "hang.sh"), Args({second}), 1, kNoLimits);
            PidIn(second);
            a = RunProgram(S(dir + "hang.sh"), Args({first, "stop"}), kNoLimits);
            b = WaitForChild(tag);
            _exit(a == kErrStopped && b == kErrStopped && StopRequest() == 143 ? 0 : 1);
          case kStarted:
            StartProgram(S(dir + "hang.sh"), Args({second}), 2, kNoLimits);
            PidIn(second);
            StartProgram(S(dir + "hang.sh"), Args({first, "stop"}), 1, kNoLimits);
            a = WaitForChild(tag);
            b = WaitForChild(tag);
            _exit(a == kErrStopped && b == kErrStopped && WaitForChild(tag) == kErrNoChildren ? 0 : 1);
          case kEnd:
          case kRunError:
            StartProgram(S(dir + "hang.sh"), Args({first}), 1, kNoLimits);
            StartProgram(S(dir + "hang.sh"), Args({second}), 2, kNoLimits);
            PidIn(first);
            PidIn(second);
            if (c.how == kEnd) EndProgram(7);
            RunError(101);
        }
        _exit(9);
      }
      waitpid(helper, &status, 0);
    });
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(c.exit, WEXITSTATUS(status)) << c.what;
    EXPECT_LT(took, 3.0) << c.what;
    for (const std::string& file : {first, second}) {
      pid_t grandchild = PidIn(file);
      EXPECT_GT(grandchild, 0) << c.what;
      EXPECT_TRUE(Gone(grandchild)) << c.what;
    }
  }
  // A termination signal ignored at the start (nohup) is no stop, also in a wait.
  Put(dir + "tell.sh", "#!/bin/sh\nkill -TERM $PPID\nsleep 0.3\n", 0755);
  pid_t helper = fork();
  if (helper == 0) {
    signal(SIGTERM, SIG_IGN);
    CatchStopSignals();
    ResultCode end = RunProgram(S(dir + "tell.sh"), Args({}), kNoLimits);
    _exit(end == 0 && StopRequest() == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(helper, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an ignored SIGTERM stopped the run";
}

// Standard output as a terminal (a pseudo-terminal in raw mode, so LF stays LF) or as
// a pipe; the reading end of it, non-blocking.
struct ConsoleEnds {
  int reader = -1, writer = -1;
};

ConsoleEnds OpenConsole(bool terminal) {
  ConsoleEnds ends;
  if (terminal) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return ends;
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    struct termios raw;
    if (slave < 0 || tcgetattr(slave, &raw) != 0) return ends;
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    ends.reader = master;
    ends.writer = slave;
  } else {
    int p[2];
    if (pipe(p) != 0) return ends;
    ends.reader = p[0];
    ends.writer = p[1];
  }
  fcntl(ends.reader, F_SETFL, O_NONBLOCK);
  return ends;
}

// What has come out so far; a terminal passes text on a little later.
std::string Drain(int reader, bool wait = true) {
  std::string out;
  char buffer[256];
  if (wait) usleep(20000);
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  return out;
}

// A console line goes out whole (one write, so one read takes it), never before its
// line end; a terminal gets it at its end, anything else (cron's pipe, a file) later,
// but always before a started program writes, so the child's text follows the line
// begun before it, and at the end of the run.
TEST_F(Posix, ConsoleLinesGoOutWholeAndBeforeAChildsOutput) {
  std::string child = dir + "child.sh";
  Put(child, "#!/bin/sh\nprintf child\n", 0755);
  struct Case {
    bool terminal;
    const char* atLineEnd;   // out once the first line has ended
    const char* beforeEnd;   // out after the child, before the end
  } cases[] = {
      {true, "partial more\n", "begun child, child\nended\n"},
      {false, "", "partial more\nbegun child, child"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal ? "terminal" : "pipe");
    ConsoleEnds ends = OpenConsole(c.terminal);
    ASSERT_GE(ends.reader, 0);
    int saved = dup(1);
    dup2(ends.writer, 1);
    SenseConsole();
    ConsoleWrite(S("partial"));
    std::string held = Drain(ends.reader);
    ConsoleWrite(S(" more"));
    ConsoleLineEnd();
    std::string line = Drain(ends.reader);
    ConsoleWrite(S("begun "));
    ASSERT_EQ(0, RunProgram(S(child), Args({}), kNoLimits));
    ConsoleWrite(S(", "));
    ASSERT_EQ(0, StartProgram(S(child), Args({}), 1, kNoLimits));
    usleep(300000);  // the child has written before it is waited for
    int tag;
    while (WaitForChild(tag) == 0) {
    }
    ConsoleLineEnd();
    ConsoleWrite(S("ended"));
    ConsoleLineEnd();
    std::string before = Drain(ends.reader);
    WriteOutConsole();  // what the end of the run does
    std::string rest = Drain(ends.reader);
    dup2(saved, 1);
    close(saved);
    SenseConsole();
    close(ends.reader);
    close(ends.writer);
    EXPECT_EQ("", held);  // nothing out before the line end
    EXPECT_EQ(c.atLineEnd, line);
    EXPECT_EQ(c.beforeEnd, before);
    EXPECT_EQ(std::string(c.atLineEnd) + c.beforeEnd + rest, "partial more\nbegun child, child\nended\n");
  }
}

// A full buffer goes out without waiting for a program or the end, in whole lines.
TEST_F(Posix, ConsoleThatIsNoTerminalIsWrittenOutWhenItsBufferFills) {
  ConsoleEnds ends = OpenConsole(false);
  ASSERT_GE(ends.reader, 0);
  int saved = dup(1);
  dup2(ends.writer, 1);
  SenseConsole();
  std::string line(99, 'x'), out;
  for (int i = 0; i < 1000 && out.empty(); i++) {
    ConsoleWrite(S(line));
    ConsoleLineEnd();
    out = Drain(ends.reader, false);
  }
  WriteOutConsole();
  dup2(saved, 1);
  close(saved);
  SenseConsole();
  close(ends.reader);
  close(ends.writer);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(0u, out.size() % 100);  // whole lines only
}

TEST_F(Posix, RunErrorWritesOutFilesThenStops) {
  for (ResultCode code : {203, 2, 300}) {
    int p[2];
    ASSERT_EQ(0, pipe(p));
    std::string log = dir + "kelmoor.log";
    pid_t child = fork();
    if (child == 0) {
      dup2(p[1], 1);
      TextFile f;
      AssignText(f, S(log));
      CreateEmptyText(f);
      WriteText(f, S("logged before the stop"));
      ConsoleWrite(S("console "));
      RunError(code);
    }
    close(p[1]);
    std::string out;
    char b[256];
    for (ssize_t n; (n = read(p[0], b, sizeof b)) > 0;) out.append(b, n);
    close(p[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(code & 255, WEXITSTATUS(status));
    EXPECT_TRUE(std::regex_match(out, std::regex("console Runtime error " + std::to_string(code) +
                                                 " at [0-9A-F]+\\.\n")))
        << out;
    EXPECT_EQ("logged before the stop", Get(log));
  }
}

TEST(PosixArguments, EmptyArgumentsArePassedOver) {
  char a0[] = "kelmoor", a1[] = "", a2[] = "/srv/files", a3[] = "-bbs2diz";
  char* argv[] = {a0, a1, a2, a3, nullptr};
  SetProgramArguments(4, argv);
  EXPECT_EQ("/srv/files", T(ProgramArgument(1)));
  EXPECT_EQ("-bbs2diz", T(ProgramArgument(2)));
  EXPECT_EQ("", T(ProgramArgument(3)));
  EXPECT_EQ("", T(ProgramArgument(0)));
}

TEST(PosixClock, DateAndTimeAreLocal) {
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  DateReading d = CurrentDate();
  TimeReading t = CurrentTime();
  EXPECT_EQ(tm.tm_year + 1900, d.year);
  EXPECT_EQ(tm.tm_mon + 1, d.month);
  EXPECT_EQ(tm.tm_mday, d.day);
  EXPECT_EQ(tm.tm_hour, t.hour);
  EXPECT_TRUE(t.hundredths >= 0 && t.hundredths < 100);
}

}  // namespace

namespace {

// What a lookup learnt of a name is kept for the step only: a file that a started
// program writes, or that the program itself creates or erases, is seen at once, in
// either letter case, also right after the same name was looked for and not found.
TEST_F(Posix, LookupsNeverHideWhatChangedMeanwhile) {
  const std::string scratch = dir + "file_id.diz";
  SearchState st;
  EXPECT_EQ(2, FindFirstEntry(S(scratch), kAttrArchive, st));
  EXPECT_EQ(2, EraseFile(S(scratch)));
  Put(dir + "write.sh", "#!/bin/sh\nprintf 'x\\r\\n' > \"$1\"\n", 0755);
  struct Case {
    const char* what;
    std::string written;  // by the started program
  } cases[] = {{"same spelling", scratch}, {"other letter case", dir + "FILE_ID.DIZ"}};
  for (const Case& c : cases) {
    EXPECT_EQ(2, FindFirstEntry(S(scratch), kAttrArchive, st)) << c.what;
    EXPECT_EQ(0, RunProgram(S(dir + "write.sh"), Args({c.written}), kNoLimits)) << c.what;
    ASSERT_EQ(0, FindFirstEntry(S(scratch), kAttrArchive, st)) << c.what;
    EXPECT_EQ(c.written.substr(dir.size()), std::string(st.name.ch, st.name.len)) << c.what;
    TextFile f;
    AssignText(f, S(scratch));
    OpenTextForReading(f);
    EXPECT_EQ("x", std::string(ReadLine(f).ch, 1)) << c.what;
    CloseText(f);
    EXPECT_EQ(0, TakeFailure()) << c.what;
    EXPECT_EQ(0, EraseFile(S(scratch))) << c.what;
    EXPECT_FALSE(Exists(c.written)) << c.what;
    EXPECT_EQ(2, FindFirstEntry(S(scratch), kAttrArchive, st)) << c.what;
  }
  // Two spellings of the name: erasing the one found leaves the other to be found.
  EXPECT_EQ(0, RunProgram(S(dir + "write.sh"), Args({dir + "FILE_ID.DIZ"}), kNoLimits));
  EXPECT_EQ(0, RunProgram(S(dir + "write.sh"), Args({dir + "File_Id.Diz"}), kNoLimits));
  std::set<std::string> seen;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(0, FindFirstEntry(S(scratch), kAttrArchive, st)) << i;
    seen.insert(std::string(st.name.ch, st.name.len));
    EXPECT_EQ(0, EraseFile(S(scratch))) << i;
  }
  EXPECT_EQ(2u, seen.size());
  EXPECT_EQ(2, FindFirstEntry(S(scratch), kAttrArchive, st));
  EXPECT_EQ(2, EraseFile(S(scratch)));
  // The read for twins in letter case answers the lookups after it, and a child's
  // second spelling is seen by the next read.
  ShortString first, second;
  EXPECT_FALSE(CaseTwins(S(scratch), first, second));
  EXPECT_EQ(2, FindFirstEntry(S(scratch), kAttrArchive, st));
  EXPECT_EQ(0, RunProgram(S(dir + "write.sh"), Args({dir + "FILE_ID.DIZ"}), kNoLimits));
  EXPECT_FALSE(CaseTwins(S(scratch), first, second));
  ASSERT_EQ(0, FindFirstEntry(S(scratch), kAttrArchive, st));
  EXPECT_EQ("FILE_ID.DIZ", std::string(st.name.ch, st.name.len));
  EXPECT_EQ(0, RunProgram(S(dir + "write.sh"), Args({dir + "file_id.DIZ"}), kNoLimits));
  EXPECT_TRUE(CaseTwins(S(scratch), first, second));
  EXPECT_EQ(0, EraseFile(S(dir + "FILE_ID.DIZ")));
  EXPECT_EQ(0, EraseFile(S(dir + "file_id.DIZ")));
  EXPECT_EQ(2, FindFirstEntry(S(scratch), kAttrArchive, st));
  // A directory found in another letter case is never erased as a file.
  mkdir((dir + "sub2").c_str(), 0755);
  EXPECT_EQ(0, FindFirstEntry(S(dir + "SUB2"), 63, st));
  EXPECT_EQ(5, EraseFile(S(dir + "SUB2")));
  EXPECT_TRUE(Exists(dir + "sub2"));
  // The program's own create: the name looked for in vain is there afterwards.
  EXPECT_EQ(2, FindFirstEntry(S(dir + "NEW.BBS"), kAttrArchive, st));
  TextFile f;
  AssignText(f, S(dir + "new.bbs"));
  CreateEmptyText(f);
  CloseText(f);
  EXPECT_EQ(0, TakeFailure());
  EXPECT_EQ(0, FindFirstEntry(S(dir + "NEW.BBS"), kAttrArchive, st));
  EXPECT_EQ(0, EraseFile(S(dir + "New.Bbs")));
  EXPECT_EQ(2, FindFirstEntry(S(dir + "new.bbs"), kAttrArchive, st));

  // A child that runs beside the program: what it writes is seen while it still runs.
  Put(dir + "slow.sh", "#!/bin/sh\nsleep 0.2\nprintf 'x' > \"$1\"\nsleep 1\n", 0755);
  ASSERT_EQ(0, StartProgram(S(dir + "slow.sh"), Args({scratch}), 7, kNoLimits));
  bool found = false;
  for (int i = 0; i < 100 && !found; ++i) {
    found = FindFirstEntry(S(scratch), kAttrArchive, st) == 0;
    if (!found) usleep(20000);
  }
  EXPECT_TRUE(found);
  int tag = 0;
  EXPECT_EQ(0, WaitForChild(tag));
  EXPECT_EQ(7, tag);
}

// While children run beside the program, what is learnt of a name is taken again only
// in a scratch directory of the program's own that none of them was handed, in any
// form: a child told of a directory may write there at any moment, and is seen.
TEST_F(Posix, RunningChildrenAreSeenWhereverTheyWereTold) {
  ShortString pass, told, untold;
  ASSERT_EQ(0, MakeScratchDirectory(S(dir), pass));
  ASSERT_EQ(0, MakeScratchDirectory(pass, told));
  ASSERT_EQ(0, MakeScratchDirectory(pass, untold));
  const std::string a = T(told), b = T(untold);
  // Writes the file, then runs until it is gone again (5 s at most); its argument is
  // not read.
  Put(dir + "writer.sh", "#!/bin/sh\nsleep 0.1\nprintf x > '" + a + "FILE_ID.DIZ'\ni=0\n"
                         "while [ -e '" + a + "FILE_ID.DIZ' ] && [ $i -lt 250 ]; do sleep 0.02; i=$((i+1)); done\n",
      0755);
  struct Case {
    const char* how;
    std::string argument;
  } cases[] = {{"the directory", a},
               {"glued to an option", "-d" + a},
               {"led by ./", "./" + a},
               {"a file in it", a + "file_id.diz"},
               {"the directory holding it", T(pass)}};
  SearchState st;
  for (const Case& c : cases) {
    unlink((a + "FILE_ID.DIZ").c_str());  // what a failed row left
    ASSERT_EQ(0, StartProgram(S(dir + "writer.sh"), Args({c.argument}), 1, kNoLimits)) << c.how;
    EXPECT_EQ(2, FindFirstEntry(S(b + "file_id.diz"), kAttrArchive, st)) << c.how;
    bool seen = false;
    for (int i = 0; i < 200 && !seen; ++i) {
      seen = FindFirstEntry(S(a + "file_id.diz"), kAttrArchive, st) == 0;
      if (!seen) usleep(10000);
    }
    EXPECT_TRUE(seen) << c.how;
    // Written meanwhile where no child was told: nobody but this program knows the
    // directory's name, so the lookup still stands until the child is waited for.
    Put(b + "FILE_ID.DIZ", "y");
    bool reached = c.argument == T(pass);
    EXPECT_EQ(reached ? 0 : 2, FindFirstEntry(S(b + "file_id.diz"), kAttrArchive, st)) << c.how;
    EXPECT_EQ(0, EraseFile(S(a + "file_id.diz"))) << c.how;
    int tag = 0;
    EXPECT_EQ(0, WaitForChild(tag)) << c.how;
    EXPECT_EQ(0, FindFirstEntry(S(b + "file_id.diz"), kAttrArchive, st)) << c.how;
    EXPECT_EQ(0, EraseFile(S(b + "file_id.diz"))) << c.how;
  }
  EXPECT_EQ(0, RemoveScratchDirectory(pass));
}

// A name erased after a whole read found it alone is known to be gone; a child then
// started with its directory writes there again, in another spelling, and is seen
// while it runs. A scratch directory's inner directory goes with the pass's.
TEST_F(Posix, AnErasedNameIsSeenAgainOnceAChildIsToldOfItsDirectory) {
  ShortString pass, own;
  ASSERT_EQ(0, MakeScratchDirectory(S(dir), pass));
  ASSERT_EQ(0, MakeScratchDirectory(pass, own));
  const std::string d = T(own);
  Put(d + "FILE_ID.DIZ", "x");
  ShortString first, second;
  SearchState st;
  EXPECT_FALSE(CaseTwins(S(d + "file_id.diz"), first, second));
  EXPECT_EQ(0, FindFirstEntry(S(d + "file_id.diz"), kAttrArchive, st));
  EXPECT_EQ(0, EraseFile(S(d + "file_id.diz")));
  EXPECT_FALSE(Exists(d + "FILE_ID.DIZ"));
  EXPECT_EQ(2, EraseFile(S(d + "file_id.diz")));
  EXPECT_EQ(2, FindFirstEntry(S(d + "file_id.diz"), kAttrArchive, st));
  Put(dir + "writer.sh", "#!/bin/sh\nprintf y > \"$1\"File_Id.Diz\nsleep 1\n", 0755);
  ASSERT_EQ(0, StartProgram(S(dir + "writer.sh"), Args({d}), 6, kNoLimits));
  bool seen = false;
  for (int i = 0; i < 100 && !seen; ++i) {
    seen = FindFirstEntry(S(d + "file_id.diz"), kAttrArchive, st) == 0;
    if (!seen) usleep(10000);
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ("File_Id.Diz", std::string(st.name.ch, st.name.len));
  EXPECT_EQ(0, EraseFile(S(d + "file_id.diz")));
  int tag = 0;
  EXPECT_EQ(0, WaitForChild(tag));
  EXPECT_EQ(6, tag);
  EXPECT_EQ(0, RemoveScratchDirectory(own));
  EXPECT_FALSE(Exists(d));
  Put(T(pass) + "left", "z");  // what a child left in the pass's goes with it
  EXPECT_EQ(0, RemoveScratchDirectory(pass));
  EXPECT_FALSE(Exists(T(pass)));
}

// The waits take the ends of the program's own children whatever else this process
// has: another child of its own that ended and is not reaped, or one of the
// program's children reaped by someone else.
TEST_F(Posix, WaitsTakeTheirChildrensEndsBesideOtherProcesses) {
  pid_t helper = fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) _exit(0);
  usleep(50000);  // ended by now, a zombie until the test reaps it
  Put(dir + "quick.sh", "#!/bin/sh\nexit 0\n", 0755);
  Put(dir + "slow.sh", "#!/bin/sh\nsleep 0.5\n", 0755);
  int tag = 0;
  ASSERT_EQ(0, StartProgram(S(dir + "quick.sh"), Args({}), 3, kNoLimits));
  ASSERT_EQ(0, WaitForChild(tag));
  EXPECT_EQ(3, tag);
  EXPECT_EQ(0, RunProgram(S(dir + "quick.sh"), Args({}), kNoLimits));
  int status;
  ASSERT_EQ(helper, waitpid(helper, &status, 0));
  // One child reaped behind the layer's back while another still runs: both ends
  // are taken, in some order.
  ASSERT_EQ(0, StartProgram(S(dir + "quick.sh"), Args({}), 4, kNoLimits));
  ASSERT_EQ(0, StartProgram(S(dir + "slow.sh"), Args({}), 5, kNoLimits));
  usleep(200000);
  EXPECT_GT(waitpid(-1, &status, WNOHANG), 0);
  std::set<int> tags;
  while (WaitForChild(tag) == 0) tags.insert(tag);
  EXPECT_EQ((std::set<int>{4, 5}), tags);
}

// ---- runs side by side, other users ---------------------------------------------------

TEST_F(Posix, ScratchDirectoryIsPrivateAndNeverFollowsALink) {
  ShortString made;
  ASSERT_EQ(0, MakeScratchDirectory(S(dir), made));
  std::string scratch = T(made);
  ASSERT_EQ(dir, scratch.substr(0, dir.size()));
  EXPECT_TRUE(std::regex_match(scratch.substr(dir.size()), std::regex("kelmoor\\.[A-Za-z0-9]{6}/")));
  struct stat st;
  ASSERT_EQ(0, stat(scratch.c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 0777u);
  Put(dir + "secret", "SECRET");
  ASSERT_EQ(0, symlink((dir + "secret").c_str(), (scratch + "file_id.diz").c_str()));
  SearchState probe;
  EXPECT_NE(0, FindFirstEntry(S(scratch + "file_id.diz"), kAttrArchive, probe));  // a link is no file here
  TextFile f;
  AssignText(f, S(scratch + "file_id.diz"));
  EXPECT_EQ(kErrAccessDenied, OpenTextForReading(f));
  EXPECT_EQ(kErrAccessDenied, CreateEmptyText(f));
  EXPECT_EQ("SECRET", Get(dir + "secret"));
  Put(scratch + "falles.bbs", "planted");
  AssignText(f, S(scratch + "falles.bbs"));
  EXPECT_EQ(kErrAccessDenied, CreateEmptyText(f));  // created exclusively: never over what is there
  mkdir((scratch + "sub").c_str(), 0700);
  Put(scratch + "sub/deep", "x");
  ASSERT_EQ(0, symlink(dir.c_str(), (scratch + "up").c_str()));
  EXPECT_EQ(0, RemoveScratchDirectory(made));
  EXPECT_FALSE(Exists(scratch));
  EXPECT_EQ("SECRET", Get(dir + "secret"));  // the link out was removed, not followed
}

// A run removes the scratch directories in TMPDIR of runs that have ended, however
// they ended, and nothing else that is named like one.
TEST_F(Posix, ScratchDirectoriesOfEndedRunsAreRemovedAndNothingElse) {
  const std::string place = dir + "tmp/", elsewhere = dir + "elsewhere/";
  mkdir(place.c_str(), 0700);
  mkdir(elsewhere.c_str(), 0700);
  Put(dir + "secret", "SECRET");
  enum Kind { kExited, kKilled, kLiving, kLink, kOtherUser, kFile, kFifo, kYoung, kOldEmpty, kOldFull, kRemote };
  struct Case {
    const char* name;
    Kind kind;
    bool stays;
  } cases[] = {
      {"kelmoor.Exited", kExited, false},   // its run ended without removing it
      {"kelmoor.Killed", kKilled, false},   // its run was killed
      {"kelmoor.Living", kLiving, true},    // its run still works in it
      {"kelmoor.Linked", kLink, true},      // a link to an ended run's directory elsewhere
      {"kelmoor.OfUser", kOtherUser, true}, // an ended run of another user
      {"kelmoor.AFile0", kFile, true},
      {"kelmoor.AFifo0", kFifo, true},
      {"kelmoor.Young0", kYoung, true},     // empty, unmarked: being made this moment
      {"kelmoor.OldOne", kOldEmpty, false}, // empty, unmarked and two hours old
      {"kelmoor.OldFul", kOldFull, true},   // unmarked with files: not known to be a run's
      {"kelmoor.Remote", kRemote, true},    // marked by another machine sharing TMPDIR
  };
  const bool root = geteuid() == 0;
  int stages = 0;
  // Another run's directory at dest, with a link out to dir beside what its pass left.
  auto another = [&](const std::string& dest, RunEnd end) {
    std::string stage = dir + "stage" + std::to_string(++stages) + "/";
    mkdir(stage.c_str(), 0700);
    pid_t run = ScratchOfAnotherRun(stage, stage, dest, end);
    return run > 0 && symlink(dir.c_str(), (dest + "/up").c_str()) == 0 ? run : -1;
  };
  pid_t living = -1;
  for (const Case& c : cases) {
    std::string path = place + c.name;
    switch (c.kind) {
      case kExited: case kRemote: case kOtherUser:
        ASSERT_LT(0, another(path, kRunExits)) << c.name;
        if (c.kind == kRemote) Put(path + "/kelmoor.run", "another.machine\n");
        if (c.kind == kOtherUser && root) ASSERT_EQ(0, system(("chown -R 65534:65534 '" + path + "'").c_str()));
        break;
      case kKilled: ASSERT_LT(0, another(path, kRunIsKilled)) << c.name; break;
      case kLiving: ASSERT_LT(0, living = another(path, kRunLives)) << c.name; break;
      case kLink:
        ASSERT_LT(0, another(elsewhere + c.name, kRunExits));
        ASSERT_EQ(0, symlink((elsewhere + c.name).c_str(), path.c_str()));
        break;
      case kFile: Put(path, "x"); break;
      case kFifo: ASSERT_EQ(0, mkfifo(path.c_str(), 0600)); break;
      case kYoung: case kOldEmpty: case kOldFull: {
        ASSERT_EQ(0, mkdir(path.c_str(), 0700));
        if (c.kind == kOldFull) Put(path + "/file_id.diz", "x");
        struct timespec old[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
        if (c.kind != kYoung) ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), old, 0));
        break;
      }
    }
  }
  ASSERT_EQ(0, LaterRunIn(place));
  for (const Case& c : cases)
    if (c.kind != kOtherUser || root) EXPECT_EQ(c.stays, Exists(place + c.name)) << c.name;
  EXPECT_EQ("SECRET", Get(dir + "secret"));  // the ended runs' links out were not followed
  EXPECT_EQ("left by a pass", Get(elsewhere + "kelmoor.Linked/FALLES.BBS"));
  EXPECT_EQ("left by a pass", Get(place + "kelmoor.Living/FALLES.BBS"));

  // Once its run has ended, the living one goes too, and the rest stays as it was.
  kill(living, SIGKILL);
  waitpid(living, nullptr, 0);
  ASSERT_EQ(0, LaterRunIn(place));
  for (const Case& c : cases)
    if (c.kind != kOtherUser || root) EXPECT_EQ(c.stays && c.kind != kLiving, Exists(place + c.name)) << c.name;
  EXPECT_EQ("SECRET", Get(dir + "secret"));
}

TEST_F(Posix, OpensTakeOnlyRegularFilesWithoutWaiting) {
  ASSERT_EQ(0, mkfifo((dir + "fifo").c_str(), 0644));
  TextFile f;
  AssignText(f, S(dir + "fifo"));
  for (int how = 0; how < 3; ++how) {
    ResultCode code = how == 0 ? OpenTextForReading(f) : how == 1 ? OpenTextForAppending(f) : CreateEmptyText(f);
    EXPECT_EQ(kErrNotRegular, code) << how;
  }
  AssignText(f, S("/dev/null"));
  EXPECT_EQ(kErrNotRegular, OpenTextForReading(f));
}

// Where others may write, a link is followed only when it is this user's or the
// directory owner's (as protected_symlinks); elsewhere links are followed.
TEST_F(Posix, LinksWhereOthersWriteAreFollowedOnlyWhenTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "links of another user need root to make";
  std::string shared = dir + "shared/";
  mkdir(shared.c_str(), 0777);
  chmod(shared.c_str(), 01777);
  Put(dir + "target", "T");
  struct Case { const char* name; uid_t owner; bool followed; } cases[] = {
      {"mine", 0, true}, {"theirs", 65533, false}};
  for (const Case& c : cases) {
    std::string link = shared + c.name;
    ASSERT_EQ(0, symlink((dir + "target").c_str(), link.c_str()));
    ASSERT_EQ(0, lchown(link.c_str(), c.owner, c.owner));
    TextFile f;
    AssignText(f, S(link));
    EXPECT_EQ(c.followed ? 0 : kErrAccessDenied, OpenTextForReading(f)) << c.name;
    if (c.followed) CloseText(f);
    TakeFailure();
  }
  // The directory's owner's links are trusted too; a private directory's always.
  ASSERT_EQ(0, chown(shared.c_str(), 65533, 65533));
  TextFile f;
  AssignText(f, S(shared + "theirs"));
  EXPECT_EQ(0, OpenTextForReading(f));
  CloseText(f);
  chmod(shared.c_str(), 0755);
  ASSERT_EQ(0, chown(shared.c_str(), 0, 0));
  EXPECT_EQ(0, OpenTextForReading(f));
  CloseText(f);
  TakeFailure();
}

TEST_F(Posix, DirectoryHeldByAnotherProcessIsNamedAndGoesWithIt) {
  pid_t child = HoldDirectoryInChild(dir);
  ASSERT_GT(child, 0);
  DirectoryLock lock;
  ShortString holder;
  EXPECT_EQ(kErrLocked, LockDirectory(S(dir + "./"), 1, lock, holder));
  EXPECT_FALSE(lock.held);
  std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
  std::string name;
  std::getline(comm, name);
  EXPECT_EQ("process " + std::to_string(child) + " (" + name + ")", T(holder));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(0, LockDirectory(S(dir), 0, lock, holder));
  EXPECT_TRUE(lock.held);
  UnlockDirectory(lock);
}

TEST_F(Posix, IdentityAndLetterCaseTwins) {
  Put(dir + "FILES.BBS", "x");
  Put(dir + "other", "y");
  ASSERT_EQ(0, symlink("FILES.BBS", (dir + "alias").c_str()));
  ASSERT_EQ(0, link((dir + "FILES.BBS").c_str(), (dir + "hard").c_str()));
  EXPECT_TRUE(SameFile(S(dir + "alias"), S(dir + "FILES.BBS")));
  EXPECT_TRUE(SameFile(S(dir + "hard"), S(dir + "./FILES.BBS")));
  EXPECT_FALSE(SameFile(S(dir + "other"), S(dir + "FILES.BBS")));
  EXPECT_FALSE(SameFile(S(dir + "missing"), S(dir + "missing")));
  ShortString a, b;
  EXPECT_FALSE(CaseTwins(S(dir + "files.bbs"), a, b));
  Put(dir + "files.bbs", "upload");
  EXPECT_TRUE(CaseTwins(S(dir + "Files.Bbs"), a, b));
  EXPECT_EQ(dir + "FILES.BBS", T(a));
  EXPECT_EQ(dir + "files.bbs", T(b));
}

// Whether another process finds the writers' lock of the file at path taken.
bool FileLockedElsewhere(const std::string& path) {
  pid_t child = fork();
  if (child == 0) {
    int fd = open(path.c_str(), O_RDWR);
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Makes path an empty log and opens it for appending, as a run opens a shared log.
void OpenSharedLog(TextFile& log, const std::string& path) {
  Put(path, "");
  AssignText(log, S(path));
  OpenTextForAppending(log);
}

// Writes one whole line of a log other runs write too.
void LogOneLine(TextFile& log, const std::string& text) {
  HoldText(log);
  WriteText(log, S(text));
  WriteLineEnd(log);
  ReleaseText(log);
}

// Every line of a shared log is in the file once it has ended, so a run killed
// afterwards loses none of the lines of what it had done.
TEST_F(Posix, SharedLogLinesAreInTheFileAtTheirEnd) {
  std::string path = dir + "kelmoor.log";
  TextFile log;
  OpenSharedLog(log, path);
  std::string expected;
  for (int i = 0; i < 100; i++) {
    LogOneLine(log, "line " + std::to_string(i));
    expected += "line " + std::to_string(i) + "\r\n";
    ASSERT_EQ(expected, Get(path)) << i;
  }
  CloseText(log);
  EXPECT_EQ(0, TakeFailure());
}

// The log's lock is let go before whatever may take long, so another run never waits
// long for it, unless a line is begun: that line keeps it until its end.
TEST_F(Posix, SharedLogLockIsLetGoBeforeWhatMayTakeLong) {
  std::string path = dir + "kelmoor.log", other = dir + "other.txt";
  Put(other, "x\n");
  mkdir((dir + "area").c_str(), 0755);
  Put(dir + "area/A.ZIP", "a");
  int tag = 0;
  DirectoryLock held;
  ShortString holder;
  SearchState search;
  TextFile read;
  struct Case {
    const char* what;
    std::function<void()> step;
  } cases[] = {
      {"a program run", [&] { ASSERT_EQ(0, RunProgram(S("/bin/true"), Args({}), kNoLimits)); }},
      {"a program started and waited for", [&] {
         ASSERT_EQ(0, StartProgram(S("/bin/true"), Args({}), 7, kNoLimits));
         while (WaitForChild(tag) == 0) {
         }
       }},
      {"another file opened", [&] {
         AssignText(read, S(other));
         OpenTextForReading(read);
         CloseText(read);
       }},
      {"a directory read", [&] {
         ASSERT_EQ(0, FindFirstEntry(S(dir + "area/*.*"), 32, search));
         EndSearch(search);
       }},
      {"a directory held", [&] {
         ASSERT_EQ(0, LockDirectory(S(dir + "area/"), 1, held, holder));
         UnlockDirectory(held);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextFile log;
    OpenSharedLog(log, path);
    LogOneLine(log, "done");
    c.step();
    EXPECT_FALSE(FileLockedElsewhere(path)) << "after a finished line";
    HoldText(log);
    WriteText(log, S("begun"));
    FlushText(log);  // what the log does before a program starts
    c.step();
    EXPECT_TRUE(FileLockedElsewhere(path)) << "within a begun line";
    WriteLineEnd(log);
    ReleaseText(log);
    c.step();
    EXPECT_FALSE(FileLockedElsewhere(path)) << "after the begun line's end";
    LogOneLine(log, "last");
    CloseText(log);
    EXPECT_FALSE(FileLockedElsewhere(path)) << "after the close";
    EXPECT_EQ(0, TakeFailure());
    EXPECT_EQ("done\r\nbegun\r\nlast\r\n", Get(path));
  }
}

// Another run that waits for the log gets it after a few of this run's lines, not
// only when this run stops writing, and the lines of both stay whole.
TEST_F(Posix, RunWaitingForASharedLogGetsItWithinAFewLines) {
  std::string path = dir + "kelmoor.log";
  TextFile log;
  OpenSharedLog(log, path);
  HoldText(log);
  WriteText(log, S("begun"));
  FlushText(log);  // the lock is taken
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  pid_t child = fork();
  if (child == 0) {
    TextFile mine;
    AssignText(mine, S(path));
    OpenTextForAppending(mine);
    close(static_cast<int>(log.handle));  // the parent's, which would keep its lock alive here
    if (write(ready[1], "r", 1) != 1) _exit(1);
    LogOneLine(mine, "other run");
    CloseText(mine);
    _exit(TakeFailure() == 0 ? 0 : 1);
  }
  char r;
  ASSERT_EQ(1, read(ready[0], &r, 1));
  usleep(200000);  // the other run waits for the lock by now
  WriteLineEnd(log);
  ReleaseText(log);
  for (int i = 0; i < 2000; i++) LogOneLine(log, "line " + std::to_string(i));
  CloseText(log);
  EXPECT_EQ(0, TakeFailure());
  int status = 0;
  waitpid(child, &status, 0);
  close(ready[0]);
  close(ready[1]);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::istringstream lines(Get(path));
  std::string line;
  int at = -1, n = 0, mine = 0;
  while (std::getline(lines, line)) {
    if (line == "other run\r") at = n;
    else if (line == "line " + std::to_string(mine) + "\r") mine++;
    else EXPECT_EQ("begun\r", line) << n;
    n++;
  }
  EXPECT_EQ(2000, mine);
  EXPECT_GE(at, 1);
  EXPECT_LT(at, 200) << "the other run waited for " << at << " lines";
}

// Holds of one run nest: the inner one lets go, the directory stays held until the first does.
TEST_F(Posix, HoldsOfOneRunNest) {
  DirectoryLock outer, inner;
  ShortString holder;
  ASSERT_EQ(0, LockDirectory(S(dir), 0, outer, holder));
  ASSERT_EQ(0, LockDirectory(S(dir), 0, inner, holder));  // at once, no wait
  UnlockDirectory(inner);
  EXPECT_TRUE(HeldElsewhere(dir));
  UnlockDirectory(outer);
  EXPECT_FALSE(HeldElsewhere(dir));
}

}  // namespace
