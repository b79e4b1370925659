// dos.cc — the DOS layer: start and end, files, search, exec, heap, clock.
#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "platform/sys.h"
#include "platform/runerror.h"

extern "C" char __stack_top[], __bss_end[];
typedef void (*Constructor)();
extern "C" Constructor __init_array_start[], __init_array_end[];

namespace {

unsigned pspSegment;
unsigned char commandTail[128];
int commandTailLength;

// ---- int 21h -----------------------------------------------------------------

DosRegs NewRegs(unsigned ax) {
  DosRegs r;
  __builtin_memset(&r, 0, sizeof r);
  r.eax = ax;
  r.ds = r.es = (uint16_t)DataSegment();
  return r;
}

inline uint32_t Near(const void* p) { return (uint32_t)(uintptr_t)p; }

// The DOS error code, or 150 plus the critical-error index when our int 24h
// handler answered "fail": DOS then reports 83, or the extended code of the
// critical error itself (19 to 31, the index plus 19).
ResultCode DosError(unsigned code) {
  if (code == 83) return (ResultCode)(kErrCritical + (CriticalIndex() & 0xFF));
  if (code >= 19 && code <= 31) return (ResultCode)(kErrCritical + code - 19);
  return (ResultCode)code;
}

ResultCode Call(DosRegs& r) {
  DosInt(&r);
  return (r.flags & kCarryFlag) ? DosError(r.eax & 0xFFFF) : 0;
}

// A name as DOS takes it: zero-terminated, at most 79 characters.
void DosName(const ShortString& s, char* out) {
  int n = s.len > 79 ? 79 : s.len;
  for (int i = 0; i < n; ++i) out[i] = s.ch[i];
  out[n] = 0;
}

unsigned FarWord(unsigned segment, unsigned offset) {
  return FarPeek(segment, offset) | (FarPeek(segment, offset + 1) << 8);
}

// ---- interrupt vectors -------------------------------------------------------

const unsigned char kSavedVectors[19] = {
  0x00, 0x02, 0x1B, 0x21, 0x23, 0x24, 0x34, 0x35, 0x36, 0x37,
  0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x75};
uint32_t savedVector[19];   // segment << 16 | offset
bool vectorsSaved, vectorsSwapped;

uint32_t GetVector(unsigned v) {
  DosRegs r = NewRegs(0x3500 | v);
  DosInt(&r);
  return (uint32_t)r.es << 16 | (r.ebx & 0xFFFF);
}

void SetVector(unsigned v, uint32_t address) {
  DosRegs r = NewRegs(0x2500 | v);
  r.ds = (uint16_t)(address >> 16);
  r.edx = address & 0xFFFF;
  DosInt(&r);
}

uint32_t OurHandler(const char* handler) {
  return (uint32_t)CodeSegment() << 16 | (Near(handler) & 0xFFFF);
}

void SaveVectors() {
  for (int i = 0; i < 19; ++i) savedVector[i] = GetVector(kSavedVectors[i]);
  vectorsSaved = true;
  SetVector(0x00, OurHandler(DivideHandler));
  SetVector(0x23, OurHandler(BreakHandler));
  SetVector(0x24, OurHandler(CriticalHandler));
}

// Exchanges the saved vectors with the current ones: a child finds the
// vectors as they were before this program ran, and we get ours back after.
void SwapVectors() {
  for (int i = 0; i < 19; ++i) {
    uint32_t current = GetVector(kSavedVectors[i]);
    SetVector(kSavedVectors[i], savedVector[i]);
    savedVector[i] = current;
  }
  vectorsSwapped = !vectorsSwapped;
}

void RestoreVectors() {
  if (!vectorsSaved) return;
  if (!vectorsSwapped) {
    for (int i = 0; i < 19; ++i) SetVector(kSavedVectors[i], savedVector[i]);
  }
  vectorsSaved = false;
}

// ---- standard output -----------------------------------------------------------

bool outputIsDevice = true;
char outputBuffer[kTextBufferSize];
int outputFilled;

void RawWrite(int handle, const char* text, int count) {
  DosRegs r = NewRegs(0x4000);
  r.ebx = handle;
  r.ecx = count;
  r.edx = Near(text);
  DosInt(&r);
}

void FlushOutput() {
  if (outputFilled > 0) RawWrite(1, outputBuffer, outputFilled);
  outputFilled = 0;
}

#ifdef KEL_DOS_STACK_REPORT
// The bytes of the stack that were ever used: start.S painted all of it.
int StackUsed() {
  const unsigned char* p = (const unsigned char*)__bss_end;
  while (p < (const unsigned char*)__stack_top && *p == 0x5A) ++p;
  return (int)((const unsigned char*)__stack_top - p);
}
#endif

[[noreturn]] void Terminate(int code) {
#ifdef KEL_DOS_STACK_REPORT
  char text[] = "stack used: 00000 bytes\r\n";
  for (int i = 16, n = StackUsed(); i >= 12; --i, n /= 10) text[i] = (char)('0' + n % 10);
  SysWriteConsole(text, sizeof text - 1);
#endif
  FlushOutput();
  RestoreVectors();
  DosRegs r = NewRegs(0x4C00 | (code & 0xFF));
  DosInt(&r);
  for (;;) {}
}

void HexWord(char* out, unsigned value) {
  for (int i = 3; i >= 0; --i) {
    unsigned d = value & 15;
    out[i] = (char)(d < 10 ? '0' + d : 'A' + d - 10);
    value >>= 4;
  }
}

// ---- heap: at most 4128 bytes in blocks of 8-byte multiples ------------------

enum { kHeapSize = 4128, kGranule = 8, kGranules = kHeapSize / kGranule };
alignas(8) unsigned char heap[kHeapSize];
unsigned char heapUsed[(kGranules + 7) / 8];

bool Used(int g) { return heapUsed[g >> 3] & (1 << (g & 7)); }
void Mark(int g, int count, bool used) {
  for (int i = g; i < g + count; ++i) {
    if (used) heapUsed[i >> 3] |= (unsigned char)(1 << (i & 7));
    else heapUsed[i >> 3] &= (unsigned char)~(1 << (i & 7));
  }
}

}  // namespace

