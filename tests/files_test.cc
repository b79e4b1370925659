// files_test.cc — the shared file layer (text and binary files, pending failure) on the fake platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/fake/fake_platform.h"
#include "tests/testutil.h"

namespace {

// Runs the file layer against the fake disk: input is placed with fake::PutFile, and what the
// layer writes is compared through fake::FileBytes. An open reports failure by its result, while
// reads, writes and closes leave theirs in one pending failure shared by all files. TakeFailure
// returns that failure and clears it, and until then reads and writes do nothing. Tests therefore
// take it after each expected failure and check that it is 0 at the end, or a later step would be
// silently skipped.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    fake::MakeDirectory("C:\\FILES");
  }
  void TearDown() override { fake::Reset(); }

  // Every line of a file, read as the core reads lists.
  static std::vector<std::string> Lines(const std::string& path) {
    // Static, so one TextFile serves call after call; AssignText has to bind it to the new path
    // each time.
    static TextFile f;
    AssignText(f, S(path));
    EXPECT_EQ(0, OpenTextForReading(f));
    // The loop below gives up at 100 lines, so an AtEnd that never turned true would fail the
    // comparison and not hang the test.
    std::vector<std::string> lines;
    while (!AtEnd(f) && lines.size() < 100) lines.push_back(T(ReadLine(f)));
    // Taken before the close, so a failure seen here comes from reading.
    EXPECT_EQ(0, TakeFailure());
    CloseText(f);
    return lines;
  }
};

// The 32-bit builds end a line at a LF and drop a CR inside it; the DOS program
// (kCrAloneEndsLine) ends it at a CR, skips one LF after that, and keeps a lone LF.
TEST_F(Files, LineEndsOfEachBuild) {
  // 255 is the longest line ReadLine returns, and 300 goes past it. With 127 characters before it,
  // a line end starts on the last byte of the 128-byte buffer, so in CR LF the LF is the first
  // byte of the next fill.
  const std::string x300(300, 'x'), x255(255, 'x'), x127(127, 'y');
  // For "a\r\r\nb" the 32-bit builds drop both CRs and end the line at the LF, giving "a", "b".
  // The DOS rule ends "a" at the first CR, ends an empty line at the second, skips the LF, and
  // gives "a", "", "b".
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines, dos;  // dos: where a CR alone ends a line
  } cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}, {"one", "two"}},
      {"LF only", "one\ntwo\n", {"one", "two"}, {"one\ntwo\n"}},
      {"last line without end", "one\r\ntwo", {"one", "two"}, {"one", "two"}},
      {"lone CR", "a\rb\r\nc", {"ab", "c"}, {"a", "b", "c"}},
      {"CR CR LF", "a\r\r\nb", {"a", "b"}, {"a", "", "b"}},
      {"LF CR", "a\n\rb", {"a", "b"}, {"a\n", "b"}},
      {"CR LF LF", "a\r\n\nb", {"a", "", "b"}, {"a", "\nb"}},
      {"empty lines", "\r\n\r\nx", {"", "", "x"}, {"", "", "x"}},
      {"empty file", "", {}, {}},
      {"26 in the middle of a line", std::string("ab\x1a" "cd\r\nef"), {"ab"}, {"ab"}},
      {"26 at a line start", std::string("ab\r\n\x1a" "cd\r\n"), {"ab"}, {"ab"}},
      {"26 alone", std::string("\x1a"), {}, {}},
      {"long line cut, rest skipped", x300 + "\r\nnext", {x255, "next"}, {x255, "next"}},
      {"255 characters stay whole", x255 + "\r\n", {x255}, {x255}},
      {"CR LF split by the buffer", x127 + "\r\nz", {x127, "z"}, {x127, "z"}},
      // the buffer holds 128 bytes: what ends or breaks a line on either side of its end
      {"LF last in the buffer", x127 + "\nz", {x127, "z"}, {x127 + "\nz"}},
      {"LF first in the next buffer", x127 + "y\nz", {x127 + "y", "z"}, {x127 + "y\nz"}},
      {"lone CR last in the buffer", x127 + "\rab\r\n", {x127 + "ab"}, {x127, "ab"}},
      {"26 last in the buffer", x127 + "\x1a" "more", {x127}, {x127}},
      {"26 first in the next buffer", x127 + "y\x1a" "more", {x127 + "y"}, {x127 + "y"}},
      {"cut line ending buffers later", std::string(400, 'x') + "\r\nnext", {x255, "next"}, {x255, "next"}},
      {"lines filling buffers exactly", std::string(126, 'a') + "\r\n" + std::string(126, 'b') + "\r\n",
       {std::string(126, 'a'), std::string(126, 'b')}, {std::string(126, 'a'), std::string(126, 'b')}},
  };
  for (const Case& c : cases) {
    fake::PutFile("C:\\FILES\\L.TXT", c.bytes);
    EXPECT_EQ(kCrAloneEndsLine ? c.dos : c.lines, Lines("C:\\FILES\\L.TXT")) << c.what;
  }
}

