// jobs_test.cc — JOBS: archivers of several files side by side give what one at a time gives.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/tables.h"
#include "driver/driver.h"
#include "fake_platform.h"
#include "tests/testrun.h"
#include "jobs/jobs.h"
#include "log/log.h"
#include "tests/testutil.h"

namespace {

// ---- a fake archive: members as "NAME\nLENGTH\nBYTES", one after another ----------

using Members = std::map<std::string, std::string>;  // by upper-cased name

std::string Upper(std::string s) {
  for (char& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string Pack(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  for (const auto& m : members) out += m.first + "\n" + std::to_string(m.second.size()) + "\n" + m.second;
  return out;
}

std::vector<std::pair<std::string, std::string>> Unpack(const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> members;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t a = bytes.find('\n', i), b = bytes.find('\n', a + 1);
    if (a == std::string::npos || b == std::string::npos) break;
    size_t n = std::stoul(bytes.substr(a + 1, b - a - 1));
    members.push_back({bytes.substr(i, a - i), bytes.substr(b + 1, n)});
    i = b + 1 + n;
  }
  return members;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Holds(const std::string& archive, const std::string& member) {
  for (const auto& m : Unpack(fake::FileBytes(archive)))
    if (m.first == member) return true;
  return false;
}

// The archivers, as real ones behave: UNPACK and UNPACK2 extract the named member
// into the directory given last (UNPACK2 marks what it writes, so the order of two
// dearchivers of one file shows); ZIP -j adds a file under its bare name. A member
// HANG1, HANG2 or HANGZ makes UNPACK (after it extracted), UNPACK2 (having begun the
// file) or ZIP (before it changed anything) run past its time limit.
ResultCode Archiver(const std::string& program, const std::string& parameters) {
  if (!fake::HasFile(program)) return 2;
  std::vector<std::string> args = SplitArguments(parameters);
  std::string name = BaseName(program);
  if ((name == "UNPACK.EXE" || name == "UNPACK2.EXE") && args.size() == 4) {
    for (const auto& m : Unpack(fake::FileBytes(args[1])))
      if (Upper(m.first) == Upper(args[2]))
        fake::PutFile(args[3] + args[2], (name == "UNPACK2.EXE" ? "2:" : "") + m.second);
    if (Holds(args[1], name == "UNPACK.EXE" ? "HANG1" : "HANG2")) {
      if (name == "UNPACK2.EXE") fake::PutFile(args[3] + args[2], "half");
      return kErrTimeLimit;
    }
  } else if (name == "ZIP.EXE" && args.size() == 4) {
    if (Holds(args[2], "HANGZ")) return kErrTimeLimit;
    auto members = Unpack(fake::FileBytes(args[2]));
    std::string member = BaseName(args[3]), bytes = fake::FileBytes(args[3]);
    bool replaced = false;
    for (auto& m : members)
      if (Upper(m.first) == Upper(member)) m.second = bytes, replaced = true;
    if (!replaced) members.push_back({member, bytes});
    fake::PutFile(args[2], Pack(members));
  }
  return 0;
}

// ---- random areas ---------------------------------------------------------------

struct Area {
  std::vector<std::pair<std::string, std::string>> files;  // path, bytes
  std::vector<std::string> bbs2diz, diz2bbs;               // section directories
  std::string config;                                      // without the JOBS line
};

std::string Word(std::mt19937& rng) {
  static const char* words[] = {"Great", "game", "[12]", "v1.0", "\x8f\xe0\xa8\xa2\xa5\xe2", "", "x",
                                "upload", "FILE_ID.DIZ", "-", "Best", "of", "1994"};
  return words[rng() % (sizeof words / sizeof *words)];
}

std::string Description(std::mt19937& rng) {
  std::string text;
  int lines = static_cast<int>(rng() % 5);
  for (int l = 0; l < lines; ++l) {
    int words = static_cast<int>(rng() % 6);
    if (rng() % 7 == 0) words = 60;  // longer than MAXDESCLEN
    for (int w = 0; w < words; ++w) text += (w ? " " : "") + Word(rng);
    text += "\r\n";
  }
  return text;
}

std::string Name(std::mt19937& rng, int i) {
  static const char* ext[] = {"ZIP", "zip", "ARJ", "TXT", "ZIP", "7Z"};
  std::string name = std::string(1, static_cast<char>('A' + rng() % 26)) + std::to_string(i);
  if (rng() % 9 == 0) return name;  // no extension
  if (rng() % 8 == 0) name = "My " + name;  // a long name with a blank
  return name + "." + ext[rng() % (sizeof ext / sizeof *ext)];
}

Area RandomArea(unsigned seed) {
  std::mt19937 rng(seed);
  Area area;
  int directories = 1 + static_cast<int>(rng() % 3);
  for (int d = 0; d < directories; ++d) {
    std::string dir = "C:\\AREA" + std::to_string(d) + "\\";
    int count = static_cast<int>(rng() % 14);
    std::string list;
    bool hasList = d == 0 || rng() % 3 != 0;
    for (int i = 0; i < count; ++i) {
      std::string name = Name(rng, i);
      std::vector<std::pair<std::string, std::string>> members = {{"README", "read me\r\n"}};
      if (rng() % 3 != 0) members.push_back({rng() % 2 ? "FILE_ID.DIZ" : "file_id.diz", Description(rng)});
      static const char* hangs[] = {"HANG1", "HANG2", "HANGZ"};
      if (rng() % 6 == 0) members.push_back({hangs[rng() % 3], ""});  // a program runs past its time
      area.files.push_back({dir + name, Pack(members)});
      if (hasList && rng() % 2 == 0) {
        std::string lineName = rng() % 4 == 0 ? Upper(name) : name;
        list += lineName + "  " + Word(rng) + " " + Word(rng) + "\r\n";
        if (rng() % 2) list += "              " + Word(rng) + " more\r\n";
      }
    }
    if (hasList) area.files.push_back({dir + "FILES.BBS", list});
    if (hasList && rng() % 2) area.bbs2diz.push_back(dir);
    area.diz2bbs.push_back(dir);
  }
  std::string c = "TMPDIR C:\\TMP\\\r\n";
  if (rng() % 2) c += "DESCNOFOUND No description\r\n";
  c += "DESCPOS " + std::to_string(10 + rng() % 8) + "\r\n";
  c += "MAXDESCLEN " + std::to_string(20 + rng() % 60) + "\r\n";
  if (rng() % 2) c += "SKIPFILE files.bbs\r\n";
  if (rng() % 2) c += "SKIPLINE upload\r\n";
  c += "DEARCHIVER C:\\BIN\\UNPACK.EXE zip \"x @File @FDiz @tmpDir\"\r\n";
  if (rng() % 2) c += "DEARCHIVER C:\\BIN\\UNPACK2.EXE ZIP \"x @File @FDiz @tmpDir\"\r\n";
  c += "DEARCHIVER C:\\BIN\\NOPE.EXE arj \"x @File @FDiz @tmpDir\"\r\n";  // never starts
  c += "DEARCHIVER C:\\BIN\\UNPACK.EXE 7z \"x @File @FDiz @tmpDir\"\r\n";
  c += "ARCHIVER C:\\BIN\\ZIP.EXE zip \"-q -j @File @FDiz\"\r\n";
  c += "ARCHIVER C:\\BIN\\ARJ.EXE arj \"a -e @File @FDiz\"\r\n";       // never starts
  area.config = c;
  return area;
}

std::string Config(const Area& area, int jobs) {
  std::string c = "JOBS " + std::to_string(jobs) + "\r\n" + area.config;
  if (!area.bbs2diz.empty()) {
    c += "[BBS2DIZ]\r\n";
    for (const std::string& d : area.bbs2diz) c += d + "\r\n";
  }
  c += "[DIZ2BBS]\r\n";
  for (const std::string& d : area.diz2bbs) c += d + "\r\n";
  return c + "[END]\r\n";
}

void Lay(const Area& area, int jobs) {
  fake::Reset();  // the driver starts its run afresh
  fake::PrivateScratch(true);  // as the systems where runs meet: a directory of its own each
  fake::MakeDirectory("C:\\BIN");
  fake::MakeDirectory("C:\\TMP");
  for (const char* p : {"C:\\BIN\\UNPACK.EXE", "C:\\BIN\\UNPACK2.EXE", "C:\\BIN\\ZIP.EXE"}) fake::PutFile(p, "");
  for (const auto& f : area.files) {
    fake::MakeDirectory(f.first.substr(0, f.first.rfind('\\') + 1));
    fake::PutFile(f.first, f.second);
  }
  fake::PutFile("kelmoor.cfg", Config(area, jobs));
  fake::OnRun(Archiver);
  fake::OnStart([](const std::string& program, const std::string&) {
    return fake::HasFile(program) ? 0 : 2;
  });
}

// Every file but the configuration (its JOBS line) and the description file that one
// at a time leaves in the current directory.
std::map<std::string, std::string> Disk() {
  std::map<std::string, std::string> disk;
  for (const std::string& path : fake::Files())
    if (Upper(path) != "FILE_ID.DIZ" && path != "kelmoor.cfg") disk[path] = fake::FileBytes(path);
  return disk;
}

int RunWhole() {
  int result = 99;
  return fake::RunGuarded([&result] { result = KelmoorMain(); });
}

bool TmpIsEmpty() {
  SearchState state;
  return FindFirstEntry(S("C:\\TMP\\*.*"), 63, state) != 0;
}

TEST(Jobs, RandomAreasGiveWhatOneAtATimeGives) {
  int sideBySide = 0, ended = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    Area area = RandomArea(seed);
    Lay(area, 1);
    ASSERT_EQ(-1, RunWhole()) << fake::Console();
    std::map<std::string, std::string> one = Disk();
    std::string console = fake::Console();
    EXPECT_EQ(0, fake::PeakChildren());
    ended += static_cast<int>(Count(console, "ran past its time limit"));
    for (int jobs : {2, 8}) {
      Lay(area, jobs);
      std::mt19937 pick(seed * 7 + static_cast<unsigned>(jobs));
      fake::PickEndingChild([&pick](size_t running) { return pick() % running; });
      ASSERT_EQ(-1, RunWhole()) << fake::Console();
      EXPECT_EQ(one, Disk()) << "seed " << seed << " JOBS " << jobs;  // lists, archives, log
      EXPECT_EQ(console, fake::Console()) << "seed " << seed << " JOBS " << jobs;
      EXPECT_TRUE(TmpIsEmpty()) << "seed " << seed;
      EXPECT_LE(fake::PeakChildren(), jobs);
      if (fake::PeakChildren() > 1) ++sideBySide;
    }
  }
  EXPECT_GT(sideBySide, 60);  // most runs had several children at once
  EXPECT_GT(ended, 10);       // and programs ended past their time limit
}

// A run stopped at any child's start leaves each list as one at a time leaves it at
// some point of its progress: a leading part of its final list, in whole entries.
TEST(Jobs, AStopInTheMiddleLeavesWholeEntriesInOrder) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    Area area = RandomArea(seed * 101);
    Lay(area, 1);
    ASSERT_EQ(-1, RunWhole());
    std::map<std::string, std::string> final = Disk();
    size_t starts = fake::Runs().size();
    for (size_t stopAt = 1; stopAt <= starts; stopAt += 1 + starts / 9) {
      Lay(area, 8);
      size_t started = 0;
      fake::OnStart([&](const std::string& program, const std::string&) -> ResultCode {
        if (++started == stopAt) RunError(101);
        return fake::HasFile(program) ? 0 : 2;
      });
      EXPECT_EQ(101, RunWhole());
      for (const auto& f : Disk()) {
        if (Upper(f.first).find("FILES.BBS") == std::string::npos) continue;
        const std::string& whole = final[f.first];
        ASSERT_EQ(0u, whole.compare(0, f.second.size(), f.second))
            << "seed " << seed << " stop " << stopAt << " " << f.first;
        bool atEntry = f.second.size() == whole.size() ||
                       (whole.compare(f.second.size() - (f.second.empty() ? 0 : 2), 2, "\r\n") == 0 &&
                        whole[f.second.size()] != ' ') ||
                       f.second.empty();
        EXPECT_TRUE(atEntry) << "seed " << seed << " stop " << stopAt << " " << f.first;
      }
    }
  }
}

