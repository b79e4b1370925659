// kelcfg.h — what the portable core must know of the Win32 console build.
#ifndef KELMOOR_KELCFG_H
#define KELMOOR_KELCFG_H

#include <stdint.h>

typedef int32_t KInt;       // result codes, TextToInt, table and line counts
typedef intptr_t SysHandle; // a Win32 HANDLE

#define KEL_TAG "W32"

enum {
  kNameSeparator = '\\',
  kDriveSeparator = ':',
  kAllAttributes = 63,
  kCrAloneEndsLine = 0,        // LF ends a line, CR dropped
  kTextBufferSize = 4096,
  kSearchDataSize = 32,     // the find handle and its bookkeeping (win32.cc)
  kTableCapacity = 1024,
  kChildCapacity = 63,          // children at once: one WaitForMultipleObjects watches them and the stop
  kIndexBlocks = 1024,      // blocks of 16 KB the list snapshot index may take
  kSharedFiles = 1,         // other runs may meet this one: the log is held line by line
  kWholeAppends = 0,        // appends are seek and write
  kRunsMeet = 1,            // other runs and other users may meet this one
  kCaseSensitiveNames = 0   // names ignore letter case
};

#endif
