// listed.cc — the names the list snapshot lists, read once per pass into an index.
#include "area/index.h"
#include "diz2bbs/diz2bbs.h"
#include "text/toolkit.h"

// Opens the snapshot afresh; false, with lost set, when it cannot be opened.
static bool OpenSnapshot(ListedNames& listed) {
  ResultCode code = OpenTextForReading(listed.file);
  listed.at = 0;
  if (code == 0) return true;
  listed.lost = code;
  return false;
}

// The next line of the snapshot into line; false at its end.
static bool NextLine(ListedNames& listed, ShortString& line) {
  bool end = AtEnd(listed.file);
  CheckFailure();
  if (end) return false;
  line = ReadLine(listed.file);
  CheckFailure();
  listed.at++;
  listed.linesRead++;
  return true;
}

// Scans on from the line after the previous match to the end, then from the start
// to where this search began, so every line is read once per search and a list in
// the directory's order is read once per pass.
static bool ScanSnapshot(ListedNames& listed, const ShortString& name) {
  if (listed.file.mode != kFileReading && !OpenSnapshot(listed)) return true;
  uint32_t start = listed.at;
  ShortString line;
  while (NextLine(listed, line))
    if (NamesFile(line, name)) return true;
  if (start == 0) return false;
  if (!OpenSnapshot(listed)) return true;
  while (listed.at < start && NextLine(listed, line))
    if (NamesFile(line, name)) return true;
  // Shorter than the lines read before: the snapshot changed under the pass, so what
  // it lists is not known any more, and the file is taken as listed (never doubled).
  if (listed.at < start) {
    listed.lost = kErrRead;
    return true;
  }
  return false;
}

static void StartListedNames(ListedNames& listed, const ShortString& path) {
  listed.snapshot = path;
  listed.nothing = false;
  listed.indexed = false;
  listed.lost = 0;
  listed.linesRead = 0;
  ClearNameIndex(listed.index);
  listed.at = 0;
  AssignText(listed.file, path);
}

void NoListedNames(ListedNames& listed) {
  StartListedNames(listed, Str(""));
  listed.nothing = true;
}

void ReadListedNames(ListedNames& listed, const ShortString& path, unsigned blockLimit) {
  StartListedNames(listed, path);
  if (!OpenSnapshot(listed)) return;
  if (kIndexBlocks == 0 || !StartNameIndex(listed.index, blockLimit, false)) return;  // scanned as it is needed
  listed.indexed = IndexLines(listed.index, listed.file, listed.linesRead);
  if (listed.indexed) {
    CloseText(listed.file);
    CheckFailure();
    return;
  }
  OpenSnapshot(listed);  // too big for its share: scanned instead
}

bool ListedForSure(const ListedNames& listed, const ShortString& name) {
  if (listed.nothing || listed.lost || kIndexBlocks == 0 || !listed.indexed) return false;
  IndexedName found;
  return PosChar(' ', name) == 0 && FindIndexedName(listed.index, name, found);
}

bool NameListed(ListedNames& listed, const ShortString& name) {
  if (listed.nothing) return false;
  if (listed.lost) return true;
  if (kIndexBlocks == 0 || !listed.indexed) return ScanSnapshot(listed, name);
  int blank = PosChar(' ', name);
  IndexedName found;
  if (blank == 0) return FindIndexedName(listed.index, name, found);
  // A name with blanks: only lines that begin with its first word and go on
  // beyond it can name it, and the snapshot is read again only for those.
  if (blank > 1 && (!FindIndexedName(listed.index, Copy(name, 1, blank - 1), found) || !found.more))
    return false;
  return ScanSnapshot(listed, name);
}

void DropListedNames(ListedNames& listed) {
  if (kIndexBlocks != 0) FreeNameIndex(listed.index);
  if (listed.file.mode != kFileClosed) {
    CloseText(listed.file);
    CheckFailure();
  }
}
