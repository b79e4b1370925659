// win32.cc — the Win32 console layer: start-up, raw files, search, programs,
// console, arguments, clock, memory, the window title and the run-time error stop.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "driver/driver.h"
#include "platform/cmdline.h"
#include "platform/runerror.h"
#include "platform/win32/cyrillic.h"
#include "platform/platform.h"
#include "platform/sys.h"

// ---- texts -------------------------------------------------------------------

// The program's texts are in the console (OEM) code page; names handed to the
// file system go over to the Windows (ANSI) code page first.
static void ToCText(const ShortString& s, char* out) {
  for (int i = 0; i < s.len; ++i) out[i] = s.ch[i];
  out[s.len] = 0;
}

static void ToAnsiName(const ShortString& s, char* out) {
  ToCText(s, out);
  OemToCharA(out, out);
}

static ShortString FromCText(const char* text) {
  ShortString s;
  while (text[s.len] != 0 && s.len < kShortCapacity) {
    s.ch[s.len] = text[s.len];
    ++s.len;
  }
  return s;
}

static void WriteStdHandle(DWORD which, const char* text, DWORD count) {
  HANDLE out = GetStdHandle(which);
  if (out == NULL || out == INVALID_HANDLE_VALUE) return;  // no console, nothing redirected
  while (count > 0) {
    DWORD done = 0;
    if (!WriteFile(out, text, count, &done, NULL) || done == 0) return;
    text += done;
    count -= done;
  }
}

static void WriteStd(const char* text, DWORD count) { WriteStdHandle(STD_OUTPUT_HANDLE, text, count); }

// ---- console window title --------------------------------------------------------

static HWND consoleWindow;        // found once at start-up; NULL when there is none
static char* keptTitle;           // the window's title then, put back at the end

// Finds the console window by the console's title and keeps its title. Without
// a console (output redirected, a detached process) the title is empty, and a
// search for an empty window name would find an unrelated window: then no
// window is taken at all.
static void CaptureConsoleWindow() {
  char* buffer = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, 1024));
  if (buffer == NULL) return;
  DWORD n = GetConsoleTitleA(buffer, 1024);
  if (n > 0 && buffer[0] != 0) {
    consoleWindow = FindWindowA(NULL, buffer);
    if (consoleWindow != NULL) {
      int got = GetWindowTextA(consoleWindow, buffer, 1024);
      if (got < 0) got = 0;
      buffer[got] = 0;
      keptTitle = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, got + 1));
      if (keptTitle != NULL) {
        for (int i = 0; i <= got; ++i) keptTitle[i] = buffer[i];
      }
    }
  }
  HeapFree(GetProcessHeap(), 0, buffer);
}

static void RestoreConsoleTitle() {
  HWND window = static_cast<HWND>(InterlockedExchangePointer(
      reinterpret_cast<PVOID*>(&consoleWindow), NULL));
  if (window == NULL) return;
  if (keptTitle != NULL) {
    SetWindowTextA(window, keptTitle);
    HeapFree(GetProcessHeap(), 0, keptTitle);
    keptTitle = NULL;
  }
}

// Ctrl+C and Ctrl+Break ask the run to stop, which the core does where the
// lists are consistent; the event ends the wait for the running programs, which
// are ended then. Closing the console, logging off and shutting down end the
// process once the handler returns, so the handler waits until EndProgram ends
// it (the system's own time limit ends that wait at the latest).
static volatile LONG stopCode;      // 0, or the exit code of the stop asked for
static HANDLE stopEvent;            // set with stopCode; NULL when none could be made

static BOOL WINAPI OnConsoleControl(DWORD event) {
  bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  InterlockedCompareExchange(&stopCode, interrupt ? 130 : 129, 0);
  if (stopEvent != NULL) SetEvent(stopEvent);
  if (!interrupt) Sleep(INFINITE);
  return TRUE;
}

int StopRequest() { return static_cast<int>(stopCode); }

// The program's texts are code page 866; a window title is read in code page 1251.
void SetWindowTitle(const ShortString& text) {
  if (consoleWindow == NULL) return;
  char title[kShortCapacity + 1];
  ToCText(text, title);
  for (int i = 0; i < text.len; ++i)
    title[i] = static_cast<char>(ToWindowsCyrillic(static_cast<unsigned char>(title[i])));
  SetWindowTextA(consoleWindow, title);
}

// ---- start-up and the run-time error stop -------------------------------------------

int main() {
  CaptureConsoleWindow();
  stopEvent = CreateEventA(NULL, TRUE, FALSE, NULL);  // stays set once set
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  int code = KelmoorMain();
  RestoreConsoleTitle();
  ExitProcess(static_cast<UINT>(code));
}