TEST_F(Files, TheEndOfFileCharacterStaysUnread) {
  fake::PutFile("A.TXT", std::string("ab\x1a\r\nmore\r\n"));
  TextFile f;
  AssignText(f, S("A.TXT"));
  OpenTextForReading(f);
  EXPECT_FALSE(AtEnd(f));
  EXPECT_EQ("ab", T(ReadLine(f)));
  EXPECT_TRUE(AtEnd(f));
  // Reading on at the end gives an empty line and no failure, and does not step over the 26 to the
  // text behind it.
  EXPECT_EQ("", T(ReadLine(f)));
  EXPECT_TRUE(AtEnd(f));
  CloseText(f);
  EXPECT_EQ(0, TakeFailure());
}

TEST_F(Files, WritingUsesCrLfAndCrossesTheBuffer) {
  TextFile f;
  AssignText(f, S("C:\\FILES\\OUT.TXT"));
  CreateEmptyText(f);
  std::string expected;
  for (int i = 0; i < 20; i++) {
    // Lines grow from 6 characters at i = 0 to 140 at i = 19, so line ends fall at varying places
    // in the buffer and the last two lines are longer than 128 bytes.
    std::string line = "line " + std::to_string(i) + std::string(i * 7, '-');
    WriteText(f, S(line));
    WriteLineEnd(f);
    expected += line + "\r\n";
  }
  // Closing writes out what is still buffered, so the bytes can be compared only after it.
  CloseText(f);
  EXPECT_EQ(0, TakeFailure());
  EXPECT_EQ(expected, fake::FileBytes("C:\\FILES\\OUT.TXT"));
  EXPECT_EQ(0, fake::OpenHandles());
}

TEST_F(Files, RewriteEmptiesTheFileOfAnySpelling) {
  fake::PutFile("C:\\FILES\\FILES.BBS", "old\r\n");
  TextFile f;
  AssignText(f, S("c:\\files\\files.bbs"));
  CreateEmptyText(f);
  WriteText(f, S("new"));
  CloseText(f);
  EXPECT_EQ(0, TakeFailure());
  // Names match whatever their case, and the existing entry keeps its spelling: one file remains,
  // still in capitals.
  EXPECT_EQ(std::vector<std::string>{"C:\\FILES\\FILES.BBS"}, fake::Files());
  EXPECT_EQ("new", fake::FileBytes("C:\\FILES\\FILES.BBS"));
}

TEST_F(Files, AppendCutsAtAnEndOfFileCharacterInTheLast128Bytes) {
  // Behind "a\x1a", 127 characters make the 26 the 128th byte from the end, so the text is cut to
  // "a"; 128 characters push it out of reach and it stays in the file.
  const std::string x200(200, 'x'), x127(127, 'x'), x128(128, 'x');
  struct Case {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"no 26", "abc\r\n", "abc\r\nNEW\r\n"},
      {"26 at the end", std::string("abc\r\n\x1a"), "abc\r\nNEW\r\n"},
      {"first 26 counts", std::string("abc\x1a junk \x1a"), "abcNEW\r\n"},
      {"26 beyond the last 128", std::string("a\x1a") + x200, std::string("a\x1a") + x200 + "NEW\r\n"},
      {"26 is the 128th from the end", std::string("a\x1a") + x127, "aNEW\r\n"},
      {"26 is the 129th from the end", std::string("a\x1a") + x128, std::string("a\x1a") + x128 + "NEW\r\n"},
      {"empty file", "", "NEW\r\n"},
  };
  for (const Case& c : cases) {
    fake::PutFile("C:\\FILES\\FILES.BBS", c.before);
    TextFile f;
    AssignText(f, S("C:\\FILES\\files.bbs"));
    OpenTextForAppending(f);
    WriteText(f, S("NEW"));
    WriteLineEnd(f);
    CloseText(f);
    EXPECT_EQ(0, TakeFailure()) << c.what;
    EXPECT_EQ(c.after, fake::FileBytes("C:\\FILES\\FILES.BBS")) << c.what;
  }
}

