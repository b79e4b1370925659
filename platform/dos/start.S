// start.S — start-up, DOS call gates and interrupt handlers of the DOS program.
// The image is one code segment followed by one segment for data, bss, heap
// and stack (DS = SS = ES). C++ code is 32-bit-operand 16-bit code (g++ -m16):
// it calls with calll/retl and addresses through the full 32-bit registers, so
// the upper half of ESP stays zero.

        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        cli
        movw    %ds, %dx                // DS = ES = PSP at entry
        movw    %cs, %ax
        addw    $__data_paragraph, %ax
        movw    %ax, %ss
        movl    $__stack_top, %esp
        sti
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %cs:data_segment
        movw    %dx, %cs:psp_segment
        // zero the bss (it ends at the stack's foot)
        cld
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        // paint the stack, so that its deepest use can be measured
        movw    $__stack_top, %cx
        subw    %di, %cx
        movb    $0x5a, %al
        rep stosb
        xorl    %eax, %eax
        movw    %dx, %ax
        calll   DosEntry                // regparm(3): the PSP segment in EAX
        // DosEntry ends the program; should it return, end with code 255
        movw    $0x4cff, %ax
        int     $0x21

// Segments known to the interrupt handlers, which cannot rely on DS.
        .globl  data_segment, psp_segment, critical_index
data_segment:   .word 0
psp_segment:    .word 0
critical_index: .word 0

// void DosInt(DosRegs* r), regparm(3): int 21h with every register of *r.
// Layout: eax ebx ecx edx esi edi (0..23), es (24), ds (26), flags (28).
        .section .text.DosInt, "ax"
        .globl  DosInt
DosInt:
        pushal
        pushw   %ds
        pushw   %es
        movl    %eax, %ebp              // EBP addresses through SS, which is our DS
        pushl   %ebp
        movl    4(%ebp), %ebx
        movl    8(%ebp), %ecx
        movl    12(%ebp), %edx
        movl    16(%ebp), %esi
        movl    20(%ebp), %edi
        movw    24(%ebp), %es
        movl    0(%ebp), %eax
        movw    26(%ebp), %ds
        int     $0x21
        pushfw
        pushl   %ebp
        movl    6(%esp), %ebp           // the saved pointer, above EBP and flags
        movl    %eax, 0(%ebp)
        movl    %ebx, 4(%ebp)
        movl    %ecx, 8(%ebp)
        movl    %edx, 12(%ebp)
        movl    %esi, 16(%ebp)
        movl    %edi, 20(%ebp)
        movw    %es, 24(%ebp)
        movw    %ds, 26(%ebp)
        popl    %eax                    // DOS's EBP, not kept
        popw    %ax
        movw    %ax, 28(%ebp)
        addl    $4, %esp
        popw    %es
        popw    %ds
        popal
        retl

// int DosExec(const char* program, void* block), regparm(3): service 4B00h.
// Returns 0 or the DOS error code. Everything is saved: DOS 2 loses SS:SP.
        .section .text.DosExec, "ax"
        .globl  DosExec
DosExec:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        pushfw
        movw    %ss, %cs:exec_ss
        movl    %esp, %cs:exec_esp
        movl    %edx, %ebx              // ES:BX the parameter block
        movl    %eax, %edx              // DS:DX the program
        movw    $0x4b00, %ax
        int     $0x21
        cli
        movw    %cs:exec_ss, %ss
        movl    %cs:exec_esp, %esp
        sti
        jc      1f
        xorw    %ax, %ax
1:      movw    %ax, %cs:exec_result
        popfw
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        movzwl  %cs:exec_result, %eax
        retl
exec_ss:        .word 0
exec_esp:       .long 0
exec_result:    .word 0

// Critical-error handler: answer "fail" and keep DOS's error index (DI low
// byte) for the layer, which turns the failure into 150 plus that index.
        .section .text.CriticalHandler, "ax"
        .globl  CriticalHandler
CriticalHandler:
        pushw   %di
        andw    $0xff, %di
        movw    %di, %cs:critical_index
        popw    %di
        movb    $3, %al
        iret

// Ctrl-Break: the program ends through the layer, so its vectors go back.
        .section .text.BreakHandler, "ax"
        .globl  BreakHandler
BreakHandler:
        xorl    %eax, %eax
        jmp     enter_stop

// Divide error: run-time error 200 at the faulting instruction.
        .section .text.DivideHandler, "ax"
        .globl  DivideHandler
DivideHandler:
        movw    %sp, %bp
        movw    %ss:(%bp), %dx          // IP
        movw    %ss:2(%bp), %cx         // CS
        movl    $200, %eax
        // fall through
enter_stop:
        cli
        movw    %cs:data_segment, %bx
        movw    %bx, %ss
        movl    $__stack_top, %esp
        movw    %bx, %ds
        movw    %bx, %es
        sti
        movzwl  %dx, %edx
        movzwl  %cx, %ecx
        calll   DosStopAt               // regparm(3): code, offset, segment
        movw    $0x4cff, %ax
        int     $0x21

// Far bytes: PSP, environment and interrupt table live outside our segment.
// unsigned FarPeek(unsigned segment, unsigned offset), regparm(3)
        .section .text.FarPeek, "ax"
        .globl  FarPeek
FarPeek:
        pushw   %fs
        movw    %ax, %fs
        movzwl  %dx, %edx
        movzbl  %fs:(%edx), %eax
        popw    %fs
        retl

// unsigned CriticalIndex(): the index of the last critical error
        .section .text.CriticalIndex, "ax"
        .globl  CriticalIndex
CriticalIndex:
        movzwl  %cs:critical_index, %eax
        retl

// unsigned CodeSegment(), DataSegment()
        .section .text.Segments, "ax"
        .globl  CodeSegment, DataSegment
CodeSegment:
        xorl    %eax, %eax
        movw    %cs, %ax
        retl
DataSegment:
        xorl    %eax, %eax
        movw    %ds, %ax
        retl

        .section .note.GNU-stack, "", @progbits
