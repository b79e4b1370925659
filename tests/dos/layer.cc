// layer.cc — bring-up program: exercises the DOS layer without the core.
#include "platform/dos/dos.h"
#include "platform/sys.h"

void FlushOpenFiles() {}

static ShortString S(const char* t) {
  ShortString s; s.len = 0;
  while (*t) s.ch[s.len++] = *t++;
  return s;
}
static void Out(const ShortString& s) { SysWriteConsole(s.ch, s.len); }
static void Out(const char* t) { Out(S(t)); }
static void Num(long v) {
  char b[12]; int n = 0; bool neg = v < 0; if (neg) v = -v;
  do { b[n++] = (char)('0' + v % 10); v /= 10; } while (v);
  if (neg) SysWriteConsole("-", 1);
  while (n) SysWriteConsole(&b[--n], 1);
}

int KelmoorMain() {
  Out("hello from DOS"); SysConsoleLineEnd();
  for (int i = 1; i <= 3; ++i) { Out("arg "); Num(i); Out("=["); Out(ProgramArgument(i)); Out("]"); SysConsoleLineEnd(); }
  SearchState st;
  ResultCode c = FindFirstEntry(S("*.*"), 63, st);
  while (c == 0) { Out(st.name); Out(" "); Num(st.attribute); Out(" "); Num(st.size); SysConsoleLineEnd(); c = FindNextEntry(st); }
  Out("search end "); Num(c); SysConsoleLineEnd();
  DateReading d = CurrentDate(); TimeReading t = CurrentTime();
  Num(d.year); Out("-"); Num(d.month); Out("-"); Num(d.day); Out(" "); Num(t.hour); Out(":"); Num(t.minute); SysConsoleLineEnd();
  SysHandle h;
  c = SysOpen(S("OUT.TXT"), kSysCreate, h); Out("create "); Num(c); SysConsoleLineEnd();
  int32_t done; SysWrite(h, "abc\r\n", 5, done); SysClose(h);
  c = RunProgram(S("NOPE.EXE"), S("x")); Out("run missing "); Num(c); SysConsoleLineEnd();
  for (int i = 0; i < 20; ++i) { GetBlock(243); Out("block "); Num(i); SysConsoleLineEnd(); }
  return 7;
}
