// driver.h — program entry and run modes.
#ifndef KELMOOR_DRIVER_DRIVER_H
#define KELMOOR_DRIVER_DRIVER_H

#include "area/run.h"
#include "platform/platform.h"

#define KEL_BANNER "-= kelmoor =- [v0.1." KEL_TAG "]"

// Reads kelmoor.cfg into run: key lines take effect at once, the directory lines of
// the sections run their passes as they are read. 0 when the file opened.
ResultCode ReadConfiguration(Run& run);

// The exit status of a run that reaches its end. The run-time error stop ends the
// program with its number instead, a stop asked for with 128 + the signal's number.
enum {
  kExitDone = 0,          // no error told: the run did all its work
  kExitErrorTold = 1,     // an error was told (ActivityLog.errorTold)
  kExitBadArguments = 2   // arguments the program does not take: nothing read or written
};

// The whole run after the platform's start-up; returns the exit status.
int KelmoorMain();

// --help, -h or /? prints the usage, --version or -V the banner, on standard
// output; true when argument was one of them.
bool AnswerInfoRequest(const ShortString& argument);

// Whether argument selects BBS2DIZ: "-BBS2DIZ" in any letter case.
bool IsDirectionWord(const ShortString& argument);

// Arguments the program does not take (an option it does not know, a second one
// that is not the direction word, a third): true after a line saying why and the
// usage on standard error.
bool RefuseArguments();

#endif
