// walk.cc — the start of a pass over a directory and the walk over its files.
#include "area/area.h"

#include "files/entries.h"
#include "files/message.h"
#include "log/log.h"
#include "text/toolkit.h"

bool BeginPass(ActivityLog& log, const ShortString& text, ShortString& directory) {
  directory = CompleteDirectory(text);
  LogLine(log, Str(" [-] -> Parsing ") + directory);
  ShortString pattern;  // its search pattern must fit before the directory is probed
  if (!JoinPath(directory, Str("*.*"), pattern)) {
    LogError(log, Str("Path too long, directory left alone: ") + directory);
    return false;
  }
  ShortString searched = DirectoryPart(directory);
  ResultCode code = ProbeDirectory(searched);
  if (code == 0) return true;
  LogError(log, Str("Directory ") + searched +
                    Str(code == kErrAccessDenied ? " not readable" : " not found"));
  return false;
}

void BeginWalk(AreaWalk& walk, const ShortString& directory, const PatternList* passedOver) {
  walk.directory = &directory;
  walk.passedOver = passedOver;
  walk.taken = false;
  ShortString pattern;
  walk.step = JoinPath(directory, Str("*.*"), pattern) ? FindFirstEntry(pattern, kAttrArchive, walk.state)
                                                      : static_cast<ResultCode>(kErrFileNotFound);
}

// A cut path would name another file, and a name no list line can hold would get a
// new entry on every pass: such files are left alone with an error line.
bool NextFile(AreaWalk& walk) {
  for (;;) {
    if (walk.taken) walk.step = FindNextEntry(walk.state);
    walk.taken = true;
    if (walk.step != 0) return false;
    walk.trouble.len = 0;
    if (!JoinPath(*walk.directory, walk.state.name, walk.path)) {
      walk.trouble = Str("Path too long, file left alone: ") + *walk.directory + walk.state.name;
      return true;
    }
    if (walk.passedOver && MatchesPattern(*walk.passedOver, NameOnly(walk.path))) continue;
    ShortString trouble;
    if (!NameCanBeListed(walk.state.name, trouble)) walk.trouble = trouble + PrintablePath(walk.path);
    return true;
  }
}

void EndWalk(AreaWalk& walk) { EndSearch(walk.state); }

void SpellOnDisk(const ShortString& name, ShortString& spelt) {
  spelt = name;
  if (!kCaseSensitiveNames) return;
  SearchState state;
  ShortString found;
  if (FindFirstEntry(name, kAttrHidden | kAttrSystem | kAttrArchive, state) == 0 &&
      JoinPath(DirectoryPart(name), state.name, found))
    spelt = found;
  EndSearch(state);
}