static int HexDigits(uintptr_t value, char* out) {
  int n = static_cast<int>(sizeof(value) * 2);
  for (int i = n - 1; i >= 0; --i) {
    out[i] = "0123456789ABCDEF"[value & 15];
    value >>= 4;
  }
  return n;
}

static void RemoveScratchDirectories();

[[noreturn]] void EndProgram(ResultCode code) {
  FlushOpenFiles();
  RemoveScratchDirectories();
  RestoreConsoleTitle();
  ExitProcess(static_cast<UINT>(code));
}

// "Runtime error N at LOCATION": the location is the address that called the
// stop, as a flat hexadecimal address. Written straight to standard output,
// since the pending failure keeps ConsoleWrite quiet.
[[noreturn]] void RunError(ResultCode code) {
  void* where = __builtin_return_address(0);
  char line[64];
  int n = RunErrorLead(code, line);
  n += HexDigits(reinterpret_cast<uintptr_t>(where), line + n);
  RecordStop(line, n);
  line[n++] = '\r';
  line[n++] = '\n';
  WriteStd(line, n);
  RemoveScratchDirectories();
  RestoreConsoleTitle();
  ExitProcess(static_cast<UINT>(code));
}

// ---- raw files -----------------------------------------------------------------

// A full disk is the write error 101 wherever it shows, creating a file included.
static ResultCode LastError() {
  DWORD e = GetLastError();
  if (e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL) return kErrWrite;
  return e != 0 ? static_cast<ResultCode>(e) : kErrInvalidHandle;
}

// ---- scratch directories ------------------------------------------------------

// One for each file JOBS has in flight (kChildCapacity at most) inside the pass's
// own, and room beside them for that one and any other the core holds.
enum { kScratchSlots = kChildCapacity + 8 };
static char scratchDirectories[kScratchSlots][MAX_PATH];  // ANSI prefixes, "" when free

// Whether the ANSI path names an entry directly inside one of this run's scratch directories.
static bool InScratch(const char* path) {
  for (int i = 0; i < kScratchSlots; ++i) {
    const char* dir = scratchDirectories[i];
    int n = lstrlenA(dir);
    if (n == 0 || lstrlenA(path) <= n || CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, path, n, dir, n) != CSTR_EQUAL)
      continue;
    bool nested = false;
    for (const char* p = path + n; *p; ++p) nested = nested || *p == '\\' || *p == '/';
    if (!nested) return true;
  }
  return false;
}

ResultCode SysOpen(const ShortString& name, int how, SysHandle& handle) {
  char path[kShortCapacity + 1];
  ToAnsiName(name, path);
  // Started programs inherit the handles of the files open here.
  SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), NULL, TRUE};
  DWORD access = how == kSysRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  DWORD disposition = how == kSysCreate ? CREATE_ALWAYS : how == kSysCreateNew ? CREATE_NEW : OPEN_EXISTING;
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  bool scratch = InScratch(path);
  if (scratch) {  // made here only, never through a link
    if (how == kSysCreate) disposition = CREATE_NEW;
    flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  }
  HANDLE h = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         disposition, flags, NULL);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();  // a name taken where only a new file may be made: 5, as elsewhere
    if (disposition == CREATE_NEW && (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS)) return kErrAccessDenied;
    return LastError();
  }
  // A device (CON, a COM port) or a pipe would hold the run: only disk files are taken.
  ResultCode refused = 0;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK) refused = kErrNotRegular;
  else if (scratch && GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    refused = kErrAccessDenied;
  if (refused != 0) {
    CloseHandle(h);
    return refused;
  }
  handle = reinterpret_cast<SysHandle>(h);
  return 0;
}

ResultCode SysRead(SysHandle handle, void* buffer, int32_t count, int32_t& done) {
  DWORD got = 0;
  done = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle), buffer, static_cast<DWORD>(count), &got, NULL)) {
    DWORD e = GetLastError();
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return 0;  // the end
    return e != 0 ? static_cast<ResultCode>(e) : kErrRead;
  }
  done = static_cast<int32_t>(got);
  return 0;
}

ResultCode SysWrite(SysHandle handle, const void* buffer, int32_t count, int32_t& done) {
  DWORD put = 0;
  done = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(handle), buffer, static_cast<DWORD>(count), &put, NULL)) {
    DWORD e = GetLastError();
    if (e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL || e == 0) return kErrWrite;
    return static_cast<ResultCode>(e);
  }
  done = static_cast<int32_t>(put);
  return 0;
}

