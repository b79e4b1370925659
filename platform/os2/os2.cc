// os2.cc — the OS/2 platform layer: directory search, program start, files,
// console, arguments, clock, memory and the run-time error stop on DOSCALLS.
#include <stdlib.h>

#include "platform/cmdline.h"
#include "platform/os2/doscalls.h"
#include "platform/platform.h"
#include "platform/runerror.h"
#include "platform/sys.h"

namespace {

void ToName(const ShortString& s, char* out) { ToCString(s, out); }

bool HasWildcards(const ShortString& s) {
  for (int i = 1; i <= Length(s); ++i)
    if (At(s, i) == '*' || At(s, i) == '?') return true;
  return false;
}

// ---- search handles -------------------------------------------------------
// The state holds its OS/2 search handle until a step finds nothing more or the
// caller ends the search (a process has only a few of them).

struct SearchData {      // lives in SearchState::sys
  OsSearch handle;
  uint32_t open;         // 1 while the handle is open
};
static_assert(sizeof(SearchData) <= kSearchDataSize, "kSearchDataSize too small");

SearchData& DataOf(SearchState& state) {
  return *reinterpret_cast<SearchData*>(state.sys);
}

void CloseSearch(SearchState& state) {
  SearchData& d = DataOf(state);
  if (d.open) DosFindClose(d.handle);
  d.open = 0;
}

void TakeEntry(const OsFindEntry& e, SearchState& state) {
  state.name = Str(e.name, e.nameLength);
  state.attribute = static_cast<unsigned char>(e.attributes);
  state.time = static_cast<uint32_t>(e.writtenDate) << 16 | e.writtenTime;
  state.size = static_cast<int32_t>(e.size);
}

}  // namespace

ResultCode FindFirstEntry(const ShortString& pattern, int mask, SearchState& state) {
  SearchData& d = DataOf(state);
  d.open = 0;

  char name[256];
  ToName(pattern, name);
  OsFindEntry entry;
  uint32_t count = 1;
  d.handle = kOsSearchCreate;
  // OS/2 applies hidden, system and directory itself; it knows no volume labels.
  uint32_t attributes = static_cast<uint32_t>(mask) & ~static_cast<uint32_t>(kAttrVolume) & 0x37;
  OsResult rc = DosFindFirst(name, &d.handle, attributes, &entry, sizeof entry, &count,
                             kOsStandardLevel);
  if (rc == kOsNoError && count == 0) rc = kOsNoMoreFiles;
  if (rc != kOsNoError) return static_cast<ResultCode>(rc);
  TakeEntry(entry, state);
  if (HasWildcards(pattern)) {
    d.open = 1;
  } else {
    DosFindClose(d.handle);     // an exact name has no next entry
  }
  return 0;
}

ResultCode FindNextEntry(SearchState& state) {
  SearchData& d = DataOf(state);
  if (!d.open) return kErrNoMoreFiles;
  OsFindEntry entry;
  uint32_t count = 1;
  OsResult rc = DosFindNext(d.handle, &entry, sizeof entry, &count);
  if (rc == kOsNoError && count == 0) rc = kOsNoMoreFiles;
  if (rc != kOsNoError) {
    CloseSearch(state);
    return static_cast<ResultCode>(rc);
  }
  TakeEntry(entry, state);
  return 0;
}

void EndSearch(SearchState& state) { CloseSearch(state); }

// ---- programs and erasing ----------------------------------------------------

namespace {
// The argument area must not cross a 64 KB boundary: 2048-byte alignment keeps
// it inside one segment, and it is never longer than the path, the command
// line and three zero bytes.
alignas(2048) char argumentArea[2048];
}

// The child reads the null device, so it never waits for an answer: NUL is put
// onto handle 0 for the start, and this program's own input comes back after it
// (the copy kept meanwhile is not handed to the child).
static OsResult ExecuteReadingNul(uint32_t how, OsExecResult& result, const char* path) {
  OsFile nul = 0, kept = kOsNewHandle, input = 0;
  uint32_t action = 0;
  OsResult rc = DosOpen("NUL", &nul, &action, 0, kOsNormalFile, kOsIfExistsOpen | kOsIfNewFail,
                        kOsReadOnly | kOsDenyNone, nullptr);
  if (rc != kOsNoError) return rc;
  bool own = DosDupHandle(0, &kept) == kOsNoError;
  uint32_t state = 0;
  if (own && DosQueryFHState(kept, &state) == kOsNoError)
    DosSetFHState(kept, (state & kOsSettableState) | kOsNoInherit);
  rc = DosDupHandle(nul, &input);
  DosClose(nul);
  char failName[256];
  if (rc == kOsNoError) rc = DosExecPgm(failName, sizeof failName, how, argumentArea, nullptr, &result, path);
  input = 0;
  if (own) {
    DosDupHandle(kept, &input);
    DosClose(kept);
  } else {
    DosClose(0);
  }
  return rc;
}

