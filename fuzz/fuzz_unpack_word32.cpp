// fuzz_unpack with the decoder built around the 32-bit installer's word
// (its fields come from 32-bit loads, and more of them through the careful
// reads), so that those paths run under the sanitizers on this machine too.
// This file compiles the decoder itself: the object of the format library
// is then never linked in, as every symbol it defines is already here.
#define VORLUNE_DECODER_WORD32
#include "archive/unpack.cpp"
#include "fuzz/fuzz_unpack.cpp"