ResultCode SysSeek(SysHandle handle, int32_t offset, int whence, int32_t& position) {
  DWORD method = whence == kSeekSet ? FILE_BEGIN : whence == kSeekCurrent ? FILE_CURRENT : FILE_END;
  SetLastError(0);
  DWORD at = SetFilePointer(reinterpret_cast<HANDLE>(handle), offset, NULL, method);
  if (at == INVALID_SET_FILE_POINTER && GetLastError() != 0) return LastError();
  position = static_cast<int32_t>(at);
  return 0;
}

ResultCode SysTruncate(SysHandle handle) {
  return SetEndOfFile(reinterpret_cast<HANDLE>(handle)) ? 0 : LastError();
}

ResultCode SysClose(SysHandle handle) {
  return CloseHandle(reinterpret_cast<HANDLE>(handle)) ? 0 : LastError();
}

// The writers' lock of a file: one byte far beyond any end, so no data is locked.
static OVERLAPPED WritersByte() {
  OVERLAPPED at;
  ZeroMemory(&at, sizeof at);
  at.OffsetHigh = 0x40000000;
  return at;
}

ResultCode SysLock(SysHandle handle) {
  OVERLAPPED at = WritersByte();
  return LockFileEx(reinterpret_cast<HANDLE>(handle), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) ? 0 : LastError();
}

ResultCode SysUnlock(SysHandle handle) {
  OVERLAPPED at = WritersByte();
  return UnlockFileEx(reinterpret_cast<HANDLE>(handle), 0, 1, 0, &at) ? 0 : LastError();
}

void SysWriteConsole(const char* text, int32_t count) {
  if (count > 0) WriteStd(text, static_cast<DWORD>(count));
}

void SysConsoleLineEnd() { WriteStd("\r\n", 2); }

void ErrorWrite(const ShortString& text) { WriteStdHandle(STD_ERROR_HANDLE, text.ch, text.len); }
void ErrorLineEnd() { WriteStdHandle(STD_ERROR_HANDLE, "\r\n", 2); }

ResultCode EraseFile(const ShortString& name) {
  char path[kShortCapacity + 1];
  ToAnsiName(name, path);
  return DeleteFileA(path) ? 0 : LastError();
}

// ---- directory search ------------------------------------------------------------

// FindFirstFileA leaves a find handle open until the search is closed: the
// state holds it until a step finds nothing more or the caller ends the search.
struct Win32Search {
  HANDLE handle;   // INVALID_HANDLE_VALUE when closed
  int32_t mask;
};
static_assert(sizeof(Win32Search) <= kSearchDataSize, "kSearchDataSize too small");

static Win32Search& SearchOf(SearchState& state) {
  return *reinterpret_cast<Win32Search*>(state.sys);
}

static void CloseSearch(SearchState& state) {
  Win32Search& s = SearchOf(state);
  if (s.handle != INVALID_HANDLE_VALUE) FindClose(s.handle);
  s.handle = INVALID_HANDLE_VALUE;
}

// "." and ".." are no entries of the directory: a walk never takes the directory itself.
static bool Kept(const WIN32_FIND_DATAA& found, int mask) {
  const char* n = found.cFileName;
  if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) return false;
  DWORD excluded = (kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory) & ~mask;
  return (found.dwFileAttributes & excluded) == 0;
}

static void TakeEntry(const WIN32_FIND_DATAA& found, SearchState& state) {
  char name[MAX_PATH];
  int i = 0;
  for (; i < MAX_PATH - 1 && found.cFileName[i] != 0; ++i) name[i] = found.cFileName[i];
  name[i] = 0;
  CharToOemA(name, name);
  state.name = FromCText(name);
  state.attribute = static_cast<unsigned char>(found.dwFileAttributes & 63);
  FILETIME local;
  WORD date = 0, time = 0;
  if (FileTimeToLocalFileTime(&found.ftLastWriteTime, &local)) FileTimeToDosDateTime(&local, &date, &time);
  state.time = (static_cast<uint32_t>(date) << 16) | time;
  state.size = static_cast<int32_t>(found.nFileSizeLow);
}

static bool HasWildcard(const char* pattern) {
  for (; *pattern; ++pattern) {
    if (*pattern == '*' || *pattern == '?') return true;
  }
  return false;
}

// Steps on from the entry just found until one passes the mask.
static ResultCode NextKept(SearchState& state, HANDLE handle, WIN32_FIND_DATAA& found) {
  int mask = SearchOf(state).mask;
  while (!Kept(found, mask)) {
    if (!FindNextFileA(handle, &found)) {
      ResultCode r = LastError();
      CloseSearch(state);
      return r;
    }
  }
  return 0;
}

