// port.h — the services each port writes: every build's layer (platform/posix, win32,
// dos, os2) and the tests' stand-in (tests/fake) implement each one declared here, and
// the raw services of platform/sys.h beneath platform/files.cc.
#ifndef KELMOOR_PLATFORM_PORT_H
#define KELMOOR_PLATFORM_PORT_H

#include "kelcfg.h"
#include "text/arguments.h"
#include "text/shortstr.h"

typedef KInt ResultCode;  // 0 success, otherwise the platform's error number

// Result codes the layers add to the system's own.
enum {
  kErrFileNotFound = 2, kErrPathNotFound = 3, kErrAccessDenied = 5,
  kErrInvalidHandle = 6, kErrNoMemory = 8, kErrInvalidFormat = 11,
  kErrNoMoreFiles = 18,
  kErrNoChildren = 128,     // a wait with no started child left
  kErrRead = 100, kErrWrite = 101, kErrNotAssigned = 102, kErrNotOpen = 103,
  kErrNotOpenForInput = 104, kErrNotOpenForOutput = 105,
  kErrNotRegular = 106,     // a FIFO, device or other non-regular file: never opened
  kErrLocked = 33,          // held by another run (the systems' lock violation)
  kErrCritical = 150,       // plus the DOS critical-error index
  kErrHeapOverflow = 203,
  kErrNameTooLong = 206,    // a name made or joined would not fit in a text (the systems' 206)
  kErrArgumentsTooLong = -1, // the arguments do not fit the system's command line
  kErrTimeLimit = -2,        // a child ran past its time and was ended
  kErrStopped = -3           // a child was ended because the run was asked to stop
};

// Attribute bits of a directory entry.
enum {
  kAttrReadOnly = 1, kAttrHidden = 2, kAttrSystem = 4, kAttrVolume = 8,
  kAttrDirectory = 16, kAttrArchive = 32
};

// ---- directory search ----------------------------------------------------

// One search. Searches never disturb each other. Whoever starts a search ends
// it with EndSearch, after whatever step it stops at.
struct SearchState {
  ShortString name;         // the found name
  unsigned char attribute;
  uint32_t time;
  int32_t size;
  alignas(8) unsigned char sys[kSearchDataSize];  // the layer's own data
};

// pattern: a path whose last part may hold "*" and "?". An entry is returned
// when it has none of hidden, system, volume, directory that mask lacks. Its
// read-only bit is sure to be told only when mask holds it (a layer may have to
// ask the system for it apart).
// Returns 0 with the entry in state, or the code why there is none.
ResultCode FindFirstEntry(const ShortString& pattern, int mask, SearchState& state);
ResultCode FindNextEntry(SearchState& state);
// Releases what the search holds (a handle, a directory stream). Harmless after a
// step that failed and after an earlier EndSearch of the same state.
void EndSearch(SearchState& state);

// ---- programs and files --------------------------------------------------

// What a started program may do; 0 bounds nothing. seconds: how long it may run
// before it is ended with every process it started; fileSize: the largest file it
// may write, where the system can bound that.
struct ChildLimits {
  int32_t seconds;
  int32_t fileSize;
};
constexpr ChildLimits kNoLimits = {0, 0};

// Starts program (used as given: no search path, no extension added) with the
// arguments, its standard input the null device (and, where the system has them, no
// controlling terminal: nothing it asks for can be answered), and waits for its end.
// 0 when it started and ended by itself; kErrTimeLimit when it ran past
// limits.seconds and was ended; kErrStopped when a stop was asked for meanwhile
// (StopRequest) and it was ended; else the reason it did not start;
// kErrArgumentsTooLong when the system cannot take the arguments whole (never cut).
// A child is ended with every process it started, asked first and made to a short
// grace later; only then does its end come back. Each layer hands the arguments over
// as its system takes them; anything the platform must do around a child (the DOS
// vector swap) is done here.
ResultCode RunProgram(const ShortString& program, const ArgumentList& arguments,
                      const ChildLimits& limits);

// Starts program as RunProgram does but returns at once; tag is the caller's name
// for the child, given back by WaitForChild. 0 when it started (or, where the start
// goes on beside the caller, when it was taken), else the reason.
// At most kChildCapacity children run at once (8 beyond that). The DOS layer runs
// the child to its end here, so its children end in the order they were started.
ResultCode StartProgram(const ShortString& program, const ArgumentList& arguments, int tag,
                        const ChildLimits& limits);

