// jobs_test.cc — JOBS: archivers of several files side by side give what one at a time gives.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <set>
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

// The archivers, as real ones behave: UNPACK and UNPACK2 extract the named member,
// in any letter case and under the archive's own spelling of it, into the directory
// given last (UNPACK2 marks what it writes, so the order of two dearchivers of one
// file shows); ZIP -j adds a file under its bare name, and nothing when the file is
// not there ("Nothing to do!"). A member HANG1, HANG2 or HANGZ makes UNPACK (after it
// extracted), UNPACK2 (having begun the file) or ZIP (before it changed anything)
// run past its time limit.
ResultCode Archiver(const std::string& program, const std::string& parameters) {
  if (!fake::HasFile(program)) return 2;
  std::vector<std::string> args = SplitArguments(parameters);
  std::string name = BaseName(program);
  if ((name == "UNPACK.EXE" || name == "UNPACK2.EXE") && args.size() == 4) {
    for (const auto& m : Unpack(fake::FileBytes(args[1])))
      if (Upper(m.first) == Upper(args[2]))
        fake::PutFile(args[3] + m.first, (name == "UNPACK2.EXE" ? "2:" : "") + m.second);
    if (Holds(args[1], name == "UNPACK.EXE" ? "HANG1" : "HANG2")) {
      if (name == "UNPACK2.EXE") fake::PutFile(args[3] + args[2], "half");
      return kErrTimeLimit;
    }
  } else if (name == "ZIP.EXE" && args.size() == 4 && Holds(args[2], "HANGZ")) {
    return kErrTimeLimit;
  } else if (name == "ZIP.EXE" && args.size() == 4 && fake::HasFile(args[3])) {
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
  std::vector<std::string> bbs2diz, diz2bbs;               // section lines
  std::string config;                                      // without the JOBS line
  std::string tmpDir;
};

template <size_t n>
const char* OneOf(std::mt19937& rng, const char* (&choices)[n]) {
  return choices[rng() % n];
}

std::string Word(std::mt19937& rng) {
  static const char* words[] = {"Great", "game", "[12]", "v1.0", "\x8f\xe0\xa8\xa2\xa5\xe2", "", "x",
                                "upload", "FILE_ID.DIZ", "-", "Best", "of", "1994"};
  return OneOf(rng, words);
}

// Up to four lines, some longer than MAXDESCLEN; or no text at all, or one empty line.
std::string Description(std::mt19937& rng) {
  if (rng() % 6 == 0) return rng() % 2 ? "" : "\r\n";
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
  static const char* ext[] = {"ZIP", "zip", "ARJ", "TXT", "ZIP", "7Z", "ZIpx"};
  static const char* first[] = {"A", "B", "My ", "\x8f\xe0", "LONGNAME-OF-FORTY-CHARACTERS-OR-SO-"};
  std::string name = OneOf(rng, first) + std::string(1, static_cast<char>('A' + rng() % 26)) + std::to_string(i);
  if (rng() % 9 == 0) return name;  // no extension
  return name + "." + ext[rng() % (sizeof ext / sizeof *ext)];
}

// An entry line for name: text, no text (the name and blanks, or the name alone),
// and continuation lines.
std::string Entry(std::mt19937& rng, const std::string& name) {
  std::string line = rng() % 4 == 0 ? Upper(name) : name;
  switch (rng() % 4) {
    case 0: line += "   "; break;
    case 1: break;
    default: line += "  " + Word(rng) + " " + Word(rng);
  }
  line += "\r\n";
  if (rng() % 2) line += "              " + Word(rng) + " more\r\n";
  return line;
}

// A directory's section lines: named once, twice, or in other letter case.
void SectionLines(std::mt19937& rng, const std::string& dir, std::vector<std::string>& lines) {
  lines.push_back(dir);
  if (rng() % 3 == 0) lines.push_back(dir);
  if (rng() % 3 == 0) {
    std::string lower = dir;
    for (char& c : lower) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    lines.push_back(lower);
  }
}

// With limits, some areas have a BBS2DIZ directory without its list, which ends the
// run, and some a TMPDIR near the limit, where some files go one at a time.
Area RandomArea(unsigned seed, bool limits = false) {
  std::mt19937 rng(seed);
  Area area;
  static const char* dirNames[] = {"C:\\AREA", "C:\\MY AREA", "C:\\\x8f\xe0\xa8"};
  int directories = 1 + static_cast<int>(rng() % 3);
  bool stop = limits && rng() % 8 == 0;
  for (int d = 0; d < directories; ++d) {
    std::string dir = (d == 0 ? "C:\\AREA" : OneOf(rng, dirNames)) + std::to_string(d) + "\\";
    int count = static_cast<int>(rng() % 14);
    std::string list;
    bool hasList = d == 0 || rng() % 3 != 0;
    for (int i = 0; i < count; ++i) {
      std::string name = Name(rng, i);
      std::vector<std::pair<std::string, std::string>> members = {{"README", "read me\r\n"}};
      static const char* diz[] = {"FILE_ID.DIZ", "file_id.diz", "File_Id.Diz", "DESC.DIZ"};
      if (rng() % 3 != 0) members.push_back({OneOf(rng, diz), Description(rng)});
      static const char* hangs[] = {"HANG1", "HANG2", "HANGZ"};
      if (rng() % 6 == 0) members.push_back({hangs[rng() % 3], ""});  // a program runs past its time
      area.files.push_back({dir + name, Pack(members)});
      if (hasList && rng() % 2 == 0) list += Entry(rng, name);
    }
    if (hasList) area.files.push_back({dir + "FILES.BBS", list});
    if ((hasList && rng() % 2) || (!hasList && stop)) SectionLines(rng, dir, area.bbs2diz);
    SectionLines(rng, dir, area.diz2bbs);
  }
  area.tmpDir = "C:\\TMP\\";
  size_t longName = 185 + rng() % 50;
  if (rng() % 3 == 0 && limits)  // near the limit: the files' own scratch paths may not fit
    area.tmpDir += std::string(longName, 'L') + "\\";
  std::string c = "TMPDIR " + area.tmpDir + "\r\n";
  static const char* names[] = {"", "FILE_ID.DIZ", "DESC.DIZ", "file_id.diz"};
  std::string dizName = OneOf(rng, names), tmpName = rng() % 2 ? dizName : OneOf(rng, names);
  if (!dizName.empty()) c += "DIZNAME " + dizName + "\r\n";
  if (!tmpName.empty()) c += "TMPNAME " + tmpName + "\r\n";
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
  if (rng() % 2) c += "ARCHIVER C:\\BIN\\ZIP.EXE ZIP \"-q -j @File @FDiz\"\r\n";
  c += "ARCHIVER C:\\BIN\\ARJ.EXE arj \"a -e @File @FDiz\"\r\n";       // never starts
  // Bounds that cut some descriptions, in lines and in bytes (drawn last: the areas
  // stay as they were).
  if (rng() % 2) c += "MAXDESCLINES " + std::to_string(1 + rng() % 4) + "\r\n";
  if (rng() % 3 == 0) c += "MAXEXTRACT " + std::to_string(10 + rng() % 120) + "\r\n";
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
  fake::MakeDirectory(area.tmpDir);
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

// The lines of a log or console as JOBS keeps them: the names of the scratch
// directories (counted on in every run) and the line that says a pass falls back to
// one file at a time are not kept.
std::string Kept(const std::string& text) {
  static const std::regex scratch("(KEL[0-9]{5}\\\\)+"), fallback("[^\n]*JOBS [0-9]+: [^\n]*, one file at a time\r\n");
  return std::regex_replace(std::regex_replace(text, fallback, ""), scratch, "KEL\\");
}

// Every file below a directory, and the log; not the configuration (its JOBS line)
// nor the description file that one at a time leaves in the current directory.
std::map<std::string, std::string> Disk() {
  std::map<std::string, std::string> disk;
  for (const std::string& path : fake::Files())
    if (path.find('\\') != std::string::npos) disk[path] = fake::FileBytes(path);
  disk["kelmoor.log"] = Kept(fake::FileBytes("kelmoor.log"));
  return disk;
}

int RunWhole() {
  int result = 99;
  return fake::RunGuarded([&result] { result = KelmoorMain(); });
}

TEST(Jobs, RandomAreasGiveWhatOneAtATimeGives) {
  int sideBySide = 0, stopped = 0, ended = 0;
  std::map<std::string, int> cuts;  // runs whose log tells of a bound that cut
  for (unsigned seed = 1; seed <= 120; ++seed) {
    Area area = RandomArea(seed, true);
    Lay(area, 1);
    int code = RunWhole();
    std::map<std::string, std::string> one = Disk();
    std::string console = Kept(fake::Console());
    for (const char* note : {" - ok, description cut", " - ok, extraction cut", " line, adding"})
      if (console.find(note) != std::string::npos) ++cuts[note];
    EXPECT_EQ(0, fake::PeakChildren());
    if (code != -1) ++stopped;
    ended += static_cast<int>(Count(console, "ran past its time limit"));
    // The last run's layer learns of a failed start only at the child's end.
    for (int jobs : {2, 8, -8}) {
      bool late = jobs < 0;
      jobs = late ? -jobs : jobs;
      Lay(area, jobs);
      fake::StartsFailLate(late);
      std::mt19937 pick(seed * 7 + static_cast<unsigned>(jobs));
      fake::PickEndingChild([&pick](size_t running) { return pick() % running; });
      EXPECT_EQ(code, RunWhole()) << "seed " << seed << " JOBS " << jobs << " late " << late;
      EXPECT_EQ(one, Disk()) << "seed " << seed << " JOBS " << jobs << " late " << late;  // lists, archives, log
      EXPECT_EQ(console, Kept(fake::Console())) << "seed " << seed << " JOBS " << jobs << " late " << late;
      EXPECT_TRUE(fake::ScratchDirectories().empty()) << "seed " << seed;
      EXPECT_LE(fake::PeakChildren(), jobs);
      if (fake::PeakChildren() > 1) ++sideBySide;
    }
  }
  EXPECT_GT(sideBySide, 120);  // most runs had several children at once
  EXPECT_GT(stopped, 2);       // and some ended at a BBS2DIZ directory without its list
  // both directions cut, DIZ2BBS by either bound
  EXPECT_GT(cuts[" - ok, description cut"], 0);
  EXPECT_GT(cuts[" - ok, extraction cut"], 0);
  EXPECT_GT(cuts[" line, adding"], 0);
  EXPECT_GT(ended, 10);        // and programs ended past their time limit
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

// The scratch directories named in the programs' parameters, counted by their numbers.
std::set<std::string> ScratchNamesUsed() {
  static const std::regex name("KEL[0-9]{5}");
  std::set<std::string> used;
  for (const fake::ProgramRun& r : fake::Runs())
    for (std::sregex_iterator i(r.parameters.begin(), r.parameters.end(), name), end; i != end; ++i)
      used.insert(i->str());
  return used;
}

// A section of directories with two new archives each: the files of one directory go
// in while the one before still has children running, everything written is what
// JOBS 1 writes, and the files' scratch directories are made once for the whole run;
// each directory still has a private one of its own for its snapshot, which a later
// directory takes over once its pass has ended.
TEST(Jobs, TheFilesOfASectionShareOneQueue) {
  Area area;
  for (int d = 0; d < 30; ++d) {
    std::string dir = "C:\\D" + std::to_string(d) + "\\";
    area.files.push_back({dir + "NEW.ZIP", Pack({{"FILE_ID.DIZ", "New in " + std::to_string(d) + "\r\n"}})});
    area.files.push_back({dir + "BARE.ZIP", Pack({{"README", "x"}})});
    area.files.push_back({dir + "FILES.BBS", "OLD.ZIP       Listed\r\n"});
    area.files.push_back({dir + "OLD.ZIP", Pack({})});
    area.diz2bbs.push_back(dir);
  }
  area.tmpDir = "C:\\TMP\\";
  area.config = Lines({"TMPDIR C:\\TMP\\", "DESCNOFOUND -", "DEARCHIVER C:\\BIN\\UNPACK.EXE zip \"x @File @FDiz @tmpDir\""});
  Lay(area, 1);
  ASSERT_EQ(-1, RunWhole());
  std::map<std::string, std::string> one = Disk();
  Lay(area, 4);
  std::set<std::string> made;  // every scratch directory there was while a program ran
  fake::OnRun([&made](const std::string& program, const std::string& parameters) {
    for (const std::string& d : fake::ScratchDirectories()) made.insert(d);
    return Archiver(program, parameters);
  });
  ASSERT_EQ(-1, RunWhole());
  EXPECT_EQ(one, Disk());
  EXPECT_GT(fake::PeakChildren(), 2);  // more than one directory's files at once
  EXPECT_LE(ScratchNamesUsed().size(), 8u);  // the files' own: 2 x JOBS, for all thirty directories
  EXPECT_LT(made.size(), 1u + 8u + 12u);     // with the run's own and at most 12 of passes, not 30
  EXPECT_TRUE(fake::ScratchDirectories().empty());
}

// A line between directories that changes the run (here SELFLOG, between two sections)
// waits for the files in flight: each log holds what JOBS 1 writes into it.
TEST(Jobs, ALineThatChangesTheRunComesAfterTheFilesInFlight) {
  std::map<std::string, std::string> logs[2];
  for (int jobs : {1, 4}) {
    fake::Reset();
    fake::PrivateScratch(true);
    fake::MakeDirectory("C:\\BIN");
    fake::MakeDirectory("C:\\TMP");
    fake::PutFile("C:\\BIN\\UNPACK.EXE", "");
    for (const char* d : {"C:\\A\\", "C:\\B\\", "C:\\C\\"}) {
      fake::MakeDirectory(d);
      for (const char* n : {"X.ZIP", "Y.ZIP", "Z.ZIP"})
        fake::PutFile(std::string(d) + n, Pack({{"FILE_ID.DIZ", std::string(n) + " in " + d + "\r\n"}}));
    }
    fake::PutFile("kelmoor.cfg", Lines({"JOBS " + std::to_string(jobs), "TMPDIR C:\\TMP\\",
                                        "DEARCHIVER C:\\BIN\\UNPACK.EXE zip \"x @File @FDiz @tmpDir\"",
                                        "[DIZ2BBS]", "C:\\A\\", "C:\\B\\", "[END]", "SELFLOG second.log",
                                        "[DIZ2BBS]", "C:\\C\\", "[END]"}));
    fake::OnRun(Archiver);
    fake::OnStart([](const std::string& program, const std::string&) { return fake::HasFile(program) ? 0 : 2; });
    ASSERT_EQ(-1, RunWhole());
    logs[jobs == 4] = {{"first", Kept(fake::FileBytes("kelmoor.log"))}, {"second", Kept(fake::FileBytes("second.log"))}};
  }
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_NE(logs[0]["second"].find("Parsing C:\\C\\"), std::string::npos);
  EXPECT_EQ(logs[0]["first"].find("C:\\C\\"), std::string::npos);
}

// A key line that changes TMPDIR between sections: the files' scratch directories are
// made anew in the new place, the old ones removed, and the run writes what JOBS 1 writes.
TEST(Jobs, ScratchDirectoriesFollowTmpdirFromSectionToSection) {
  std::map<std::string, std::string> disks[2];
  for (int jobs : {1, 4}) {
    fake::Reset();
    fake::PrivateScratch(true);
    for (const char* d : {"C:\\BIN", "C:\\T1", "C:\\T2", "C:\\A", "C:\\B"}) fake::MakeDirectory(d);
    fake::PutFile("C:\\BIN\\UNPACK.EXE", "");
    for (const char* d : {"C:\\A\\", "C:\\B\\"})
      for (const char* n : {"X.ZIP", "Y.ZIP", "Z.ZIP"})
        fake::PutFile(std::string(d) + n, Pack({{"FILE_ID.DIZ", std::string(n) + " in " + d + "\r\n"}}));
    fake::PutFile("kelmoor.cfg", Lines({"JOBS " + std::to_string(jobs), "TMPDIR C:\\T1\\",
                                        "DEARCHIVER C:\\BIN\\UNPACK.EXE zip \"x @File @FDiz @tmpDir\"",
                                        "[DIZ2BBS]", "C:\\A\\", "[END]", "TMPDIR C:\\T2\\",
                                        "[DIZ2BBS]", "C:\\B\\", "[END]"}));
    fake::OnRun(Archiver);
    fake::OnStart([](const std::string& program, const std::string&) { return fake::HasFile(program) ? 0 : 2; });
    ASSERT_EQ(-1, RunWhole());
    disks[jobs == 4] = Disk();
    EXPECT_TRUE(fake::ScratchDirectories().empty()) << jobs;
    if (jobs == 1) continue;
    bool inFirst = false, inSecond = false;  // each section's files in its own TMPDIR
    for (const fake::ProgramRun& r : fake::Runs()) {
      inFirst |= r.parameters.find("C:\\A\\") != std::string::npos && r.parameters.find("C:\\T1\\KEL") != std::string::npos;
      inSecond |= r.parameters.find("C:\\B\\") != std::string::npos && r.parameters.find("C:\\T2\\KEL") != std::string::npos;
    }
    EXPECT_TRUE(inFirst && inSecond);
  }
  EXPECT_EQ(disks[0], disks[1]);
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

// A full disk where a JOBS pass must make a file is told by that file's name: the
// pass's scratch directory (the directory is left alone), the one the files' own lie
// in or a file's own (the pass then goes one file at a time), or the list made for a
// file (each file is then left for a later run).
TEST(Jobs, FullDiskIsToldByTheFileItStopped) {
  const std::string search = kStamp + " [-] -> Searching for desc of ";
  const std::string list = kStamp + "[err] Disk full writing C:\\A\\files.bbs\r\n";
  struct Case {
    const char* what;
    int nth, creates;  // the creates that fail, from the nth on (the log's is the first)
    std::string lines;
  } cases[] = {
      {"the pass's scratch directory", 2, 1,
       kStamp + "[err] Disk full writing C:\\TMP\\, can't make scratch directory, directory left alone..\r\n"},
      {"the files' own scratch directories", 4, 1,
       kStamp + "Disk full writing C:\\TMP\\, JOBS runs one file at a time\r\n"},
      {"a file's own scratch directory", 5, 1,
       kStamp + "Disk full writing C:\\TMP\\KEL00002\\, JOBS runs one file at a time\r\n"},
      {"the list", 9, 2, search + "X.ZIP" + list + search + "Y.ZIP" + list},
  };
  for (const Case& c : cases) {
    Area area;
    area.files = {{"C:\\A\\X.ZIP", ""}, {"C:\\A\\Y.ZIP", ""}};
    area.diz2bbs = {"C:\\A\\"};
    area.tmpDir = "C:\\TMP\\";
    area.config = Lines({"TMPDIR C:\\TMP\\", "DESCNOFOUND -", "DEARCHIVER C:\\BIN\\UNPACK.EXE zip \"x @File @FDiz @tmpDir\""});
    Lay(area, 2);
    for (int i = 0; i < c.creates; ++i) fake::FailOperation(fake::kCreate, c.nth, kErrWrite);
    ASSERT_EQ(-1, RunWhole()) << c.what;
    std::string log = fake::FileBytes("kelmoor.log");
    EXPECT_NE(log.find(c.lines), std::string::npos) << c.what << "\n" << log;
    EXPECT_EQ(0u, Count(log, "Unknown error")) << c.what;
  }
}

// Where the files' own scratch directories inside the pass's would make a path or a
// parameter line longer than one at a time's fits, or where one at a time would stop
// at the first archive that needs the list, those files go one at a time, said once
// per run and direction; the log is then one at a time's but for that line.
TEST(Jobs, WhatFitsOnlyOneAtATimeRunsSoAndIsSaidOnce) {
  // With TMPDIR of 100 characters and "C:\A\" in front: the dearchiver's parameters of
  // the first name fit one at a time only, the archiver's of the second too.
  const std::string unpackTooLong = std::string(118, 'N') + ".ZIP", zipTooLong = std::string(111, 'N') + ".ZIP";
  struct Case {
    const char* what;
    size_t tmpLength;          // TMPDIR's length
    bool bbs2diz, list;
    const char* names;         // a DIZNAME or TMPNAME line
    std::string name;          // the archive of C:\A\ (those of C:\B\ are short)
    const char* line;          // said once
    int alone;                 // starts that ran one at a time
  } cases[] = {
      // one at a time's paths and parameters fit, the files' own scratch paths not
      {"scratch paths", 228, false, true, "DIZNAME D", "X.ZIP", "path too long for scratch directories of their own", 3},
      {"parameters", 100, false, true, "", unpackTooLong, "parameters for C:\\BIN\\UNPACK.EXE too long in a file's"
                                                      " own scratch directory", 1},
      {"archiver's parameters", 100, true, true, "TMPNAME DESC.DIZ", zipTooLong, "parameters for C:\\BIN\\ZIP.EXE too long in a"
                                                             " file's own scratch directory", 2},
      {"no list", 20, true, false, "TMPNAME DESC.DIZ", "X.ZIP", "a list that cannot be read", 1},
  };
  for (const Case& c : cases) {
    std::string tmp = "C:\\TMP\\" + std::string(c.tmpLength - 8, 'T') + "\\";
    std::string logs[2];
    int codes[2];
    for (int jobs : {1, 4}) {
      fake::Reset();
      fake::PrivateScratch(true);
      for (const char* d : {"C:\\A", "C:\\B", "C:\\BIN"}) fake::MakeDirectory(d);
      fake::MakeDirectory(tmp);
      for (const char* p : {"C:\\BIN\\UNPACK.EXE", "C:\\BIN\\ZIP.EXE"}) fake::PutFile(p, "");
      for (const std::string& p : {"C:\\A\\" + c.name, std::string("C:\\B\\Y.ZIP"), std::string("C:\\B\\Z.ZIP")})
        fake::PutFile(p, Pack({{"FILE_ID.DIZ", "Own\r\n"}}));
      if (c.list) fake::PutFile("C:\\A\\FILES.BBS", "");
      fake::PutFile("C:\\B\\FILES.BBS", "");
      if (c.bbs2diz) fake::PutFile("C:\\B\\Y.ZIP", "");  // gets its description
      fake::PutFile("kelmoor.cfg", Lines({"JOBS " + std::to_string(jobs), "TMPDIR " + tmp,
                                          c.names,
                                          "DEARCHIVER C:\\BIN\\UNPACK.EXE zip \"x @File @FDiz @tmpDir\"",
                                          "ARCHIVER C:\\BIN\\ZIP.EXE zip \"-q -j @File @FDiz\"",
                                          c.bbs2diz ? "[BBS2DIZ]" : "[DIZ2BBS]", "C:\\A\\", "C:\\B\\", "[END]"}));
      fake::OnRun(Archiver);
      codes[jobs == 4] = RunWhole();
      logs[jobs == 4] = fake::FileBytes("kelmoor.log");
    }
    const std::string line = kStamp + "JOBS 4: " + c.line + ", one file at a time\r\n";
    EXPECT_EQ(1u, Count(logs[1], line)) << c.what << "\n" << logs[1];
    EXPECT_EQ(Kept(logs[0]), Kept(logs[1])) << c.what;
    EXPECT_EQ(codes[0], codes[1]) << c.what;
    int alone = 0;
    for (const fake::ProgramRun& r : fake::Runs()) alone += r.tag == -1;
    EXPECT_EQ(c.alone, alone) << c.what;
  }
}

// A pass's scratch directory that fits, inside which the files' own would not (their
// KELnnnnn\ and "./file_id.diz" behind it over 255 characters): the pass runs one
// file at a time and says why.
TEST(Jobs, ScratchDirectoriesTooLongForTheFilesRunOneAtATime) {
  fake::Reset();
  fake::PrivateScratch(true);
  const std::string tmpdir = "C:\\" + std::string(226, 'T') + "\\";  // 230: its KEL00001\ and file_id.diz fit
  fake::MakeDirectory(tmpdir);
  fake::MakeDirectory("C:\\A");
  fake::MakeDirectory("C:\\BIN");
  fake::PutFile("C:\\BIN\\UNPACK.EXE", "");
  for (const char* p : {"C:\\A\\X.ZIP", "C:\\A\\Y.ZIP"}) fake::PutFile(p, "");
  fake::PutFile("kelmoor.cfg", Lines({"JOBS 4", "TMPDIR " + tmpdir, "DESCNOFOUND none",
                                      "DEARCHIVER C:\\BIN\\UNPACK.EXE zip \"x @File @tmpDir\"", "[DIZ2BBS]", "C:\\A\\", "[END]"}));
  ASSERT_EQ(-1, RunWhole());
  std::string log = fake::FileBytes("kelmoor.log");
  EXPECT_EQ(1u, Count(log, kStamp + "JOBS 4: path too long for scratch directories of their own, one file at a time\r\n"))
      << log;
  ASSERT_EQ(2u, fake::Runs().size());
  for (const fake::ProgramRun& r : fake::Runs()) EXPECT_EQ(-1, r.tag);  // each run to its end
  EXPECT_EQ(fake::FileBytes("C:\\A\\files.bbs").size(), 2 * std::string("X.ZIP         none\r\n").size());
  EXPECT_TRUE(fake::ScratchDirectories().empty());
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
