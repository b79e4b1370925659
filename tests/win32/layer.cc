// layer.cc — KELLAYER.EXE, the Win32 layer's start that does not wait and its wait
// for any child, driven by tests/win32/layer.sh under wine. "child FILE [GATE]"
// waits until GATE exists (when given), then writes FILE; "parent SELF DIR" starts
// two such children of itself and prints what the layer reported; "contract DIR"
// runs the layer contract table (contract.cc); "scratch" and "later" are the runs
// of tests/win32/sweep.sh.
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

// "scratch DIR exit|hold": a run's scratch directory in DIR, with what a pass leaves
// in it (a file, a file's own directory inside holding one), then DIR\READY; the
// run then ends without removing it, or holds it for a minute (until killed).
static int ScratchOfARun(const ShortString& dir, bool hold) {
  ShortString pass, job;
  if (MakeScratchDirectory(Join(dir, "\\"), pass) != 0 || MakeScratchDirectory(pass, job) != 0) return 1;
  char path[300];
  CText(Join(pass, "FALLES.BBS"), path);
  Touch(path);
  CText(Join(job, "FILE_ID.DIZ"), path);
  Touch(path);
  CText(Join(dir, "\\READY"), path);
  Touch(path);
  if (hold) Sleep(60000);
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

int KelmoorMain() {
  ShortString mode = ProgramArgument(1);
  if (mode.len == 8 && mode.ch[0] == 'c' && mode.ch[1] == 'o') return RunContract(ProgramArgument(2));
  if (mode.len == 7 && mode.ch[0] == 's') return ScratchOfARun(ProgramArgument(2), ProgramArgument(3).ch[0] == 'h');
  if (mode.len == 5 && mode.ch[0] == 'l') return LaterRun(ProgramArgument(2));
  char file[300], gate[300];
  if (mode.len == 5 && mode.ch[0] == 'c') {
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
