// run.cc — a fresh run.
#include "area/run.h"

// Loads the default settings before the log copies its configuration name from them, and leaves
// the log unavailable, with nothing held.
void StartRun(Run& run) {
  DefaultSettings(run.settings);
  StartTables(run);
  run.log.configuration = run.settings.ConfigFileName;
  run.log.title.len = 0;
  run.log.unavailable = true;
  run.log.holding = false;
  run.log.lineOpen = false;
  run.log.errorTold = false;
  run.log.hold = 0;
  run.commandLineDirectory.len = 0;
  run.jobsFallbackTold[0] = run.jobsFallbackTold[1] = false;
}
