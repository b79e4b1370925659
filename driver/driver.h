// driver.h — program entry and run modes.
#ifndef KELMOOR_DRIVER_DRIVER_H
#define KELMOOR_DRIVER_DRIVER_H

#include "platform/platform.h"

#define KEL_BANNER "-= kelmoor =- [v0.1." KEL_TAG "]"

extern ShortString CommandLineDirectory;  // first argument; empty in section mode

// Reads kelmoor.cfg: key lines take effect at once, section lines run their passes.
ResultCode ReadConfiguration();  // 0 when the file opened

// The whole run after the platform's start-up; returns the exit code (0).
int KelmoorMain();

// --help, -h or /? prints the usage, --version or -V the banner, on standard
// output; true when argument was one of them.
bool AnswerInfoRequest(const ShortString& argument);

#endif
