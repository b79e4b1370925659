// layer_contract.h — one table of what every platform layer answers for searches and their
// codes, run by the fake's, the POSIX layer's and the OS/2 layer's tests on an area each makes.
#ifndef KELMOOR_TESTS_LAYER_CONTRACT_H
#define KELMOOR_TESTS_LAYER_CONTRACT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/testutil.h"

namespace contract {

enum Kind { kFile, kHidden, kReadOnly, kDirectory };

// The area: each harness makes these entries in its directory AREA (hidden: the
// layer's own way, a leading dot where the system has no attribute for it).
struct AreaEntry { const char* name; Kind kind; };
const AreaEntry kArea[] = {
    {"A.ZIP", kFile}, {"README", kFile}, {".HIDDEN", kHidden}, {"RO.TXT", kReadOnly}, {"SUB", kDirectory},
};

enum Answer { kFound, kNoMatch, kNoPath };  // kNoMatch: 2, or 18 on the DOS family

// What a whole search gives: the names, in any order and letter case, and how the
// first step answers. Patterns are relative to AREA, with "\" between parts.
struct SearchCase { std::string pattern; int mask; std::set<std::string> names; Answer first; };
inline const std::vector<SearchCase>& Searches() {
  static const std::vector<SearchCase> cases = {
      {"*.*", 32, {"A.ZIP", "README", "RO.TXT"}, kFound},        // ordinary files, read-only too
      {"*.*", 63, {"A.ZIP", "README", "RO.TXT", ".HIDDEN", "SUB"}, kFound},
      {"*.zip", 32, {"A.ZIP"}, kFound},                          // letter case is no matter
      {"?.ZIP", 32, {"A.ZIP"}, kFound},
      {"README.*", 32, {"README"}, kFound},                      // "X.*" takes a name without a dot
      {"a.zip", 32, {"A.ZIP"}, kFound},                          // an exact name
      {".hidden", 32, {}, kNoMatch},                             // hidden: only with its bit
      {".hidden", 63, {".HIDDEN"}, kFound},
      {"SUB", 32, {}, kNoMatch},                                 // a directory: only with its bit
      {"SUB", 63, {"SUB"}, kFound},
      {"SUB\\*.*", 32, {}, kNoMatch},                            // nothing there
      {"*.ARJ", 63, {}, kNoMatch},
      {std::string(120, '*') + "Q", 63, {}, kNoMatch},           // many stars, answered at once
      {"NONE\\*.*", 63, {}, kNoPath},
      {"NONE\\A.ZIP", 63, {}, kNoPath},
  };
  return cases;
}

inline std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}

inline Answer AnswerOf(ResultCode code) {
  if (code == 0) return kFound;
  return code == kErrFileNotFound || code == kErrNoMoreFiles ? kNoMatch : kNoPath;
}

// Runs the table; path turns a pattern relative to AREA into the layer's own path.
inline void RunSearches(const std::function<std::string(const std::string&)>& path) {
  for (const SearchCase& c : Searches()) {
    SCOPED_TRACE(c.pattern.substr(0, 20) + " mask " + std::to_string(c.mask));
    SearchState s;
    ResultCode first = FindFirstEntry(S(path(c.pattern)), c.mask, s);
    EXPECT_EQ(AnswerOf(first), c.first) << "code " << first;
    if (first == kErrPathNotFound) EXPECT_EQ(c.first, kNoPath);
    std::set<std::string> names;
    for (ResultCode r = first; r == 0; r = FindNextEntry(s)) {
      names.insert(Upper(T(s.name)));
      if (Upper(T(s.name)) == "SUB") EXPECT_TRUE(s.attribute & kAttrDirectory);
      if (Upper(T(s.name)) == ".HIDDEN") EXPECT_TRUE(s.attribute & kAttrHidden);
      if (Upper(T(s.name)) == "A.ZIP") EXPECT_EQ(s.attribute & (kAttrDirectory | kAttrHidden | kAttrSystem), 0);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_NE(FindNextEntry(s), 0);  // ended stays ended
    EndSearch(s);
    EndSearch(s);                    // and a second end is harmless
  }
}

// Searches inside a search, one of them ended after its first step, never disturb it.
inline void RunNestedSearches(const std::function<std::string(const std::string&)>& path) {
  std::multiset<std::string> pairs;
  SearchState outer;
  for (ResultCode r = FindFirstEntry(S(path("*.*")), 32, outer); r == 0; r = FindNextEntry(outer)) {
    SearchState inner, early;
    for (ResultCode q = FindFirstEntry(S(path("*.*")), 32, inner); q == 0; q = FindNextEntry(inner))
      pairs.insert(Upper(T(outer.name)) + "+" + Upper(T(inner.name)));
    EndSearch(inner);
    EXPECT_EQ(0, FindFirstEntry(S(path("*.*")), 63, early));
    EndSearch(early);
  }
  EndSearch(outer);
  EXPECT_EQ(pairs.size(), 9u);
  EXPECT_EQ(pairs.count("RO.TXT+A.ZIP"), 1u);
}

}  // namespace contract

#endif
