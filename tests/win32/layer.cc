// layer.cc — KELLAYER.EXE, the Win32 layer's start that does not wait and its wait
// for any child, driven by tests/win32/layer.sh under wine. "child FILE [GATE]"
// waits until GATE exists (when given), then writes FILE; "parent SELF DIR" starts
// two such children of itself and prints what the layer reported; "contract DIR"
// runs the layer contract table (contract.cc); "scratch" and "later" are the runs
// of tests/win32/sweep.sh. The children's limits: "hang FILE"
// writes its process id into FILE and never ends, "spawn SELF FILE" starts such a
// hang of its own (by the system, not the layer) and never ends, "input FILE" writes
// what a read of its standard input gave; "limits SELF DIR" runs them under time
// limits, "stop SELF DIR run|jobs" waits for them until it is asked to stop.
#include <windows.h>

#include "driver/driver.h"
#include "platform/platform.h"

static void Text(const char* t) {
  ShortString s;
  s.len = 0;
  while (*t && s.len < kShortCapacity) s.ch[s.len++] = *t++;
  ConsoleWrite(s);
}

static void Number(long n) {
  char digits[16];
  int i = 15;
  digits[i] = 0;
  bool negative = n < 0;
  unsigned long u = negative ? -n : n;
  do digits[--i] = static_cast<char>('0' + u % 10), u /= 10;
  while (u);
  if (negative) digits[--i] = '-';
  Text(digits + i);
}

static void CText(const ShortString& s, char* out) {
  for (int i = 0; i < s.len; ++i) out[i] = s.ch[i];
  out[s.len] = 0;
}

static bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

static void Touch(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  DWORD done;
  WriteFile(h, "ended", 5, &done, NULL);
  CloseHandle(h);
}

static ShortString Join(const ShortString& a, const char* b) {
  ShortString s = a;
  while (*b && s.len < kShortCapacity) s.ch[s.len++] = *b++;
  return s;
}

static ArgumentList Words(const char* first, const ShortString& second) {
  ArgumentList list;
  ClearArguments(list);
  AddArgument(list, Str(first));
  AddArgument(list, second);
  return list;
}

int RunContract(const ShortString& dir);  // contract.cc

// "scratch DIR exit|hold|stop": a run's scratch directory in DIR, with what a pass
// leaves in it (a file, a file's own directory inside holding one; with stop, one for
// each file JOBS at its most has in flight), then DIR\READY; the run then ends
// without removing it, holds it for a minute (until killed), or stops with a
// run-time error, which removes it whole.
static int ScratchOfARun(const ShortString& dir, char how) {
  ShortString pass, job;
  if (MakeScratchDirectory(Join(dir, "\\"), pass) != 0) return 1;
  char path[300];
  CText(Join(pass, "FALLES.BBS"), path);
  Touch(path);
  for (int i = 0; i < (how == 's' ? kChildCapacity : 1); ++i) {
    if (MakeScratchDirectory(pass, job) != 0) return 1;
    CText(Join(job, "FILE_ID.DIZ"), path);
    Touch(path);
  }
  CText(Join(dir, "\\READY"), path);
  Touch(path);
  if (how == 's') RunError(kErrWrite);
  if (how == 'h') Sleep(60000);
  return 0;
}

// "later DIR": a later run makes its scratch directory in DIR and removes it.
static int LaterRun(const ShortString& dir) {
  ShortString made;
  Text("later ");
  ResultCode r = MakeScratchDirectory(Join(dir, "\\"), made);
  Number(r);
  Text(" ");
  Number(r == 0 ? RemoveScratchDirectory(made) : r);
  ConsoleLineEnd();
  return 0;
}

static bool Is(const ShortString& s, const char* word) {
  int i = 0;
  for (; word[i]; ++i)
    if (i >= s.len || s.ch[i] != word[i]) return false;
  return i == s.len;
}

static void WriteWhole(const char* path, const char* text) {
  HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  DWORD done;
  WriteFile(h, text, lstrlenA(text), &done, NULL);
  CloseHandle(h);
}

// What FILE holds, up to 63 characters; "" when it is not there.
static const char* ReadWhole(const ShortString& name) {
  static char text[64];
  char path[300];
  CText(name, path);
  text[0] = 0;
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return text;
  DWORD got = 0;
  ReadFile(h, text, sizeof text - 1, &got, NULL);
  text[got] = 0;
  CloseHandle(h);
  return text;
}

