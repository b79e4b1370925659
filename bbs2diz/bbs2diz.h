// bbs2diz.h — descriptions from the description list into the archives.
#ifndef KELMOOR_BBS2DIZ_BBS2DIZ_H
#define KELMOOR_BBS2DIZ_BBS2DIZ_H

#include "area/area.h"
#include "area/index.h"
#include "platform/platform.h"

enum { kDescriptionCapacity = 1024 };

struct DescriptionLines {
  KInt count;
  ShortString* line[kDescriptionCapacity];  // blocks of 256 bytes, line[0] is line 1
};

struct ArchiveUpdate {
  ShortString archivePath;
  TextFile list;            // the description list, open only inside CollectDescription
  ShortString currentLine;
  DescriptionLines lines;
  int32_t cutAt;            // the lines the description was cut at (MAXDESCLINES); 0: whole
};

// The entries of one pass's description list, found through an index of its names
// made at the pass's first lookup. The index stands for the list only while the pass
// itself cannot change the list: where one of its own files or programs may write it,
// or the index does not fit (always on DOS), every lookup reads the list from its
// start; a list whose length changed meanwhile is indexed again.
enum { kLookupUnread = 0, kLookupIndexed = 1, kLookupFromStart = 2 };
struct ListLookup {
  const Run* run;        // the run of the pass: what its programs and own files are
  ShortString list;      // the list's path
  ShortString spelt;     // where names differ in letter case: the path as the list is
                         // spelt on disk when it was indexed
  unsigned char state;   // kLookupUnread, kLookupIndexed or kLookupFromStart
  int32_t length;        // the list's length when it was indexed
  uint32_t linesRead;    // list lines the lookups read
  NameIndex index;
};
void StartListLookup(ListLookup& lookup, const Run& run, const ShortString& list);
// Opens the list of path for reading (checked), by the spelling the index was made of
// while there is one.
void OpenList(ListLookup* lookup, TextFile& list, const ShortString& path);
// The entry line of name in the open list, read from the place the index gives (the
// file then stands behind it); kReadFromStart, the list at its start, when the list
// must be read from there.
enum { kEntryFound = 0, kNoEntry = 1, kReadFromStart = 2 };
int LookUpEntry(ListLookup& lookup, TextFile& list, const ShortString& name, ShortString& line);
void DropListLookup(ListLookup& lookup);

void Bbs2DizPass(Run& run, const ShortString& directory);
// One archive of directory, one program at a time, with the current directory held for
// its description file; false when another run keeps that: the rest is left alone.
bool UpdateArchive(Run& run, const ShortString& directory, const ShortString& archivePath,
                   ListLookup& lookup);
bool DescriptionPresent(Run& run, const ShortString& archivePath);
// After a presence check that found nothing: the run stops unless the scratch
// directory still takes a file, so a full one never hides an archive's description.
void CheckScratchTakesFile(const ShortString& scratch);
// Without a lookup the list is read from its start.
void UpdateArchiveDescription(Run& run, const ShortString& archivePath, ListLookup* lookup = 0);
// False when the list's path does not fit.
bool CollectDescription(Run& run, ArchiveUpdate& update, ListLookup* lookup = 0);
void AddDescriptionToArchive(Run& run, ArchiveUpdate& update);
void StartUpdate(ArchiveUpdate& update, const ShortString& archivePath);  // an empty store
// The store as the description file name (created anew), and emptied.
void WriteDescriptionFile(Run& run, ArchiveUpdate& update, const ShortString& name);

void StripBracketPrefix(ShortString& text);

#endif
