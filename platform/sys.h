// sys.h — the layers' side of platform/files.cc: the raw services each port writes
// beneath it, and the two calls files.cc gives the layers alone.
#ifndef KELMOOR_PLATFORM_SYS_H
#define KELMOOR_PLATFORM_SYS_H

#include "platform/port.h"

// ---- written by each port ---------------------------------------------------

enum {
  kSysRead = 0,     // an existing file, read-only
  kSysUpdate = 1,   // an existing file, read and write; others may read and write it too
  kSysCreate = 2,   // a new empty file (an existing one is emptied), read and write
  kSysCreateNew = 3, // a new empty file; fails (5) when one of that name exists; where
                     // kWholeAppends every write goes to its end in one piece, as kSysAppend
  kSysAppend = 4     // as kSysUpdate, but every write goes to the file's end in one piece
                     // (asked only where kWholeAppends)
};
enum { kSeekSet = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// Each returns 0 or the platform's code. Names are the program's texts: the
// layer does any conversion (code page, letter case) itself.
ResultCode SysOpen(const ShortString& name, int how, SysHandle& handle);
ResultCode SysRead(SysHandle handle, void* buffer, int32_t count, int32_t& done);
ResultCode SysWrite(SysHandle handle, const void* buffer, int32_t count, int32_t& done);
ResultCode SysSeek(SysHandle handle, int32_t offset, int whence, int32_t& position);
ResultCode SysTruncate(SysHandle handle);   // cut the file at its current position
ResultCode SysClose(SysHandle handle);
ResultCode SysLock(SysHandle handle);     // waits for the file's writers' lock (kSharedFiles)
ResultCode SysUnlock(SysHandle handle);

// Standard output. The layer writes it out at once while it is a console
// (the POSIX layer at each line end); the DOS and POSIX layers buffer it when
// it is redirected.
void SysWriteConsole(const char* text, int32_t count);
void SysConsoleLineEnd();                    // LF on POSIX, CR LF on the DOS family

// ---- given by platform/files.cc to the layers ----------------------------------

// For the layers' run-time error stop: puts text and a line end into the stop
// record (whatever failure is pending), then writes out every open file.
void RecordStop(const char* text, int32_t count);

// Forgets the pending failure and every open text file without touching them
// (a test harness starting afresh).
void ResetFileLayer();

#endif