TEST_F(Files, OpenFailuresAndStateErrors) {
  fake::PutFile("C:\\FILES\\RO.TXT", "x", kAttrReadOnly | kAttrArchive);
  // Holding the open function as a pointer lets one loop check all three ways of opening a text
  // file against the same rules.
  struct Case {
    const char* what;
    ResultCode (*open)(TextFile&);
    const char* name;
    ResultCode code;
  } cases[] = {
      {"read a missing file", OpenTextForReading, "C:\\FILES\\NONE.TXT", 2},
      {"read in a missing directory", OpenTextForReading, "C:\\NONE\\A.TXT", 3},
      {"append to a missing file", OpenTextForAppending, "C:\\FILES\\NONE.TXT", 2},
      {"create in a missing directory", CreateEmptyText, "C:\\NONE\\A.TXT", 3},
      {"create over a read-only file", CreateEmptyText, "C:\\FILES\\RO.TXT", 5},
      {"append to a read-only file", OpenTextForAppending, "C:\\FILES\\RO.TXT", 5},
      {"open a directory", OpenTextForReading, "C:\\FILES", 5},
  };
  for (const Case& c : cases) {
    TextFile f;
    AssignText(f, S(c.name));
    EXPECT_EQ(c.code, c.open(f)) << c.what;
    EXPECT_EQ(kFileClosed, f.mode) << c.what;
    EXPECT_EQ(0, TakeFailure()) << c.what << ": an open's failure is its result only";
    EXPECT_EQ(0, fake::OpenHandles()) << c.what;
  }
  // The refused create must not have emptied the read-only file.
  EXPECT_EQ("x", fake::FileBytes("C:\\FILES\\RO.TXT"));

  static TextFile unbound;  // zero-filled: never bound to a name
  EXPECT_EQ(kErrNotAssigned, OpenTextForReading(unbound));
  TextFile fresh;  // a new file is unbound too
  EXPECT_EQ(kErrNotAssigned, CreateEmptyText(fresh));
  BinaryFile freshBinary;
  EXPECT_EQ(kErrNotAssigned, CreateBinary(freshBinary));
  EXPECT_FALSE(freshBinary.open);
  EXPECT_EQ(0, TakeFailure());

  TextFile f;
  // Bound but not yet open: from here each misuse is followed by TakeFailure, since a failure left
  // pending would keep the next read or write from reporting its own.
  AssignText(f, S("W.TXT"));
  ReadLine(f);
  EXPECT_EQ(kErrNotOpen, TakeFailure());
  CloseText(f);
  EXPECT_EQ(kErrNotOpen, TakeFailure());
  CreateEmptyText(f);
  ReadLine(f);
  EXPECT_EQ(kErrNotOpenForInput, TakeFailure());
  CloseText(f);
  // W.TXT exists by now because CreateEmptyText made it above.
  OpenTextForReading(f);
  WriteText(f, S("x"));
  EXPECT_EQ(kErrNotOpenForOutput, TakeFailure());
  CloseText(f);
  EXPECT_EQ(0, TakeFailure());
}

TEST_F(Files, NothingIsReadOrWrittenWhileAFailureIsPending) {
  fake::PutFile("IN.TXT", "first\r\nsecond\r\n");
  TextFile in, out, unopened, missing;
  AssignText(in, S("IN.TXT"));
  OpenTextForReading(in);
  AssignText(out, S("OUT.TXT"));
  CreateEmptyText(out);
  AssignText(unopened, S("NONE.TXT"));
  CloseText(unopened);  // pending: not open

  // Nothing is consumed by this call: once the failure is taken, the same file still gives
  // "first".
  EXPECT_EQ("", T(ReadLine(in)));
  EXPECT_TRUE(AtEnd(in));  // so no read loop spins while the failure waits
  // Text written now is dropped and not kept for later, so OUT.TXT ends up holding just "kept".
  WriteText(out, S("lost"));
  WriteLineEnd(out);
  ConsoleWrite(S("lost"));
  ConsoleLineEnd();
  EXPECT_EQ("", fake::Console());

  // An open, failing or not, leaves the pending failure as it was.
  AssignText(missing, S("C:\\NONE\\X.TXT"));
  EXPECT_EQ(3, OpenTextForReading(missing));
  TextFile other;
  AssignText(other, S("IN.TXT"));
  EXPECT_EQ(0, OpenTextForReading(other));
  CloseText(other);  // a close that succeeds keeps it too
  // The count starts at this call: the close of other just above is not included, and the next
  // close is the one that fails.
  fake::FailOperation(fake::kClose, 1, 6);
  EXPECT_EQ(0, OpenTextForReading(other));
  CloseText(other);  // a later failing close replaces it
  EXPECT_EQ(6, TakeFailure());
  EXPECT_EQ(0, TakeFailure());

  EXPECT_EQ("first", T(ReadLine(in)));
  WriteText(out, S("kept"));
  ConsoleWrite(S("shown"));
  ConsoleLineEnd();
  CloseText(in);
  CloseText(out);
  EXPECT_EQ(0, TakeFailure());
  EXPECT_EQ("kept", fake::FileBytes("OUT.TXT"));
  EXPECT_EQ("shown\r\n", fake::Console());
}

