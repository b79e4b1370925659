// kelcfg.h — the build facts of the fake platform that the core tests run on:
// DOS-family paths (backslash and colon) with the 32-bit widths.
#ifndef KELMOOR_KELCFG_H
#define KELMOOR_KELCFG_H

#include <stdint.h>

typedef int32_t KInt;
typedef intptr_t SysHandle;

#define KEL_TAG "W32"

enum {
  kNameSeparator = '\\',
  kDriveSeparator = ':',
  kAllAttributes = 63,
  kCrAloneEndsLine = 0,
  kTextBufferSize = 128,    // small, so tests cross buffer boundaries
  kSearchDataSize = 64,
  kTableCapacity = 1024,
  kChildCapacity = 64,          // children that may run at once
  kIndexBlocks = 1024,      // blocks of 16 KB the list snapshot index may take
  kSharedFiles = 0,         // the log stays buffered, as the fault tests count its writes
  kWholeAppends = 0,        // the log is held by lock
  kRunsMeet = 1,            // as the systems where runs meet
  kCaseSensitiveNames = 1   // as POSIX, where two names differ only in letter case (CaseTwin)
};

#endif