ResultCode FindFirstEntry(const ShortString& pattern, int mask, SearchState& state) {
  SearchOf(state).handle = INVALID_HANDLE_VALUE;
  SearchOf(state).mask = mask;
  char path[kShortCapacity + 1];
  ToAnsiName(pattern, path);
  WIN32_FIND_DATAA found;
  HANDLE handle = FindFirstFileA(path, &found);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  SearchOf(state).handle = handle;
  ResultCode r = NextKept(state, handle, found);
  if (r != 0) return r;
  TakeEntry(found, state);
  // An exact name has no further entries: nothing need stay open for it.
  if (!HasWildcard(path)) CloseSearch(state);
  return 0;
}

ResultCode FindNextEntry(SearchState& state) {
  Win32Search& s = SearchOf(state);
  if (s.handle == INVALID_HANDLE_VALUE) return kErrNoMoreFiles;
  WIN32_FIND_DATAA found;
  if (!FindNextFileA(s.handle, &found)) {
    ResultCode r = LastError();
    CloseSearch(state);
    return r;
  }
  ResultCode r = NextKept(state, s.handle, found);
  if (r != 0) return r;
  TakeEntry(found, state);
  return 0;
}

void EndSearch(SearchState& state) { CloseSearch(state); }

// ---- programs ----------------------------------------------------------------------

// A started child: its process, the job that holds it with whatever it starts, and
// its time. Once ended here, fate tells why and allowed is the grace for its end.
struct Child {
  HANDLE process;
  HANDLE job;       // NULL when it could not be put into one: then only it is ended
  DWORD start;      // GetTickCount when it started, or when it was ended
  DWORD allowed;    // milliseconds it may run from start; 0: no limit
  ResultCode fate;  // 0, or kErrTimeLimit or kErrStopped once ended here
  int tag;
};

enum { kEndGrace = 5000 };  // ms an ended child has to go before it is given up

// Milliseconds of a limit in seconds, short of GetTickCount's wrap (49 days).
static DWORD Milliseconds(int32_t seconds) {
  if (seconds <= 0) return 0;
  return seconds > 4000000 ? 4000000000u : static_cast<DWORD>(seconds) * 1000;
}

// An inheritable copy of one of this program's standard handles, for its children:
// STARTF_USESTDHANDLES hands over only inheritable handles. The handle itself when
// it cannot be copied (there is none).
static HANDLE Inheritable(DWORD which) {
  HANDLE own = GetStdHandle(which), copy;
  if (own == NULL || own == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return own;
  return copy;
}

// A child reads the null device, so it never waits for an answer; it writes where
// this program writes. The handles are made once, at the first start.
static ResultCode SetChildHandles(STARTUPINFOA& start) {
  static HANDLE input = INVALID_HANDLE_VALUE, output, error;
  if (input == INVALID_HANDLE_VALUE) {
    SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), NULL, TRUE};
    input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, NULL);
    if (input == INVALID_HANDLE_VALUE) return LastError();
    output = Inheritable(STD_OUTPUT_HANDLE);
    error = Inheritable(STD_ERROR_HANDLE);
  }
  start.dwFlags |= STARTF_USESTDHANDLES;
  start.hStdInput = input;
  start.hStdOutput = output;
  start.hStdError = error;
  return 0;
}

// A job that ends every process in it when its last handle closes, so nothing a
// child started outlives its end here, nor this program however it ends.
static HANDLE NewJob() {
  HANDLE job = CreateJobObjectA(NULL, NULL);
  if (job == NULL) return NULL;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info;
  ZeroMemory(&info, sizeof info);
  info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info)) return job;
  CloseHandle(job);
  return NULL;
}