// ---- start and end ---------------------------------------------------------------

void DosEntry(unsigned psp) {
  pspSegment = psp;
  commandTailLength = FarPeek(psp, 0x80);
  if (commandTailLength > 127) commandTailLength = 127;
  for (int i = 0; i < commandTailLength; ++i) commandTail[i] = (unsigned char)FarPeek(psp, 0x81 + i);

  // Keep only code, data, heap and stack; the memory above is for the children.
  DosRegs r = NewRegs(0x4A00);
  r.es = (uint16_t)psp;
  r.ebx = DataSegment() - psp + (Near(__stack_top) + 4 + 15) / 16;
  DosInt(&r);

  SaveVectors();

  r = NewRegs(0x4400);  // device information of standard output
  r.ebx = 1;
  if (Call(r) == 0) outputIsDevice = (r.edx & 0x80) != 0;

  for (Constructor* c = __init_array_start; c < __init_array_end; ++c) (*c)();
  Terminate(KelmoorMain());
}

const unsigned char* DosCommandTail(int& length) {
  length = commandTailLength;
  return commandTail;
}

unsigned DosPsp() { return pspSegment; }

uint32_t DosVectorAtStart(unsigned vector) {
  for (int i = 0; i < 19; ++i) {
    if (kSavedVectors[i] == vector) return vectorsSwapped ? GetVector(vector) : savedVector[i];
  }
  return 0;
}

int DosErrorCode(unsigned dosCode) { return DosError(dosCode); }

void DosStopAt(int code, unsigned offset, unsigned segment) {
  static bool stopping;
  if (code == 0) {  // Ctrl-Break
    if (!stopping) {
      stopping = true;
      FlushOpenFiles();
    }
    Terminate(255);
  }
  char text[48];
  int n = RunErrorLead((int32_t)((unsigned)code & 0xFFFF), text);  // the low 16 bits, as DOS keeps them
  HexWord(text + n, (segment - (pspSegment + 0x10)) & 0xFFFF);
  n += 4;
  text[n++] = ':';
  HexWord(text + n, offset & 0xFFFF);
  n += 4;
  text[n++] = '.';
  if (!stopping) {  // the log's line ends with the message, then the files go out
    stopping = true;
    RecordStop(text, n);
  }
  text[n++] = '\r';
  text[n++] = '\n';
  SysWriteConsole(text, n);
  Terminate(code);
}

void RunError(ResultCode code) {
  DosStopAt(code, Near(__builtin_return_address(0)), CodeSegment());
}

int StopRequest() { return 0; }  // Ctrl-Break ends the program at once (DosStopAt)

void EndProgram(ResultCode code) {
  FlushOpenFiles();
  Terminate(code);
}

// ---- raw files -------------------------------------------------------------------

