// doscalls.h — the DOSCALLS services the OS/2 layer uses, with only the types
// and values it passes. On OS/2 they come from DOSCALLS.DLL; elsewhere the
// stand-in of platform/os2/standin/ provides them.
#ifndef KELMOOR_PLATFORM_OS2_DOSCALLS_H
#define KELMOOR_PLATFORM_OS2_DOSCALLS_H

#include <stdint.h>

#if defined(__OS2__)
#define KEL_OSCALL _System   // the system's 32-bit calling convention
#else
#define KEL_OSCALL
#endif

typedef uint32_t OsResult;   // 0 or an OS/2 error code
typedef uint32_t OsFile;     // a file handle; 0, 1 and 2 are the standard ones
typedef uint32_t OsSearch;   // a directory search handle

// Error codes the layer looks at or hands on.
enum : OsResult {
  kOsNoError = 0,
  kOsFileNotFound = 2,
  kOsPathNotFound = 3,
  kOsAccessDenied = 5,
  kOsInvalidHandle = 6,
  kOsNoMoreFiles = 18,
  kOsHandleDiskFull = 39,
  kOsInvalidParameter = 87,
  kOsOpenFailed = 110,
  kOsDiskFull = 112,
  kOsNoMoreSearchHandles = 113,
  kOsFileExists = 80,
  kOsSharingViolation = 32,
  kOsLockViolation = 33,
  kOsSemOwnerDied = 105,
  kOsDuplicateName = 285,
  kOsTimeout = 640,
  kOsInterrupt = 95,          // a wait or sleep cut short by a signal exception
  kOsInvalidProcessId = 303
};

// ---- directory search (DosFindFirst 264, DosFindNext 265, DosFindClose 263)

enum : OsSearch { kOsSearchCreate = 0xFFFFFFFFu };  // ask for a new search handle
enum : uint32_t { kOsStandardLevel = 1 };           // information level of OsFindEntry

// One entry at the standard information level. Dates and times are the
// packed FAT forms: date = (year-1980)<<9 | month<<5 | day,
// time = hour<<11 | minute<<5 | second/2.
struct OsFindEntry {
  uint32_t nextOffset;        // 0: last entry in the buffer
  uint16_t createdDate, createdTime;
  uint16_t accessedDate, accessedTime;
  uint16_t writtenDate, writtenTime;
  uint32_t size;
  uint32_t allocated;
  uint32_t attributes;
  uint8_t nameLength;
  char name[256];             // zero-terminated
};

// ---- programs (DosExecPgm 283) --------------------------------------------

enum : uint32_t {
  kOsExecSync = 0,            // wait for the child's end
  kOsExecAsyncResult = 2      // return at once; the result's first field is the child's
};                            // process id, and DosWaitChild gives its end

// ---- waiting for a child (DosWaitChild 280), ending one (DosKillProcess 235) --

enum : uint32_t { kOsWaitProcess = 0 };    // the child itself, not its descendants
enum : uint32_t { kOsWaitBlock = 0, kOsWaitNoWait = 1 };  // wait until one ends, or only look
enum : uint32_t { kOsAnyChild = 0 };       // as process id: whichever ends first
enum : OsResult { kOsWaitNoChildren = 128, kOsChildNotComplete = 129 };
enum : uint32_t { kOsKillTree = 0, kOsKillProcess = 1 };  // the process with its descendants, or alone

struct OsExecResult {
  uint32_t termination;       // how the child ended (0: it exited)
  uint32_t exitCode;          // its exit code
};

// ---- files (DosOpen 273 and friends) ----------------------------------------

// What DosOpen does when the file exists / does not exist.
enum : uint32_t {
  kOsIfExistsFail = 0x00, kOsIfExistsOpen = 0x01, kOsIfExistsReplace = 0x02,
  kOsIfNewFail = 0x00, kOsIfNewCreate = 0x10
};
// Access, sharing and inheritance of the handle DosOpen gives.
enum : uint32_t {
  kOsReadOnly = 0x00, kOsWriteOnly = 0x01, kOsReadWrite = 0x02,
  kOsDenyReadWrite = 0x10,    // no other handle, of this process or another, while it is open
  kOsDenyNone = 0x40,
  kOsNoInherit = 0x80,        // a started program does not get the handle
  kOsSettableState = 0x7080   // what DosSetFHState takes: write-through, fail on error,
};                            // no cache, no inherit
enum : uint32_t { kOsNormalFile = 0 };     // attributes of a created file
enum : uint32_t { kOsFromStart = 0, kOsFromCurrent = 1, kOsFromEnd = 2 };

