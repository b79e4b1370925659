// listed_fuzz.cc — the snapshot index on any list bytes and names: every share of
// memory answers as the snapshot read line by line through the matcher answers.
#include <string>
#include <vector>

#include "diz2bbs/diz2bbs.h"
#include "fake_platform.h"
#include "fuzz_util.h"
#include "tests/list_rules.h"
#include "tests/testrun.h"

using fuzz::S;

static Run run{};  // the run under test; static, as the fuzzer calls in again and again

// Input: the snapshot's bytes, a NUL, then the names, one a line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> fields = fuzz::Fields(data, size, 2);
  std::vector<std::string> names;
  std::string name;
  for (char c : fields[1]) {
    if (c == '\n') names.push_back(name), name.clear();
    else name += c;
  }
  names.push_back(name);
  if (names.size() > 64) names.resize(64);
  // A name the program holds is 255 characters at most (a walk's or a path's last
  // part): the rule is asked of what the matcher is given.
  for (std::string& n : names)
    if (n.size() > kShortCapacity) n.resize(kShortCapacity);

  FreshRun(run);
  fake::PutFile("falles.bbs", fields[0]);
  std::vector<bool> rule;
  for (const std::string& n : names) rule.push_back(rules::ListNames(fields[0], n));
  const unsigned shares[] = {kIndexBlocks, 0, 2};
  for (unsigned share : shares) {
    ListedNames listed;
    ReadListedNames(listed, S("falles.bbs"), share);
    FUZZ_CHECK(listed.lost == 0);
    for (int round = 0; round < 2; ++round)  // a second round: the scan resumes
      for (size_t i = 0; i < names.size(); ++i) FUZZ_CHECK(NameListed(listed, S(names[i])) == rule[i]);
    DropListedNames(listed);
    FUZZ_CHECK(fake::BlocksHeld() == 0);
    FUZZ_CHECK(fake::OpenHandles() == 0);
  }
  return 0;
}
