// testrun.h — a fresh run on a fresh fake platform, as the driver starts one.
#ifndef KELMOOR_TESTS_TESTRUN_H
#define KELMOOR_TESTS_TESTRUN_H

#include "area/run.h"
#include "fake_platform.h"

// The fake back to its fresh state and run to the built-in defaults, empty tables and
// no log open; the blocks of an earlier run went with the fake's.
inline void FreshRun(Run& run) {
  fake::Reset();
  StartRun(run);
}

#endif  // KELMOOR_TESTS_TESTRUN_H
