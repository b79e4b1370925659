// one_file.h — one file of a directory taken as its pass takes it, alone, with the run's
// TMPDIR as the scratch place and nothing held: DIZ2BBS against the snapshot there as
// it stands (none: nothing listed), BBS2DIZ through a lookup of the directory's list.
#ifndef KELMOOR_TESTS_ONE_FILE_H
#define KELMOOR_TESTS_ONE_FILE_H

#include <string>

#include "area/area.h"
#include "bbs2diz/bbs2diz.h"
#include "diz2bbs/diz2bbs.h"
#include "jobs/jobs.h"
#include "tests/testutil.h"
#include "text/toolkit.h"

// The walk's word on a name: what no list line can hold is left alone with its line.
inline ShortString TroubleOf(const ShortString& path) {
  ShortString trouble;
  if (NameCanBeListed(NameOnly(path), trouble)) return Str("");
  return trouble + PrintablePath(path);
}

// The file through a pass of its directory set up by hand (the direction's start done
// by the caller), alone, and no pass end.
inline void TakeOneFile(Run& run, const std::string& file, const PassSteps& steps,
                        ListedNames* listed, ListLookup* lookup) {
  JobQueue& queue = RunQueue();
  static Pass pass;
  ReadyPass(pass, run, steps);
  pass.directory = DirectoryPart(S(file));
  pass.hold.made = false;
  FindPlaces(run.settings, pass.directory, run.settings.TMPDIR, steps.bbs2diz, pass.places);
  pass.listed = listed;
  pass.lookup = lookup;
  ShortString path = S(file);
  TakeFile(queue, pass, path, TroubleOf(path));
  FinishFiles(queue);
  pass.inUse = false;
}

// DIZ2BBS for file against the listed names given (0: the snapshot as it stands).
inline void ImportOne(Run& run, const std::string& file, ListedNames* given = nullptr) {
  if (MatchesPattern(run.skipFiles, NameOnly(S(file)))) return;  // passed over by the walk
  Places places;
  FindPlaces(run.settings, DirectoryPart(S(file)), run.settings.TMPDIR, false, places);
  ListedNames listed;
  if (!given) {
    ReadListedNames(listed, places.snapshot, 0);
    if (listed.lost) NoListedNames(listed);  // no snapshot: nothing listed
  }
  TakeOneFile(run, file, kImportPass, given ? given : &listed, nullptr);
  if (!given) DropListedNames(listed);
}

// BBS2DIZ for file, its entry through lookup (0: a lookup of its own for the pass,
// one that reads the list from its start when fromStart).
inline void UpdateOne(Run& run, const std::string& file, ListLookup* given = nullptr, bool fromStart = false) {
  static Places places;  // the lookup's
  FindPlaces(run.settings, DirectoryPart(S(file)), run.settings.TMPDIR, true, places);
  ListLookup lookup;
  if (!given) StartListLookup(lookup, run, places);
  if (!given && fromStart) lookup.state = kLookupFromStart;
  TakeOneFile(run, file, kUpdatePass, nullptr, given ? given : &lookup);
  if (!given) DropListLookup(lookup);
}

#endif  // KELMOOR_TESTS_ONE_FILE_H
