// listed_test.cc — the list snapshot read once per pass: the index and the resumed scan
// give the snapshot rule's answer, and a snapshot lost meanwhile never makes listed
// files look new.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/tables.h"
#include "diz2bbs/diz2bbs.h"
#include "fake_platform.h"
#include "log/log.h"
#include "tests/list_rules.h"
#include "tests/pass_fixture.h"
#include "tests/one_file.h"
#include "tests/testutil.h"

namespace {

const std::string kSnapshot = "falles.bbs";

class ListedTest : public PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    Dearchiver("zip", "@File");
    AddPattern(run.skipFiles, S("SKIPFILE files.bbs"));
    run.settings.DESCNOFOUND = S("-");
  }
};

// The shares of memory a pass may give its index: all, none (the scan of the DOS
// build), and so little that the index gives up half way and scans.
const unsigned kShares[] = {kIndexBlocks, 0, 2};

std::vector<bool> Answers(const std::vector<std::string>& names, unsigned share, uint32_t* lines = nullptr) {
  const int held = fake::BlocksHeld();  // the tables'
  ListedNames listed;
  ReadListedNames(listed, S(kSnapshot), share);
  EXPECT_EQ(listed.lost, 0);
  std::vector<bool> answers;
  for (const std::string& name : names) answers.push_back(NameListed(listed, S(name)));
  if (lines) *lines = listed.linesRead;
  DropListedNames(listed);
  EXPECT_EQ(fake::BlocksHeld(), held);
  EXPECT_EQ(fake::OpenHandles(), 0);
  return answers;
}

TEST_F(ListedTest, WhatTheSnapshotListsInEveryShare) {
  struct Case {
    std::string snapshot, name;
    bool listed;
  } cases[] = {
      {"FOO.ZIP  desc\r\n", "foo.zip", true},
      {"FOO.ZIP\r\n", "FOO.ZIP", true},
      {"FOO.ZIPX  desc\r\n", "FOO.ZIP", false},
      {"FOO.ZIP  desc\r\n", "FOO.ZI", false},
      {"BAR.ZIP  FOO.ZIP\r\n", "FOO.ZIP", false},
      {"\r\n" + B(5) + "\r\n", "FOO.ZIP", false},
      {"MY GAME.ZIP desc\r\n", "my game.zip", true},
      {"MY GAME.ZIP\r\n", "MY GAME.ZIP", true},
      {"MY  GAME.ZIP x\r\n", "MY GAME.ZIP", false},
      {"MY GAME.ZIP x\r\n", "MY  GAME.ZIP", false},
      {"MY GAME.ZIPS x\r\n", "MY GAME.ZIP", false},
      {"MY x\r\n", "MY GAME.ZIP", false},
      {"MY\r\n", "MY GAME.ZIP", false},
      {"MY GAME.ZIP x\r\n", "MY", true},
      {"\x8f\xe0\xa8.ZIP x\r\n", "\xaf\xe0\xa8.zip", true},
      {"BAR.ZIP\r\n\x1a" "FOO.ZIP\r\n", "FOO.ZIP", false},
      {"\tFOO.ZIP\r\n", "FOO.ZIP", false},
      {"FOO.ZIP\tdesc\r\n", "FOO.ZIP", false},
      {"FOO.ZIP\tdesc\r\n", "FOO.ZIP\tDESC", true},
      {std::string(3000, 'x') + "\r\nFOO.ZIP\r\n", "FOO.ZIP", true},
      // A LF alone ends a line in the 32-bit builds, a CR alone in the DOS program.
      {"FOO.ZIP\n", "FOO.ZIP", kCrAloneEndsLine == 0},
      {"BAR.ZIP\rFOO.ZIP\r", "FOO.ZIP", kCrAloneEndsLine != 0},
      {"A.ZIP x\r\n", "", false},
  };
  for (const Case& c : cases) {
    fake::PutFile(kSnapshot, c.snapshot);
    for (unsigned share : kShares)
      EXPECT_EQ(Answers({c.name}, share)[0], c.listed) << c.snapshot.substr(0, 40) << " share " << share;
  }
}