// DosQueryHType: the kind of thing a handle is open on (low byte of type).
enum : uint32_t { kOsHandleFile = 0, kOsHandleDevice = 1, kOsHandlePipe = 2 };

// DosSetFileLocks: a byte range; DosQueryPathInfo: the level of the full name.
struct OsFileLock {
  int32_t offset;
  int32_t range;
};
enum : uint32_t { kOsQueryFullName = 5 };
enum : uint32_t { kOsWaitForever = 0xFFFFFFFFu };

enum : OsFile { kOsNewHandle = 0xFFFFFFFFu };  // DosDupHandle: any free handle

// ---- clock and exit ---------------------------------------------------------

enum : uint32_t { kOsMsCount = 14 };       // DosQuerySysInfo: milliseconds since start-up

struct OsDateTime {
  uint8_t hours, minutes, seconds, hundredths;
  uint8_t day, month;
  uint16_t year;
  int16_t timezone;           // minutes from UTC, -1 when unknown
  uint8_t weekday;            // 0 Sunday
};

enum : uint32_t { kOsExitProcess = 1 };

// ---- signal exceptions (DosSetExceptionHandler 354, DosUnsetExceptionHandler 355,
// DosSetSignalExceptionFocus 378, DosAcknowledgeSignalException 418) -----------

// Ctrl+C, Ctrl+Break and a kill come to thread 1 as the exception kOsXcptSignal,
// with the kind of signal in info[0].
enum : uint32_t {
  kOsXcptSignal = 0xC0010003u,
  kOsSignalInterrupt = 1, kOsSignalKill = 3, kOsSignalBreak = 4
};
enum : uint32_t { kOsXcptContinueSearch = 0, kOsXcptContinueExecution = 0xFFFFFFFFu };
enum : uint32_t { kOsSetFocus = 1 };   // this process takes Ctrl+C and Ctrl+Break

struct OsExceptionReport {
  uint32_t number;            // kOsXcptSignal for a signal
  uint32_t flags;
  OsExceptionReport* nested;
  void* address;
  uint32_t parameters;        // how many of info are used
  uint32_t info[4];
};

struct OsExceptionRegistration;
typedef uint32_t(KEL_OSCALL* OsExceptionHandler)(OsExceptionReport* report,
                                                  OsExceptionRegistration* registration,
                                                  void* context, void* dispatcher);
// Lives on the stack of the thread that registers it, as long as it is registered.
struct OsExceptionRegistration {
  OsExceptionRegistration* previous;  // set by DosSetExceptionHandler
  OsExceptionHandler handler;
};

// ---- the process's own command line (DosGetInfoBlocks 312) ------------------

struct OsThreadInfo;          // not looked into
struct OsProcessInfo {
  uint32_t processId, parentId, module;
  char* commandLine;          // program name, 0, arguments, 0, 0
  char* environment;
  uint32_t status, type;
};

