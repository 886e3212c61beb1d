// What becomes of an exception that nothing caught. Every dialog handler catches
// everything, so this is a last resort, and it ends the process at once, as the
// runtime's own handler does after its report.
#include <cstdlib>
#include <exception>

#if defined(__GLIBCXX__)
// The GNU runtime's default handler first prints the demangled type of the
// exception to a console that a GUI program does not have, and so brings the
// demangler and the C library's formatted output into the image. Defined here
// under the runtime's own name, this handler takes its place at link time.
namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    std::abort();
}
}  // namespace __gnu_cxx
#endif
