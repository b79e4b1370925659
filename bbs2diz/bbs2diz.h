// bbs2diz.h — descriptions from the description list into the archives.
#ifndef KELMOOR_BBS2DIZ_BBS2DIZ_H
#define KELMOOR_BBS2DIZ_BBS2DIZ_H

#include "area/area.h"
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
};

void Bbs2DizPass(const ShortString& directory);
bool DescriptionPresent(const ShortString& archivePath);
// After a presence check that found nothing: the run stops unless the scratch
// directory still takes a file, so a full one never hides an archive's description.
void CheckScratchTakesFile(const ShortString& scratch);
void UpdateArchiveDescription(const ShortString& archivePath);
bool CollectDescription(ArchiveUpdate& update);  // false when the list's path does not fit
void AddDescriptionToArchive(ArchiveUpdate& update);
void StartUpdate(ArchiveUpdate& update, const ShortString& archivePath);  // an empty store
// The store as the description file name (created anew), and emptied.
void WriteDescriptionFile(ArchiveUpdate& update, const ShortString& name);

void StripBracketPrefix(ShortString& text);

#endif
