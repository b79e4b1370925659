// run.h — one run of the program: what the configuration set, the activity log and the
// directory named on the command line, handed to every pass and step that needs them.
#ifndef KELMOOR_AREA_RUN_H
#define KELMOOR_AREA_RUN_H

#include "config/tables.h"
#include "log/log.h"
#include "platform/platform.h"

struct Run : Configuration {
  ActivityLog log;
  ShortString commandLineDirectory;  // the first argument; empty in section mode
  bool jobsFallbackTold[2];          // JOBS falling back to one file at a time, said once
                                     // per direction (index: BBS2DIZ)
};

// A fresh run: the built-in defaults, empty tables, no log open yet (it is told the
// configuration's name), nothing named on the command line.
void StartRun(Run& run);

#endif