// CreateProcessA with the program as the application name and "program" arguments
// as the command line: the path in quotes, so that one with blanks stays one word.
// A Windows program takes both in the ANSI code page, as the file system takes
// names: both are converted from the console's. The child starts suspended and
// runs once it is in its job (where this program's own job lets it be put in one).
static ResultCode StartChild(const ShortString& program, const ArgumentList& arguments,
                             const ChildLimits& limits, Child& child) {
  char application[kShortCapacity + 1];
  ToAnsiName(program, application);
  char line[kShortCapacity + 4 + kCommandLineCapacity];
  int n = 0;
  line[n++] = '"';
  for (int i = 0; i < program.len; ++i) line[n++] = program.ch[i];
  line[n++] = '"';
  line[n++] = ' ';
  if (BuildCommandLine(arguments, line + n, kCommandLineCapacity) < 0) return kErrArgumentsTooLong;
  OemToCharA(line, line);
  STARTUPINFOA start;
  ZeroMemory(&start, sizeof start);
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESHOWWINDOW;
  start.wShowWindow = SW_SHOWNORMAL;
  ResultCode code = SetChildHandles(start);
  if (code != 0) return code;
  PROCESS_INFORMATION made;
  if (!CreateProcessA(application, line, NULL, NULL, TRUE, NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED,
                      NULL, NULL, &start, &made)) {
    code = LastError();
    DWORD kind = GetFileAttributesA(application);  // a directory: 5, which wine leaves unsaid
    if (kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY)) return kErrAccessDenied;
    return code;
  }
  child.job = NewJob();
  if (child.job != NULL && !AssignProcessToJobObject(child.job, made.hProcess)) {
    CloseHandle(child.job);  // inside a job that takes no other (before Windows 8)
    child.job = NULL;
  }
  ResumeThread(made.hThread);
  CloseHandle(made.hThread);
  child.process = made.hProcess;
  child.start = GetTickCount();
  child.allowed = Milliseconds(limits.seconds);
  child.fate = 0;
  return 0;
}

// Ends the child with every process of its job; its end is waited for a grace more.
static void EndChild(Child& child, ResultCode why, DWORD now) {
  if (child.job == NULL || !TerminateJobObject(child.job, 1)) TerminateProcess(child.process, 1);
  child.fate = why;
  child.start = now;
  child.allowed = kEndGrace;
}

// Waits until one of the children ends and gives its index: those past their time
// are ended, and all of them once a stop is asked for. The wait's timeout is the
// nearest time a child must be ended; the stop event ends it at once.
static int AwaitChild(Child* children, int count) {
  for (;;) {
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    DWORD now = GetTickCount(), timeout = INFINITE;
    bool running = false;
    for (int i = 0; i < count; ++i) {
      Child& c = children[i];
      handles[i] = c.process;
      if (c.fate == 0 && StopRequest() != 0) EndChild(c, kErrStopped, now);
      DWORD ran = now - c.start;
      if (c.allowed != 0 && ran >= c.allowed) {
        if (c.fate != 0) return i;  // ended, yet not gone within the grace: given up
        EndChild(c, kErrTimeLimit, now);
        ran = 0;
      }
      if (c.allowed != 0 && c.allowed - ran < timeout) timeout = c.allowed - ran;
      running = running || c.fate == 0;
    }
    DWORD n = static_cast<DWORD>(count);
    if (running && stopEvent != NULL) handles[n++] = stopEvent;
    DWORD got = WaitForMultipleObjects(n, handles, FALSE, timeout);
    if (got - WAIT_OBJECT_0 < static_cast<DWORD>(count)) return static_cast<int>(got - WAIT_OBJECT_0);
    if (got == WAIT_FAILED && WaitForSingleObject(children[0].process, timeout) != WAIT_TIMEOUT) return 0;
  }
}

// Closes what the ended child held (its job's last processes end with it); why it ended.
static ResultCode Finish(Child& child) {
  CloseHandle(child.process);
  if (child.job != NULL) CloseHandle(child.job);
  return child.fate;
}

ResultCode RunProgram(const ShortString& program, const ArgumentList& arguments,
                      const ChildLimits& limits) {
  Child child;
  ResultCode code = StartChild(program, arguments, limits, child);
  if (code != 0) return code;
  AwaitChild(&child, 1);
  return Finish(child);
}

// Children of StartProgram, each with the caller's tag. One wait watches them all
// and the stop event.
static_assert(kChildCapacity < MAXIMUM_WAIT_OBJECTS, "kChildCapacity leaves no room for the stop event");
static Child children[kChildCapacity];
static int childCount = 0;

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
  int i = AwaitChild(children, childCount);
  tag = children[i].tag;
  ResultCode code = Finish(children[i]);
  children[i] = children[--childCount];
  return code;
}

// ---- arguments, clock, memory -----------------------------------------------------

// Arguments are separated by runs of the characters 1 to 32. A double quote
// opens a stretch that runs to the next one, blanks included, and the quotes
// are dropped; an argument that comes out empty (a lone pair of quotes) is no
// argument. Position 0 is the program's name.
// The argument at position, cut to a text; its whole length goes to *length.
static ShortString ArgumentAt(int position, long* length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(GetCommandLineA());
  ShortString empty;
  *length = 0;
  if (p == NULL || position < 0) return empty;
  int index = 0;
  for (;;) {
    while (*p >= 1 && *p <= 32) ++p;
    if (*p == 0) return empty;
    ShortString argument;
    long count = 0;
    bool quoted = false;
    while (*p != 0 && (quoted || *p > 32)) {
      if (*p == '"') {
        quoted = !quoted;
      } else {
        ++count;
        if (argument.len < kShortCapacity) argument.ch[argument.len++] = static_cast<char>(*p);
      }
      ++p;
    }
    if (argument.len == 0 && index > 0) continue;  // "" between arguments
    if (index == position) {
      *length = count;
      return argument;
    }
    ++index;
  }
}

