// dos.h — the DOS layer's own gates into DOS (start.S) and its start-up hooks.
#ifndef KELMOOR_PLATFORM_DOS_DOS_H
#define KELMOOR_PLATFORM_DOS_DOS_H

#include <stdint.h>

// Registers of one int 21h call; the layout is fixed by start.S.
struct DosRegs {
  uint32_t eax, ebx, ecx, edx, esi, edi;
  uint16_t es, ds;
  uint16_t flags;
};
enum { kCarryFlag = 1 };

#define KEL_ASM extern "C" __attribute__((regparm(3)))
KEL_ASM void DosInt(DosRegs* r);
KEL_ASM int DosExec(const char* program, void* block);  // 0 or the DOS code
KEL_ASM unsigned FarPeek(unsigned segment, unsigned offset);
KEL_ASM unsigned CodeSegment();
KEL_ASM unsigned DataSegment();
// Interrupt handlers of start.S: only their code offsets are taken.
extern "C" const char CriticalHandler[], BreakHandler[], DivideHandler[];
KEL_ASM unsigned CriticalIndex();  // kept by CriticalHandler (code segment)

// Called by start.S with the PSP segment; never returns.
KEL_ASM [[noreturn]] void DosEntry(unsigned psp);
// Called by the break and divide handlers on a fresh stack; never returns.
KEL_ASM [[noreturn]] void DosStopAt(int code, unsigned offset, unsigned segment);

// What the start-up found, for the test programs that stand in for archivers.
const unsigned char* DosCommandTail(int& length);  // as DOS passed it, at most 127
unsigned DosPsp();
uint32_t DosVectorAtStart(unsigned vector);        // segment << 16 | offset; 0 if not kept

// A DOS error code as the program reports it (83 becomes 150 + the critical index).
int DosErrorCode(unsigned dosCode);

// The program proper: KelmoorMain for kelmoor, a test's own for the test programs.
int KelmoorMain();

#endif