TEST_F(Files, ReadFaultEndsTheLineAndIsReported) {
  fake::PutFile("IN.TXT", std::string(200, 'r') + "\r\nnext\r\n");
  // The first read fills the buffer with 128 of the 200 characters and the second fails with 30,
  // so ReadLine returns those 128 and leaves 30 pending.
  fake::FailOperation(fake::kRead, 2, 30);
  TextFile f;
  AssignText(f, S("IN.TXT"));
  OpenTextForReading(f);
  EXPECT_EQ(std::string(128, 'r'), T(ReadLine(f)));
  EXPECT_EQ(30, TakeFailure());
  CloseText(f);
}

TEST_F(Files, BinaryCopyInBlocks) {
  // Sizes lie on and around multiples of the 1024-byte block, with 0 for a loop that never runs.
  for (int size : {0, 1, 1023, 1024, 1025, 2048, 5000}) {
    std::string bytes;
    // Stepping by 7 runs through all 256 byte values in the larger sizes, 0 and 26 among them, so
    // a copy that treated 26 as the end of the file would be caught.
    for (int i = 0; i < size; i++) bytes += static_cast<char>((i * 7 + size) & 0xff);
    fake::PutFile("C:\\FILES\\SRC.BIN", bytes);
    // Longer than the 0 and 1 byte sources, so old content left behind by CreateBinary would show
    // in the comparison.
    fake::PutFile("C:\\FILES\\DST.BIN", "older and longer content");
    BinaryFile src, dst;
    AssignBinary(src, S("C:\\FILES\\SRC.BIN"));
    AssignBinary(dst, S("C:\\FILES\\DST.BIN"));
    OpenBinary(src);
    CreateBinary(dst);
    char buffer[1024];
    int rounds = 0;
    while (!AtEndBinary(src)) {
      int n = ReadBlock(src, buffer, sizeof buffer);
      if (n < 1024) EXPECT_TRUE(AtEndBinary(src)) << size;
      WriteBlock(dst, buffer, n);
      rounds++;
    }
    // Rounds are the size divided by 1024, rounded up: 1024 takes 1, 1025 takes 2 and 5000 takes
    // 5.
    EXPECT_EQ((size + 1023) / 1024, rounds) << size;
    EXPECT_EQ(0, ReadBlock(src, buffer, sizeof buffer)) << size;
    CloseBinary(src);
    CloseBinary(dst);
    EXPECT_EQ(0, TakeFailure()) << size;
    EXPECT_EQ(bytes, fake::FileBytes("C:\\FILES\\DST.BIN")) << size;
  }
}

TEST_F(Files, BinaryFailures) {
  fake::PutFile("RO.BIN", "x", kAttrReadOnly);
  BinaryFile f;
  AssignBinary(f, S("RO.BIN"));
  EXPECT_EQ(5, OpenBinary(f));  // read and write access
  AssignBinary(f, S("NONE.BIN"));
  EXPECT_EQ(2, OpenBinary(f));
  char b[4];
  // The failed open left f closed, so the read returns 0 bytes and the reason is found in the
  // pending failure.
  EXPECT_EQ(0, ReadBlock(f, b, 4));
  EXPECT_EQ(kErrNotOpen, TakeFailure());

  AssignBinary(f, S("OUT.BIN"));
  CreateBinary(f);
  // Makes the coming write take fewer bytes than asked; WriteBlock has to notice the short count
  // and report it as kErrWrite.
  fake::ShortenWrite(1, 3);
  WriteBlock(f, "abcdef", 6);
  EXPECT_EQ(kErrWrite, TakeFailure());
  CloseBinary(f);
  EXPECT_EQ(0, TakeFailure());
}

TEST_F(Files, RunErrorWritesOutOpenFilesFirst) {
  TextFile log;
  AssignText(log, S("KELMOOR.LOG"));
  CreateEmptyText(log);
  // The body never closes log, so its line can reach the disk only if the stop itself writes out
  // open files.
  int code = fake::RunGuarded([&] {
    WriteText(log, S("before the stop"));
    WriteLineEnd(log);
    TextFile missing;
    AssignText(missing, S("C:\\NONE\\A"));
    CheckResult(OpenTextForReading(missing));
    ADD_FAILURE() << "CheckResult returned";
  });
  // The code of the stop is the result given to CheckResult, here 3 for the missing directory.
  EXPECT_EQ(3, code);
  EXPECT_EQ(0, TakeFailure());
  EXPECT_EQ("before the stop\r\n", fake::FileBytes("KELMOOR.LOG"));
  EXPECT_EQ("Runtime error 3 at 0000:0000.\r\n", fake::Console());
  // With nothing pending CheckFailure simply returns, so the body ends normally and gives -1.
  EXPECT_EQ(-1, fake::RunGuarded([] { CheckFailure(); }));
}

}  // namespace
