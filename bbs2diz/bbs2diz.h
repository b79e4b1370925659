// bbs2diz.h — descriptions from the description list into the archives.
#ifndef KELMOOR_BBS2DIZ_BBS2DIZ_H
#define KELMOOR_BBS2DIZ_BBS2DIZ_H

#include "area/area.h"
#include "area/lists.h"
#include "jobs/jobs.h"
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

void StartListLookup(ListLookup& lookup, const Run& run, const Places& places);
// Opens the list for reading (checked), by the spelling the index was made of while
// there is one.
void OpenList(ListLookup& lookup, TextFile& list);
// The entry line of name in the open list, read from the place the index gives (the
// file then stands behind it); kReadFromStart, the list at its start, when the list
// must be read from there.
enum { kEntryFound = 0, kNoEntry = 1, kReadFromStart = 2 };
int LookUpEntry(ListLookup& lookup, TextFile& list, const ShortString& name, ShortString& line);
void DropListLookup(ListLookup& lookup);

// Takes the directory into the run's queue (TakeDirectory): its files follow those in flight.
void Bbs2DizPass(Run& run, const ShortString& directory);

// The pass as the queue takes it: its start (the lookup) and end (pass.cc), and the
// steps of each archive (archive.cc): its line, the presence check's dearchivers, then
// its entry from the list written as the description file for its archivers.
bool OpenUpdate(Pass& pass);
void CloseUpdate(Pass& pass);
extern const PassSteps kUpdatePass;
// After a presence check that found nothing: the run stops unless the scratch
// directory still takes a file, so a full one never hides an archive's description.
void CheckScratchTakesFile(const ShortString& scratch);
// The entry of the archive from the list through lookup into the store.
void CollectDescription(Run& run, ArchiveUpdate& update, ListLookup& lookup);
void StartUpdate(ArchiveUpdate& update, const ShortString& archivePath);  // an empty store
// The store as the description file name (created anew), and emptied.
void WriteDescriptionFile(Run& run, ArchiveUpdate& update, const ShortString& name);

void StripBracketPrefix(ShortString& text);

#endif
