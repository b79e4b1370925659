// list_lookup_test.cc — the BBS2DIZ lookup through the pass's index of list names, on
// random lists, against a reading of the list written here from the list rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "config/tables.h"
#include "fake_platform.h"
#include "text/toolkit.h"
#include "tests/testrun.h"
#include "log/log.h"
#include "tests/list_rules.h"
#include "tests/pass_fixture.h"
#include "tests/testutil.h"

namespace {

const std::string kDir = "C:\\FILES\\";
const std::string kListAsNamed = "C:\\FILES\\files.bbs";  // spelt as FILESBBS names it

// ---- the rules, read straight -----------------------------------------------------------

// A line is the entry of name when it begins with it, in any letter case, followed by
// a blank or its end.
bool Names(const std::string& line, const std::string& name) {
  return !name.empty() && line.size() >= name.size() &&
         rules::Fold866(line.substr(0, name.size())) == rules::Fold866(name) &&
         (line.size() == name.size() || line[name.size()] == ' ');
}

// The description file BBS2DIZ writes for name from the list's bytes (no SKIPLINE).
std::string Description(const std::string& list, const std::string& name, int descpos,
                        const std::string& none) {
  std::vector<std::string> lines = rules::TextLines(list), out;
  size_t i = 0;
  while (i < lines.size() && !Names(lines[i], name)) ++i;
  if (i < lines.size()) {
    const std::string& entry = lines[i];
    std::string first = entry;
    if (entry.size() > name.size()) {
      first = entry.substr(name.size());
      first.erase(0, first.find_first_not_of(' ') == std::string::npos ? first.size()
                                                                         : first.find_first_not_of(' '));
    }
    out.push_back(rules::WithoutCounter(first));
    for (++i; i < lines.size() && !lines[i].empty() && lines[i][0] == ' ' && out.size() < 1024; ++i) {
      const std::string& l = lines[i];
      std::string text = descpos <= 0 ? l : static_cast<size_t>(descpos) > l.size() ? "" : l.substr(descpos - 1);
      out.push_back(rules::WithoutCounter(text));
    }
  }
  if (out.empty()) out.push_back(none);
  std::string bytes;
  for (const std::string& l : out) bytes += l + "\r\n";
  return bytes;
}

// ---- random lists -------------------------------------------------------------------------

// Names in letter-case variants (CP866 too), with blanks (one in front), and prefixes
// of each other.
const std::vector<std::string> kNames = {
    "A.ZIP", "a.zip", "AB.ZIP", "ab.ZIP", "B", "b", "FOO", "foo bar.zip", "FOO BAR.ZIP", "foo  bar.zip",
    "FOO BAR", "\xa0\xe0\xe5.zip", "\x80\x90\x95.ZIP", "MY GAME.ZIP", "my games.zip", "X.ARJ", "x.arj.old", " A.ZIP"};

std::string Pick(std::mt19937& rng, const std::vector<std::string>& from) {
  return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

int Roll(std::mt19937& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

std::string LineEnd(std::mt19937& rng) {
  switch (Roll(rng, 8)) {
    case 0: return "\n";
    case 1: return "\r";       // a CR alone
    case 2: return "\r\r\n";
    default: return "\r\n";
  }
}

std::string RandomList(std::mt19937& rng) {
  std::string list;
  int lines = 1 + Roll(rng, 40);
  for (int i = 0; i < lines; ++i) {
    std::string name = Pick(rng, kNames);
    switch (Roll(rng, 10)) {
      case 0: list += ""; break;                                      // an empty line
      case 1: list += std::string(1 + Roll(rng, 20), ' ') + "more text [1] " + name; break;
      case 2: list += " " + name + " a continuation line that begins with a name"; break;
      case 3: list += "\t" + name + " tab-led"; break;
      case 4: list += name + std::string(250 + Roll(rng, 20), 'x') + " cut"; break;  // beyond 255
      case 5: list += name; break;                                     // the name alone
      case 6: list += name + std::string(256 - name.size() + Roll(rng, 3), ' ') + "far"; break;
      default: list += name + std::string(1 + Roll(rng, 14), ' ') + "[" + std::to_string(i) + "] entry " +
                       std::to_string(i);
    }
    if (Roll(rng, 25) == 0) list += "\x1a";  // the end of the text, wherever it falls
    if (i + 1 < lines || Roll(rng, 3) != 0) list += LineEnd(rng);  // or an unfinished last line
  }
  return list;
}

class ListLookupTest : public PassTest {
 protected:

  Places places{};  // the pass's, which the lookups stand for

  // A lookup of list in a pass whose places are the run's own.
  void Start(ListLookup& lookup, const std::string& list) {
    places = TmpDirPlaces(run.settings);
    places.list = S(list);
    JoinPath(run.settings.TMPDIR, run.settings.TMPNAME, places.scratchFile);
    StartListLookup(lookup, run, places);
  }

  // The description file as CollectDescription gives it for name, through lookup (0:
  // one that reads the list from its start).
  std::string Looked(const std::string& name, ListLookup* lookup) {
    ArchiveUpdate update;
    StartUpdate(update, S(kDir + name));
    ListLookup fromStart;
    if (!lookup) {
      StartListLookup(fromStart, run, places);
      fromStart.state = kLookupFromStart;
    }
    CollectDescription(run, update, lookup ? *lookup : fromStart);
    WriteDescriptionFile(run, update, S("file_id.diz"));
    return fake::FileBytes("file_id.diz");
  }
};

TEST_F(ListLookupTest, IndexedLookupAnswersAsTheListReadFromItsStart) {
  std::mt19937 rng(1517);
  int found = 0, rounds = 400;
  for (int round = 0; round < rounds; ++round) {
    SetUp();
    std::string list = RandomList(rng);
    const int positions[] = {14, 1, 0, 40};
    run.settings.DESCPOS = positions[Roll(rng, 4)];
    run.settings.DESCNOFOUND = S("-");
    fake::PutFile(kListAsNamed, list);
    ListLookup lookup;
    Start(lookup, kListAsNamed);
    for (int ask = 0; ask < 24; ++ask) {
      std::string name = Pick(rng, kNames);
      std::string want = Description(list, name, run.settings.DESCPOS, "-");
      found += want != "-\r\n";
      EXPECT_EQ(Looked(name, &lookup), want) << "round " << round << " name " << name;
      EXPECT_EQ(Looked(name, nullptr), want) << "round " << round << " name " << name << " read from the start";
      if (round % 4 == 3 && ask == 11) {  // the list grows or shrinks in the pass
        list = Roll(rng, 2) ? RandomList(rng) + list : list.substr(0, list.size() / 2);
        fake::PutFile(kListAsNamed, list);
      }
    }
    if (kIndexBlocks != 0) EXPECT_NE(lookup.state, kLookupFromStart) << "round " << round;
    DropListLookup(lookup);
    EXPECT_EQ(fake::BlocksHeld(), 0) << "round " << round;
    EXPECT_EQ(fake::OpenHandles(), 0) << "round " << round;
  }
  EXPECT_GT(found, rounds * 4);  // the lists name what is asked for often enough
}

// The pass, with the archiver recording each description file: every archive gets what
// the list as it then stands gives, also when the pass's own writes or a program told
// the list's name change the list.
TEST_F(ListLookupTest, PassGivesEveryArchiveWhatTheListThenGives) {
  struct Case {
    const char* what;
    std::string diz, tmpl;  // DIZNAME; the archiver's template
  } cases[] = {
      {"nothing writes the list", "file_id.diz", "-j @File @FDiz"},
      {"the description file is the list", kListAsNamed, "-j @File @FDiz"},
      {"the archiver is told the list", "file_id.diz", "-j @File @FDiz -l @fbbs"},
  };
  std::mt19937 rng(2026);
  for (const Case& c : cases)
    for (int round = 0; round < 40; ++round) {
      SetUp();
      run.settings.DIZNAME = S(c.diz);
      run.settings.DESCNOFOUND = S("-");
      AddArchiverEntry(run.archivers, S("X " + kZip + " zip \"" + c.tmpl + "\""));
      std::string list = RandomList(rng);
      fake::PutFile(kListAsNamed, list, kAttrArchive | kAttrHidden);  // not visited itself
      std::vector<std::string> archives;  // one spelling each, as a directory holds them
      for (const std::string& name : kNames) {
        bool twin = std::find_if(archives.begin(), archives.end(), [&](const std::string& a) {
                      return rules::Fold866(a) == rules::Fold866(name);
                    }) != archives.end();
        if (!twin && name[0] != ' ' && rules::Fold866(name).size() > 4 && rules::Fold866(name).substr(rules::Fold866(name).size() - 4) == ".ZIP" && Roll(rng, 4))
          archives.push_back(name);
      }
      for (const std::string& a : archives) fake::PutFile(kDir + a, "PK");
      std::string before = list;  // the list as the next archive's lookup finds it
      std::vector<std::string> done;
      fake::OnRun([&](const std::string&, const std::string& parameters) {
        std::string archive;  // the longest archive path the parameters hold
        for (const std::string& a : archives)
          if (parameters.find(kDir + a) != std::string::npos && a.size() > archive.size()) archive = a;
        EXPECT_EQ(fake::FileBytes(c.diz), Description(before, archive, run.settings.DESCPOS, "-"))
            << c.what << ", round " << round << ", " << archive;
        done.push_back(archive);
        before = fake::FileBytes(kListAsNamed);
        if (c.tmpl.find("@fbbs") != std::string::npos) {  // it adds an entry in front
          before = archive + " the archiver's line\r\n" + before;
          fake::PutFile(kListAsNamed, before, kAttrArchive | kAttrHidden);
        }
        return ResultCode(0);
      });
      WholeBbs2DizPass(run, S(kDir));
      EXPECT_EQ(done.size(), archives.size()) << c.what;
      EXPECT_FALSE(fake::Stopped()) << c.what;
    }
}

// Where the pass's own files or its programs may write the list, each lookup reads it
// from its start.
TEST_F(ListLookupTest, WhereThePassMayWriteTheListEveryLookupReadsItFromItsStart) {
  struct Case {
    const char* what;
    std::string diz, tmpdir, tmpname, archiver;
    int state;
  } cases[] = {
      {"nothing writes it", "file_id.diz", "", "file_id.diz", "X " + kZip + " zip \"-j @File @FDiz\"", kLookupIndexed},
      {"the description file", kListAsNamed, "", "file_id.diz", "", kLookupFromStart},
      {"the description file, spelt otherwise", "C:\\FILES\\FILES.BBS", "", "x", "", kLookupFromStart},
      {"the scratch file", "file_id.diz", "C:\\FILES\\", "FILES.BBS", "", kLookupFromStart},
      {"a program told its name", "file_id.diz", "", "file_id.diz", "X " + kZip + " zip \"-j @File @FBbs\"", kLookupFromStart},
      {"a program given it as its archive", "file_id.diz", "", "file_id.diz", "X " + kZip + " bbs \"-j @File\"", kLookupFromStart},
  };
  for (const Case& c : cases) {
    SetUp();
    run.settings.DIZNAME = S(c.diz);
    run.settings.TMPDIR = S(c.tmpdir);
    run.settings.TMPNAME = S(c.tmpname);
    if (!c.archiver.empty()) AddArchiverEntry(run.archivers, S(c.archiver));
    fake::PutFile("file_id.diz", "");
    fake::PutFile(kListAsNamed, "A.ZIP one\r\n");
    ListLookup lookup;
    Start(lookup, kListAsNamed);
    EXPECT_EQ(Looked("A.ZIP", &lookup), "one\r\n") << c.what;
    EXPECT_EQ(lookup.state, kIndexBlocks != 0 ? c.state : kLookupFromStart) << c.what;  // DOS: no index
    DropListLookup(lookup);
  }
}

TEST_F(ListLookupTest, LinesReadPerPass) {
  std::string list;
  for (int i = 0; i < 200; ++i) {
    std::string name = "F" + std::to_string(1000 + i) + ".ZIP";
    list += name + "      entry " + std::to_string(i) + "\r\n              second line\r\n";
    fake::PutFile(kDir + name, "PK");
  }
  fake::PutFile(kListAsNamed, list);
  ListLookup lookup;
  Start(lookup, kListAsNamed);
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) names.push_back("F" + std::to_string(1000 + i) + ".ZIP");
  for (const std::string& name : names) EXPECT_EQ(Looked(name, &lookup), Description(list, name, 14, ""));
  // Entry k read from the list's start: its search reads 2k - 1 lines, its entry 2 more
  // (the last one 1). Through the index: the 400 lines once, then per archive its entry
  // line, its second line and the next entry line. Where there is no index (DOS) every
  // lookup reads from the start.
  const uint32_t fromStartLines = 200u * 200u + 200u * 2u - 1u;
  const uint32_t indexedLines = 400u + 200u * 3u - 1u;
  EXPECT_EQ(lookup.linesRead, kIndexBlocks != 0 ? indexedLines : fromStartLines);
  EXPECT_EQ(Looked("NONE.ZIP", &lookup), "\r\n");
  // a name the list lacks reads nothing more through the index, the whole list without
  EXPECT_EQ(lookup.linesRead, kIndexBlocks != 0 ? indexedLines : fromStartLines + 400u);
  DropListLookup(lookup);

  ListLookup fromStart;
  Start(fromStart, kListAsNamed);
  fromStart.state = kLookupFromStart;
  for (const std::string& name : names) Looked(name, &fromStart);
  EXPECT_EQ(fromStart.linesRead, fromStartLines);
}

}  // namespace
