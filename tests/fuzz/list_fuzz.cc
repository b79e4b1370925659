// list_fuzz.cc — DIZ2BBS over any list bytes, file names and FILE_ID.DIZ bytes: a
// second pass appends nothing, BBS2DIZ reads every new entry back as the description
// file it came from, and its lookup through the list's index answers as the read from
// the list's start.
#include <map>
#include <string>
#include <vector>

#include "bbs2diz/bbs2diz.h"
#include "config/settings.h"
#include "config/tables.h"
#include "diz2bbs/diz2bbs.h"
#include "fake_platform.h"
#include "tests/testrun.h"
#include "fuzz_util.h"
#include "tests/list_rules.h"
#include "log/log.h"

static Run run{};  // the run under test; static, as the fuzzer calls in again and again

using fuzz::S;

namespace {

const std::string kDir = "C:\\FILES\\";
const std::string kNone = "\x01";  // no description file is extracted

// The archive's description file as the list gives its entry, through lookup.
void Described(const std::string& name, ListLookup& lookup) {
  ArchiveUpdate update;
  StartUpdate(update, S(kDir + name));
  CollectDescription(run, update, lookup);
  WriteDescriptionFile(run, update, run.settings.DIZNAME);
}

// The same with the list read from its start.
void UpdateFromStart(const std::string& name) {
  Places places = TmpDirPlaces(run.settings);
  places.list = S(kDir + "files.bbs");
  ListLookup lookup;
  StartListLookup(lookup, run, places);
  lookup.state = kLookupFromStart;
  Described(name, lookup);
  DropListLookup(lookup);
}

// What BBS2DIZ writes for a file whose entry was made from diz (layout: the name
// padded to 15 columns and the first line; 14 blanks and at most 240 characters of
// each later line; a line holds 255; reading takes continuation text from column 14).
std::string ReadBack(const std::string& name, const std::string& diz) {
  std::vector<std::string> lines;
  if (diz == kNone) {
    lines.push_back("-");
  } else {
    std::vector<std::string> d = rules::TextLines(diz);
    std::string padded = name;
    while (padded.size() < 15) padded += ' ';
    if (padded.size() == name.size()) padded += ' ';
    std::string entry = (padded + (d.empty() ? "" : d[0])).substr(0, 255);
    std::string first = entry.substr(name.size());
    first.erase(0, first.find_first_not_of(' ') == std::string::npos ? first.size()
                                                                         : first.find_first_not_of(' '));
    lines.push_back(rules::WithoutCounter(first));
    for (size_t i = 1; i < d.size() && lines.size() < 1024; ++i)
      lines.push_back(rules::WithoutCounter(" " + d[i].substr(0, 240)));
  }
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

bool Plain(const std::string& name) {  // a name a list line can hold as it is
  return name[0] != ' ' && name.find_first_of(std::string("\r\n\x1a*?[", 7)) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> fields = fuzz::Fields(data, size, 9);
  FreshRun(run);
  fake::MakeDirectory("C:\\FILES");
  fake::MakeDirectory("C:\\TMP");
  fake::MakeDirectory("C:\\UTIL");
  fake::PutFile("C:\\UTIL\\UNZIP.EXE", "MZ");
  run.settings.TMPDIR = S("C:\\TMP\\");
  run.settings.DESCNOFOUND = S("-");
  AddPattern(run.skipFiles, S("SKIPFILE files.bbs"));
  AddArchiverEntry(run.dearchivers, S("DEARCHIVER C:\\UTIL\\UNZIP.EXE zip \"-o @File @FDiz -d @tmpDir\""));

  fake::PutFile(kDir + "files.bbs", fields[0]);  // the old list

  // Up to four files: a name without separators or dots, and ".ZIP".
  std::map<std::string, std::string> dizOf;  // by upper-cased name
  std::vector<std::string> names;
  for (size_t f = 1; f + 1 < fields.size(); f += 2) {
    std::string name;
    for (char c : fields[f])
      if (c != '\\' && c != ':' && c != '.' && name.size() < 150) name += c;
    name += ".ZIP";
    if (dizOf.count(rules::Fold866(name)) || rules::Fold866(name) == "FILES.ZIP") continue;
    dizOf[rules::Fold866(name)] = fields[f + 1];
    names.push_back(name);
    fake::PutFile(kDir + name, "PK");
  }
  // The dearchiver extracts the description of the file whose log line is open.
  fake::OnRun([&dizOf](const std::string&, const std::string&) -> ResultCode {
    std::string console = fake::Console();
    size_t start = console.rfind("\r\n");
    std::string open = start == std::string::npos ? console : console.substr(start + 2);
    const std::string mark = kStamp + " [-] -> Searching for desc of ";
    if (open.compare(0, mark.size(), mark) != 0) return 0;
    auto it = dizOf.find(rules::Fold866(open.substr(mark.size())));
    if (it != dizOf.end() && it->second != kNone) fake::PutFile("C:\\TMP\\file_id.diz", it->second);
    return 0;
  });

  FUZZ_CHECK(fake::RunGuarded([] { WholeDiz2BbsPass(run, S(kDir)); }) == -1);
  const std::string first = fake::Console(), after = fake::FileBytes(kDir + "files.bbs");
  fake::ClearConsole();
  FUZZ_CHECK(fake::RunGuarded([] { WholeDiz2BbsPass(run, S(kDir)); }) == -1);
  FUZZ_CHECK(fake::FileBytes(kDir + "files.bbs") == after);  // nothing appended again

  // A list whose text ends before its last 128 bytes leaves the directory alone.
  if (first.find("directory left alone..") != std::string::npos) names.clear();
  for (const std::string& name : names) {
    const std::string line = "Searching for desc of " + name;
    if (!Plain(name)) {
      FUZZ_CHECK(first.find(line) == std::string::npos);  // left alone
      continue;
    }
    FUZZ_CHECK(fake::Console().find(line + " - already existing...") != std::string::npos);
    bool ok = first.find(line + " - ok\r\n") != std::string::npos;
    bool byDefault = first.find(line + " - not found, using default description\r\n") != std::string::npos;
    if (!ok && !byDefault) continue;  // listed before this pass
    const std::string& diz = dizOf[rules::Fold866(name)];
    FUZZ_CHECK(ok == (diz != kNone));
    FUZZ_CHECK(fake::RunGuarded([&name] { UpdateFromStart(name); }) == -1);
    FUZZ_CHECK(fake::FileBytes("file_id.diz") == ReadBack(name, diz));
  }

  // The pass's index of the list as it now stands gives every name what a read from
  // the list's start gives, asked twice.
  Places places = TmpDirPlaces(run.settings);
  places.list = S(kDir + "files.bbs");
  ListLookup lookup;
  StartListLookup(lookup, run, places);
  for (int round = 0; round < 2; ++round)
    for (const std::string& name : names) {
      FUZZ_CHECK(fake::RunGuarded([&name] { UpdateFromStart(name); }) == -1);
      const std::string read = fake::FileBytes("file_id.diz");
      FUZZ_CHECK(fake::RunGuarded([&] { Described(name, lookup); }) == -1);
      FUZZ_CHECK(fake::FileBytes("file_id.diz") == read);
    }
  DropListLookup(lookup);
  FreshRun(run);  // gives back every block (leaks show under the sanitizer)
  return 0;
}
