// kelcfg.h — what the portable core must know of the 16-bit DOS build.
#ifndef KELMOOR_KELCFG_H
#define KELMOOR_KELCFG_H

#include <stdint.h>

typedef int16_t KInt;       // DOS widths: result codes, TextToInt, counts
typedef int16_t SysHandle;  // a DOS file handle

#define KEL_TAG "DOS"

enum {
  kNameSeparator = '\\',
  kDriveSeparator = ':',
  kAllAttributes = 63,
  kCrAloneEndsLine = 1,
  kTextBufferSize = 128,
  kSearchDataSize = 44,     // the disk transfer area of services 4Eh/4Fh
  kTableCapacity = 32,      // the heap holds about 16 entries of all tables together,
                            // so slots beyond them only take memory from the archivers
  kChildCapacity = 1,           // children at once: DOS runs one program at a time
  kIndexBlocks = 0,         // no snapshot index in the small heap: the snapshot is scanned
  kSharedFiles = 0,         // single-tasking: no other run can meet this one
  kWholeAppends = 0,        // no other run
  kRunsMeet = 0,            // one program at a time on a single-user system
  kCaseSensitiveNames = 0   // names ignore letter case
};

#endif
