// testrun.h — a fresh run on a fresh fake platform, as the driver starts one.
#ifndef KELMOOR_TESTS_TESTRUN_H
#define KELMOOR_TESTS_TESTRUN_H

#include "area/area.h"
#include "area/run.h"
#include "bbs2diz/bbs2diz.h"
#include "diz2bbs/diz2bbs.h"
#include "fake_platform.h"
#include "jobs/jobs.h"

// The fake back to its fresh state and run to the built-in defaults, empty tables and
// no log open; the blocks of an earlier run went with the fake's.
inline void FreshRun(Run& run) {
  fake::Reset();
  StartRun(run);
  StartQueue();
}

// A pass as a run of that one directory makes it: its files all finished, the files'
// scratch directories removed.
inline void WholeDiz2BbsPass(Run& run, const ShortString& directory) {
  Diz2BbsPass(run, directory);
  FinishPasses();
  CloseJobs(run);
}
inline void WholeBbs2DizPass(Run& run, const ShortString& directory) {
  Bbs2DizPass(run, directory);
  FinishPasses();
  CloseJobs(run);
}

// The places of a start outside any pass: TMPDIR the scratch place, DIZNAME as it stands.
inline Places TmpDirPlaces(const SettingsRecord& settings) {
  Places places{};
  places.scratchDir = settings.TMPDIR;
  places.descriptionFile = places.fdiz = settings.DIZNAME;
  return places;
}

#endif  // KELMOOR_TESTS_TESTRUN_H