// The child modes: none of them returns but "input".
static int Hang(const ShortString& file) {
  char path[300], id[16];
  CText(file, path);
  wsprintfA(id, "%lu", GetCurrentProcessId());
  WriteWhole(path, id);
  Sleep(INFINITE);
  return 1;
}

static int Spawn(const ShortString& self, const ShortString& file) {
  char application[300], line[700];
  CText(self, application);
  char target[300];
  CText(file, target);
  wsprintfA(line, "\"%s\" hang %s", application, target);
  STARTUPINFOA start;
  ZeroMemory(&start, sizeof start);
  start.cb = sizeof start;
  PROCESS_INFORMATION made;
  if (!CreateProcessA(application, line, NULL, NULL, FALSE, 0, NULL, NULL, &start, &made)) return 2;
  Sleep(INFINITE);
  return 1;
}

static int Input(const ShortString& file) {
  char path[300], text[32];
  CText(file, path);
  char byte;
  DWORD got = 0;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, NULL)) wsprintfA(text, "error %lu", GetLastError());
  else wsprintfA(text, got == 0 ? "eof" : "read %lu", got);
  WriteWhole(path, text);
  return 0;
}

// Whether the process whose id FILE holds has ended (within two seconds).
static const char* Ended(const ShortString& file) {
  const char* id = ReadWhole(file);
  if (id[0] == 0) return "never started";
  DWORD pid = 0;
  for (; *id >= '0' && *id <= '9'; ++id) pid = pid * 10 + (*id - '0');
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (h == NULL) return "ended";
  DWORD waited = WaitForSingleObject(h, 2000);
  CloseHandle(h);
  return waited == WAIT_OBJECT_0 ? "ended" : "running";
}

// " in time" when ms lies within [low, high], else when it came.
static void Timing(DWORD ms, DWORD low, DWORD high) {
  if (ms + 50 >= low && ms <= high) {  // the tick counts in steps of about 16 ms
    Text(" in time");
    return;
  }
  Text(" after ");
  Number(static_cast<long>(ms));
  Text(" ms");
}

// A child of ours in mode with one argument, or two when second is not empty.
static ArgumentList Mode(const char* mode, const ShortString& first, const ShortString& second) {
  ArgumentList list = Words(mode, first);
  if (second.len > 0) AddArgument(list, second);
  return list;
}

// A child that never ends is ended at its limit, with what it started; one that
// reads its standard input (a pipe that never ends, in layer.sh) gets its end at once.
struct LimitRow {
  const char* what;
  const char* mode;   // "hang", "spawn" (with a grandchild) or "input"
  int seconds;
  ResultCode code;
  DWORD low, high;    // when RunProgram must return, in ms
};
const LimitRow kLimitRows[] = {
    {"hang", "hang", 1, kErrTimeLimit, 1000, 3000},
    {"grandchild", "spawn", 2, kErrTimeLimit, 2000, 4000},
    {"input", "input", 2, 0, 0, 1500},
};

static int Limits(const ShortString& self, const ShortString& dir) {
  ShortString none;
  none.len = 0;
  for (const LimitRow& row : kLimitRows) {
    ShortString file = Join(Join(dir, "\\"), row.what);
    bool spawn = row.mode[0] == 's';
    ArgumentList args = spawn ? Mode("spawn", self, file) : Mode(row.mode, file, none);
    ChildLimits limits = {row.seconds, 0};
    DWORD begun = GetTickCount();
    ResultCode code = RunProgram(self, args, limits);
    DWORD ms = GetTickCount() - begun;
    Text(row.what);
    Text(": ");
    Number(code);
    Text(code == row.code ? "" : " (wrong code)");
    Timing(ms, row.low, row.high);
    if (spawn) Text(", grandchild "), Text(Ended(file));
    if (row.mode[0] == 'i') Text(", "), Text(ReadWhole(file));
    ConsoleLineEnd();
  }
  // The same side by side: the one past its limit goes, the other ends by itself.
  ShortString grand = Join(dir, "\\started"), input = Join(dir, "\\input2");
  ChildLimits second = {1, 0};
  DWORD begun = GetTickCount();
  Text("started: ");
  Number(StartProgram(self, Mode("spawn", self, grand), 7, second));
  Text(" ");
  Number(StartProgram(self, Mode("input", input, none), 8, kNoLimits));
  for (int i = 0; i < 2; ++i) {
    int tag = 0;
    ResultCode code = WaitForChild(tag);
    Text(" tag ");
    Number(tag);
    Text(" ");
    Number(code);
    if (tag == 7) Timing(GetTickCount() - begun, 1000, 3000);
    if (tag == 8) Text(" "), Text(ReadWhole(input));
  }
  Text(", grandchild ");
  Text(Ended(grand));
  int tag = 0;
  Text(", wait ");
  Number(WaitForChild(tag));
  ConsoleLineEnd();
  return 0;
}