// DosExecPgm with the argument area: the program path, 0, the command line, 0, 0.
// The child's C runtime splits the command line by the Windows rules.
static ResultCode Execute(const ShortString& program, const ArgumentList& arguments, uint32_t how,
                          OsExecResult& result) {
  char path[256];
  ToName(program, path);
  int n = 0;
  for (int i = 1; i <= Length(program); ++i) argumentArea[n++] = At(program, i);
  argumentArea[n++] = 0;
  int line = BuildCommandLine(arguments, argumentArea + n, kCommandLineCapacity);
  if (line < 0) return kErrArgumentsTooLong;
  n += line;
  argumentArea[n++] = 0;
  argumentArea[n++] = 0;
  return static_cast<ResultCode>(ExecuteReadingNul(how, result, path));
}

namespace {

// A started child: its process id and its time. Once ended here, fate tells why and
// allowed is the grace for its end.
struct Child {
  uint32_t id;
  uint32_t start;     // the millisecond count when it started, or when it was ended
  uint32_t allowed;   // milliseconds it may run from start; 0: no limit
  ResultCode fate;    // 0, or kErrTimeLimit or kErrStopped once ended here
  int tag;
};

// A program may take the kill signal exception itself and go on: after the grace it
// is given up. Waits look for ended children in sleeps growing to the longest step.
enum : uint32_t { kEndGrace = 5000, kLongestStep = 50 };

uint32_t Now() {
  uint32_t ms = 0;
  DosQuerySysInfo(kOsMsCount, kOsMsCount, &ms, sizeof ms);
  return ms;
}

// Milliseconds of a limit in seconds, short of the count's wrap (49 days).
uint32_t Milliseconds(int32_t seconds) {
  if (seconds <= 0) return 0;
  return seconds > 4000000 ? 4000000000u : static_cast<uint32_t>(seconds) * 1000;
}

ResultCode StartChild(const ShortString& program, const ArgumentList& arguments,
                      const ChildLimits& limits, Child& child) {
  OsExecResult result;
  ResultCode code = Execute(program, arguments, kOsExecAsyncResult, result);
  if (code != 0) return code;
  child.id = result.termination;  // the child's process id
  child.start = Now();
  child.allowed = Milliseconds(limits.seconds);
  child.fate = 0;
  return 0;
}

void EndChild(Child& child, ResultCode why, uint32_t now) {
  DosKillProcess(kOsKillTree, child.id);  // the child with every process it started
  child.fate = why;
  child.start = now;
  child.allowed = kEndGrace;
}

// Ends the children past their time, and all of them once a stop is asked for. The
// index of one ended here that has not gone within the grace, or -1.
int EndOverdue(Child* children, int count) {
  uint32_t now = Now();
  for (int i = 0; i < count; ++i) {
    Child& c = children[i];
    if (c.fate == 0 && StopRequest() != 0) EndChild(c, kErrStopped, now);
    if (c.allowed == 0 || now - c.start < c.allowed) continue;
    if (c.fate != 0) return i;
    EndChild(c, kErrTimeLimit, now);
  }
  return -1;
}

// Waits until one of the children (which: one's id, or kOsAnyChild) has ended and
// gives its index; -1 when the system knows of none left.
int AwaitChild(Child* children, int count, uint32_t which) {
  for (uint32_t step = 1;; step = step * 2 < kLongestStep ? step * 2 : kLongestStep) {
    int given = EndOverdue(children, count);
    if (given >= 0) return given;
    OsExecResult result;
    uint32_t ended = 0;
    OsResult rc = DosWaitChild(kOsWaitProcess, kOsWaitNoWait, &result, &ended, which);
    if (rc == kOsNoError) {
      for (int i = 0; i < count; ++i)
        if (children[i].id == ended) return i;
      continue;  // one given up before
    }
    if (rc != kOsChildNotComplete) return -1;
    DosSleep(step);
  }
}

// Children of StartProgram, each with the caller's tag.
Child children[kChildCapacity];
int childCount = 0;

}  // namespace