ShortString ProgramArgument(int position) {
  long length;
  return ArgumentAt(position, &length);
}

bool ProgramArgumentCut(int position) {
  long length;
  ArgumentAt(position, &length);
  return length > kShortCapacity;
}

DateReading CurrentDate() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  DateReading d = {now.wYear, now.wMonth, now.wDay, now.wDayOfWeek};
  return d;
}

TimeReading CurrentTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  TimeReading t = {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
  return t;
}

void* GetBlock(unsigned size) {
  void* block = HeapAlloc(GetProcessHeap(), 0, size);
  if (block == NULL) RunError(kErrHeapOverflow);
  return block;
}

void FreeBlock(void* block, unsigned) {
  if (block != NULL) HeapFree(GetProcessHeap(), 0, block);
}

// ---- scratch directories, locks, identity ---------------------------------------------

// Removes what the ANSI directory prefix dir holds; a link is removed, never followed.
// keep, when given, is left in dir itself.
static ResultCode EmptyDirectory(const char* dir, int depth, const char* keep = NULL) {
  char pattern[MAX_PATH + 2];
  lstrcpynA(pattern, dir, MAX_PATH);
  lstrcatA(pattern, "*");
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(pattern, &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  ResultCode result = 0;
  do {
    if (lstrcmpA(found.cFileName, ".") == 0 || lstrcmpA(found.cFileName, "..") == 0) continue;
    if (keep != NULL && lstrcmpiA(found.cFileName, keep) == 0) continue;
    char path[2 * MAX_PATH + 2];
    lstrcpynA(path, dir, MAX_PATH);
    lstrcatA(path, found.cFileName);
    bool ok;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && depth < 16) {
        lstrcatA(path, "\\");
        EmptyDirectory(path, depth + 1);
        path[lstrlenA(path) - 1] = 0;
      }
      ok = RemoveDirectoryA(path) != 0;
    } else {
      SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
      ok = DeleteFileA(path) != 0;
    }
    if (!ok && result == 0) result = LastError();
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return result;
}

// ---- the scratch directories of runs that have ended -----------------------------------
// A scratch directory made beside those of other runs (not inside one of this run's
// own, where it goes with its parent) holds its lock file, made with the directory's
// first moment of use and held open by its run without sharing until the directory
// is removed: the system closes it when the run ends, however it ends. So a
// directory named like one whose lock file this run can open without sharing
// belongs to a run that has ended, and is removed, the lock file last, so a removal
// cut short is found again. One without a lock file is being made this moment, or
// its run ended before the file was made: it goes only once it is empty and an hour
// old. A reparse point (a link, a junction) is never entered. The lock file names
// the user whose run made it (the owner of a file is asked through a library this
// program does not import), and one of another user, or that the system does not let
// this run open, leaves its directory alone.

static const char kLockFile[] = "KELMOOR.RUN";
static HANDLE scratchLocks[kScratchSlots];  // each slot's lock file; NULL none

enum { kSweptPlaces = 8 };
static char sweptPlaces[kSweptPlaces][MAX_PATH];  // once a run for each place: a big TMPDIR is read once

// "DOMAIN\USER" of the environment, as the lock file holds it.
static int UserName(char* out, int size) {
  DWORD n = GetEnvironmentVariableA("USERDOMAIN", out, static_cast<DWORD>(size / 2));
  if (n >= static_cast<DWORD>(size / 2)) n = 0;
  out[n++] = '\\';
  DWORD m = GetEnvironmentVariableA("USERNAME", out + n, static_cast<DWORD>(size - n));
  if (m >= static_cast<DWORD>(size - n)) m = 0;
  return static_cast<int>(n + m);
}

// Whether the lock file open as h names this run's user; an empty one, cut before
// the name was written, does.
static bool OursByName(HANDLE h) {
  char own[256], named[256];
  int n = UserName(own, sizeof own);
  DWORD got = 0;
  if (!ReadFile(h, named, sizeof named, &got, NULL)) return false;
  if (got == 0) return true;
  return static_cast<int>(got) == n && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, own, n, named, n) == CSTR_EQUAL;
}

