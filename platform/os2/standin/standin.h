// standin.h — what the DOSCALLS stand-in offers beyond the calls of
// platform/os2/doscalls.h: hooks for the tests. The stand-in itself runs the
// OS/2 layer on Linux: drive Z: is "/", "\" and "/" separate names, letter
// case is ignored when looking names up and kept as written when creating,
// errors are OS/2 return codes, and DosExecPgm starts a Linux program.
#ifndef KELMOOR_PLATFORM_OS2_STANDIN_STANDIN_H
#define KELMOOR_PLATFORM_OS2_STANDIN_STANDIN_H

#include <stdint.h>

#include "platform/os2/doscalls.h"

enum { kStandinSearchHandles = 64 };   // search handles a process may hold

// Replaces the command line that DosGetInfoBlocks reports (normally built
// from the Linux arguments): program name, 0, arguments, 0, 0.
void StandinSetCommandLine(const char* program, const char* arguments);

int StandinOpenSearches();             // search handles held right now

#endif