ResultCode RunProgram(const ShortString& program, const ArgumentList& arguments,
                      const ChildLimits& limits) {
  Child child;
  ResultCode code = StartChild(program, arguments, limits, child);
  if (code != 0) return code;
  AwaitChild(&child, 1, child.id);
  return child.fate;
}

ResultCode StartProgram(const ShortString& program, const ArgumentList& arguments, int tag,
                        const ChildLimits& limits) {
  if (childCount >= kChildCapacity) return kErrNoMemory;
  ResultCode code = StartChild(program, arguments, limits, children[childCount]);
  if (code != 0) return code;
  children[childCount++].tag = tag;
  return 0;
}

ResultCode WaitForChild(int& tag) {
  if (childCount == 0) return kErrNoChildren;
  int i = AwaitChild(children, childCount, kOsAnyChild);
  if (i < 0) {
    childCount = 0;  // the system knows of none left
    return kErrNoChildren;
  }
  tag = children[i].tag;
  ResultCode code = children[i].fate;
  children[i] = children[--childCount];
  return code;
}

ResultCode EraseFile(const ShortString& name) {
  char n[256];
  ToName(name, n);
  return static_cast<ResultCode>(DosDelete(n));
}

// ---- raw file services ---------------------------------------------------------

// ---- scratch directories ------------------------------------------------------------

namespace {

// One for each file JOBS has in flight (kChildCapacity at most) inside the pass's
// own, and room beside them for that one and any other the core holds.
enum { kScratchSlots = kChildCapacity + 8 };
ShortString scratchDirectories[kScratchSlots];  // prefixes made by this run; empty when free

unsigned char Folded(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? u - 32 : u;
}

// Whether name lies directly inside one of this run's scratch directories.
bool InScratch(const ShortString& name) {
  for (const ShortString& dir : scratchDirectories) {
    if (dir.len == 0 || name.len <= dir.len) continue;
    bool same = true;
    for (int i = 0; i < dir.len && same; ++i) same = Folded(dir.ch[i]) == Folded(name.ch[i]);
    for (int i = dir.len; i < name.len && same; ++i) same = name.ch[i] != '\\' && name.ch[i] != '/';
    if (same) return true;
  }
  return false;
}

// A full disk is the write error 101 wherever it shows: a write, a new file, a new directory.
bool DiskFull(OsResult rc) { return rc == kOsDiskFull || rc == kOsHandleDiskFull; }

}  // namespace

ResultCode SysOpen(const ShortString& name, int how, SysHandle& handle) {
  char n[256];
  ToName(name, n);
  uint32_t flags = kOsIfExistsOpen | kOsIfNewFail;
  uint32_t mode = kOsReadWrite;
  if (how == kSysRead) mode = kOsReadOnly;
  if (how == kSysCreate) flags = InScratch(name) ? kOsIfExistsFail | kOsIfNewCreate  // made here only
                                                 : kOsIfExistsReplace | kOsIfNewCreate;
  if (how == kSysCreateNew) flags = kOsIfExistsFail | kOsIfNewCreate;
  OsFile file = 0;
  uint32_t action = 0;
  OsResult rc = DosOpen(n, &file, &action, 0, kOsNormalFile, flags,
                        mode | kOsDenyNone | kOsNoInherit, nullptr);
  // Told not to create, OS/2 answers a missing file with "open failed".
  if (rc == kOsOpenFailed && how != kSysCreate && how != kSysCreateNew) return kErrFileNotFound;
  if (rc == kOsOpenFailed) return kErrAccessDenied;  // a name taken in a scratch directory
  if (DiskFull(rc)) return kErrWrite;  // no room for a new file
  if (rc != kOsNoError) return static_cast<ResultCode>(rc);
  // A device or a pipe would hold the run: only files are taken.
  uint32_t type = 0, attributes = 0;
  if (DosQueryHType(file, &type, &attributes) != kOsNoError || (type & 0xFF) != kOsHandleFile) {
    DosClose(file);
    return kErrNotRegular;
  }
  handle = file;
  return 0;
}

ResultCode SysRead(SysHandle handle, void* buffer, int32_t count, int32_t& done) {
  uint32_t got = 0;
  OsResult rc = DosRead(handle, buffer, static_cast<uint32_t>(count), &got);
  done = static_cast<int32_t>(got);
  return static_cast<ResultCode>(rc);
}

ResultCode SysWrite(SysHandle handle, const void* buffer, int32_t count, int32_t& done) {
  uint32_t put = 0;
  OsResult rc = DosWrite(handle, buffer, static_cast<uint32_t>(count), &put);
  done = static_cast<int32_t>(put);
  if (DiskFull(rc)) return kErrWrite;
  return static_cast<ResultCode>(rc);
}

