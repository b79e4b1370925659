// driver.h — program entry and run modes.
#ifndef KELMOOR_DRIVER_DRIVER_H
#define KELMOOR_DRIVER_DRIVER_H

#include "area/run.h"
#include "platform/platform.h"

#define KEL_BANNER "-= kelmoor =- [v0.1." KEL_TAG "]"

// Reads kelmoor.cfg into run: key lines take effect at once, the directory lines of
// the sections run their passes as they are read. 0 when the file opened.
ResultCode ReadConfiguration(Run& run);

// The whole run after the platform's start-up; returns the exit code (0).
int KelmoorMain();

// --help, -h or /? prints the usage, --version or -V the banner, on standard
// output; true when argument was one of them.
bool AnswerInfoRequest(const ShortString& argument);

#endif
