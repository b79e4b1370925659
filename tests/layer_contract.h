// layer_contract.h — one table of what every platform layer answers (searches, opens, erases,
// program starts and their codes, scratch directories), run on an area each harness makes: the fake's, the POSIX
// layer's and the OS/2 layer's GoogleTest tests, and KELLAYER.EXE under wine (no GoogleTest).
#ifndef KELMOOR_TESTS_LAYER_CONTRACT_H
#define KELMOOR_TESTS_LAYER_CONTRACT_H

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sys.h"

namespace contract {

enum Kind { kFile, kHidden, kReadOnly, kDirectory };

// The area: each harness makes these entries in its directory AREA (hidden: the
// layer's own way, a leading dot where the system has no attribute for it).
struct AreaEntry { const char* name; Kind kind; };
const AreaEntry kArea[] = {
    {"A.ZIP", kFile}, {"README", kFile}, {".HIDDEN", kHidden}, {"RO.TXT", kReadOnly}, {"SUB", kDirectory},
};

// What a harness hands the table: how a pattern relative to AREA (with "\" between
// parts) becomes the layer's own path, and what a read-only file refuses there: writes
// (not to root on POSIX, whom the mode bits do not bind), erasing (only where read-only
// is an attribute of the file, the DOS family; on POSIX erasing is the directory's matter).
struct Harness {
  std::function<std::string(const std::string&)> path;
  bool readOnlyRefusesWrites;
  bool readOnlyRefusesErasing;
};

// Each broken promise as one line; checks counts them all, kept or broken.
struct Findings {
  int checks = 0;
  std::vector<std::string> failures;
  void Expect(bool kept, const std::string& what) {
    ++checks;
    if (!kept) failures.push_back(what);
  }
};

inline ShortString Short(const std::string& s) {
  ShortString r;
  r.len = static_cast<unsigned char>(std::min<size_t>(s.size(), kShortCapacity));
  std::copy(s.begin(), s.begin() + r.len, r.ch);
  return r;
}
inline std::string Upper(const ShortString& name) {
  std::string s(name.ch, name.len);
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}
inline std::string Listed(const std::set<std::string>& names) {
  std::string s = "{";
  for (const std::string& n : names) s += (s.size() > 1 ? " " : "") + n;
  return s + "}";
}
inline std::string Code(ResultCode code) { return std::to_string(static_cast<long>(code)); }

// ---- searches ---------------------------------------------------------------------

enum Answer { kFound, kNoMatch, kNoPath };  // kNoMatch: 2, or 18 on the DOS family

inline Answer AnswerOf(ResultCode code) {
  if (code == 0) return kFound;
  return code == kErrFileNotFound || code == kErrNoMoreFiles ? kNoMatch : kNoPath;
}

// What a whole search gives: the names, in any order and letter case, and how the
// first step answers.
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

inline void RunSearches(const Harness& h, Findings& f) {
  for (const SearchCase& c : Searches()) {
    const std::string what = "search " + c.pattern.substr(0, 20) + " mask " + std::to_string(c.mask) + ": ";
    SearchState s;
    ResultCode first = FindFirstEntry(Short(h.path(c.pattern)), c.mask, s);
    f.Expect(AnswerOf(first) == c.first, what + "first step gives code " + Code(first));
    std::set<std::string> names;
    for (ResultCode r = first; r == 0; r = FindNextEntry(s)) {
      const std::string name = Upper(s.name);
      names.insert(name);
      if (name == "SUB") f.Expect(s.attribute & kAttrDirectory, what + "SUB without its directory bit");
      if (name == ".HIDDEN") f.Expect(s.attribute & kAttrHidden, what + ".HIDDEN without its hidden bit");
      if (name == "A.ZIP")
        f.Expect((s.attribute & (kAttrDirectory | kAttrHidden | kAttrSystem)) == 0,
                 what + "A.ZIP with attribute " + std::to_string(s.attribute));
    }
    f.Expect(names == c.names, what + "found " + Listed(names) + ", not " + Listed(c.names));
    f.Expect(FindNextEntry(s) != 0, what + "a step after the end found more");  // ended stays ended
    EndSearch(s);
    EndSearch(s);  // and a second end is harmless
  }
}

// Searches inside a search, one of them ended after its first step, never disturb it.
inline void RunNestedSearches(const Harness& h, Findings& f) {
  std::multiset<std::string> pairs;
  SearchState outer;
  for (ResultCode r = FindFirstEntry(Short(h.path("*.*")), 32, outer); r == 0; r = FindNextEntry(outer)) {
    SearchState inner, early;
    for (ResultCode q = FindFirstEntry(Short(h.path("*.*")), 32, inner); q == 0; q = FindNextEntry(inner))
      pairs.insert(Upper(outer.name) + "+" + Upper(inner.name));
    EndSearch(inner);
    f.Expect(FindFirstEntry(Short(h.path("*.*")), 63, early) == 0, "nested: a search stopped early found nothing");
    EndSearch(early);
  }
  EndSearch(outer);
  f.Expect(pairs.size() == 9u, "nested: " + std::to_string(pairs.size()) + " pairs, not 9");
  f.Expect(pairs.count("RO.TXT+A.ZIP") == 1u, "nested: RO.TXT+A.ZIP not found once");
}

// ---- opens, erases and program starts -----------------------------------------------

// A case that needs a read-only file to refuse something runs only where it does.
enum Needs { kAny, kNoWrites, kNoErasing };

struct OpenCase { const char* what; const char* path; int how; ResultCode code; Needs needs; };
const OpenCase kOpens[] = {
    {"a file in another letter case", "a.zip", kSysRead, 0, kAny},
    {"a read-only file for reading", "RO.TXT", kSysRead, 0, kAny},
    {"a missing file", "NONE.TXT", kSysRead, kErrFileNotFound, kAny},
    {"a missing file for update", "NONE.TXT", kSysUpdate, kErrFileNotFound, kAny},
    {"in a missing directory", "NONE\\A.ZIP", kSysRead, kErrPathNotFound, kAny},
    {"created in a missing directory", "NONE\\A.ZIP", kSysCreate, kErrPathNotFound, kAny},
    {"a directory", "SUB", kSysRead, kErrAccessDenied, kAny},
    {"a directory for update", "SUB", kSysUpdate, kErrAccessDenied, kAny},
    {"a directory created over", "SUB", kSysCreate, kErrAccessDenied, kAny},
    {"created new where a file is", "A.ZIP", kSysCreateNew, kErrAccessDenied, kAny},
    {"a read-only file for update", "RO.TXT", kSysUpdate, kErrAccessDenied, kNoWrites},
    {"a read-only file created over", "RO.TXT", kSysCreate, kErrAccessDenied, kNoWrites},
};

// Erased in this order; the last one goes, the others stay.
struct EraseCase { const char* what; const char* path; ResultCode code; Needs needs; };
const EraseCase kErases[] = {
    {"a directory", "SUB", kErrAccessDenied, kAny},
    {"a missing file", "NONE.TXT", kErrFileNotFound, kAny},
    {"in a missing directory", "NONE\\A.ZIP", kErrPathNotFound, kAny},
    {"a read-only file", "RO.TXT", kErrAccessDenied, kNoErasing},
    {"a file in another letter case", "readme", 0, kAny},
};

// RunProgram and StartProgram answer alike, and a child that never started is not waited
// for. A layer that makes its starts beside the caller's work may answer only later,
// with the child's end.
struct StartCase { const char* what; const char* path; ResultCode code; };
const StartCase kStarts[] = {
    {"a missing program", "NONE.EXE", kErrFileNotFound},
    {"in a missing directory", "NONE\\UNZIP.EXE", kErrPathNotFound},
    {"a directory", "SUB", kErrAccessDenied},
};

inline bool Runs(const Harness& h, Needs needs) {
  return needs == kAny || (needs == kNoWrites ? h.readOnlyRefusesWrites : h.readOnlyRefusesErasing);
}

inline void RunOpens(const Harness& h, Findings& f) {
  for (const OpenCase& c : kOpens) {
    if (!Runs(h, c.needs)) continue;
    SysHandle handle;
    ResultCode r = SysOpen(Short(h.path(c.path)), c.how, handle);
    f.Expect(r == c.code, std::string("open ") + c.what + ": code " + Code(r) + ", not " + Code(c.code));
    if (r == 0) SysClose(handle);
  }
}

inline void RunErases(const Harness& h, Findings& f) {
  for (const EraseCase& c : kErases) {
    if (!Runs(h, c.needs)) continue;
    ResultCode r = EraseFile(Short(h.path(c.path)));
    f.Expect(r == c.code, std::string("erase ") + c.what + ": code " + Code(r) + ", not " + Code(c.code));
  }
  std::set<std::string> left;
  SearchState s;
  for (ResultCode r = FindFirstEntry(Short(h.path("*.*")), 63, s); r == 0; r = FindNextEntry(s))
    left.insert(Upper(s.name));
  EndSearch(s);
  const std::set<std::string> kept = {"A.ZIP", ".HIDDEN", "RO.TXT", "SUB"};
  f.Expect(left == kept, "erase: left " + Listed(left) + ", not " + Listed(kept));
}

// What a start of program answers: StartProgram's own code, or, where the layer took
// the start, the end WaitForChild gives for its tag (kErrNoChildren for none).
inline ResultCode StartAnswer(const ShortString& program, const ArgumentList& arguments, int tag) {
  ResultCode start = StartProgram(program, arguments, tag, kNoLimits);
  if (start != 0) return start;
  int ended = -1;
  ResultCode end = WaitForChild(ended);
  return ended == tag ? end : kErrNoChildren;
}

inline void RunStarts(const Harness& h, Findings& f) {
  ArgumentList arguments;
  ClearArguments(arguments);
  AddArgument(arguments, Short("x"));
  for (const StartCase& c : kStarts) {
    ResultCode run = RunProgram(Short(h.path(c.path)), arguments, kNoLimits);
    ResultCode start = StartAnswer(Short(h.path(c.path)), arguments, 1);
    const std::string want = ", not " + Code(c.code);
    f.Expect(run == c.code, std::string("run ") + c.what + ": code " + Code(run) + want);
    f.Expect(start == c.code, std::string("start ") + c.what + ": code " + Code(start) + want);
  }
  int tag = 0;
  ResultCode waited = WaitForChild(tag);
  f.Expect(waited == kErrNoChildren, "start: a child that never started was waited for (" + Code(waited) + ")");
}

// ---- scratch directories ----------------------------------------------------------

inline std::string Text(const ShortString& s) { return std::string(s.ch, s.len); }

// The names a search of pattern finds, in upper case; empty when it finds none.
inline std::set<std::string> Found(const std::string& pattern) {
  std::set<std::string> names;
  SearchState s;
  for (ResultCode r = FindFirstEntry(Short(pattern), 63, s); r == 0; r = FindNextEntry(s)) names.insert(Upper(s.name));
  EndSearch(s);
  return names;
}

// Makes inside pass as many directories as a pass with JOBS at its most has files in
// flight (kChildCapacity), each holding a file: fresh ones, each its own.
inline std::vector<std::string> MakeJobDirectories(const std::string& pass, Findings& f) {
  std::vector<std::string> made;
  for (int i = 0; i < kChildCapacity; ++i) {
    ShortString job;
    ResultCode r = MakeScratchDirectory(Short(pass), job);
    const std::string what = "scratch: directory " + std::to_string(i + 1) + " of " + std::to_string(kChildCapacity);
    f.Expect(r == 0, what + " inside the pass's: code " + Code(r));
    if (r != 0) break;
    const std::string dir = Text(job);
    f.Expect(dir.size() > pass.size() && dir.compare(0, pass.size(), pass) == 0, what + ": " + dir + " lies outside " + pass);
    SysHandle handle;
    r = SysOpen(Short(dir + "FILE_ID.DIZ"), kSysCreate, handle);
    f.Expect(r == 0, what + ": a file made in it: code " + Code(r));
    if (r == 0) SysClose(handle);
    made.push_back(dir);
  }
  f.Expect(std::set<std::string>(made.begin(), made.end()).size() == made.size(), "scratch: a directory made twice");
  return made;
}

// A pass's scratch directory in the area and, twice over, every file's own inside it,
// as JOBS makes them: the first ones removed each by itself, the second with the pass's
// own. Nothing is left in the area.
inline void RunScratch(const Harness& h, Findings& f) {
  const std::set<std::string> before = Found(h.path("*.*"));
  ShortString made;
  ResultCode r = MakeScratchDirectory(Short(h.path("")), made);
  f.Expect(r == 0, "scratch: the pass's directory: code " + Code(r));
  if (r != 0) return;
  const std::string pass = Text(made);
  for (const std::string& dir : MakeJobDirectories(pass, f)) {
    r = RemoveScratchDirectory(Short(dir));
    f.Expect(r == 0 && Found(dir + "*.*").empty(), "scratch: " + dir + " removed by itself: code " + Code(r));
  }
  const std::vector<std::string> again = MakeJobDirectories(pass, f);
  r = RemoveScratchDirectory(made);
  f.Expect(r == 0, "scratch: the pass's directory removed: code " + Code(r));
  for (const std::string& dir : again) RemoveScratchDirectory(Short(dir));  // gone already: whatever it answers
  const std::set<std::string> after = Found(h.path("*.*"));
  f.Expect(after == before, "scratch: left " + Listed(after) + ", not " + Listed(before));
}

// The whole table in an order that leaves the area as the searches need it until the erases.
inline Findings RunAll(const Harness& h) {
  Findings f;
  RunSearches(h, f);
  RunNestedSearches(h, f);
  RunOpens(h, f);
  RunStarts(h, f);
  RunScratch(h, f);
  RunErases(h, f);
  return f;
}

}  // namespace contract

#endif
