// args.cc — ARGS.EXE: appends to C:\ARGS.LOG one line with its command tail as
// DOS passed it, the names in its two file control blocks, and the vectors
// 00h, 23h and 24h it found when it started, the largest free memory block in
// paragraphs, the device word of its standard input (IOCTL 4400h), and what a
// read of that input gave when it is no console, which would wait for a key.
#include "tests/dos/tprog.h"

int KelmoorMain() {
  ShortString line;
  line.len = 0;
  int n;
  const unsigned char* tail = DosCommandTail(n);
  Put(line, "[");
  Put(line, (const char*)tail, n);
  Put(line, "] len=");
  PutHex(line, (unsigned)n, 2);
  for (int f = 0; f < 2; ++f) {
    unsigned base = f == 0 ? 0x5C : 0x6C;
    Put(line, f == 0 ? " fcb1=" : " fcb2=");
    char name[12];
    for (int i = 0; i < 11; ++i) name[i] = (char)FarPeek(DosPsp(), base + 1 + i);
    Put(line, name, 11);
  }
  const unsigned vectors[3] = {0x00, 0x23, 0x24};
  for (unsigned v : vectors) {
    uint32_t a = DosVectorAtStart(v);
    Put(line, " v");
    PutHex(line, v, 2);
    Put(line, "=");
    PutHex(line, a >> 16, 4);
    Put(line, ":");
    PutHex(line, a & 0xFFFF, 4);
  }
  DosRegs r;
  __builtin_memset(&r, 0, sizeof r);
  r.eax = 0x4800;
  r.ebx = 0xFFFF;  // more than there is: DOS answers with the largest block
  r.ds = r.es = (uint16_t)DataSegment();
  DosInt(&r);
  Put(line, " free=");
  PutHex(line, r.ebx & 0xFFFF, 4);
  __builtin_memset(&r, 0, sizeof r);
  r.eax = 0x4400;
  r.ebx = 0;
  r.ds = r.es = (uint16_t)DataSegment();
  DosInt(&r);
  unsigned device = r.edx & 0xFFFF;
  Put(line, " in=");
  PutHex(line, device, 4);
  Put(line, " got=");
  char byte;
  int32_t got = 0;
  if ((device & 0x81) == 0x81) Put(line, "--");  // the console's input
  else if (SysRead(0, &byte, 1, got) == 0) PutHex(line, (unsigned)got, 2);
  else Put(line, "err");
  Put(line, "\r\n");
  AppendFile(Z("C:\\ARGS.LOG"), line.ch, line.len);
  ShortString say = Z("ARGS.EXE ran");
  SysWriteConsole(say.ch, say.len);
  SysConsoleLineEnd();
  return 0;
}
