// testutil.h — helpers the unit and fuzz tests share: text conversions, log text, the real lists, the Windows argument split, a scratch directory fixture.
#ifndef KELMOOR_TESTS_TESTUTIL_H
#define KELMOOR_TESTS_TESTUTIL_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "text/arguments.h"
#include "text/shortstr.h"

// A ShortString from a std::string (cut at the capacity), and back.
inline ShortString S(const std::string& s) {
  ShortString r;
  r.len = static_cast<unsigned char>(s.size() > kShortCapacity ? kShortCapacity : s.size());
  std::memcpy(r.ch, s.data(), r.len);
  return r;
}
inline std::string T(const ShortString& s) { return std::string(s.ch, s.len); }

// An argument list from texts, and back.
inline ArgumentList Args(const std::vector<std::string>& texts) {
  ArgumentList list;
  ClearArguments(list);
  for (const std::string& text : texts) EXPECT_TRUE(AddArgument(list, S(text))) << text;
  return list;
}
inline std::vector<std::string> Texts(const ArgumentList& list) {
  std::vector<std::string> texts;
  for (int i = 1; i <= list.count; ++i) texts.push_back(T(Argument(list, i)));
  return texts;
}

// A run of count blanks.
inline std::string B(int count) { return std::string(static_cast<size_t>(count), ' '); }

// How often part occurs in text (overlapping occurrences counted).
inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The time stamp every log line gets from the fake platform's clock.
const std::string kStamp = " 07.03.24 09:05:03 ";

// The core tests run twice on the fake: with the fake's own build facts, and with the
// DOS program's (the dos.* tests: platform/dos/kelcfg.h). A case whose expected bytes
// differ between them names the fact it depends on (kCrAloneEndsLine, kRunsMeet,
// sizeof(KInt), ...) and gives each build's bytes, written from the rules.
// The banner the driver writes: the DOS program's tag, or the fake's Win32 one.
const std::string kProgramBanner =
    std::string(KEL_TAG) == "DOS" ? "-= kelmoor =- [v0.1.DOS]" : "-= kelmoor =- [v0.1.W32]";

// The lines, each ended by CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The passes a run made, from the log lines they write: "B:" for BBS2DIZ
// (" [-] -> searching for desc of ") and "D:" for DIZ2BBS (" [-] -> Searching
// for desc of "), each followed by the directory of its " [-] -> Parsing " line.
inline std::string PassesIn(const std::string& output) {
  const std::string parsing = " [-] -> Parsing ", searching = "earching for desc of ";
  std::string passes;
  size_t at = 0;
  while ((at = output.find(parsing, at)) != std::string::npos) {
    size_t end = output.find("\r\n", at);
    std::string directory = output.substr(at + parsing.size(), end - at - parsing.size());
    size_t next = output.find(parsing, end);
    size_t seen = output.find(searching, end);
    char kind = '?';
    if (seen != std::string::npos && seen < next) kind = output[seen - 1] == 's' ? 'B' : 'D';
    passes += std::string(1, kind) + ":" + directory + " ";
    at = end;
  }
  return passes;
}

// A file of the source tree (path from its top), "" when it cannot be read.
inline std::string SourceFile(const std::string& path) {
  std::string here = __FILE__;  // .../tests/testutil.h
  std::string top = here.substr(0, here.rfind('/'));
  top = top.substr(0, top.rfind('/'));
  std::ifstream in(top + "/" + path, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  return bytes.str();
}

// Log or console text with the time stamp taken off every stamped line, whatever
// the date and time: " dd.mm.yy hh:mm:ss " at a line's start.
inline std::string Unstamped(const std::string& text) {
  auto stampAt = [&](size_t at) {
    const char* shape = " 00.00.00 00:00:00 ";
    for (size_t i = 0; shape[i]; ++i) {
      if (at + i >= text.size()) return false;
      char c = text[at + i];
      if (shape[i] == '0' ? !(c >= '0' && c <= '9') : c != shape[i]) return false;
    }
    return true;
  };
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    if (stampAt(at)) at += 19;
    size_t end = text.find("\r\n", at);
    end = end == std::string::npos ? text.size() : end + 2;
    out += text.substr(at, end - at);
    at = end;
  }
  return out;
}

// The real lists of the 1990s kept beside the sources (tests/data/real-lists) or in
// the folder named by KEL_REAL_LISTS.
inline std::string RealList(const std::string& name) {
  std::vector<std::string> places;
  if (const char* dir = std::getenv("KEL_REAL_LISTS")) places.push_back(dir);
  std::string here = __FILE__;
  places.push_back(here.substr(0, here.rfind('/')) + "/data/real-lists");
  for (const std::string& dir : places) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    if (in) {
      std::ostringstream bytes;
      bytes << in.rdbuf();
      return bytes.str();
    }
  }
  ADD_FAILURE() << "real list " << name << " not found (tests/data/real-lists or KEL_REAL_LISTS)";
  return "";
}

// A command line split into arguments as the Windows C runtime splits it:
// blanks and tabs separate; a double quote opens or closes a quoted stretch;
// inside one, two double quotes give one and the stretch goes on; before a
// double quote 2n backslashes give n (the quote then counts as above) and
// 2n+1 give n and a literal quote; other backslashes are plain.
inline std::vector<std::string> SplitArguments(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0, n = line.size();
  for (;;) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) return args;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      size_t slashes = 0;
      while (i < n && line[i] == '\\') ++slashes, ++i;
      if (i < n && line[i] == '"') {
        arg.append(slashes / 2, '\\');
        if (slashes % 2) {
          arg += '"';
        } else if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(slashes, '\\');
        if (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    args.push_back(arg);
  }
}

// Where the tests make their scratch directories: $TMPDIR when it is set (a test run
// that owns one sees everything left there), else /tmp.
inline std::string TempRoot() {
  const char* t = std::getenv("TMPDIR");
  std::string root = t && t[0] == '/' ? t : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// A scratch directory made from the mkdtemp template name ("name.XXXXXX") in
// TempRoot(), the current one while a test runs; its OS/2 name is Z:\tmp\...
class ScratchDirTest : public ::testing::Test {
 protected:
  explicit ScratchDirTest(const char* name) : tmpl_(TempRoot() + "/" + name) {}

  void SetUp() override {
    std::vector<char> tmpl(tmpl_.begin(), tmpl_.end());
    tmpl.push_back('\0');
    dir_ = mkdtemp(tmpl.data());
    getcwd(old_, sizeof old_);
    chdir(dir_.c_str());
    os2_ = "Z:" + dir_;
    for (char& c : os2_) if (c == '/') c = '\\';
  }
  void TearDown() override {
    chdir(old_);
    system(("chmod -R u+w " + dir_ + " && rm -rf " + dir_).c_str());
  }
  void Put(const std::string& rel, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream(dir_ + "/" + rel, std::ios::binary) << bytes;
    chmod((dir_ + "/" + rel).c_str(), mode);
  }
  std::string Read(const std::string& rel) {
    std::ifstream in(dir_ + "/" + rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Os2(const std::string& rel) { return os2_ + "\\" + rel; }

  std::string dir_, os2_;
  char old_[4096];

 private:
  std::string tmpl_;
};

#endif  // KELMOOR_TESTS_TESTUTIL_H
