/* Added to the linker's own script for the stub (-T with INSERT). The
   stub links no unwinder (nothing in it throws), yet the C runtime's and
   the compiler support library's objects bring their DWARF unwind tables
   (.eh_frame, some 3.5 KB) along, which nothing would ever read. Only the
   start and end marks of the start-up files stay: the start-up code hands
   the (then empty) table to an unwinder library that may be loaded. */
SECTIONS
{
  /DISCARD/ : { EXCLUDE_FILE (*crtbegin.o *crtend.o) *(.eh_frame*) }
}
INSERT BEFORE .text;
