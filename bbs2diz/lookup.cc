// lookup.cc — a pass's description list looked up through the index of its names: the
// entry line read where the index says it begins, with the answer of a read from the
// list's start.
#include "bbs2diz/bbs2diz.h"
#include "text/toolkit.h"

// A program told the list's name, or given the list as its archive, may change it
// behind the index.
static bool ProgramsMayWriteList(const Configuration& config, const ShortString& list) {
  const ArchiverTable* tables[] = {&config.dearchivers, &config.archivers};
  for (const ArchiverTable* table : tables)
    for (KInt i = 0; i < table->count; ++i) {
      const ArchiverEntry& entry = *table->entry[i];
      if (Pos(Str("@FBBS"), UpperCase866(From80(entry.parameterTemplate))) != 0) return true;
      if (EntryFits(entry, list)) return true;
    }
  return false;
}

// The pass's own files: the description file and the scratch file it probes and removes.
static bool OwnFilesAreList(const Places& places) {
  return SameFile(places.descriptionFile, places.list) || SameFile(places.scratchFile, places.list);
}

void StartListLookup(ListLookup& lookup, const Run& run, const Places& places) {
  const ShortString& list = places.list;
  lookup.places = &places;
  lookup.list = list;
  lookup.spelt = list;
  lookup.length = 0;
  lookup.linesRead = 0;
  ClearNameIndex(lookup.index);
  lookup.state = kIndexBlocks != 0 && !ProgramsMayWriteList(run, list) ? kLookupUnread : kLookupFromStart;
}

void DropListLookup(ListLookup& lookup) {
  if (kIndexBlocks != 0) FreeNameIndex(lookup.index);
  lookup.state = kLookupFromStart;
}

static int ReadFromStart(TextFile& list) {
  SeekText(list, 0);
  CheckFailure();
  return kReadFromStart;
}

static void SpellList(ListLookup& lookup);

// Indexes the open list from its start; false, the list back at its start, when the
// lookups must read it from there instead.
static bool IndexList(ListLookup& lookup, TextFile& list, int32_t length) {
  FreeNameIndex(lookup.index);
  if (lookup.state == kLookupUnread && OwnFilesAreList(*lookup.places)) {
    lookup.state = kLookupFromStart;
    return false;
  }
  if (!StartNameIndex(lookup.index, kIndexBlocks, true) || !IndexLines(lookup.index, list, lookup.linesRead)) {
    lookup.state = kLookupFromStart;  // does not fit its share
    ReadFromStart(list);
    return false;
  }
  lookup.state = kLookupIndexed;
  lookup.length = length;
  SpellList(lookup);
  return true;
}

// Each open of a name spelt otherwise than on disk reads the directory (a big one, the
// list's own) while the programs it starts may have changed it: the indexed list is
// opened by its own spelling.
static void SpellList(ListLookup& lookup) { SpellOnDisk(lookup.list, lookup.spelt); }

void OpenList(ListLookup& lookup, TextFile& list) {
  if (kIndexBlocks != 0 && lookup.state == kLookupIndexed && lookup.spelt != lookup.list) {
    AssignText(list, lookup.spelt);
    if (OpenTextForReading(list) == 0) return;
    lookup.state = kLookupUnread;  // gone by that spelling: looked for afresh, and indexed again
  }
  AssignText(list, lookup.list);
  CheckResult(OpenTextForReading(list));  // no list in the archive's directory ends the run
}

int LookUpEntry(ListLookup& lookup, TextFile& list, const ShortString& name, ShortString& line) {
  if (lookup.state == kLookupFromStart) return kReadFromStart;
  int32_t length = TextLength(list);
  CheckFailure();
  if ((lookup.state == kLookupUnread || length != lookup.length) && !IndexList(lookup, list, length))
    return kReadFromStart;
  // A name with blanks is named only by lines that begin with its first word and go
  // on behind it; the first of them lies at or behind the word's first line.
  int blank = PosChar(' ', name);
  if (blank == 1) return ReadFromStart(list);
  ShortString word = blank == 0 ? name : Copy(name, 1, blank - 1);
  IndexedName found;
  if (!FindIndexedName(lookup.index, word, found) || (blank > 0 && !found.more)) return kNoEntry;
  SeekText(list, found.place);
  CheckFailure();
  bool first = true;
  for (;;) {
    bool end = AtEnd(list);
    CheckFailure();
    if (end) break;
    line = ReadLine(list);
    CheckFailure();
    lookup.linesRead++;
    if (first && !NamesFile(line, word)) {  // the list changed within its length
      lookup.state = kLookupUnread;
      return ReadFromStart(list);
    }
    first = false;
    if (NamesFile(line, name)) return kEntryFound;
  }
  return kNoEntry;
}