extern "C" {
OsResult KEL_OSCALL DosFindFirst(const char* pattern, OsSearch* search, uint32_t attributes,
                                 void* buffer, uint32_t bufferSize, uint32_t* count,
                                 uint32_t level);
OsResult KEL_OSCALL DosFindNext(OsSearch search, void* buffer, uint32_t bufferSize,
                                uint32_t* count);
OsResult KEL_OSCALL DosFindClose(OsSearch search);

// failName receives the module that could not be loaded. arguments: the
// program name, 0, the parameter line, 0, 0. environment 0: this process's.
OsResult KEL_OSCALL DosExecPgm(char* failName, int32_t failNameSize, uint32_t how,
                               const char* arguments, const char* environment,
                               OsExecResult* result, const char* program);

// Waits for the end of child (kOsAnyChild: any) started with kOsExecAsyncResult;
// result receives how it ended, ended its process id. kOsWaitNoWait: at once
// kOsChildNotComplete when none has ended.
OsResult KEL_OSCALL DosWaitChild(uint32_t action, uint32_t option, OsExecResult* result,
                                 uint32_t* ended, uint32_t child);
// Sends the process (and with kOsKillTree every descendant) the kill signal exception,
// which ends a program that does not take it itself.
OsResult KEL_OSCALL DosKillProcess(uint32_t action, uint32_t process);
OsResult KEL_OSCALL DosSleep(uint32_t milliseconds);                                    // 229

OsResult KEL_OSCALL DosDelete(const char* name);

// action receives 1 existed, 2 created, 3 replaced. extended: 0.
OsResult KEL_OSCALL DosOpen(const char* name, OsFile* file, uint32_t* action,
                            uint32_t initialSize, uint32_t attributes, uint32_t openFlags,
                            uint32_t openMode, void* extended);
OsResult KEL_OSCALL DosRead(OsFile file, void* buffer, uint32_t count, uint32_t* done);
OsResult KEL_OSCALL DosWrite(OsFile file, const void* buffer, uint32_t count, uint32_t* done);
OsResult KEL_OSCALL DosSetFilePtr(OsFile file, int32_t offset, uint32_t method,
                                  uint32_t* position);
OsResult KEL_OSCALL DosSetFileSize(OsFile file, uint32_t size);
OsResult KEL_OSCALL DosClose(OsFile file);
// Makes *copy a handle of what file is open on: a new one for kOsNewHandle, else
// that very handle (closed first when open).
OsResult KEL_OSCALL DosDupHandle(OsFile file, OsFile* copy);                           // 260
// The handle's state: the bits of DosOpen's open mode, kOsNoInherit among them.
OsResult KEL_OSCALL DosQueryFHState(OsFile file, uint32_t* state);                     // 276
OsResult KEL_OSCALL DosSetFHState(OsFile file, uint32_t state);                        // 221
OsResult KEL_OSCALL DosQueryHType(OsFile file, uint32_t* type, uint32_t* attributes);    // 224
OsResult KEL_OSCALL DosSetFileLocks(OsFile file, const OsFileLock* unlock, const OsFileLock* lock,
                                    uint32_t timeout, uint32_t flags);                 // 428
OsResult KEL_OSCALL DosQueryPathInfo(const char* name, uint32_t level, void* buffer,
                                     uint32_t size);                                   // 223
OsResult KEL_OSCALL DosCreateDir(const char* name, void* extended);                   // 270
OsResult KEL_OSCALL DosDeleteDir(const char* name);                                    // 226

// Named mutex semaphores ("\\SEM32\\..."): the system lets one go when its owner ends.
OsResult KEL_OSCALL DosCreateMutexSem(const char* name, uint32_t* mutex, uint32_t attributes,
                                      uint32_t owned);                                 // 331
OsResult KEL_OSCALL DosOpenMutexSem(const char* name, uint32_t* mutex);                // 332
OsResult KEL_OSCALL DosCloseMutexSem(uint32_t mutex);                                  // 333
OsResult KEL_OSCALL DosRequestMutexSem(uint32_t mutex, uint32_t timeout);              // 334
OsResult KEL_OSCALL DosReleaseMutexSem(uint32_t mutex);                                // 335
OsResult KEL_OSCALL DosQueryMutexSem(uint32_t mutex, uint32_t* process, uint32_t* thread,
                                     uint32_t* count);                                 // 336

OsResult KEL_OSCALL DosSetExceptionHandler(OsExceptionRegistration* registration);
OsResult KEL_OSCALL DosUnsetExceptionHandler(OsExceptionRegistration* registration);
OsResult KEL_OSCALL DosSetSignalExceptionFocus(uint32_t flag, uint32_t* times);
OsResult KEL_OSCALL DosAcknowledgeSignalException(uint32_t signal);

OsResult KEL_OSCALL DosGetDateTime(OsDateTime* now);
OsResult KEL_OSCALL DosQuerySysInfo(uint32_t first, uint32_t last, void* buffer,
                                    uint32_t size);                                    // 348
OsResult KEL_OSCALL DosGetInfoBlocks(OsThreadInfo** thread, OsProcessInfo** process);
void KEL_OSCALL DosExit(uint32_t action, uint32_t result);
}

#endif