std::map<std::string, std::string> Lists() {
  std::map<std::string, std::string> lists;
  for (const auto& f : Disk())
    if (Upper(f.first).find("FILES.BBS") != std::string::npos) lists.insert(f);
  return lists;
}

// A full disk under the lists: entries are appended in the order of one at a time,
// so the same entries fit, and the run stops (or not) with the same lists.
TEST(Jobs, AFullDiskLeavesTheListsOfOneAtATime) {
  int stopped = 0;
  for (unsigned seed = 1; seed <= 10; ++seed) {
    Area area = RandomArea(seed * 31);
    for (long room : {0L, 30L, 90L, 200L, 500L}) {
      Lay(area, 1);
      fake::LimitRoom("C:\\AREA0\\", room);
      int one = RunWhole();
      std::map<std::string, std::string> lists = Lists();
      Lay(area, 8);
      fake::LimitRoom("C:\\AREA0\\", room);
      EXPECT_EQ(one, RunWhole()) << "seed " << seed << " room " << room;
      EXPECT_EQ(lists, Lists()) << "seed " << seed << " room " << room;
      if (one != -1) ++stopped;
    }
  }
  EXPECT_GT(stopped, 0);  // some runs met the full disk
}

// ---- which configurations run side by side ---------------------------------------

ArchiverEntry Entry(const std::string& line) {
  ArchiverTable table;
  table.count = 0;
  AddArchiverEntry(table, S(line));
  ArchiverEntry entry = *table.entry[0];
  FreeBlock(table.entry[0], sizeof(ArchiverEntry));
  return entry;
}