ResultCode SysSeek(SysHandle handle, int32_t offset, int whence, int32_t& position) {
  uint32_t method = whence == kSeekEnd ? kOsFromEnd
                  : whence == kSeekCurrent ? kOsFromCurrent : kOsFromStart;
  uint32_t at = 0;
  OsResult rc = DosSetFilePtr(handle, offset, method, &at);
  position = static_cast<int32_t>(at);
  return static_cast<ResultCode>(rc);
}

ResultCode SysTruncate(SysHandle handle) {
  uint32_t at = 0;
  OsResult rc = DosSetFilePtr(handle, 0, kOsFromCurrent, &at);
  if (rc == kOsNoError) rc = DosSetFileSize(handle, at);
  return static_cast<ResultCode>(rc);
}

ResultCode SysClose(SysHandle handle) { return static_cast<ResultCode>(DosClose(handle)); }

// The writers' lock of a file: one byte far beyond any end, so no data is locked.
static const OsFileLock kWritersByte = {0x7FFFFFF0, 1};

ResultCode SysLock(SysHandle handle) {
  return static_cast<ResultCode>(DosSetFileLocks(handle, nullptr, &kWritersByte, kOsWaitForever, 0));
}

ResultCode SysUnlock(SysHandle handle) {
  return static_cast<ResultCode>(DosSetFileLocks(handle, &kWritersByte, nullptr, 0, 0));
}

static void WriteStd(OsFile file, const char* text, int32_t count) {
  while (count > 0) {           // no buffer: the text is out before a child writes
    uint32_t put = 0;
    if (DosWrite(file, text, static_cast<uint32_t>(count), &put) != kOsNoError || put == 0) return;
    text += put;
    count -= static_cast<int32_t>(put);
  }
}

void SysWriteConsole(const char* text, int32_t count) { WriteStd(1, text, count); }
void SysConsoleLineEnd() { SysWriteConsole("\r\n", 2); }

void ErrorWrite(const ShortString& text) { WriteStd(2, text.ch, text.len); }
void ErrorLineEnd() { WriteStd(2, "\r\n", 2); }

// ---- arguments --------------------------------------------------------------------

// The arguments follow the program name in the process's command line. Runs of
// characters 1 to 32 separate them; a double quote starts a stretch that runs
// to the next one, blanks included, and the quotes are dropped; an empty pair
// between arguments is passed over.
// The whole length of the argument goes to length.
static ShortString ArgumentOf(const char* line, int position, long& length) {
  int index = 0;
  const char* p = line;
  length = 0;
  for (;;) {
    while (*p >= 1 && *p <= 32) ++p;
    if (!*p) return Str("");
    ShortString arg = Str("");
    long count = 0;
    bool any = false;
    while (*p && !(*p >= 1 && *p <= 32)) {
      if (*p == '"') {
        ++p;
        while (*p && *p != '"') { AppendChar(arg, *p++); any = true; ++count; }
        if (*p == '"') ++p;
      } else {
        AppendChar(arg, *p++);
        any = true;
        ++count;
      }
    }
    if (!any) continue;         // an empty pair of quotes
    if (++index == position) {
      length = count;
      return arg;
    }
  }
}

static ShortString ArgumentAt(int position, long& length) {
  length = 0;
  if (position < 1) return Str("");
  OsThreadInfo* thread = nullptr;
  OsProcessInfo* process = nullptr;
  if (DosGetInfoBlocks(&thread, &process) != kOsNoError || !process || !process->commandLine)
    return Str("");
  const char* p = process->commandLine;
  while (*p) ++p;               // past the program name
  return ArgumentOf(p + 1, position, length);
}

ShortString ProgramArgument(int position) {
  long length;
  return ArgumentAt(position, length);
}

bool ProgramArgumentCut(int position) {
  long length;
  ArgumentAt(position, length);
  return length > kShortCapacity;
}

// ---- clock, memory, title ------------------------------------------------------------

DateReading CurrentDate() {
  OsDateTime now;
  DosGetDateTime(&now);
  return DateReading{now.year, now.month, now.day, now.weekday};
}

TimeReading CurrentTime() {
  OsDateTime now;
  DosGetDateTime(&now);
  return TimeReading{now.hours, now.minutes, now.seconds, now.hundredths};
}

