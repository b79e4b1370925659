// config_test.cc — configuration lines, settings and the sections of kelmoor.cfg.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/keys.h"
#include "config/reader.h"
#include "config/settings.h"
#include "config/tables.h"
#include "driver/driver.h"
#include "fake_platform.h"
#include "tests/testrun.h"
#include "log/log.h"
#include "tests/testutil.h"

namespace {

// Directories A\ to F\ that each hold one archive, so a pass shows its
// direction, and a description list (BBS2DIZ stops without one).
void MakeArea() {
  // The list in each directory names OLD.ZIP while the archive lying there is X.ZIP, so list and
  // directory differ on purpose. The paths are relative, which is why the tests expect passes such
  // as "B:A\" and program arguments such as "B\X.ZIP".
  for (const char* d : {"A", "B", "C", "D", "E", "F"}) {
    fake::MakeDirectory(d);
    fake::PutFile(std::string(d) + "\\X.ZIP", "PK");
    fake::PutFile(std::string(d) + "\\files.bbs", "OLD.ZIP       An old archive\r\n");
  }
}

// GoogleTest builds a new fixture for each TEST_F, but not for each case inside one. Tests that
// loop over cases with this run must therefore call FreshRun themselves and set the log title
// again, or a case would start with the settings, tables and log of the one before.
class ConfigTest : public ::testing::Test {
 protected:
  ::Run run{};  // the run under test, fresh in SetUp (::, as a test has a Run of its own)
  void SetUp() override {
    // The title is set after FreshRun, since it belongs to the run that FreshRun prepares. Tests
    // that look for the "started.." line of the log depend on it.
    FreshRun(run);
    run.log.title = Str("-= kelmoor =- [v0.1.W32]");
  }
};

// What the reader makes of each line, from the rules of the sections: a header opens
// its body, a line beginning with "[" ends it and is then taken outside (where only a
// BBS2DIZ body's end may open a DIZ2BBS one), comment lines of a body are passed
// over, and the last line of a body the file ends in counts as a key line too.
TEST(ConfigReaderTest, LinesAreTakenAsTheSectionsSay) {
  // Each line the reader returns becomes one piece of the taken string. In the comment case "#x"
  // and "\\y" vanish, the empty line comes back as "DD ", "\z" as a directory line, and "; last"
  // is passed over as a directory but still returned as a key line, because the file ends there.
  // The outcome is thus "HD [DIZ2BBS]|DD |DD \z|K ; last|".
  struct Case {
    const char* what;
    bool sections;
    std::vector<std::string> lines;
    std::string taken;  // K key line, H header, D directory line; B or D the section
  } cases[] = {
      {"both sections between key lines", true,
       {"A", "[BBS2DIZ]", "C:\\X\\", "; note", "[DIZ2BBS]", "D:\\", "[END]", "B"},
       "K A|HB [BBS2DIZ]|DB C:\\X\\|HD [DIZ2BBS]|DD D:\\|K [END]|K B|"},
      {"a BBS2DIZ header ends a DIZ2BBS body and opens nothing", true,
       {"[DIZ2BBS]", "X", "[BBS2DIZ]", "Y"}, "HD [DIZ2BBS]|DD X|K [BBS2DIZ]|K Y|"},
      {"nor does it reopen its own", true,
       {"[BBS2DIZ]", "[BBS2DIZ]", "X"}, "HB [BBS2DIZ]|K [BBS2DIZ]|K X|"},
      {"a body the file ends in", true, {"[bbs2diz]", "X"}, "HB [bbs2diz]|DB X|K X|"},
      {"an empty body at the end", true, {"[Diz2Bbs]"}, "HD [Diz2Bbs]|K [Diz2Bbs]|"},
      {"comments and empty lines of a body", true,
       {"[DIZ2BBS]", "#x", "\\\\y", "", "\\z", "; last"},
       "HD [DIZ2BBS]|DD |DD \\z|K ; last|"},
      {"no sections: every line a key line", false,
       {"[BBS2DIZ]", "X", "[DIZ2BBS]"}, "K [BBS2DIZ]|K X|K [DIZ2BBS]|"},
  };
  for (const Case& c : cases) {
    // The fake platform starts empty for each case, so the handle count at the end of the loop
    // body speaks for this case alone.
    fake::Reset();
    fake::PutFile("kelmoor.cfg", Lines(c.lines));
    ConfigReader reader{};
    ShortString trouble;
    // ASSERT rather than EXPECT: without an open reader the loop below has nothing to read, so the
    // test ends here.
    ASSERT_EQ(OpenConfiguration(reader, S("kelmoor.cfg"), c.sections, trouble), 0) << c.what;
    std::string taken;
    ConfigLine line;
    // One line is fetched before the first check and one after each round; kConfigEnd ends the
    // loop and adds nothing to the string.
    for (NextConfigLine(reader, line); line.kind != kConfigEnd; NextConfigLine(reader, line)) {
      taken += line.kind == kKeyLine ? "K" : line.kind == kSectionHeader ? "H" : "D";
      // The section is looked at only for headers and directory lines; key lines are written
      // without a section letter, even those taken just after a body.
      if (line.kind != kKeyLine) taken += line.section == kBbs2DizSection ? "B" : "D";
      // The closing bar makes an empty line visible: it shows as "DD |" and cannot run into the
      // next piece.
      taken += " " + T(line.text) + "|";
    }
    CloseConfiguration(reader);
    EXPECT_EQ(taken, c.taken) << c.what;
    // The file must be given back once the reader is closed, also in the cases where it ended
    // inside a section body.
    EXPECT_EQ(fake::OpenHandles(), 0) << c.what;
  }
}

// Without quotes the value is what follows the first run of blanks, with trailing blanks kept.
// With a quote it is the text after the first quote up to the next one or the end, so a lone quote
// at the end gives an empty value. The capacity counts characters of the value, not of the line:
// "KEY "abcdef"" with 2 gives "ab".
TEST(LineValueTest, Cases) {
  struct Case {
    std::string text;
    int capacity;
    std::string value;
  } cases[] = {
      {"TMPDIR C:\\TMP\\", 255, "C:\\TMP\\"},
      {"TMPDIR    C:\\TMP\\  ", 255, "C:\\TMP\\  "},
      {"DESCNOFOUND \"No description\" here", 255, "No description"},
      {"DESCNOFOUND \"Open end", 255, "Open end"},
      {"DESCNOFOUND \" padded \"", 255, " padded "},
      {"KEY a \"b\" c", 255, "b"},       // the quotes win wherever they stand
      {"KEY a\"b", 255, "b"},
      {"KEY value \"", 255, ""},
      {"KEY ", 255, ""},
      {"KEY    ", 255, ""},
      {"KEY", 255, "KEY"},               // no blank: nothing is removed
      {"KEY\tvalue", 255, "KEY\tvalue"},
      {"KEY one two ; comment", 255, "one two ; comment"},
      {"KEY abcdef", 3, "abc"},
      {"KEY \"abcdef\"", 2, "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(T(LineValue(S(c.text), c.capacity)), c.value) << c.text;
}

// "old" staying in place means the line was not taken for this key, while an empty result means it
// was taken with an empty value. A tab does not end the key word: in "FILESBBS", tab, blank,
// "Files.Lst" the first word includes the tab and so matches no key.
TEST(ApplyTextSettingTest, Cases) {
  struct Case {
    std::string line, result;  // the setting starts as "old"
  } cases[] = {
      {"FILESBBS", "old"},                 // alone without a blank: no key word
      {"FILESBBS ", ""},
      {"FILESBBS   ", ""},
      {"filesbbs Files.Lst", "Files.Lst"},
      {"FILESBBS\tFiles.Lst", "old"},
      {"FILESBBS\t Files.Lst", "old"},
      {"   FILESBBS files.bbs", "files.bbs"},
      {"FILESBBS files.bbs  ", "files.bbs  "},
      {"FILESBBSX a", "old"},
      {"FILES a", "old"},
      {"FILESBBS \"a b\" c", "a b"},
      {"FILESBBS=a b", "old"},
      {"; FILESBBS a", "old"},
  };
  for (const Case& c : cases) {
    Configuration config{};
    config.settings.FILESBBS = S("old");
    ApplyKeyLine(config, S(c.line), false);
    EXPECT_EQ(T(config.settings.FILESBBS), c.result) << c.line;
  }
  // Called directly, to give a capacity smaller than the value: "C:\TEMP\" with room for 4
  // characters leaves "C:\T".
  ShortString cut = S("old");
  ApplyTextSetting(cut, 4, S("TMPDIR C:\\TEMP\\"));
  EXPECT_EQ(T(cut), "C:\\T");
}

// A value that is not wholly a number sets 0 and does not keep the former 99; 99 stays only where
// the line does not match the key. The blank after "20 " belongs to the value and spoils it,
// whereas a leading blank inside quotes is accepted. 2147483648 is one more than a signed 32-bit
// number holds, so it gives 0 and does not wrap to a negative.
TEST(ApplyNumberSettingTest, Cases) {
  struct Case {
    std::string line;
    int32_t result;  // the setting starts as 99
  } cases[] = {
      {"DESCPOS 20", 20},
      {"DESCPOS 20 ", 0},
      {"DESCPOS \"20\"", 20},
      {"DESCPOS \" 20\"", 20},
      {"DESCPOS $10", 16},
      {"DESCPOS $ff", 255},
      {"DESCPOS -5", -5},
      {"DESCPOS +7", 7},
      {"descpos 3", 3},
      {"DESCPOS abc", 0},
      {"DESCPOS = 20", 0},
      {"DESCPOS ", 0},
      {"DESCPOS", 99},
      {"DESCPOS 70000", 70000},            // 32 bits in every build
      {"DESCPOS -2147483648", INT32_MIN},
      {"DESCPOS 2147483648", 0},
      {"DESCPOS 99999999999999999999", 0},
      {"DESCPOS 1x", 0},
      {"DESCPOS -", 0},
      {"DESCPOSX 1", 99},
  };
  for (const Case& c : cases) {
    Configuration config{};
    config.settings.DESCPOS = 99;
    ApplyKeyLine(config, S(c.line), false);
    EXPECT_EQ(config.settings.DESCPOS, c.result) << c.line;
  }
}

// Only the very start of the line counts: ";", "#" or two backslashes make it a comment. A blank
// before the ";" makes it content again, a single backslash begins an ordinary path, and an empty
// line is content too, which is why a section can run a pass on an empty path.
TEST(IsContentLineTest, Cases) {
  struct Case {
    std::string line;
    bool content;
  } cases[] = {
      {"", true},          {"C:\\A\\", true},   {";C:\\B\\", false}, {"#C:\\C\\", false},
      {"\\\\SERVER\\D\\", false}, {"\\", true}, {"\\FILES\\", true}, {" ;x", true},
      {";", false},        {"#", false},        {" ", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsContentLine(S(c.line)), c.content) << c.line;
}

// The default of each key as kelmoor.cfg(5) tells it to the sysop: the text after
// "Default" in the key's paragraph (an italic name, a number, or "empty").
std::map<std::string, std::string> ManPageDefaults() {
  // The page is read line by line with two pieces of state: key, the paragraph's key while its
  // default is still sought, and next, set when "Default" stood alone and the name is expected on
  // the following line.
  std::istringstream page(SourceFile("doc/kelmoor.cfg.5"));
  std::map<std::string, std::string> defaults;
  std::string line, key;
  std::smatch word;
  bool next = false;
  while (std::getline(page, line)) {
    // A ".BI" line starts a new paragraph: the key runs from column 4 to the next blank. Resetting
    // next keeps a "Default" at the end of one paragraph from claiming a line of another.
    if (line.rfind(".BI ", 0) == 0) {
      key = line.substr(4, line.find(' ', 4) - 4);
      next = false;
    } else if (!key.empty() && next) {
      // Whether or not the line after "Default" is an ".IR" line, the search for this key ends
      // here. A key whose default is not understood stays out of the map, and the test reports it
      // as having none.
      if (line.rfind(".IR ", 0) == 0) defaults[key] = line.substr(4, line.find(' ', 4) - 4);
      key.clear();
    } else if (!key.empty() && line == "Default") {
      next = true;
    } else if (!key.empty() && std::regex_search(line, word, std::regex("^Default (empty|-?[0-9]+)[.:]"))) {
      // "empty" is stored as an empty string, the form in which an empty text setting is compared.
      // Clearing the key afterwards makes the first default in a paragraph the one that counts.
      defaults[key] = word[1] == "empty" ? "" : std::string(word[1]);
      key.clear();
    }
  }
  return defaults;
}

TEST_F(ConfigTest, DefaultsWithoutConfigurationFileAreTheManPages) {
  // A missing configuration is told through the result alone; the console stays empty and, as the
  // end of the test checks, no file is made.
  EXPECT_NE(ReadConfiguration(run), 0);
  EXPECT_EQ(fake::Console(), "");
  std::map<std::string, std::string> documented = ManPageDefaults();
  // If the page could not be parsed the map would be nearly empty; this stops the test with a
  // clear message before the comparison of single keys.
  ASSERT_GE(documented.size(), 10u) << "kelmoor.cfg(5) not found or not understood";
  std::map<std::string, std::string> program;  // every setting of the key table, as it stands now
  for (int i = 0; i < kKeyCount; ++i) {
    const KeyDefinition& key = kKeys[i];
    // text and number are pointers to members of the settings record, and a key has at most the
    // one that fits its kind. The table keys such as ARCHIVER have neither and so do not enter the
    // map.
    if (key.text) program[key.name] = T(run.settings.*key.text);
    if (key.number) program[key.name] = std::to_string(run.settings.*key.number);
  }
  // Seven text settings, SELFLOG among them, and six number settings. A new setting in the key
  // table must raise this number and needs a default in the manual page.
  ASSERT_EQ(program.size(), 13u);
  for (const auto& setting : program) {
    // The presence check must come before the lookup below: operator[] on a map inserts an empty
    // string for an unknown key, and that would pass for the default of a setting that is empty.
    ASSERT_TRUE(documented.count(setting.first)) << setting.first << " has no default in kelmoor.cfg(5)";
    EXPECT_EQ(setting.second, documented[setting.first]) << setting.first;
  }
  EXPECT_EQ(T(run.settings.ConfigFileName), "kelmoor.cfg");  // the page's own name
  EXPECT_EQ(run.archivers.count + run.dearchivers.count + run.skipLines.count + run.skipFiles.count, 0);
  EXPECT_TRUE(fake::Files().empty());
}

// kelmoor.cfg(5) describes the keys of the table, each once, and no other.
TEST_F(ConfigTest, TheManPageDescribesEveryKeyOfTheTable) {
  std::istringstream page(SourceFile("doc/kelmoor.cfg.5"));
  // Multisets keep repeats, so a key described in two paragraphs counts twice and no longer equals
  // its single entry in the table.
  std::multiset<std::string> described;
  std::string line;
  std::smatch key;
  while (std::getline(page, line))
    if (std::regex_search(line, key, std::regex("^\\.BI ([A-Z]+) \""))) described.insert(key[1]);
  std::multiset<std::string> table;
  for (int i = 0; i < kKeyCount; ++i) table.insert(kKeys[i].name);
  std::multiset<std::string> keys;
  for (const std::string& name : described)
    if (table.count(name)) keys.insert(name);
  EXPECT_EQ(keys, table);
}

// One rule: the first word is the key, a setting's key needs a blank after it.
TEST(KeyOf, OneRuleForEveryKey) {
  // A null key means that the line names none. SELFLOG and the table keys are found when they
  // stand alone, unlike the other settings, for which "FILESBBS" without a blank gives null.
  struct Case { const char* line; const char* key; } cases[] = {
      {"FILESBBS x", "FILESBBS"}, {"  filesbbs x", "FILESBBS"}, {"FILESBBS", nullptr},
      {"FILESBBS ", "FILESBBS"},  {"FILESBBS\tx", nullptr},      {"DESCPOS 1", "DESCPOS"},
      {"DESCPOS", nullptr},       {"SELFLOG", "SELFLOG"},        {"  selflog a.log", "SELFLOG"},
      {"ARCHIVER", "ARCHIVER"},   {"dearchiver a b", "DEARCHIVER"}, {"SKIPLINE", "SKIPLINE"},
      {"SKIPFILEX a", nullptr},   {"jobs 4", "JOBS"},            {"; FILESBBS x", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const KeyDefinition* key = KeyOf(S(c.line));
    // "-" takes the place of a null pointer on both sides, since a std::string must not be built
    // from null.
    EXPECT_EQ(key ? std::string(key->name) : "-", c.key ? c.key : "-") << c.line;
  }
}

// What a configuration holds beyond the built-in defaults, in words: each setting a
// line changed ("KEY=value") and each table entry it added ("KEY+program|ext|template").
std::string ChangesOf(const Configuration& config) {
  // The comparison is by value, not by what was assigned: a line that sets a key to its default,
  // such as "FILESBBS files.bbs", would show no change.
  SettingsRecord defaults;
  DefaultSettings(defaults);
  std::string changes;
  for (int i = 0; i < kKeyCount; ++i) {
    const KeyDefinition& key = kKeys[i];
    // Each piece ends in a blank, so "FILESBBS= " stands for a setting made empty, and a value
    // with trailing blanks is followed by one blank more.
    if (key.text && !(config.settings.*key.text == defaults.*key.text))
      changes += std::string(key.name) + "=" + T(config.settings.*key.text) + " ";
    if (key.number && config.settings.*key.number != defaults.*key.number)
      changes += std::string(key.name) + "=" + std::to_string(config.settings.*key.number) + " ";
  }
  auto table = [&](const char* name, const ArchiverTable& t) {
    for (KInt i = 0; i < t.count; i++)
      changes += std::string(name) + "+" + T(From80(t.entry[i]->program)) + "|" +
                 T(From80(t.entry[i]->extension)) + "|" + T(From80(t.entry[i]->parameterTemplate)) + " ";
  };
  auto list = [&](const char* name, const PatternList& l) {
    for (KInt i = 0; i < l.count; i++) changes += std::string(name) + "+" + T(*l.pattern[i]) + " ";
  };
  // The order is fixed: changed settings as they stand in the key table, then the four tables.
  // Expected strings have to follow it.
  table("ARCHIVER", config.archivers);
  table("DEARCHIVER", config.dearchivers);
  list("SKIPLINE", config.skipLines);
  list("SKIPFILE", config.skipFiles);
  return changes;
}

// One key line on the defaults, written from the key rules: the first word after the
// leading blanks, in any letter case, is the key when it is a key's whole name; a
// setting's key needs a blank after it (a tab is no blank), the others stand alone too;
// the rest of the line is the key's value by its kind, trailing text and all.
TEST(ApplyKeyLineTest, EachFormOfALineDoesWhatTheRulesSay) {
  // 3 characters of drive and root plus 78 make 81, one more than a field of an archiver entry
  // holds.
  const std::string p81 = "C:\\" + std::string(78, 'P');
  // cut tells ApplyKeyLine that the reader had to shorten the line; it matters for archiver lines,
  // which are then refused and add nothing. Fields missing from an archiver line take the text of
  // the last one present: "DEARCHIVER P.EXE ZIP" gives the template "ZIP", and a lone "ARCHIVER"
  // fills all three fields with its own name. SELFLOG keeps its quotes as part of the value, where
  // other text settings drop them.
  struct Case {
    std::string line;
    bool cut;
    KeyLineOutcome outcome;
    std::string changes;
  } cases[] = {
      {"", false, kKeyTaken, ""},
      {"   ", false, kKeyTaken, ""},
      {"; FILESBBS a", false, kKeyTaken, ""},
      {"[BBS2DIZ]", false, kKeyTaken, ""},
      {"UNKNOWN key", false, kKeyTaken, ""},
      // text settings
      {"FILESBBS", false, kKeyTaken, ""},
      {"FILESBBS ", false, kKeyTaken, "FILESBBS= "},
      {"FilesBbs Files.Lst", false, kKeyTaken, "FILESBBS=Files.Lst "},
      {"   filesbbs  a b  ", false, kKeyTaken, "FILESBBS=a b   "},
      {"FILESBBS\tx", false, kKeyTaken, ""},
      {"FILESBBS\t x", false, kKeyTaken, ""},
      {"FILESBBS=x", false, kKeyTaken, ""},
      {"FILESBBSX x", false, kKeyTaken, ""},
      {"FILES x", false, kKeyTaken, ""},
      {"FILESBBS x", true, kKeyTaken, "FILESBBS=x "},  // only a table line minds its cut
      {"DESCNOFOUND \"No description\" here", false, kKeyTaken, "DESCNOFOUND=No description "},
      {"DIZNAME a\"b\"c", false, kKeyTaken, "DIZNAME=b "},
      {"TMPDIR C:\\TMP\\", false, kKeyTaken, "TMPDIR=C:\\TMP\\ "},
      {"TMP C:\\TMP\\", false, kKeyTaken, ""},
      {"TMPNAME x.diz", false, kKeyTaken, "TMPNAME=x.diz "},
      {"fbbstmpname snap.bbs", false, kKeyTaken, "FBBSTMPNAME=snap.bbs "},
      {"FBBSTMPNAME\tsnap.bbs", false, kKeyTaken, ""},
      // number settings
      {"DESCPOS 20", false, kKeyTaken, "DESCPOS=20 "},
      {"DESCPOS 20 more", false, kKeyTaken, "DESCPOS=0 "},
      {"DESCPOS", false, kKeyTaken, ""},
      {"DESC 20", false, kKeyTaken, ""},
      {"MAXDESCLEN 60", false, kKeyTaken, "MAXDESCLEN=60 "},
      {"MAXDESCLINES 7", false, kKeyTaken, "MAXDESCLINES=7 "},
      {"MAXDESCL 7", false, kKeyTaken, ""},
      {"MAXDESC 7", false, kKeyTaken, ""},
      {"  jobs $A", false, kKeyTaken, "JOBS=10 "},
      {"JOBS", false, kKeyTaken, ""},
      {"JOBS ", false, kKeyTaken, "JOBS=0 "},
      {"MAXEXTRACT \"-1\"", false, kKeyTaken, "MAXEXTRACT=-1 "},
      {"TimeLimit 5", false, kKeyTaken, "TIMELIMIT=5 "},
      {"TIMELIMITS 5", false, kKeyTaken, ""},
      // the log
      {"SELFLOG", false, kLogNamed, "SELFLOG=SELFLOG "},
      {"SELFLOG ", false, kLogNamed, "SELFLOG= "},
      {"  selflog  run.log ; note ", false, kLogNamed, "SELFLOG=run.log ; note  "},
      {"SELFLOG \"a b\"", false, kLogNamed, "SELFLOG=\"a b\" "},
      {"SELFLOGS x", false, kKeyTaken, ""},
      {"SELFLOG\tx", false, kKeyTaken, ""},
      // tables
      {"ARCHIVER", false, kKeyTaken, "ARCHIVER+ARCHIVER|ARCHIVER|ARCHIVER "},
      {"ARCHIVER ", false, kKeyTaken, "ARCHIVER+|| "},
      {"archiver P.EXE zip \"a @File\"", false, kKeyTaken, "ARCHIVER+P.EXE|zip|a @File "},
      {"DEARCHIVER P.EXE ZIP", false, kKeyTaken, "DEARCHIVER+P.EXE|ZIP|ZIP "},
      {"  DeArchiver P.EXE", false, kKeyTaken, "DEARCHIVER+P.EXE|P.EXE|P.EXE "},
      {"ARCHIVERS P.EXE ZIP \"x\"", false, kKeyTaken, ""},
      {"ARCH P.EXE ZIP \"x\"", false, kKeyTaken, ""},
      {"EARCHIVER P.EXE ZIP \"x\"", false, kKeyTaken, ""},
      {"ARCHIVER P.EXE ZIP \"x\"", true, kArchiverLineCut, ""},
      {"DEARCHIVER " + p81 + " ZIP \"x\"", false, kArchiverFieldLong, ""},
      {"SKIPLINE", false, kKeyTaken, "SKIPLINE+SKIPLINE "},
      {"SKIPLINE ", false, kKeyTaken, "SKIPLINE+ "},
      {"  skipline Uploaded by a user ", false, kKeyTaken, "SKIPLINE+Uploaded by a user  "},
      {"SKIPFILE \" x\" y", false, kKeyTaken, "SKIPFILE+ x "},
      {"SKIPFILE x", true, kKeyTaken, "SKIPFILE+x "},
      {"SKIP x", false, kKeyTaken, ""},
      {"SKIPFILE\tx", false, kKeyTaken, ""},
  };
  for (const Case& c : cases) {
    fake::Reset();
    Configuration config{};
    // Defaults and empty tables first, so that whatever ChangesOf finds was done by this one line.
    DefaultSettings(config.settings);
    StartTables(config);
    EXPECT_EQ(ApplyKeyLine(config, S(c.line), c.cut), c.outcome) << c.line;
    EXPECT_EQ(ChangesOf(config), c.changes) << c.line;
    // The tables are cleared only after ChangesOf has read their entries, and before the
    // configuration of this case goes out of scope.
    ClearTables(config);
  }
}

TEST_F(ConfigTest, ConfigurationThatIsADirectoryLeavesTheDefaults) {
  // A directory bearing the configuration's name cannot be read as a file; the result is nonzero,
  // as for a missing file, and the defaults stand.
  fake::MakeDirectory("kelmoor.cfg");
  EXPECT_NE(ReadConfiguration(run), 0);
  EXPECT_EQ(T(run.settings.FILESBBS), "files.bbs");
}

TEST_F(ConfigTest, KeyLinesTakeEffect) {
  fake::PutFile("kelmoor.cfg", Lines({
      "; a comment matches no key",
      "FILESBBS",
      "FILESBBS   ",
      "DIZNAME file_id.txt",
      "   TMPDIR C:\\TMP\\  ",
      "filesbbs Files.Lst",
      "DESCNOFOUND \"No description\" here",
      "FBBSTMPNAME\tsnap.bbs",
      "TMPNAME\t found.diz",
      "DESCPOS $10",
      "MAXDESCLEN abc",
      "jobs 8",
      "ARCHIVER C:\\ARC\\PACK.EXE ZIP \"a -ex @File @FDiz\"",
      "  dearchiver C:\\ARC\\UNPACK.EXE zip \"e @File @tmpDir\"",
      "SKIPLINE Uploaded by a user",
      "SKIPFILE README.TXT",
      "SKIPFILE ",
      "UNKNOWN key",
      "\x01\xff\"[",
  }));
  EXPECT_EQ(ReadConfiguration(run), 0);
  // Lines work in order and the last one wins: "FILESBBS   " first makes the setting empty, then
  // "filesbbs Files.Lst" fills it again.
  EXPECT_EQ(T(run.settings.FILESBBS), "Files.Lst");
  EXPECT_EQ(T(run.settings.DIZNAME), "file_id.txt");
  EXPECT_EQ(T(run.settings.TMPDIR), "C:\\TMP\\  ");
  EXPECT_EQ(T(run.settings.DESCNOFOUND), "No description");
  // The tab after the key keeps both this line and the TMPNAME one from matching, so the defaults
  // remain.
  EXPECT_EQ(T(run.settings.FBBSTMPNAME), "falles.bbs");
  EXPECT_EQ(T(run.settings.TMPNAME), "file_id.diz");
  EXPECT_EQ(run.settings.DESCPOS, 16);
  EXPECT_EQ(run.settings.MAXDESCLEN, 0);
  EXPECT_EQ(run.settings.JOBS, 8);
  ASSERT_EQ(run.archivers.count, 1);
  ASSERT_EQ(run.dearchivers.count, 1);
  EXPECT_EQ(T(From80(run.dearchivers.entry[0]->parameterTemplate)), "e @File @tmpDir");
  EXPECT_EQ(run.skipLines.count, 1);
  // "SKIPFILE " with nothing after its blank still adds an entry, an empty pattern beside
  // README.TXT.
  EXPECT_EQ(run.skipFiles.count, 2);
  EXPECT_EQ(fake::Console(), "");  // no section and no SELFLOG: nothing opens the log
  EXPECT_FALSE(fake::HasFile("kelmoor.log"));
}

TEST_F(ConfigTest, SelflogNamesTheLogAndOpensItAtOnce) {
  struct Case {
    std::string line, setting, file;  // file: "" when none can be made
  } cases[] = {
      {"SELFLOG C:\\LOG\\RUN.LOG", "C:\\LOG\\RUN.LOG", "C:\\LOG\\RUN.LOG"},
      {"   selflog C:\\LOG\\RUN.LOG", "C:\\LOG\\RUN.LOG", "C:\\LOG\\RUN.LOG"},
      {"SELFLOG", "SELFLOG", "SELFLOG"},
      {"SELFLOG \"C:\\LOG\\RUN.LOG\"", "\"C:\\LOG\\RUN.LOG\"", ""},
      {"SELFLOG RUN.LOG ; my log", "RUN.LOG ; my log", "RUN.LOG ; my log"},
      {"SELFLOG C:\\MISSING\\RUN.LOG", "C:\\MISSING\\RUN.LOG", ""},
      // the configuration itself would grow with every line read from it
      {"SELFLOG kelmoor.cfg", "kelmoor.cfg", ""},
      {"SELFLOG .\\KELMOOR.CFG", ".\\KELMOOR.CFG", ""},
  };
  for (const Case& c : cases) {
    // The fake files must be gone before each case: the second one names the same log as the first
    // and still expects "Made new log file". Directories and files are therefore put in place
    // after this call, not before the loop.
    FreshRun(run);
    run.log.title = Str("-= kelmoor =- [v0.1.W32]");
    fake::MakeDirectory("C:\\LOG");
    fake::PutFile("kelmoor.cfg", Lines({c.line}));
    ReadConfiguration(run);
    EXPECT_EQ(T(run.settings.SELFLOG), c.setting) << c.line;
    EXPECT_FALSE(fake::HasFile("kelmoor.log")) << c.line;
    // The configuration must come through byte for byte, above all in the cases that name it as
    // the log, once plainly and once by another spelling of the same path.
    EXPECT_EQ(fake::FileBytes("kelmoor.cfg"), Lines({c.line})) << c.line;
    EXPECT_EQ(IsLogOpen(run.log), !c.file.empty()) << c.line;
    if (!c.file.empty()) {
      // Closing comes before the comparison, as the expected bytes include the "End.." line that
      // finishes a log.
      CloseLog(run.log);
      EXPECT_EQ(fake::FileBytes(c.file),
                " 07.03.24 09:05:03  * Made new log file\r\n"
                " 07.03.24 09:05:03 -= kelmoor =- [v0.1.W32]: started..\r\n"
                " 07.03.24 09:05:03 End..\r\n\r\n") << c.line;
    }
  }
}

// A header must be the whole line, in any letter case: one blank before or after it and no section
// opens. A second [BBS2DIZ] only ends the first body, so "C\" after it is a plain line that
// matches no key. Empty lines in a [DIZ2BBS] body each run a pass on an empty path, shown as "D:
// ".
TEST_F(ConfigTest, SectionsRunTheirPassesInOrder) {
  struct Case {
    std::vector<std::string> lines;
    std::string passes;
  } cases[] = {
      {{"[BBS2DIZ]", "A\\", ";C:\\B\\", "#C:\\C\\", "\\\\SERVER\\D\\", "E\\"}, "B:A\\ B:E\\ "},
      {{"[bbs2diz]", "A\\"}, "B:A\\ "},
      {{"[BBS2DIZ] ", "A\\"}, ""},
      {{" [BBS2DIZ]", "A\\"}, ""},
      {{"[BBS2DIZ]", "A\\", "[DIZ2BBS]", "B\\"}, "B:A\\ D:B\\ "},
      {{"[DIZ2BBS]", "B\\", "[BBS2DIZ]", "A\\"}, "D:B\\ "},
      {{"[DIZ2BBS]", "B\\", "[END]", "[BBS2DIZ]", "A\\"}, "D:B\\ B:A\\ "},
      {{"[BBS2DIZ]", "A\\", "[BBS2DIZ]", "C\\"}, "B:A\\ "},
      {{"[DIZ2BBS]", "", "B\\", "", "C\\"}, "D: D:B\\ D: D:C\\ "},
      {{"[DIZ2BBS]", "B\\", "[END]", "A\\", "[diz2bbs]", "C\\"}, "D:B\\ D:C\\ "},
      {{"[BBS2DIZ]"}, ""},
  };
  for (const Case& c : cases) {
    FreshRun(run);
    run.log.title = Str("-= kelmoor =- [v0.1.W32]");
    MakeArea();
    fake::PutFile("kelmoor.cfg", Lines(c.lines));
    // RunGuarded gives -1 when the reading came to its end without stopping the run; a run that
    // stops gives its error code instead, as in the failed read test below.
    ASSERT_EQ(fake::RunGuarded([this] { ReadConfiguration(run); }), -1) << c.lines[0];
    EXPECT_EQ(PassesIn(fake::Console()), c.passes) << c.lines[0] << " ... " << c.lines.back();
  }
}

TEST_F(ConfigTest, SectionOpensTheLogBeforeItsFirstPass) {
  MakeArea();
  fake::PutFile("kelmoor.cfg", Lines({"[DIZ2BBS]", "B\\"}));
  ReadConfiguration(run);
  // No SELFLOG line stands in this file, so it is the section that opened the log, and it is still
  // open after the configuration has been read.
  ASSERT_TRUE(IsLogOpen(run.log));
  const std::string console = fake::Console();
  size_t started = console.find("-= kelmoor =- [v0.1.W32]: started..");
  ASSERT_NE(started, std::string::npos);
  EXPECT_LT(started, console.find(" [-] -> Parsing B\\"));
}

TEST_F(ConfigTest, PassesSeeOnlyTheLinesAboveThem) {
  MakeArea();
  fake::PutFile("kelmoor.cfg", Lines({
      "[DIZ2BBS]", "A\\", "[END]",
      "DEARCHIVER UNPACK.EXE ZIP \"e @File\"",
      "[DIZ2BBS]", "B\\",
      "DEARCHIVER INBODY.EXE ZIP \"x\"",  // a directory line here, not a key
      "C\\",
  }));
  fake::PutFile("UNPACK.EXE", "");
  ReadConfiguration(run);
  std::vector<fake::ProgramRun> runs = fake::Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].program, "UNPACK.EXE");
  EXPECT_EQ(runs[0].parameters, "e B\\X.ZIP");
  EXPECT_EQ(runs[1].parameters, "e C\\X.ZIP");
  // The second DEARCHIVER line stood inside a body, so it was tried as a directory and never
  // reached the table.
  EXPECT_EQ(run.dearchivers.count, 1);
  // the key line in a section names nothing: a missing directory
  EXPECT_EQ(PassesIn(fake::Console()), "D:A\\ D:B\\ ?:DEARCHIVER INBODY.EXE ZIP \"x\"\\ D:C\\ ");
  EXPECT_NE(fake::Console().find("[err] Directory DEARCHIVER INBODY.EXE ZIP \"x\"\\ not found\r\n"),
            std::string::npos);
}

TEST_F(ConfigTest, SingleDirectoryModeReadsSectionsAsKeyLines) {
  MakeArea();
  // A directory given on the command line has to be set before the file is read, as it decides
  // whether headers open sections. Here "[BBS2DIZ]" and "B\" are lines that match no key, and the
  // FILESBBS line between the headers takes effect.
  run.commandLineDirectory = Str("A\\");
  fake::PutFile("kelmoor.cfg", Lines({
      "DESCPOS 20",
      "[BBS2DIZ]", "B\\", "FILESBBS files.lst",
      "[DIZ2BBS]", "C\\", "SKIPFILE X.ZIP",
      "[END]", "MAXDESCLEN 60",
  }));
  ReadConfiguration(run);
  EXPECT_EQ(PassesIn(fake::Console()), "");
  EXPECT_FALSE(IsLogOpen(run.log));
  EXPECT_EQ(run.settings.DESCPOS, 20);
  EXPECT_EQ(T(run.settings.FILESBBS), "files.lst");
  EXPECT_EQ(run.skipFiles.count, 1);
  EXPECT_EQ(run.settings.MAXDESCLEN, 60);
}

TEST_F(ConfigTest, FailedReadOfTheConfigurationStopsTheRun) {
  fake::PutFile("kelmoor.cfg", Lines({"DESCPOS 20", "MAXDESCLEN 60"}));
  // The first read fails, so the run has to stop with the read error and not go on with defaults
  // or half a configuration.
  fake::FailOperation(fake::kRead, 1, kErrRead);
  EXPECT_EQ(fake::RunGuarded([this] { ReadConfiguration(run); }), kErrRead);
}

TEST_F(ConfigTest, LongLinesAreCutAndTheRestSkipped) {
  fake::PutFile("kelmoor.cfg", Lines({
      "FILESBBS " + std::string(300, 'f'),
      "DIZNAME \"" + std::string(250, 'd') + "\" DESCPOS 5",
      "DESCPOS 7",
  }));
  ReadConfiguration(run);
  // The key word and its blank take 9 of the 255 characters, which leaves 246 for the value. In
  // the DIZNAME line the key, blank and opening quote take 9 as well.
  EXPECT_EQ(T(run.settings.FILESBBS), std::string(246, 'f'));
  EXPECT_EQ(T(run.settings.DIZNAME), std::string(246, 'd'));  // its closing quote was cut off
  // The part beyond the cut is dropped, not read as a line of its own; the value comes from the
  // separate third line.
  EXPECT_EQ(run.settings.DESCPOS, 7);
}

// Lines made of key words, quotes, blanks, tabs, signs and stray bytes never
// crash the reader nor stop the run.
TEST_F(ConfigTest, JunkLinesAreTakenWithoutHarm) {
  // The run of 200 letters makes some lines longer than 255 characters. The zero byte is built by
  // count, since a string literal converted to std::string would end at it and add nothing.
  const std::vector<std::string> pieces = {
      "FILESBBS", "DESCNOFOUND", "DIZNAME", "TMPDIR", "TMPNAME", "FBBSTMPNAME", "MAXDESCLEN",
      "DESCPOS", "SELFLOG", "ARCHIVER", "DEARCHIVER", "SKIPLINE", "SKIPFILE", " ", "   ", "\t", "\"",
      "$", "-", "+", "9", "$7fffffff", "2147483648", "[", "]", "(", "@File", ";", "#",
      "\\\\", "\x1a", "\r", "\xff\xa0\xf1", std::string(200, 'z'), std::string(1, '\0')};
  // The seed is fixed and the raw output of mt19937 is set by the C++ standard, so the round
  // number in a failure message is enough to get the same lines again.
  std::mt19937 random(12345);
  for (int round = 0; round < 200; round++) {
    FreshRun(run);
    // With a command line directory the headers open no sections, so the rounds test the handling
    // of key lines and start no passes.
    run.commandLineDirectory = Str("Q\\");
    std::string text;
    for (int line = 0; line < 30; line++) {
      int count = static_cast<int>(random() % 8);
      for (int i = 0; i < count; i++) text += pieces[random() % pieces.size()];
      text += random() % 2 ? "\r\n" : "\n";
    }
    fake::PutFile("kelmoor.cfg", text);
    ASSERT_EQ(fake::RunGuarded([this] { ReadConfiguration(run); }), -1) << round;
    ASSERT_LE(run.archivers.count, kTableCapacity);
  }
}

}  // namespace

// An archiver line whose program, extension or template does not fit in its 80
// characters, or that was cut at 255, is ignored with an error line naming it: cut, it
// would run another program or a template without its end.
TEST_F(ConfigTest, ArchiverLinesThatDoNotFitAreIgnoredWithAnErrorLine) {
  // 7 characters before the filler, 56 of filler and 17 after it make 80, the longest template
  // that fits. The same text with an "X" added, 81 characters, must be refused.
  const std::string t79 = "-o -qq " + std::string(56, 'x') + " @File -d @tmpDir";  // 80 characters
  ASSERT_EQ(t79.size(), 80u);
  // The useful part is 40 characters long; 230 blanks and "; note" bring the line to 276. The cut
  // at 255 removes only blanks and the note, yet the line is still refused, as the reader cannot
  // tell what was lost.
  const std::string cutLine = "DEARCHIVER C:\\UTIL\\UNZIP.EXE zip \"@File\"" + std::string(230, ' ') + "; note";
  fake::PutFile("kelmoor.cfg",
                Lines({"DEARCHIVER C:\\UTIL\\UNZIP.EXE zip \"" + t79 + "\"",
                       "DEARCHIVER C:\\UTIL\\UNZIP.EXE zip \"" + t79 + "X\"",
                       "ARCHIVER C:\\" + std::string(80, 'P') + ".EXE zip \"@File\"",
                       "ARCHIVER C:\\UTIL\\ZIP.EXE " + std::string(81, 'z') + " \"@File\"",
                       cutLine, "ARCHIVER C:\\UTIL\\ZIP.EXE zip \"-j @File @FDiz\""}));
  EXPECT_EQ(fake::RunGuarded([this] { ReadConfiguration(run); }), -1);
  // Only the template of exactly 80 characters gets in. Refused lines do not end the reading: the
  // correct ARCHIVER line at the end of the file is still taken.
  ASSERT_EQ(run.dearchivers.count, 1);
  EXPECT_EQ(T(From80(run.dearchivers.entry[0]->parameterTemplate)), t79);
  ASSERT_EQ(run.archivers.count, 1);
  EXPECT_EQ(T(From80(run.archivers.entry[0]->parameterTemplate)), "-j @File @FDiz");
  const std::string console = fake::Console();
  const std::string field = kStamp + "[err] Field longer than 80 characters, line ignored: ";
  EXPECT_NE(console.find(field + "DEARCHIVER C:\\UTIL\\UNZIP.EXE zip \"" + t79 + "X\"\r\n"), std::string::npos)
      << console;
  EXPECT_NE(console.find(field + "ARCHIVER C:\\PPPP"), std::string::npos) << console;
  EXPECT_NE(console.find(field + "ARCHIVER C:\\UTIL\\ZIP.EXE zzzz"), std::string::npos) << console;
  EXPECT_NE(console.find(kStamp + "[err] Line longer than 255 characters, ignored: DEARCHIVER C:\\UTIL\\UNZIP.EXE zip"),
            std::string::npos) << console;
  // One error for each refused line: long template, long program, long extension and cut line. A
  // line must not be reported twice.
  EXPECT_EQ(Count(console, "[err]"), 4u) << console;
}

// A directory line longer than 255 characters is never worked on cut.
TEST_F(ConfigTest, SectionDirectoryLineTooLongIsLeftAlone) {
  MakeArea();
  // 3 + 270 + 1 = 274 characters, well over the 255 a line can hold.
  const std::string longDir = "C:\\" + std::string(270, 'D') + "\\";
  fake::PutFile("kelmoor.cfg", Lines({"[BBS2DIZ]", longDir, "A\\", "[DIZ2BBS]", longDir}));
  ASSERT_EQ(fake::RunGuarded([this] { ReadConfiguration(run); }), -1);
  // The long line is passed over without ending the section, so "A\" after it still gets its pass.
  EXPECT_EQ(PassesIn(fake::Console()), "B:A\\ ");
  // One error in each section. The second long line is also the last of the file and so is taken
  // once more as a key line, which must not add a third message.
  EXPECT_EQ(Count(fake::Console(), "[err] Path too long, directory left alone: C:\\DDD"), 2u) << fake::Console();
}