ResultCode SysOpen(const ShortString& name, int how, SysHandle& handle) {
  char path[80];
  DosName(name, path);
  // One program at a time: a new file never appears behind this one's back.
  bool create = how == kSysCreate || how == kSysCreateNew;
  DosRegs r = NewRegs(create ? 0x3C00 : how == kSysUpdate ? 0x3D02 : 0x3D00);
  r.ecx = 0;
  r.edx = Near(path);
  ResultCode code = Call(r);
  if (code == 0) handle = (SysHandle)(r.eax & 0xFFFF);
  return code;
}

// Services 3Fh (read) and 40h (write) move at most 16 KB a call; a short move ends
// the transfer (the end of the file, or a full disk).
static ResultCode Transfer(unsigned service, SysHandle handle, char* buffer, int32_t count,
                           int32_t& done, bool& cutShort) {
  done = 0;
  cutShort = false;
  while (count > 0) {
    int32_t part = count > 0x4000 ? 0x4000 : count;
    DosRegs r = NewRegs(service);
    r.ebx = (uint16_t)handle;
    r.ecx = part;
    r.edx = Near(buffer + done);
    ResultCode code = Call(r);
    if (code != 0) return code;
    int32_t moved = r.eax & 0xFFFF;
    done += moved;
    count -= moved;
    if (moved < part) {
      cutShort = true;
      break;
    }
  }
  return 0;
}

ResultCode SysRead(SysHandle handle, void* buffer, int32_t count, int32_t& done) {
  bool atEnd;
  return Transfer(0x3F00, handle, (char*)buffer, count, done, atEnd);
}

ResultCode SysWrite(SysHandle handle, const void* buffer, int32_t count, int32_t& done) {
  bool full;
  ResultCode code = Transfer(0x4000, handle, (char*)buffer, count, done, full);
  return code == 0 && full ? kErrWrite : code;  // a full disk
}

ResultCode SysSeek(SysHandle handle, int32_t offset, int whence, int32_t& position) {
  DosRegs r = NewRegs(0x4200 | (whence & 3));
  r.ebx = (uint16_t)handle;
  r.ecx = ((uint32_t)offset >> 16) & 0xFFFF;
  r.edx = (uint32_t)offset & 0xFFFF;
  ResultCode code = Call(r);
  if (code == 0) position = (int32_t)((r.edx & 0xFFFF) << 16 | (r.eax & 0xFFFF));
  return code;
}

ResultCode SysTruncate(SysHandle handle) {
  DosRegs r = NewRegs(0x4000);  // a write of no bytes cuts the file here
  r.ebx = (uint16_t)handle;
  r.ecx = 0;
  return Call(r);
}

ResultCode SysClose(SysHandle handle) {
  DosRegs r = NewRegs(0x3E00);
  r.ebx = (uint16_t)handle;
  return Call(r);
}

// A console is written at once; a redirected standard output is buffered
// like a disk file and written out when full, before a child runs and at the end.
void SysWriteConsole(const char* text, int32_t count) {
  if (outputIsDevice) {
    if (count > 0) RawWrite(1, text, (int)count);
    return;
  }
  while (count > 0) {
    if (outputFilled == kTextBufferSize) FlushOutput();
    int part = kTextBufferSize - outputFilled;
    if (part > count) part = (int)count;
    __builtin_memcpy(outputBuffer + outputFilled, text, part);
    outputFilled += part;
    text += part;
    count -= part;
  }
}

void SysConsoleLineEnd() { SysWriteConsole("\r\n", 2); }

// Standard error (handle 2) is never redirected by COMMAND.COM: it is written at once.
void ErrorWrite(const ShortString& text) {
  if (text.len > 0) RawWrite(2, text.ch, text.len);
}
void ErrorLineEnd() { RawWrite(2, "\r\n", 2); }

// ---- directory search: each SearchState is its own disk transfer area ---------

// The search lives in the state's own bytes, which DOS uses as its disk
// transfer area: 43 bytes, found name included.
static_assert(kSearchDataSize >= 43, "kSearchDataSize too small");

static void SetTransferArea(SearchState& state) {
  DosRegs r = NewRegs(0x1A00);
  r.edx = Near(state.sys);
  DosInt(&r);
}

static void TakeEntry(SearchState& state) {
  const unsigned char* dta = state.sys;
  state.attribute = dta[21];
  state.time = (uint32_t)(dta[24] | dta[25] << 8) << 16 | (uint32_t)(dta[22] | dta[23] << 8);
  state.size = (int32_t)((uint32_t)dta[26] | (uint32_t)dta[27] << 8 |
                         (uint32_t)dta[28] << 16 | (uint32_t)dta[29] << 24);
  int n = 0;
  while (n < 13 && dta[30 + n] != 0) {
    state.name.ch[n] = (char)dta[30 + n];
    ++n;
  }
  state.name.len = (unsigned char)n;
}