void* GetBlock(unsigned size) {
  void* block = malloc(size ? size : 1);
  if (!block) RunError(kErrHeapOverflow);
  return block;
}

void FreeBlock(void* block, unsigned) { free(block); }

void SetWindowTitle(const ShortString&) {}   // the OS/2 build shows no title

// ---- the run-time error stop ------------------------------------------------------------

namespace {
void Hex8(uint32_t v, char* out) {
  for (int i = 7; i >= 0; --i) {
    out[i] = "0123456789ABCDEF"[v & 15];
    v >>= 4;
  }
}
}

// ---- a stop asked for by a signal exception ------------------------------------------------

namespace {
volatile uint32_t stopCode = 0;   // 0, or the exit code of the stop asked for

// Ctrl+C and Ctrl+Break end the run as an interrupt does (130), a kill as a
// termination (143); the run goes on to a point where the lists are consistent.
uint32_t KEL_OSCALL OnSignalException(OsExceptionReport* report, OsExceptionRegistration*, void*,
                                      void*) {
  if (report == nullptr || report->number != kOsXcptSignal || report->parameters < 1)
    return kOsXcptContinueSearch;
  uint32_t signal = report->info[0];
  if (stopCode == 0) stopCode = signal == kOsSignalKill ? 143 : 130;
  DosAcknowledgeSignalException(signal);
  return kOsXcptContinueExecution;
}
}  // namespace

void CatchStopSignals(OsExceptionRegistration& registration) {
  registration.previous = nullptr;
  registration.handler = OnSignalException;
  if (DosSetExceptionHandler(&registration) != kOsNoError) return;
  uint32_t times = 0;
  DosSetSignalExceptionFocus(kOsSetFocus, &times);
}

int StopRequest() { return static_cast<int>(stopCode); }

// A stopped run leaves no scratch directory behind.
static void RemoveScratchDirectories() {
  for (const ShortString& dir : scratchDirectories)
    if (dir.len > 0) RemoveScratchDirectory(dir);
}

[[noreturn]] void EndProgram(ResultCode code) {
  FlushOpenFiles();
  RemoveScratchDirectories();
  DosExit(kOsExitProcess, static_cast<uint32_t>(code));
  __builtin_unreachable();
}

[[noreturn]] void RunError(ResultCode code) {
  uint32_t at = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
  char text[64];
  int n = RunErrorLead(code, text);
  Hex8(at, text + n);
  n += 8;
  text[n++] = '.';
  RecordStop(text, n);  // the log's line ends with it; every file is written out
  RemoveScratchDirectories();
  SysWriteConsole(text, n);
  SysConsoleLineEnd();
  DosExit(kOsExitProcess, static_cast<uint32_t>(code));
  __builtin_unreachable();
}

// ---- scratch directories, locks, identity -----------------------------------------------

