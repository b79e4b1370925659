// kelcfg.h — what the portable core must know of the native POSIX build.
#ifndef KELMOOR_KELCFG_H
#define KELMOOR_KELCFG_H

#include <stdint.h>

typedef int32_t KInt;       // result codes, TextToInt, table and line counts
typedef intptr_t SysHandle; // an open file of the platform layer

#if defined(__linux__)
#define KEL_TAG "LNX"
#else
#define KEL_TAG "UNX"
#endif

enum {
  kNameSeparator = '/',     // ends a directory in NameOnly and DirectoryPart
  kDriveSeparator = '/',    // the second separator of DirectoryPart (none here)
  kAllAttributes = 63,      // mask of FileExists: every kind of entry
  kCrAloneEndsLine = 0,        // 0: LF ends a line, CR dropped; 1: CR ends a line
  kTextBufferSize = 4096,   // disk buffer of a text file
  kSearchDataSize = 512,    // platform bytes inside a SearchState
  kTableCapacity = 1024,     // entries of an archiver table or pattern list
  kChildCapacity = 64,          // children that may run at once
  kIndexBlocks = 1024,      // blocks of 16 KB the list snapshot index may take
  kSharedFiles = 1,         // other runs may meet this one: the log is held line by line
  kWholeAppends = 1,        // O_APPEND: a write goes to the end whole
  kRunsMeet = 1,            // other runs and other users may meet this one
  kCaseSensitiveNames = 1   // two names may differ only in letter case
};

#endif