ResultCode FindFirstEntry(const ShortString& pattern, int mask, SearchState& state) {
  char path[80];
  DosName(pattern, path);
  SetTransferArea(state);
  DosRegs r = NewRegs(0x4E00);
  r.ecx = (unsigned)mask & 0xFF;
  r.edx = Near(path);
  ResultCode code = Call(r);
  if (code == 0) TakeEntry(state);
  return code;
}

ResultCode FindNextEntry(SearchState& state) {
  SetTransferArea(state);
  DosRegs r = NewRegs(0x4F00);
  ResultCode code = Call(r);
  if (code == 0) TakeEntry(state);
  return code;
}

void EndSearch(SearchState&) {}  // DOS keeps nothing open for a search

// ---- programs ----------------------------------------------------------------------

struct __attribute__((packed)) ExecBlock {
  uint16_t environment;
  uint16_t tailOffset, tailSegment;
  uint16_t fcb1Offset, fcb1Segment;
  uint16_t fcb2Offset, fcb2Segment;
};

// The child reads the null device, so it never waits for a key: NUL is forced onto
// handle 0 for the EXEC, and kept, a copy of this program's own input, goes back after
// it. The child gets kept too: the flag that would keep it back lives in the file's
// system entry, which handle 0 shares.
static ResultCode HandleService(unsigned ax, unsigned bx, uint32_t dx, unsigned& answer) {
  DosRegs r = NewRegs(ax);
  r.ebx = bx;  // CX stays 0: handle 0 for a forced duplicate
  r.edx = dx;
  ResultCode code = Call(r);
  answer = r.eax & 0xFFFF;
  return code;
}

static ResultCode InputFromNul(unsigned& kept) {
  static const char nul[] = "NUL";
  unsigned device, ignored;
  ResultCode code = HandleService(0x3D00, 0, Near(nul), device);
  if (code != 0) return code;
  code = HandleService(0x4500, 0, 0, kept);
  if (code == 0 && (code = HandleService(0x4600, device, 0, ignored)) != 0) SysClose((SysHandle)kept);
  SysClose((SysHandle)device);
  return code;
}

static void RestoreInput(unsigned kept) {
  unsigned ignored;
  HandleService(0x4600, kept, 0, ignored);
  SysClose((SysHandle)kept);
}

// The command tail knows no quoting: the arguments separated by one blank.
// Arguments that do not fit its 126 characters are not started, never cut.
// A DOS program can neither end its child nor bound what the child writes: the
// limits are not applied.
ResultCode RunProgram(const ShortString& program, const ArgumentList& arguments,
                      const ChildLimits& limits) {
  (void)limits;
  static char path[80];
  static unsigned char tail[128];   // length, at most 126 characters, CR
  static unsigned char fcb1[37], fcb2[37];
  static ExecBlock block;
  int n = 0;
  for (int a = 1; a <= arguments.count; ++a) {
    int count = ArgumentLength(arguments, a);
    if (n + (a > 1) + count > 126) return kErrArgumentsTooLong;
    if (a > 1) tail[1 + n++] = ' ';
    const char* text = ArgumentText(arguments, a);
    for (int i = 0; i < count; ++i) tail[1 + n++] = (unsigned char)text[i];
  }
  tail[0] = (unsigned char)n;
  tail[1 + n] = 13;
  DosName(program, path);

  // The first two parameters as file control blocks, as COMMAND.COM does.
  __builtin_memset(fcb1, 0, sizeof fcb1);
  __builtin_memset(fcb2, 0, sizeof fcb2);
  DosRegs r = NewRegs(0x2901);
  r.esi = Near(tail + 1);
  r.edi = Near(fcb1);
  DosInt(&r);
  uint32_t next = r.esi & 0xFFFF;
  r = NewRegs(0x2901);
  r.esi = next;
  r.edi = Near(fcb2);
  DosInt(&r);

  uint16_t ds = (uint16_t)DataSegment();
  block.environment = (uint16_t)FarWord(pspSegment, 0x2C);
  block.tailOffset = (uint16_t)Near(tail);
  block.tailSegment = ds;
  block.fcb1Offset = (uint16_t)Near(fcb1);
  block.fcb1Segment = ds;
  block.fcb2Offset = (uint16_t)Near(fcb2);
  block.fcb2Segment = ds;

  FlushOutput();  // our half line goes out before the child writes
  unsigned kept;
  ResultCode code = InputFromNul(kept);
  if (code != 0) return code;
  SwapVectors();
  int exec = DosExec(path, &block);
  SwapVectors();
  RestoreInput(kept);
  return exec == 0 ? 0 : DosError((unsigned)exec);
}

