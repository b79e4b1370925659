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

inline void TakeOneFile(Run& run, bool bbs2diz, const std::string& file, Pass& pass, const FileSteps& steps) {
  ShortString path = S(file);
  JobQueue& queue = PassQueue();
  OpenJobs(queue, pass, 1);
  TakeFile(queue, pass, steps, path, TroubleOf(path));
  FinishFiles(queue, steps);
  CloseJobs(queue, run);
  (void)bbs2diz;
}

inline void StartOnePass(Run& run, bool bbs2diz, const std::string& file, Pass& pass) {
  pass.run = &run;
  pass.bbs2diz = bbs2diz;
  pass.closed = false;
  pass.directory = DirectoryPart(S(file));
  pass.listed = 0;
  pass.lookup = 0;
  pass.hold.made = false;
  FindPlaces(run.settings, pass.directory, run.settings.TMPDIR, bbs2diz, pass.places);
}

// DIZ2BBS for file against the listed names given (0: the snapshot as it stands).
inline void ImportOne(Run& run, const std::string& file, ListedNames* given = nullptr) {
  Pass pass;
  StartOnePass(run, false, file, pass);
  if (MatchesPattern(run.skipFiles, NameOnly(S(file)))) return;  // passed over by the walk
  ListedNames listed;
  if (!given) {
    ReadListedNames(listed, pass.places.snapshot, 0);
    if (listed.lost) NoListedNames(listed);  // no snapshot: nothing listed
  }
  pass.listed = given ? given : &listed;
  TakeOneFile(run, false, file, pass, kImportSteps);
  if (!given) DropListedNames(listed);
}

// BBS2DIZ for file, its entry through lookup (0: a lookup of its own for the pass,
// one that reads the list from its start when fromStart).
inline void UpdateOne(Run& run, const std::string& file, ListLookup* given = nullptr, bool fromStart = false) {
  Pass pass;
  StartOnePass(run, true, file, pass);
  ListLookup lookup;
  if (!given) StartListLookup(lookup, run, pass.places);
  if (!given && fromStart) lookup.state = kLookupFromStart;
  pass.lookup = given ? given : &lookup;
  TakeOneFile(run, true, file, pass, kArchiveSteps);
  if (!given) DropListLookup(lookup);
}

#endif  // KELMOOR_TESTS_ONE_FILE_H
