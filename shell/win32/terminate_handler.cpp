// What ends the program when std::terminate is called: an exception that
// nothing caught, one thrown out of a noexcept function or out of a thread's
// function, a joinable std::thread destroyed. libstdc++'s default handler,
// __gnu_cxx::__verbose_terminate_handler, names the exception's type through
// the C++ demangler, which with the printf it brings is some 50 KiB of the
// executable. The program defines that handler itself instead: linked as an
// object of its own (never from an archive), the definition is there before
// libstdc++ is searched, so libstdc++'s vterminate.o and cp-demangle.o are
// never linked. It ends the program as the default one does: one line on
// standard error, then abort() (exit status 3).
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

void say(const char* text) {
  std::fputs(text, stderr);
}

}  // namespace

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  // what() may throw or terminate again: the second time, end at once.
  static bool terminating = false;
  if (terminating) std::abort();
  terminating = true;
  if (abi::__cxa_current_exception_type() == nullptr) {
    say("terminate called without an active exception\n");
    std::abort();
  }
  try {
    throw;
  } catch (const std::exception& exception) {
    say("terminate called after an uncaught exception: ");
    say(exception.what());
    say("\n");
  } catch (...) {
    say("terminate called after an uncaught exception\n");
  }
  std::abort();
}

}  // namespace __gnu_cxx
