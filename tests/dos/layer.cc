// layer.cc — LAYER.EXE pattern mask: lists what the DOS layer's search finds,
// one "NAME attribute" line per entry and "end N" with the closing code. For
// every entry it also runs a second search for the exact name, as the program's
// existence test does, and marks the entry "+" when that one succeeds too: the
// enumeration must carry on undisturbed. With no arguments it takes 256-byte
// blocks until the heap is exhausted. "/C index" raises the critical-error
// interrupt itself as DOS would, printing the handler's answer and the code a
// failure answered so turns into. "/D" divides by zero. "/S PROGRAM" starts
// PROGRAM without waiting twice (DOS holds one child), then waits for the ends,
// and tells the device word of its own standard input afterwards.
// "/E FILE PROGRAM ARGUMENT..." runs PROGRAM with its standard error (handle 2)
// in FILE, which COMMAND.COM cannot redirect, and ends with PROGRAM's exit code.
#include "tests/dos/tprog.h"

static void Say(const ShortString& s) {
  SysWriteConsole(s.ch, s.len);
  SysConsoleLineEnd();
}

static int Number(const ShortString& s) {
  int n = 0;
  for (int i = 0; i < s.len; ++i) n = n * 10 + (s.ch[i] - '0');
  return n;
}

static DosRegs Regs(unsigned ax) {
  DosRegs r;
  __builtin_memset(&r, 0, sizeof r);
  r.eax = ax;
  r.ds = r.es = (uint16_t)DataSegment();
  return r;
}

// One argument, or none for an empty text.
static ArgumentList Words(const char* text) {
  ArgumentList list;
  ClearArguments(list);
  if (*text) AddArgument(list, Z(text));
  return list;
}

int KelmoorMain() {
  ShortString pattern = ProgramArgument(1);
  if (pattern.len == 0) {
    for (int i = 1;; ++i) {
      GetBlock(256);
      ShortString s = Z("block ");
      PutHex(s, (unsigned)i, 2);
      Say(s);
    }
  }
  if (pattern.len == 2 && pattern.ch[0] == '/' && pattern.ch[1] == 'C') {
    unsigned index = (unsigned)Number(ProgramArgument(2));
    unsigned answer;
    asm volatile("int $0x24" : "=a"(answer) : "a"(0x1A00), "D"(index), "S"(0) : "memory", "cc");
    ShortString line = Z("answer ");
    PutHex(line, answer & 0xFF, 2);
    Put(line, " code ");
    PutHex(line, (unsigned)DosErrorCode(83), 2);
    Put(line, " extended ");
    PutHex(line, (unsigned)DosErrorCode(19 + index), 2);
    Say(line);
    return 0;
  }
  if (pattern.len == 2 && pattern.ch[0] == '/' && pattern.ch[1] == 'D') {
    volatile unsigned zero = 0;
    unsigned quotient;
    asm volatile("divl %2" : "=a"(quotient) : "a"(1), "r"(zero), "d"(0) : "cc");
    return (int)quotient;
  }
  if (pattern.len == 2 && pattern.ch[0] == '/' && pattern.ch[1] == 'S') {
    ShortString program = ProgramArgument(2);
    ShortString line = Z("start ");
    PutHex(line, (unsigned)StartProgram(program, Words("started"), 5, kNoLimits), 2);
    Put(line, " again ");
    PutHex(line, (unsigned)StartProgram(program, Words("again"), 6, kNoLimits), 2);
    int tag = 0;
    Put(line, " wait ");
    PutHex(line, (unsigned)WaitForChild(tag), 2);
    Put(line, " tag ");
    PutHex(line, (unsigned)tag, 2);
    Put(line, " wait ");
    PutHex(line, (unsigned)WaitForChild(tag), 2);
    Put(line, " missing ");
    PutHex(line, (unsigned)StartProgram(Z("C:\\NONE.EXE"), Words(""), 7, kNoLimits), 2);
    Put(line, " wait ");
    PutHex(line, (unsigned)WaitForChild(tag), 2);
    DosRegs r;
    __builtin_memset(&r, 0, sizeof r);
    r.eax = 0x4400;  // the device word of handle 0
    DosInt(&r);
    Put(line, " input ");
    PutHex(line, r.edx & 0xFFFF, 4);
    Say(line);
    return 0;
  }
  if (pattern.len == 2 && pattern.ch[0] == '/' && pattern.ch[1] == 'E') {
    SysHandle file;
    if (SysOpen(ProgramArgument(2), kSysCreate, file) != 0) return 255;
    DosRegs r = Regs(0x4600);  // force duplicate: handle 2 becomes the file
    r.ebx = (uint16_t)file;
    r.ecx = 2;
    DosInt(&r);
    SysClose(file);
    ArgumentList arguments;
    ClearArguments(arguments);
    for (int i = 4; ProgramArgument(i).len > 0; ++i) AddArgument(arguments, ProgramArgument(i));
    if (RunProgram(ProgramArgument(3), arguments, kNoLimits) != 0) return 254;
    r = Regs(0x4D00);  // the child's exit code
    DosInt(&r);
    return (int)(r.eax & 0xFF);
  }
  int mask = Number(ProgramArgument(2));
  SearchState state;
  ResultCode code = FindFirstEntry(pattern, mask, state);
  while (code == 0) {
    ShortString line = state.name;
    Put(line, " ");
    PutHex(line, state.attribute, 2);
    ShortString exact = Z("");
    for (int i = 0; i < pattern.len; ++i) {
      if (pattern.ch[i] == '\\' || pattern.ch[i] == ':') exact.len = 0;
      else Put(exact, &pattern.ch[i], 1);
    }
    ShortString full = Z("");
    Put(full, pattern.ch, pattern.len - exact.len);
    Put(full, state.name);
    SearchState probe;
    if (FindFirstEntry(full, 63, probe) == 0) Put(line, " +");
    EndSearch(probe);
    Say(line);
    code = FindNextEntry(state);
  }
  EndSearch(state);
  ShortString end = Z("end ");
  PutHex(end, (unsigned)code, 2);
  Say(end);
  return 0;
}
