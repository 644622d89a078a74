/* Added to the linker's own script for the stub (-T with INSERT).

   The stub links no unwinder (nothing in it throws), yet the C runtime's and
   the compiler support library's objects bring their DWARF unwind tables
   (.eh_frame, some 3.5 KB) along, which nothing would ever read. Only the
   start and end marks of the start-up files stay: the start-up code hands
   the (then empty) table to an unwinder library that may be loaded. */
SECTIONS
{
  /DISCARD/ : { EXCLUDE_FILE (*crtbegin.o *crtend.o) *(.eh_frame*) }
}
INSERT BEFORE .text;

/* Every section of an executable fills at least one 512-byte block of the
   file. The C runtime's tables of start-up and exit routines (.CRT, 8 bytes)
   and the marks above (.eh_frame, 152 bytes) each had a section of their
   own; they go at the end of .data instead (1 KB off the file). The run-time
   walks each table between its first and last entry (.CRT$XxA to .CRT$XxZ),
   so they stay sorted by name, as in the linker's own .CRT. The thread-local
   data (.tls) stays on its own: its offsets count from its section's start.
   The statements are the linker's own for .data; taking the input sections
   here leaves its .data, .CRT and .eh_frame empty, and empty sections are
   not written. */
SECTIONS
{
  .data BLOCK(__section_alignment__) :
  {
    __data_start__ = . ;
    *(.data)
    *(.data2)
    *(SORT(.data$*))
    KEEP(*(.jcr))
    __data_end__ = . ;
    . = ALIGN(4);
    KEEP(*(SORT(.CRT$X*)))
    KEEP(*(.eh_frame*))
  }
}
INSERT BEFORE .rdata;
