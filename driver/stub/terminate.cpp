// The installer's own code never throws: results are truth values and error
// numbers, and running out of memory is reported by the allocation handler.
// What is left are the standard library's reports of misuse (an index out of
// range, a length beyond max_size), which are internal faults. Ending the
// process for them here, instead of through the library's exception
// machinery, keeps the unwinder, the exception classes and the symbol
// demangler of the verbose terminate handler out of the executable.
#include <cstdlib>

namespace {
[[noreturn]] void internalFault() { std::abort(); }
}  // namespace

namespace __gnu_cxx {
void __verbose_terminate_handler() { internalFault(); }
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_alloc() { internalFault(); }
void __throw_bad_array_new_length() { internalFault(); }
void __throw_bad_cast() { internalFault(); }
void __throw_bad_typeid() { internalFault(); }
void __throw_bad_exception() { internalFault(); }
void __throw_bad_function_call() { internalFault(); }
void __throw_logic_error(const char*) { internalFault(); }
void __throw_domain_error(const char*) { internalFault(); }
void __throw_invalid_argument(const char*) { internalFault(); }
void __throw_length_error(const char*) { internalFault(); }
void __throw_out_of_range(const char*) { internalFault(); }
void __throw_out_of_range_fmt(const char*, ...) { internalFault(); }
void __throw_runtime_error(const char*) { internalFault(); }
void __throw_range_error(const char*) { internalFault(); }
void __throw_overflow_error(const char*) { internalFault(); }
void __throw_underflow_error(const char*) { internalFault(); }
}  // namespace std
