/* kelmoor.ld — lays out the DOS program as an MZ .EXE without relocations:
   the header, one code segment, one segment for data, bss, heap and stack.
   The start-up code finds the data segment at CS + __data_paragraph. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

__stack_size = 0x8000;

SECTIONS
{
  .header 0 : AT(0) {
    SHORT(0x5A4D)                          /* "MZ" */
    SHORT(__file_size % 512)               /* bytes in the last page */
    SHORT((__file_size + 511) / 512)       /* pages */
    SHORT(0)                               /* relocations */
    SHORT(2)                               /* header paragraphs */
    SHORT(__extra_paragraphs)              /* minimum beyond the image */
    SHORT(__extra_paragraphs)              /* maximum: the same, the rest stays free */
    SHORT(__data_paragraph)                /* SS */
    SHORT(__stack_top)                     /* SP */
    SHORT(0)                               /* checksum */
    SHORT(_start)                          /* IP */
    SHORT(0)                               /* CS */
    SHORT(0x1C)                            /* relocation table */
    SHORT(0)                               /* overlay */
    LONG(0)
  }

  .text 0 : AT(32) {
    *(.text.start)
    *(.text .text.*)
    . = ALIGN(16);
  }
  __code_size = SIZEOF(.text);
  __data_paragraph = __code_size / 16;

  .data 0 : AT(32 + __code_size) {
    LONG(0)                                /* no object at offset 0: null stays null */
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(.init_array .init_array.* .ctors .ctors.*))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  __data_size = SIZEOF(.data);
  __file_size = 32 + __code_size + __data_size;

  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __stack_top = __bss_end + __stack_size - 4;
  __extra_paragraphs = (__bss_end + __stack_size - __data_size) / 16;

  /DISCARD/ : { *(.eh_frame* .comment .note* .debug*) }
}

/* dosbox does not check segment limits: a segment past 64 KB would only
   fault on a real machine, so the link refuses it. */
ASSERT(__code_size <= 0x10000, "code segment exceeds 64 KB")
ASSERT(__bss_end + __stack_size <= 0x10000, "data, bss, heap and 32 KB stack exceed 64 KB")
