// testrun.h — a fresh run on a fresh fake platform, as the driver starts one.
#ifndef KELMOOR_TESTS_TESTRUN_H
#define KELMOOR_TESTS_TESTRUN_H

#include "area/area.h"
#include "area/run.h"
#include "fake_platform.h"

// The fake back to its fresh state and run to the built-in defaults, empty tables and
// no log open; the blocks of an earlier run went with the fake's.
inline void FreshRun(Run& run) {
  fake::Reset();
  StartRun(run);
}

// The places of a start outside any pass: TMPDIR the scratch place, DIZNAME as it stands.
inline Places TmpDirPlaces(const SettingsRecord& settings) {
  Places places{};
  places.scratchDir = settings.TMPDIR;
  places.descriptionFile = places.fdiz = settings.DIZNAME;
  return places;
}

#endif  // KELMOOR_TESTS_TESTRUN_H