// Children that would run for a minute, until the run is asked to stop (layer.sh
// sends the interrupt once each has started its own).
static int Stop(const ShortString& self, const ShortString& dir, const ShortString& how) {
  ChildLimits minute = {60, 0};
  ShortString first = Join(dir, "\\stop1"), second = Join(dir, "\\stop2");
  if (Is(how, "run")) {
    Text("run: ");
    Number(RunProgram(self, Mode("spawn", self, first), minute));
  } else {
    Text("jobs: ");
    Number(StartProgram(self, Mode("spawn", self, first), 1, minute));
    Text(" ");
    Number(StartProgram(self, Mode("spawn", self, second), 2, minute));
    int tags = 0;
    for (int i = 0; i < 2; ++i) {
      int tag = 0;
      Text(" ");
      Number(WaitForChild(tag));
      tags += tag;
    }
    Text(" tags ");
    Number(tags);
    int tag = 0;
    Text(" wait ");
    Number(WaitForChild(tag));
    Text(", grandchild ");
    Text(Ended(second));
  }
  Text(", grandchild ");
  Text(Ended(first));
  Text(", request ");
  Number(StopRequest());
  ConsoleLineEnd();
  return 0;
}

int KelmoorMain() {
  ShortString mode = ProgramArgument(1);
  if (Is(mode, "contract")) return RunContract(ProgramArgument(2));
  if (Is(mode, "scratch")) return ScratchOfARun(ProgramArgument(2), ProgramArgument(3).ch[0]);
  if (Is(mode, "later")) return LaterRun(ProgramArgument(2));
  if (Is(mode, "hang")) return Hang(ProgramArgument(2));
  if (Is(mode, "spawn")) return Spawn(ProgramArgument(2), ProgramArgument(3));
  if (Is(mode, "input")) return Input(ProgramArgument(2));
  if (Is(mode, "limits")) return Limits(ProgramArgument(2), ProgramArgument(3));
  if (Is(mode, "stop")) return Stop(ProgramArgument(2), ProgramArgument(3), ProgramArgument(4));
  char file[300], gate[300];
  if (Is(mode, "child")) {
    CText(ProgramArgument(2), file);
    CText(ProgramArgument(3), gate);
    for (int i = 0; gate[0] && !Exists(gate) && i < 3000; ++i) Sleep(10);
    Touch(file);
    return 0;
  }
  ShortString self = ProgramArgument(2), dir = ProgramArgument(3);
  ShortString a = Join(dir, "\\A.TXT"), b = Join(dir, "\\B.TXT"), g = Join(dir, "\\GATE");
  Text("start ");
  ArgumentList first = Words("child", a), second = Words("child", b);
  AddArgument(first, g);
  Number(StartProgram(self, first, 1, kNoLimits));
  Text(" ");
  Number(StartProgram(self, second, 2, kNoLimits));
  int tag = 0;
  Text(" wait ");
  Number(WaitForChild(tag));
  Text(" tag ");
  Number(tag);
  CText(a, file);
  Text(Exists(file) ? " A ended" : " A running");
  CText(g, gate);
  Touch(gate);
  Text(" wait ");
  Number(WaitForChild(tag));
  Text(" tag ");
  Number(tag);
  Text(Exists(file) ? " A ended" : " A running");
  Text(" wait ");
  Number(WaitForChild(tag));
  Text(" missing ");
  ArgumentList none;
  ClearArguments(none);
  Number(StartProgram(Join(dir, "\\NONE.EXE"), none, 3, kNoLimits));
  Text(" wait ");
  Number(WaitForChild(tag));
  ConsoleLineEnd();
  return 0;
}
