// entries.cc — directory entries and directories looked for through the platform's searches.
#include "files/entries.h"

#include "text/toolkit.h"

bool EntryExists(const ShortString& pattern, int mask) {
  SearchState state;
  bool found = FindFirstEntry(pattern, mask, state) == 0;
  EndSearch(state);
  return found;
}

bool FileExists(const ShortString& name) { return EntryExists(name, kAllAttributes); }

// A search of the directory's entries either finds one or says there is none
// (2, or 18 on the DOS family); any other answer means the directory is not there.
ResultCode ProbeDirectory(const ShortString& directory) {
  if (directory.len == 0) return 0;  // the current directory
  ShortString pattern;
  if (!JoinPath(directory, Str("*.*"), pattern)) return kErrNameTooLong;
  SearchState state;
  ResultCode code = FindFirstEntry(pattern, kAllAttributes, state);
  EndSearch(state);
  return code == kErrFileNotFound || code == kErrNoMoreFiles ? 0 : code;
}

ShortString CompleteDirectory(const ShortString& text) {
  if (text.len == 0) return text;
  char last = text.ch[text.len - 1];
  if (last == kNameSeparator || last == kDriveSeparator || last == '/') return text;
  ShortString directory, pattern;
  if (!JoinPath(text, CharStr(static_cast<char>(kNameSeparator)), directory)) return text;
  if (ProbeDirectory(directory) == 0) return directory;
  if (ProbeDirectory(DirectoryPart(text)) != 0) return text;  // the pass names what is missing
  if (!JoinPath(text, Str("*.*"), pattern)) return text;
  return EntryExists(pattern, kAttrArchive) ? text : directory;  // the files a pass would find
}
