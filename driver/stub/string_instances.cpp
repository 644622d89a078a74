// The installer's own copy of the std::string code. The library's prebuilt
// copy is compiled with exception tables and cleanup code, and linking it
// brings the whole unwinder along (libgcc_eh, the personality routine,
// exception allocation: some 45 KB), although nothing in the installer
// throws. Instantiated here, without exceptions, only the members the
// installer calls are kept by the linker; the library's misuse reports end
// in the internal-error report (terminate.cpp).
#include <string>

template class std::basic_string<char>;
template std::string std::operator+(const char*, const std::string&);
template std::string std::operator+(char, const std::string&);
