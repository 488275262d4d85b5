// The program's std::terminate handler (shell/win32/terminate_handler.cpp),
// linked into these tests as into the program: an uncaught exception still
// ends the program through abort(), with exit status 3, as libstdc++'s
// default handler ended it, after one line on standard error.
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <thread>

namespace slm {
namespace {

TEST(TerminateDeathTest, AnUncaughtExceptionEndsTheProgramThroughAbort) {
  EXPECT_EXIT(std::thread([] { throw std::runtime_error("out of a thread"); }).join(),
              testing::ExitedWithCode(3),
              "terminate called after an uncaught exception: out of a thread");
}

TEST(TerminateDeathTest, AnExceptionOfNoStandardClassIsNotNamed) {
  EXPECT_EXIT(std::thread([] { throw 7; }).join(), testing::ExitedWithCode(3),
              "terminate called after an uncaught exception\n");
}

TEST(TerminateDeathTest, TerminateWithoutAnExceptionEndsTheProgramThroughAbort) {
  EXPECT_EXIT(std::terminate(), testing::ExitedWithCode(3),
              "terminate called without an active exception");
}

}  // namespace
}  // namespace slm
