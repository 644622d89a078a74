// The installer's own code never throws: results are truth values and error
// numbers, and running out of memory is reported by the allocation handler.
// What is left are the standard library's reports of misuse (an index out of
// range, a length beyond max_size), which are internal faults: they end in
// the internal-error report like the core library's own checks (a box, the
// problem in Install.LOG during an installation, exit code 1). Ending the
// process here, instead of through the library's exception machinery, keeps
// the unwinder, the exception classes and the symbol demangler of the
// verbose terminate handler out of the executable. The line number tells
// which of the library's reports it was.
#include "report/errors.h"

namespace {
[[noreturn]] void libraryFault(int line) { internalError("stdlib", line); }
}  // namespace

namespace __gnu_cxx {
void __verbose_terminate_handler() { libraryFault(__LINE__); }
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_alloc() { libraryFault(__LINE__); }
void __throw_bad_array_new_length() { libraryFault(__LINE__); }
void __throw_bad_cast() { libraryFault(__LINE__); }
void __throw_bad_typeid() { libraryFault(__LINE__); }
void __throw_bad_exception() { libraryFault(__LINE__); }
void __throw_bad_function_call() { libraryFault(__LINE__); }
void __throw_logic_error(const char*) { libraryFault(__LINE__); }
void __throw_domain_error(const char*) { libraryFault(__LINE__); }
void __throw_invalid_argument(const char*) { libraryFault(__LINE__); }
void __throw_length_error(const char*) { libraryFault(__LINE__); }
void __throw_out_of_range(const char*) { libraryFault(__LINE__); }
void __throw_out_of_range_fmt(const char*, ...) { libraryFault(__LINE__); }
void __throw_runtime_error(const char*) { libraryFault(__LINE__); }
void __throw_range_error(const char*) { libraryFault(__LINE__); }
void __throw_overflow_error(const char*) { libraryFault(__LINE__); }
void __throw_underflow_error(const char*) { libraryFault(__LINE__); }
}  // namespace std
