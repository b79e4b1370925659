// diz2bbs.h — descriptions from the archives into the description list.
#ifndef KELMOOR_DIZ2BBS_DIZ2BBS_H
#define KELMOOR_DIZ2BBS_DIZ2BBS_H

#include "area/area.h"
#include "area/lists.h"
#include "jobs/jobs.h"
#include "platform/platform.h"

// Reads the snapshot at path; blockLimit caps the index's blocks. lost is set when it
// cannot be opened; its reads are in checked use.
void ReadListedNames(ListedNames& listed, const ShortString& path, unsigned blockLimit);
void NoListedNames(ListedNames& listed);    // for a directory without a list
// The snapshot rule's answer; when the snapshot is needed again and cannot be read,
// lost is set and the answer is true, so nothing is appended.
bool NameListed(ListedNames& listed, const ShortString& name);
void DropListedNames(ListedNames& listed);  // gives back the blocks, closes the file
// Whether the index alone tells that the snapshot lists name (as NameListed would say),
// reading nothing; false wherever it cannot tell so.
bool ListedForSure(const ListedNames& listed, const ShortString& name);

// Takes the directory into the run's queue (TakeDirectory): its files follow those in flight.
void Diz2BbsPass(Run& run, const ShortString& directory);

// The pass as the queue takes it: its start (the snapshot) and end (pass.cc), and the
// steps of each file (import.cc): its line, the dearchivers, and at its turn the entry
// from the description file extracted (or the default) appended to the list.
bool OpenImport(Pass& pass);
void CloseImport(Pass& pass);
extern const PassSteps kImportPass;

#endif