TEST(Jobs, DearchiversRunSideBySideWhenTheyExtractIntoTmpDir) {
  fake::Reset();
  struct Case { const char* line; bool ok; } cases[] = {
      // the samples: each names its target directory with @tmpDir
      {"DEARCHIVER /usr/bin/unzip zip \"-o -qq -C -j @File @FDiz -d @tmpDir\"", true},
      {"DEARCHIVER /usr/bin/7z 7z \"e -y -bso0 -bsp0 -ssc- -o@tmpDir @File @FDiz\"", true},
      {"DEARCHIVER /usr/bin/arj arj \"e -y -i @File @tmpDir @FDiz\"", true},
      {"DEARCHIVER /usr/bin/lhasa lzh \"xqw=@tmpDir @File @FDiz\"", true},
      {"DEARCHIVER /usr/bin/unzip zip \"-o @File @FDiz -d @TMPDIR\"", true},  // macros in any case
      {"DEARCHIVER /usr/bin/unzip zip \"-o @File @FDiz\"", false},  // into the current directory
      {"DEARCHIVER /usr/bin/unzip zip \"-o @File @FDiz -d /tmp/\"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ok, ExtractsIntoScratch(Entry(c.line))) << c.line;
}

TEST(Jobs, ArchiversRunSideBySideWhenTheyStoreTheBareName) {
  fake::Reset();
  struct Case { const char* line; bool ok; } cases[] = {
      // the samples: zip -j junks paths, arj -e excludes them, 7z a keeps the bare name
      {"ARCHIVER C:\\UTIL\\ZIP.EXE zip \"-q -j @File @FDiz\"", true},
      {"ARCHIVER C:\\UTIL\\7Z.EXE 7z \"a -y -bso0 -bsp0 @File @FDiz\"", true},
      {"ARCHIVER C:\\UTIL\\ARJ.EXE arj \"a -y -i -e @File @FDiz\"", true},
      {"ARCHIVER C:\\UTIL\\ZIP.EXE zip \"-qj @File @FDiz\"", true},
      {"ARCHIVER C:\\UTIL\\7ZA.EXE 7z \"a @File @FDiz\"", true},
      {"ARCHIVER C:\\UTIL\\ARC.EXE arc \"aw @File @FDiz\"", true},   // ARC knows no directories
      {"ARCHIVER C:\\UTIL\\ZIP.EXE zip \"-q @File @FDiz\"", false},       // stores the path given
      {"ARCHIVER C:\\UTIL\\ZIP.EXE zip \"-q -J @File @FDiz\"", false},    // -J is not -j
      {"ARCHIVER C:\\UTIL\\ZIP.EXE zip \"--junk @File @FDiz\"", false},
      {"ARCHIVER C:\\UTIL\\ARJ.EXE arj \"a -y @File @FDiz\"", false},
      {"ARCHIVER C:\\UTIL\\7Z.EXE 7z \"a -spf @File @FDiz\"", false},     // full paths asked for
      {"ARCHIVER C:\\UTIL\\LHA.EXE lzh \"a @File @FDiz\"", false},         // stores the path
      {"ARCHIVER C:\\UTIL\\JLHA.EXE lzh \"aq @File @FDiz\"", false},
      {"ARCHIVER C:\\UTIL\\ZIP.EXE zip \"-q -j @File file_id.diz\"", false},  // not told the file
  };
  for (const Case& c : cases) EXPECT_EQ(c.ok, StoresBareName(Entry(c.line))) << c.line;
}

TEST(Jobs, AnUnsafeTableRunsOneAtATimeAndSaysSoOnce) {
  fake::Reset();
  fake::MakeDirectory("C:\\A");
  fake::MakeDirectory("C:\\B");
  fake::MakeDirectory("C:\\TMP");
  fake::MakeDirectory("C:\\BIN");
  fake::PutFile("C:\\BIN\\UNPACK.EXE", "");
  for (const char* p : {"C:\\A\\X.ZIP", "C:\\A\\Y.ZIP", "C:\\B\\Z.ZIP"}) fake::PutFile(p, "");
  fake::PutFile("kelmoor.cfg", Lines({"JOBS 4", "TMPDIR C:\\TMP\\",
                                      "DEARCHIVER C:\\BIN\\UNPACK.EXE zip \"x @File @FDiz\"",
                                      "[DIZ2BBS]", "C:\\A\\", "C:\\B\\", "[END]"}));
  ASSERT_EQ(-1, RunWhole());
  std::string log = fake::FileBytes("kelmoor.log");
  const std::string line = kStamp + "JOBS 4: DEARCHIVER C:\\BIN\\UNPACK.EXE does not extract into @tmpDir,"
                                    " one file at a time\r\n";
  EXPECT_EQ(1u, Count(log, line)) << log;
  EXPECT_LT(log.find(" [-] -> Parsing C:\\A\\"), log.find(line));
  ASSERT_EQ(3u, fake::Runs().size());
  for (const fake::ProgramRun& r : fake::Runs()) EXPECT_EQ(-1, r.tag);  // each run to its end
}

TEST(Jobs, JobsOutOfRangeAreOneOrTheChildCapacity) {
  ::Run run{};
  struct Case { int32_t jobs; int pass; } cases[] = {
      {-3, 1}, {0, 1}, {1, 1}, {2, 2}, {kChildCapacity, kChildCapacity}, {100000, kChildCapacity}};
  for (const Case& c : cases) {
    FreshRun(run);
    AddArchiverEntry(run.dearchivers, S("DEARCHIVER C:\\UNPACK.EXE zip \"x @File @tmpDir\""));
    run.settings.JOBS = c.jobs;
    EXPECT_EQ(c.pass, PassJobs(run, false)) << c.jobs;
  }
  FreshRun(run);
  run.settings.JOBS = 8;
  EXPECT_EQ(1, PassJobs(run, false));  // no dearchiver: nothing to start
  AddArchiverEntry(run.dearchivers, S("DEARCHIVER C:\\UNPACK.EXE zip \"x @File @tmpDir\""));
  EXPECT_EQ(8, PassJobs(run, false));
  for (const char* name : {"C:\\DIZ\\FILE_ID.DIZ", "SUB\\FILE_ID.DIZ", "A:FILE_ID.DIZ"}) {
    run.settings.DIZNAME = S(name);  // each file's own would lie in a directory not made
    EXPECT_EQ(1, PassJobs(run, false)) << name;
  }
  run.settings.DIZNAME = S("file_id.diz");
  run.settings.TMPNAME = S("X\\file_id.diz");
  EXPECT_EQ(1, PassJobs(run, true));
}

}  // namespace
