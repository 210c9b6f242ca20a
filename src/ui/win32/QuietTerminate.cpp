#include <cstdlib>

// An exception nothing caught ends the program, as it does anyway; the errors a handler expects reach the
// error box. libstdc++'s own handler would first print the exception's type to a console this window
// program does not have, and to name it brings the whole C++ name demangler, about 40 KB, into the static
// 32-bit program, which is to stay under 1 MiB.
namespace __gnu_cxx {                // NOLINT(cert-dcl58-cpp,bugprone-reserved-identifier)
void __verbose_terminate_handler() { // NOLINT(bugprone-reserved-identifier,readability-identifier-naming)
    std::abort();
}
} // namespace __gnu_cxx