// Waits until one child of StartProgram has ended, with its tag: 0 when it ended by
// itself, kErrTimeLimit or kErrStopped when it was ended as RunProgram tells; any
// other code when a start that was taken did not succeed after all (the reason, as
// StartProgram would have given it); kErrNoChildren when none is left to wait for.
// Children end in any order; each keeps its own deadline, also while RunProgram
// waits for another program.
ResultCode WaitForChild(int& tag);

ResultCode EraseFile(const ShortString& name);  // 0 or the platform's code

// ---- the run-time error stop and a stop asked for from outside -------------------

// Writes "Runtime error N at LOC" to the console and ends the program with N
// as exit code. The message also ends the stop record's line (SetStopRecord),
// and buffered files are written out first (FlushOpenFiles).
[[noreturn]] void RunError(ResultCode code);

// 0, or the exit code of a run asked to stop (a termination, interrupt or
// hang-up signal; Ctrl+C, Ctrl+Break or closing the console). The request is
// only recorded: the core ends the run where the lists are consistent. A layer that
// waits for children when it comes (or sees it when a wait begins) ends them all,
// and their ends give kErrStopped.
int StopRequest();

// Ends any child still running (as a stop does), writes out every open file and
// ends the program with code as exit code. The run-time error stop ends them too.
[[noreturn]] void EndProgram(ResultCode code);

// ---- standard error, arguments, clock, memory, window title --------------------

// Standard error, written at once and apart from standard output and the log: where
// the program says why it refuses its arguments.
void ErrorWrite(const ShortString& text);
void ErrorLineEnd();                         // the line end of ConsoleLineEnd

ShortString ProgramArgument(int position);   // 1 is the first argument; empty when absent
bool ProgramArgumentCut(int position);       // it is longer than a text holds, so cut

struct DateReading { int year, month, day, weekday; };
struct TimeReading { int hour, minute, second, hundredths; };
DateReading CurrentDate();
TimeReading CurrentTime();

void* GetBlock(unsigned size);               // the run-time error stop 203 when none is left
void FreeBlock(void* block, unsigned size);

void SetWindowTitle(const ShortString& text);  // shows the console title where there is one

// ---- runs side by side on a shared machine --------------------------------------
// Every open of a file (the port's SysOpen, beneath the files of platform/files.h)
// refuses anything but a regular file (kErrNotRegular, or 5 for a directory) without
// blocking on it, and follows a link in a directory others may write to (sticky or
// writable by group or others) only when the link belongs to this run's user or to
// the directory's owner.

// Makes a fresh directory inside the directory prefix parent ("" the current one)
// that only this run uses (mode 0700); made is its prefix, separator included.
// Files in it are created exclusively and never opened through a link. Where runs
// cannot meet (DOS) made is parent itself. 0, kErrNameTooLong when made (its
// separator included) would not fit in a text, or the platform's code. A layer holds
// at once at least a pass's own and, inside it, one for each of kChildCapacity files (JOBS).
// One made beside other runs' (parent is none of this run's own) holds a mark of the
// run that lives as long as the run (a lock the system lets go when the process ends,
// however it ends, and a file of the layer's own, "kelmoor.run" or "KELMOOR.RUN",
// that the caller never names); one made inside another goes with it. Before making
// one beside others, the first time in a run for each parent, it removes with their
// contents the directories there named like its own whose run has ended: only this
// user's, never one whose run lives or that is being made this moment, never
// anything reached through a link. Nothing of that removal is reported.
ResultCode MakeScratchDirectory(const ShortString& parent, ShortString& made);
// Removes a directory MakeScratchDirectory made, with whatever is left in it,
// never following a link out of it; nothing when made was parent itself. 0 or the code.
ResultCode RemoveScratchDirectory(const ShortString& made);

struct DirectoryLock {
  bool held;
  SysHandle handle;
};
// Holds the directory prefix directory ("" the current one) for this run, waiting
// up to seconds while another run holds it; the hold ends with UnlockDirectory or
// with the process, however it ends; a directory this run holds already is held
// again at once (the holds nest). 0; kErrLocked with holder naming the other run
// where the platform can tell (else empty); or the platform's code.
ResultCode LockDirectory(const ShortString& directory, int seconds, DirectoryLock& lock,
                         ShortString& holder);
void UnlockDirectory(DirectoryLock& lock);  // nothing when lock is not held

// Whether a and b name one existing file, however spelt (device and inode, the
// file index, or the canonical name where the system has no other identity).
bool SameFile(const ShortString& a, const ShortString& b);
// Whether the directory of name holds two entries whose names equal name's last
// part under letter-case folding; first and second are then their paths.
bool CaseTwins(const ShortString& name, ShortString& first, ShortString& second);

#endif