// Random snapshots and names, looked up in random order and more than once: every share
// answers as the snapshot rule read line by line answers.
TEST_F(ListedTest, IndexAndScanAnswerAsTheRule) {
  std::mt19937 random(12);
  const std::vector<std::string> words = {"A.ZIP", "a.zip", "MY", "my", "GAME.ZIP", "\x8f\xe0\xa8.ZIP",
                                          "\xaf\xe0\xa8.zip", "X\tY", "B", "desc", "[12]", "-"};
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  auto text = [&](int most) {
    std::string t;
    for (int n = 1 + random() % most; n > 0; --n) t += (t.empty() ? "" : B(1 + random() % 2)) + pick(words);
    return t;
  };
  for (int round = 0; round < 300; ++round) {
    std::string snapshot;
    int lines = round % 50 == 0 ? 3000 : 1 + random() % 12;  // now and then one too big for 2 blocks
    for (int i = 0; i < lines; ++i) {
      snapshot += B(random() % 5 == 0 ? 1 + random() % 3 : 0);
      snapshot += lines > 100 ? "N" + std::to_string(i) + ".ZIP " + text(2) : text(4);
      snapshot += random() % 4 == 0 ? "\n" : "\r\n";
    }
    if (random() % 10 == 0) snapshot += "\x1a" "A.ZIP\r\n";
    fake::PutFile(kSnapshot, snapshot);
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
      std::string name = random() % 6 == 0 ? B(1) : "";
      names.push_back(name + text(3));
    }
    if (lines > 100) names.push_back("N" + std::to_string(random() % lines) + ".ZIP");
    names.push_back(names[0]);
    std::vector<bool> rule;
    for (const std::string& name : names) rule.push_back(rules::ListNames(snapshot, name));
    for (unsigned share : kShares) {
      std::vector<bool> got = Answers(names, share);
      for (size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(got[i], rule[i]) << "share " << share << " name [" << names[i] << "] in\n" << snapshot;
    }
  }
}