static bool LooksLikeScratch(const char* name) {  // KEL and five hexadecimal digits
  if (lstrlenA(name) != 8 || name[0] != 'K' || name[1] != 'E' || name[2] != 'L') return false;
  for (int i = 3; i < 8; ++i)
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'A' && name[i] <= 'F'))) return false;
  return true;
}

static bool HoldsNothing(const char* dir) {
  char pattern[MAX_PATH + 2];
  lstrcpynA(pattern, dir, MAX_PATH);
  lstrcatA(pattern, "*");
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(pattern, &found);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool empty = true;
  do empty = empty && (lstrcmpA(found.cFileName, ".") == 0 || lstrcmpA(found.cFileName, "..") == 0);
  while (empty && FindNextFileA(h, &found));
  FindClose(h);
  return empty;
}

static bool HourOld(const FILETIME& written) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULONGLONG n = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  ULONGLONG w = (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  return n > w && n - w > 3600ULL * 10000000ULL;  // 100-nanosecond steps
}

// Whether h is open on a directory, or (directory false) a file, that is no reparse point.
static bool Plain(HANDLE h, bool directory) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == directory;
}

// Looks at the entry found of the ANSI directory prefix place. The directory is held
// open meanwhile without leave to delete or rename it, so its name leads to it until
// it is let go for its own removal.
static void SweepEntry(const char* place, const WIN32_FIND_DATAA& found) {
  char dir[MAX_PATH + 16], lock[MAX_PATH + 32];
  lstrcpynA(dir, place, MAX_PATH);
  lstrcatA(dir, found.cFileName);
  HANDLE held = CreateFileA(dir, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  if (held == INVALID_HANDLE_VALUE) return;
  if (!Plain(held, true)) {
    CloseHandle(held);
    return;
  }
  lstrcatA(dir, "\\");
  lstrcpyA(lock, dir);
  lstrcatA(lock, kLockFile);
  HANDLE h = CreateFileA(lock, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  bool emptied = false;
  if (h != INVALID_HANDLE_VALUE) {  // its run has ended
    emptied = Plain(h, false) && OursByName(h) && EmptyDirectory(dir, 0, kLockFile) == 0;
    CloseHandle(h);
    emptied = emptied && DeleteFileA(lock);
  } else if (GetLastError() == ERROR_FILE_NOT_FOUND) {
    emptied = HourOld(found.ftLastWriteTime) && HoldsNothing(dir);
  }
  CloseHandle(held);
  dir[lstrlenA(dir) - 1] = 0;
  if (emptied) RemoveDirectoryA(dir);
}

// Removes the scratch directories in the ANSI directory prefix place left by runs
// that have ended.
static void SweepEndedRuns(const char* place) {
  int free = -1;
  for (int i = 0; i < kSweptPlaces; ++i) {
    if (sweptPlaces[i][0] != 0 && lstrcmpiA(sweptPlaces[i], place) == 0) return;
    if (sweptPlaces[i][0] == 0 && free < 0) free = i;
  }
  if (free >= 0) lstrcpynA(sweptPlaces[free], place, MAX_PATH);
  char pattern[MAX_PATH + 8];
  lstrcpynA(pattern, place, MAX_PATH);
  lstrcatA(pattern, "KEL*");
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(pattern, &found);
  if (h == INVALID_HANDLE_VALUE) return;
  do
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        LooksLikeScratch(found.cFileName))
      SweepEntry(place, found);
  while (FindNextFileA(h, &found));
  FindClose(h);
}

// Whether the ANSI prefix place is one of this run's scratch directories.
static bool OwnScratch(const char* place) {
  for (int i = 0; i < kScratchSlots; ++i)
    if (scratchDirectories[i][0] != 0 && lstrcmpiA(scratchDirectories[i], place) == 0) return true;
  return false;
}

// The lock file of the ANSI prefix dir just made, naming this run's user, held open
// without sharing but for its own removal; NULL when it cannot be made.
static HANDLE HoldScratch(const char* dir) {
  char lock[MAX_PATH + 32];
  lstrcpynA(lock, dir, MAX_PATH);
  lstrcatA(lock, kLockFile);
  HANDLE h = CreateFileA(lock, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, NULL, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return NULL;
  char user[256];
  DWORD n = static_cast<DWORD>(UserName(user, sizeof user)), done = 0;
  WriteFile(h, user, n, &done, NULL);
  return h;
}

ResultCode MakeScratchDirectory(const ShortString& parent, ShortString& made) {
  int slot = 0;
  while (slot < kScratchSlots && scratchDirectories[slot][0] != 0) ++slot;
  if (slot == kScratchSlots) return kErrNoMemory;  // the table is full, not the path wrong
  char place[kShortCapacity + 1];
  ToAnsiName(parent, place);
  bool inside = OwnScratch(place);  // goes with the directory holding it
  // "KELxxxxx\" behind it, and the lock file inside one made beside other runs'
  int room = 9 + (inside ? 0 : static_cast<int>(sizeof kLockFile) - 1);
  if (parent.len > kShortCapacity - room) return kErrNameTooLong;
  if (!inside) SweepEndedRuns(place);
  static DWORD serial = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
  for (int attempt = 0; attempt < 64; ++attempt) {
    ShortString name = parent;
    char tail[9];
    DWORD n = ++serial;
    tail[0] = 'K';
    tail[1] = 'E';
    tail[2] = 'L';
    for (int i = 7; i >= 3; --i, n >>= 4) tail[i] = "0123456789ABCDEF"[n & 15];
    tail[8] = '\\';
    for (int i = 0; i < 9; ++i) name.ch[name.len++] = tail[i];
    char path[kShortCapacity + 1];
    ToAnsiName(name, path);
    if (CreateDirectoryA(path, NULL)) {  // a fresh name of its own: never one another made
      lstrcpynA(scratchDirectories[slot], path, MAX_PATH);
      scratchLocks[slot] = inside ? NULL : HoldScratch(path);
      made = name;
      return 0;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return LastError();
  }
  return kErrAccessDenied;
}

// Removes slot's directory, the ANSI prefix path: its lock file is deleted with the
// rest while still held (its sharing lets only that), and goes when let go.
static ResultCode RemoveSlot(int slot, char* path) {
  scratchDirectories[slot][0] = 0;
  ResultCode r = EmptyDirectory(path, 0);
  if (scratchLocks[slot] != NULL) CloseHandle(scratchLocks[slot]);
  scratchLocks[slot] = NULL;
  path[lstrlenA(path) - 1] = 0;
  if (!RemoveDirectoryA(path) && r == 0) r = LastError();
  return r;
}

// A stopped run leaves no scratch directory behind.
static void RemoveScratchDirectories() {
  for (int i = 0; i < kScratchSlots; ++i) {
    if (scratchDirectories[i][0] == 0) continue;
    char path[MAX_PATH];
    lstrcpynA(path, scratchDirectories[i], MAX_PATH);
    RemoveSlot(i, path);
  }
}

ResultCode RemoveScratchDirectory(const ShortString& made) {
  char path[kShortCapacity + 1];
  ToAnsiName(made, path);
  for (int i = 0; i < kScratchSlots; ++i)
    if (scratchDirectories[i][0] != 0 && lstrcmpiA(scratchDirectories[i], path) == 0) return RemoveSlot(i, path);
  return 0;
}

// The identity of an existing file or directory: volume and file index.
static bool Identity(const ShortString& name, BY_HANDLE_FILE_INFORMATION& info) {
  char path[kShortCapacity + 2];
  ToAnsiName(name, path);
  if (path[0] == 0) lstrcpyA(path, ".");
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return ok;
}

// A directory is held through a mutex named after its identity: the system lets it
// go when the holder ends, however it ends.
ResultCode LockDirectory(const ShortString& directory, int seconds, DirectoryLock& lock,
                         ShortString& holder) {
  lock.held = false;
  holder.len = 0;
  BY_HANDLE_FILE_INFORMATION info;
  if (!Identity(directory, info)) return LastError();
  char name[80] = "Global\\kelmoor-";
  int n = lstrlenA(name);
  DWORD parts[3] = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  for (int p = 0; p < 3; ++p) {
    for (int i = 7; i >= 0; --i) name[n + i] = "0123456789abcdef"[(parts[p] >> (4 * (7 - i))) & 15];
    n += 8;
    name[n++] = p < 2 ? '-' : 0;
  }
  HANDLE m = CreateMutexA(NULL, FALSE, name);
  if (m == NULL) m = CreateMutexA(NULL, FALSE, name + 7);  // no global names: this session's
  if (m == NULL) return LastError();
  DWORD waited = WaitForSingleObject(m, static_cast<DWORD>(seconds) * 1000);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(m);
    return kErrLocked;
  }
  lock.held = true;
  lock.handle = reinterpret_cast<SysHandle>(m);
  return 0;
}

void UnlockDirectory(DirectoryLock& lock) {
  if (!lock.held) return;
  HANDLE m = reinterpret_cast<HANDLE>(lock.handle);
  ReleaseMutex(m);
  CloseHandle(m);
  lock.held = false;
}

bool SameFile(const ShortString& a, const ShortString& b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!Identity(a, ia) || !Identity(b, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

bool CaseTwins(const ShortString&, ShortString&, ShortString&) { return false; }  // names ignore case
