// kelcfg.h — what the portable core must know of the 32-bit OS/2 build.
#ifndef KELMOOR_KELCFG_H
#define KELMOOR_KELCFG_H

#include <stdint.h>

typedef int32_t KInt;       // result codes, TextToInt, table and line counts
typedef uint32_t SysHandle; // an OS/2 file handle (HFILE)

#define KEL_TAG "OS2"

enum {
  kNameSeparator = '\\',
  kDriveSeparator = ':',
  kAllAttributes = 55,      // every kind of entry but the volume label
  kCrAloneEndsLine = 0,        // LF ends a line, CR dropped
  kTextBufferSize = 4096,
  kSearchDataSize = 16,     // the search handle and its state
  kTableCapacity = 1024,
  kChildCapacity = 64,          // children that may run at once
  kIndexBlocks = 1024,      // blocks of 16 KB the list snapshot index may take
  kSharedFiles = 1,         // other runs may meet this one: the log is held line by line
  kWholeAppends = 0,        // appends are seek and write
  kRunsMeet = 1,            // other runs and other users may meet this one
  kCaseSensitiveNames = 0   // names ignore letter case
};

#endif