namespace {

uint32_t scratchSerial;

bool SameFolded(const ShortString& a, const ShortString& b) {
  if (a.len != b.len) return false;
  for (int i = 0; i < a.len; ++i)
    if (Folded(a.ch[i]) != Folded(b.ch[i])) return false;
  return true;
}

// Removes the files and directories inside the directory prefix dir; keep, when not
// empty, is left in dir itself.
ResultCode EmptyDirectory(const ShortString& dir, int depth, const ShortString& keep = ShortString()) {
  char pattern[300];
  ToName(dir + Str("*"), pattern);
  OsSearch search = kOsSearchCreate;
  OsFindEntry entry;
  uint32_t count = 1;
  ResultCode result = 0;
  OsResult rc = DosFindFirst(pattern, &search, 0x37, &entry, sizeof entry, &count, kOsStandardLevel);
  while (rc == kOsNoError && count > 0) {
    ShortString name;
    for (int i = 0; entry.name[i] && name.len < kShortCapacity; ++i) name.ch[name.len++] = entry.name[i];
    if (!(name == Str(".") || name == Str("..") || (keep.len > 0 && SameFolded(name, keep)))) {
      char path[300];
      ToName(dir + name, path);
      OsResult gone;
      if (entry.attributes & kAttrDirectory) {
        if (depth < 16) EmptyDirectory(dir + name + Str("\\"), depth + 1);
        gone = DosDeleteDir(path);
      } else {
        gone = DosDelete(path);
      }
      if (gone != kOsNoError && result == 0) result = static_cast<ResultCode>(gone);
    }
    count = 1;
    rc = DosFindNext(search, &entry, sizeof entry, &count);
  }
  if (search != kOsSearchCreate) DosFindClose(search);
  return result;
}

// The full name the system gives a path, letter case folded; false when it has none.
bool FullName(const ShortString& name, char* out, uint32_t size) {
  char n[260];
  ToName(Length(name) > 0 ? name : Str("."), n);
  int len = 0;
  while (n[len]) ++len;
  if (len > 3 && (n[len - 1] == '\\' || n[len - 1] == '/')) n[len - 1] = 0;  // a prefix: the directory
  if (DosQueryPathInfo(n, kOsQueryFullName, out, size) != kOsNoError) return false;
  for (char* p = out; *p; ++p) *p = static_cast<char>(Folded(*p));
  return true;
}

// ---- the scratch directories of runs that have ended --------------------------------------
// A scratch directory made beside those of other runs (not inside one of this run's
// own, where it goes with its parent) holds its lock file, made and opened deny-read-
// write in one call and held so until the directory is removed: OS/2 closes it when
// the run ends, however it ends. So a directory named like one whose lock file this
// run can open deny-read-write belongs to a run that has ended, and is removed, the
// lock file last, so a removal cut short is found again; a live run's open fails with
// a sharing violation. One without a lock file is being made this moment, or its run
// ended before the file was made: it goes only once it is empty and an hour old.
// OS/2 keeps no owners of files; an entry whose full name is not its place's joined
// with its name (a link, where a file system has them) is never entered.

const char kLockFile[] = "KELMOOR.RUN";
OsFile scratchLocks[kScratchSlots];  // each slot's lock file; 0 none

enum { kSweptPlaces = 8 };
ShortString sweptPlaces[kSweptPlaces];  // once a run for each place: a big TMPDIR is read once

bool LooksLikeScratch(const OsFindEntry& e) {  // a directory: KEL and five hexadecimal digits
  if (!(e.attributes & kAttrDirectory) || e.nameLength != 8) return false;
  if (Folded(e.name[0]) != 'K' || Folded(e.name[1]) != 'E' || Folded(e.name[2]) != 'L') return false;
  for (int i = 3; i < 8; ++i) {
    unsigned char c = Folded(e.name[i]);
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// The seconds since 1980 of a packed date and time.
int32_t Seconds(uint32_t date, uint32_t time) {
  static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int year = static_cast<int>(date >> 9), month = static_cast<int>((date >> 5) & 15), day = static_cast<int>(date & 31);
  if (month < 1 || month > 12) month = 1;
  int32_t days = year * 365 + (year + 3) / 4 + before[month - 1] + day - 1;
  if (month > 2 && year % 4 == 0) ++days;
  return days * 86400 + static_cast<int32_t>((time >> 11) * 3600 + ((time >> 5) & 63) * 60 + (time & 31) * 2);
}

bool HourOld(const OsFindEntry& e) {
  OsDateTime now;
  DosGetDateTime(&now);
  uint32_t date = static_cast<uint32_t>(now.year - 1980) << 9 | now.month << 5 | now.day;
  uint32_t time = static_cast<uint32_t>(now.hours) << 11 | now.minutes << 5 | now.seconds / 2;
  return Seconds(date, time) - Seconds(e.writtenDate, e.writtenTime) > 3600;
}

bool HoldsNothing(const ShortString& dir) {
  char pattern[300];
  ToName(dir + Str("*"), pattern);
  OsSearch search = kOsSearchCreate;
  OsFindEntry entry;
  uint32_t count = 1;
  bool empty = true;
  OsResult rc = DosFindFirst(pattern, &search, 0x37, &entry, sizeof entry, &count, kOsStandardLevel);
  while (rc == kOsNoError && count > 0 && empty) {
    empty = (entry.name[0] == '.' && entry.name[1] == 0) || (entry.name[0] == '.' && entry.name[1] == '.' && entry.name[2] == 0);
    count = 1;
    rc = DosFindNext(search, &entry, sizeof entry, &count);
  }
  if (search != kOsSearchCreate) DosFindClose(search);
  return empty && (rc == kOsNoError || rc == kOsNoMoreFiles);
}

// Opens the lock file of the directory prefix dir deny-read-write, as how says (make
// it, or open the one there); lock is its name.
OsResult OpenLockFile(const ShortString& dir, uint32_t how, char* lock, OsFile& file) {
  ToName(dir + Str(kLockFile), lock);
  uint32_t action = 0;
  return DosOpen(lock, &file, &action, 0, kOsNormalFile, how, kOsReadWrite | kOsDenyReadWrite | kOsNoInherit,
                 nullptr);
}

// Looks at the entry e of the directory prefix place.
void SweepEntry(const ShortString& place, const OsFindEntry& e) {
  ShortString name = Str(e.name, e.nameLength), dir = place + name;
  char full[260], expected[260];
  if (!FullName(dir, full, sizeof full) || !FullName(place, expected, sizeof expected)) return;
  ShortString joined = Str(expected);
  if (joined.len == 0 || joined.ch[joined.len - 1] != '\\') AppendChar(joined, '\\');
  if (!SameFolded(Str(full), joined + name)) return;  // it leads elsewhere
  AppendChar(dir, '\\');
  char lock[300];
  OsFile file = 0;
  OsResult rc = OpenLockFile(dir, kOsIfExistsOpen | kOsIfNewFail, lock, file);
  bool emptied = false;
  if (rc == kOsNoError) {  // its run has ended
    emptied = EmptyDirectory(dir, 0, Str(kLockFile)) == 0;
    DosClose(file);
    emptied = emptied && DosDelete(lock) == kOsNoError;
  } else if (rc == kOsOpenFailed) {  // none there
    emptied = HourOld(e) && HoldsNothing(dir);
  }
  dir.len--;
  char path[260];
  ToName(dir, path);
  if (emptied) DosDeleteDir(path);
}

// Removes the scratch directories in the directory prefix place left by runs that
// have ended.
void SweepEndedRuns(const ShortString& place) {
  int free = -1;
  for (int i = 0; i < kSweptPlaces; ++i) {
    if (sweptPlaces[i].len > 0 && SameFolded(sweptPlaces[i], place)) return;
    if (sweptPlaces[i].len == 0 && free < 0) free = i;
  }
  if (free >= 0) sweptPlaces[free] = place;
  char pattern[300];
  ToName(place + Str("KEL*"), pattern);
  OsSearch search = kOsSearchCreate;
  OsFindEntry entry;
  uint32_t count = 1;
  OsResult rc = DosFindFirst(pattern, &search, 0x16, &entry, sizeof entry, &count, kOsStandardLevel);
  while (rc == kOsNoError && count > 0) {
    if (LooksLikeScratch(entry)) SweepEntry(place, entry);
    count = 1;
    rc = DosFindNext(search, &entry, sizeof entry, &count);
  }
  if (search != kOsSearchCreate) DosFindClose(search);
}

bool OwnScratch(const ShortString& place) {
  for (const ShortString& dir : scratchDirectories)
    if (dir.len > 0 && SameFolded(dir, place)) return true;
  return false;
}

// The lock file of the directory prefix dir just made, made and held deny-read-write;
// 0 when it cannot be made.
OsFile HoldScratch(const ShortString& dir) {
  char lock[300];
  OsFile file = 0;
  return OpenLockFile(dir, kOsIfExistsFail | kOsIfNewCreate, lock, file) == kOsNoError ? file : 0;
}

}  // namespace

ResultCode MakeScratchDirectory(const ShortString& parent, ShortString& made) {
  int slot = 0;
  while (slot < kScratchSlots && scratchDirectories[slot].len != 0) ++slot;
  if (slot == kScratchSlots) return kErrNoMemory;  // the table is full, not the path wrong
  bool inside = OwnScratch(parent);  // goes with the directory holding it
  // "KELxxxxx\" behind it, and the lock file inside one made beside other runs'
  int room = 9 + (inside ? 0 : static_cast<int>(sizeof kLockFile) - 1);
  if (parent.len > kShortCapacity - room) return kErrNameTooLong;
  if (!inside) SweepEndedRuns(parent);
  if (scratchSerial == 0) {
    OsProcessInfo* process = nullptr;
    OsDateTime now;
    DosGetInfoBlocks(nullptr, &process);
    DosGetDateTime(&now);
    scratchSerial = (process ? process->processId : 1) * 2654435761u ^
                    (now.hundredths | now.seconds << 8 | now.minutes << 16);
  }
  for (int attempt = 0; attempt < 64; ++attempt) {
    uint32_t n = ++scratchSerial;
    char tail[8] = {'K', 'E', 'L'};
    for (int i = 7; i >= 3; --i, n >>= 4) tail[i] = "0123456789ABCDEF"[n & 15];
    ShortString name = parent;
    for (int i = 0; i < 8; ++i) AppendChar(name, tail[i]);
    char path[260];
    ToName(name, path);
    OsResult rc = DosCreateDir(path, nullptr);  // a fresh name of its own: never one another made
    if (rc == kOsNoError) {
      AppendChar(name, '\\');
      scratchDirectories[slot] = name;
      scratchLocks[slot] = inside ? 0 : HoldScratch(name);
      made = name;
      return 0;
    }
    if (DiskFull(rc)) return kErrWrite;  // no room for a new directory
    if (rc != kOsAccessDenied && rc != kOsFileExists) return static_cast<ResultCode>(rc);
  }
  return kErrAccessDenied;
}

ResultCode RemoveScratchDirectory(const ShortString& given) {
  ShortString made = given;  // given may be the slot itself, emptied below
  if (made.len == 0) return 0;
  for (int slot = 0; slot < kScratchSlots; ++slot) {
    ShortString& dir = scratchDirectories[slot];
    if (dir.len == 0 || !(dir == made)) continue;
    dir.len = 0;
    // The lock file goes last, once let go: OS/2 deletes no open file.
    OsFile lock = scratchLocks[slot];
    scratchLocks[slot] = 0;
    ResultCode r = EmptyDirectory(made, 0, lock != 0 ? Str(kLockFile) : ShortString());
    if (lock != 0) {
      DosClose(lock);
      char path[300];
      ToName(made + Str(kLockFile), path);
      OsResult gone = DosDelete(path);
      if (gone == kOsSharingViolation) return r;  // another run took it for dead meanwhile and removes it
      if (gone != kOsNoError && r == 0) r = static_cast<ResultCode>(gone);
    }
    ShortString bare = made;
    bare.len--;
    char path[260];
    ToName(bare, path);
    OsResult rc = DosDeleteDir(path);
    if (rc != kOsNoError && r == 0) r = static_cast<ResultCode>(rc);
    return r;
  }
  return 0;
}

// A directory is held through a named mutex semaphore of its full name: OS/2 lets
// it go when the holder ends, however it ends, and tells who holds it.
ResultCode LockDirectory(const ShortString& directory, int seconds, DirectoryLock& lock,
                         ShortString& holder) {
  lock.held = false;
  holder.len = 0;
  char full[260];
  if (!FullName(directory, full, sizeof full)) return kErrPathNotFound;
  uint32_t hash = 2166136261u;  // FNV-1a: a short name for any path
  for (const char* p = full; *p; ++p) hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
  char name[32] = "\\SEM32\\KELMOOR\\D";
  int n = 0;
  while (name[n]) ++n;
  for (int i = 7; i >= 0; --i) name[n + i] = "0123456789ABCDEF"[(hash >> (4 * (7 - i))) & 15];
  name[n + 8] = 0;
  uint32_t mutex = 0;
  OsResult rc = DosCreateMutexSem(name, &mutex, 0, 0);
  if (rc == kOsDuplicateName) rc = DosOpenMutexSem(name, &mutex);
  if (rc != kOsNoError) return static_cast<ResultCode>(rc);
  rc = DosRequestMutexSem(mutex, static_cast<uint32_t>(seconds) * 1000);
  if (rc == kOsNoError || rc == kOsSemOwnerDied) {
    lock.held = true;
    lock.handle = mutex;
    return 0;
  }
  uint32_t process = 0, thread = 0, count = 0;
  if (DosQueryMutexSem(mutex, &process, &thread, &count) == kOsNoError && process != 0) {
    holder = Str("process ");
    char digits[12];
    int d = 0;
    do { digits[d++] = static_cast<char>('0' + process % 10); process /= 10; } while (process);
    while (d) AppendChar(holder, digits[--d]);
  }
  DosCloseMutexSem(mutex);
  return rc == kOsTimeout ? static_cast<ResultCode>(kErrLocked) : static_cast<ResultCode>(rc);
}

void UnlockDirectory(DirectoryLock& lock) {
  if (!lock.held) return;
  DosReleaseMutexSem(static_cast<uint32_t>(lock.handle));
  DosCloseMutexSem(static_cast<uint32_t>(lock.handle));
  lock.held = false;
}

bool SameFile(const ShortString& a, const ShortString& b) {
  SearchState probe;
  if (FindFirstEntry(a, kAllAttributes, probe) != 0 || FindFirstEntry(b, kAllAttributes, probe) != 0)
    return false;
  char fa[260], fb[260];
  if (!FullName(a, fa, sizeof fa) || !FullName(b, fb, sizeof fb)) return false;
  int i = 0;
  while (fa[i] && fa[i] == fb[i]) ++i;
  return fa[i] == fb[i];
}

bool CaseTwins(const ShortString&, ShortString&, ShortString&) { return false; }  // names ignore case