// DOS runs one program at a time: a start runs the child to its end and keeps its
// tag until a wait takes it.
static int endedTags[kChildCapacity];
static int endedCount = 0;

ResultCode StartProgram(const ShortString& program, const ArgumentList& arguments, int tag,
                        const ChildLimits& limits) {
  if (endedCount >= kChildCapacity) return kErrNoMemory;
  ResultCode code = RunProgram(program, arguments, limits);
  if (code == 0) endedTags[endedCount++] = tag;
  return code;
}

ResultCode WaitForChild(int& tag) {
  if (endedCount == 0) return kErrNoChildren;
  tag = endedTags[0];
  for (int i = 1; i < endedCount; ++i) endedTags[i - 1] = endedTags[i];
  --endedCount;
  return 0;
}

ResultCode EraseFile(const ShortString& name) {
  char path[80];
  DosName(name, path);
  DosRegs r = NewRegs(0x4100);
  r.edx = Near(path);
  return Call(r);
}

// ---- arguments, clock, memory, title --------------------------------------------

// Arguments are separated by runs of the characters 1 to 32; the DOS command
// tail knows no quoting.
// The command tail holds 127 characters: no argument is ever cut.
bool ProgramArgumentCut(int) { return false; }

ShortString ProgramArgument(int position) {
  ShortString result;
  int i = 0;
  for (int p = 1; i < commandTailLength; ++p) {
    while (i < commandTailLength && commandTail[i] >= 1 && commandTail[i] <= 32) ++i;
    if (i >= commandTailLength) break;
    int start = i;
    while (i < commandTailLength && !(commandTail[i] >= 1 && commandTail[i] <= 32)) ++i;
    if (p == position) {
      for (int k = start; k < i; ++k) result.ch[result.len++] = (char)commandTail[k];
      break;
    }
  }
  return result;
}

DateReading CurrentDate() {
  DosRegs r = NewRegs(0x2A00);
  DosInt(&r);
  DateReading d;
  d.year = (int)(r.ecx & 0xFFFF);
  d.month = (int)((r.edx >> 8) & 0xFF);
  d.day = (int)(r.edx & 0xFF);
  d.weekday = (int)(r.eax & 0xFF);
  return d;
}

TimeReading CurrentTime() {
  DosRegs r = NewRegs(0x2C00);
  DosInt(&r);
  TimeReading t;
  t.hour = (int)((r.ecx >> 8) & 0xFF);
  t.minute = (int)(r.ecx & 0xFF);
  t.second = (int)((r.edx >> 8) & 0xFF);
  t.hundredths = (int)(r.edx & 0xFF);
  return t;
}

void* GetBlock(unsigned size) {
  int need = (int)((size + kGranule - 1) / kGranule);
  if (need == 0) return heap;
  for (int g = 0; g + need <= kGranules; ++g) {
    int run = 0;
    while (run < need && !Used(g + run)) ++run;
    if (run == need) {
      Mark(g, need, true);
      return heap + g * kGranule;
    }
    g += run;  // past the used granule that ended the run
  }
  RunError(kErrHeapOverflow);
}

void FreeBlock(void* block, unsigned size) {
  unsigned char* p = (unsigned char*)block;
  if (p < heap || p >= heap + kHeapSize) return;
  int g = (int)((p - heap) / kGranule);
  int count = (int)((size + kGranule - 1) / kGranule);
  if (g + count > kGranules) count = kGranules - g;
  Mark(g, count, false);
}

void SetWindowTitle(const ShortString&) {}

// ---- runs side by side: DOS runs one program at a time --------------------------

ResultCode MakeScratchDirectory(const ShortString& parent, ShortString& made) {
  made = parent;
  return 0;
}

ResultCode RemoveScratchDirectory(const ShortString&) { return 0; }

ResultCode LockDirectory(const ShortString&, int, DirectoryLock& lock, ShortString& holder) {
  lock.held = false;
  holder.len = 0;
  return 0;
}

void UnlockDirectory(DirectoryLock& lock) { lock.held = false; }

ResultCode SysLock(SysHandle) { return 0; }
ResultCode SysUnlock(SysHandle) { return 0; }

// The core compares by spelling here: the canonical name (service 60h) would not fit
// the memory a DOS program may keep beside the archivers it starts.
bool SameFile(const ShortString&, const ShortString&) { return false; }

bool CaseTwins(const ShortString&, ShortString&, ShortString&) { return false; }  // one case only