// The snapshot lines a pass reads: the index reads each once at the start; the scan
// of the DOS build reads a list in the directory's order once over, and every line
// once for a name that is not listed.
TEST_F(ListedTest, LinesReadPerPass) {
  const int entries = 200;
  std::string snapshot;
  std::vector<std::string> inOrder, reversed;
  for (int i = 0; i < entries; ++i) {
    std::string name = "F" + std::to_string(1000 + i) + ".ZIP";
    snapshot += name + B(6) + "first line\r\n" + B(14) + "second line\r\n";
    inOrder.push_back(name);
  }
  reversed.assign(inOrder.rbegin(), inOrder.rend());
  fake::PutFile(kSnapshot, snapshot);
  struct Case {
    const char* what;
    std::vector<std::string> names;
    unsigned share;
    uint32_t lines;
  } cases[] = {
      {"index, in order", inOrder, kIndexBlocks, 2 * entries},
      {"index, new names", {"NEW1.ZIP", "NEW2.ZIP"}, kIndexBlocks, 2 * entries},
      {"scan, in order", inOrder, 0, 2 * entries - 1},
      {"scan, one new name", {"NEW.ZIP"}, 0, 2 * entries},
      {"scan, in order with a new name between", {"F1000.ZIP", "NEW.ZIP", "F1001.ZIP"}, 0, 1 + 2 * entries + 2},
      // each search begins behind the previous match and wraps round to the line before it
      {"scan, reversed", reversed, 0, (2 * entries - 1) + (entries - 1) * (2 * entries - 2)},
  };
  for (const Case& c : cases) {
    if (c.share == kIndexBlocks && kIndexBlocks == 0) continue;  // no index (the DOS program): the scan rows are its rows
    uint32_t lines = 0;
    std::vector<bool> got = Answers(c.names, c.share, &lines);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.names[i][0] == 'F') << c.what << i;
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

// A snapshot removed, emptied or unreadable in the middle of a pass: the files it
// listed at the start stay listed, and none is appended a second time.
TEST_F(ListedTest, SnapshotLostInTheMiddleOfAPass) {
  std::string list;
  for (int i = 0; i < 20; ++i) list += "L" + std::to_string(i) + ".ZIP" + B(10) + "listed\r\n";
  struct Case {
    const char* what;
    std::function<void()> fault;
  } cases[] = {
      {"removed", [] { fake::RemoveFile(kSnapshot); }},
      {"emptied", [] { fake::PutFile(kSnapshot, ""); }},
      {"opens fail", [] { for (int n = 1; n <= 40; ++n) fake::FailOperation(fake::kOpen, n, 5); }},
      {"reads fail", [] { for (int n = 1; n <= 40; ++n) fake::FailOperation(fake::kRead, n, 100); }},
  };
  for (const Case& c : cases) {
    SetUp();
    fake::PutFile(kList, list);
    fake::PutFile("C:\\FILES\\NEW.ZIP", "PK");  // visited first: its dearchiver strikes
    for (int i = 0; i < 20; ++i) fake::PutFile("C:\\FILES\\L" + std::to_string(i) + ".ZIP", "PK");
    bool struck = false;
    fake::OnRun([&](const std::string&, const std::string&) {
      if (!struck) c.fault();
      struck = true;
      return ResultCode(0);
    });
    int stop = fake::RunGuarded([this] { WholeDiz2BbsPass(run, S("C:\\FILES\\")); });
    const std::string after = fake::FileBytes(kList);
    EXPECT_EQ(after.substr(0, list.size()), list) << c.what;
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(Count(after, "L" + std::to_string(i) + ".ZIP "), 1u) << c.what << " L" << i;
    if (stop == -1) {
      EXPECT_TRUE(struck) << c.what;
      EXPECT_EQ(after, list + "NEW.ZIP       -\r\n") << c.what;
      // The index keeps the names, so every listed file is passed over; the scan of the
      // DOS program (kIndexBlocks 0) notices the loss when it next reads the snapshot,
      // says so, and takes no more files.
      if (kIndexBlocks != 0) EXPECT_EQ(Count(fake::Console(), "already existing"), 20u) << c.what;
      else EXPECT_EQ(Count(fake::Console(), "can't read list snapshot.."), 1u) << c.what;
    }
  }
}

// The scan of the DOS build needs the snapshot again when it wraps round; when it is
// gone then, the file is left alone with an error line and the pass imports nothing more.
TEST_F(ListedTest, ScanThatLosesItsSnapshot) {
  fake::PutFile(kSnapshot, "A.ZIP  a\r\nB.ZIP  b\r\n");
  ListedNames listed;
  ReadListedNames(listed, S(kSnapshot), 0);
  EXPECT_TRUE(NameListed(listed, S("B.ZIP")));
  fake::RemoveFile(kSnapshot);
  EXPECT_TRUE(NameListed(listed, S("A.ZIP")));  // wrapped round: the file is gone
  EXPECT_EQ(listed.lost, 2);
  fake::PutFile("C:\\FILES\\C.ZIP", "PK");
  ImportOne(run, "C:\\FILES\\C.ZIP", &listed);
  EXPECT_EQ(fake::Console(), kStamp + " [-] -> Searching for desc of C.ZIP" + kStamp +
                                 "[err] File falles.bbs not found, can't read list snapshot..\r\n");
  DropListedNames(listed);
  EXPECT_TRUE(fake::Runs().empty());
  EXPECT_FALSE(fake::HasFile(kList));

  // Emptied instead: shorter than the lines read before, it lists nothing any more that
  // can be trusted, so a file is taken as listed, never appended a second time.
  SetUp();
  fake::PutFile(kSnapshot, "A.ZIP  a\r\nB.ZIP  b\r\n");
  ReadListedNames(listed, S(kSnapshot), 0);
  EXPECT_TRUE(NameListed(listed, S("B.ZIP")));
  fake::PutFile(kSnapshot, "");
  EXPECT_TRUE(NameListed(listed, S("A.ZIP")));
  EXPECT_NE(listed.lost, 0);
  DropListedNames(listed);

  // The same at the start of a pass: nothing is imported in that directory.
  SetUp();
  fake::PutFile(kList, "A.ZIP  a\r\n");
  fake::PutFile("C:\\FILES\\A.ZIP", "PK");
  fake::PutFile("C:\\FILES\\B.ZIP", "PK");
  fake::FailOperation(fake::kOpen, 2, 5);  // the list's, then the snapshot's for reading
  WholeDiz2BbsPass(run, S("C:\\FILES\\"));
  EXPECT_EQ(fake::Console(), kStamp + " [-] -> Parsing C:\\FILES\\\r\n" + kStamp +
                                 "[err] Access to file falles.bbs denied, can't read list snapshot..\r\n");
  EXPECT_TRUE(fake::Runs().empty());
  EXPECT_EQ(fake::FileBytes(kList), "A.ZIP  a\r\n");
  EXPECT_FALSE(fake::HasFile(kSnapshot));
}

}  // namespace
