// The install procedure's rules, over the in-memory system: the order of the
// steps, the failure texts and what each failure leaves behind.
#include "installer/install_procedure.h"

#include <gtest/gtest.h>

#include <numeric>
#include <system_error>

#include "installer/error_text.h"
#include "tests/unit/fake_system.h"

namespace slm {
namespace {

using test::failure_of;
using test::fake_description;
using test::FakeSystem;

// Each test gets a fresh system and payload. Within a test, repeated installs share them, so loops
// reset the records they are about to check.
class InstallProcedure : public ::testing::Test {
 protected:
  // The values wrap at 256, so byte 500 holds 244. Neighbouring bytes differ, which makes a lost
  // or shifted piece visible in a comparison.
  InstallProcedure() : payload_(1000) { std::iota(payload_.begin(), payload_.end(), 0); }

  // Returns the failure text, or nullopt when the install succeeded.
  std::optional<std::string> install(const std::string& dir = "C:\\Program Files\\salt marsh") {
    return failure_of(run_install(system_, payload_, dir));
  }

  FakeSystem system_;
  std::vector<std::uint8_t> payload_;
};

TEST_F(InstallProcedure, RunsTheStepsInOrder) {
  EXPECT_EQ(install(), std::nullopt);
  // The reader opened for the check also does the start and is closed only afterwards, so the file
  // is held from the comparison until the process exists. The folder is removed after the wait,
  // when the process no longer needs it.
  EXPECT_EQ(system_.events, (std::vector<std::string>{
                                "list programs", "make folder in T", "create slm-inner-setup.exe",
                                "write", "close writer", "open slm-inner-setup.exe", "start",
                                "close reader", "wait", "remove folder"}));
  EXPECT_EQ(system_.payload_file, payload_);
  EXPECT_EQ(system_.started_args,
            (std::vector<std::string>{"/S", "/D=C:\\Program Files\\salt marsh"}));
}

// Leading spaces, quotes, a trailing backslash and even an empty folder reach the argument
// unchanged, with no trimming or added quoting.
TEST_F(InstallProcedure, PassesTheFolderVerbatim) {
  for (const std::string dir : {"", " C:\\a  b ", "\"C:\\q\"", "D:\\x\\"}) {
    // Without this, arguments left by the previous round could satisfy the check.
    system_.started_args.clear();
    EXPECT_EQ(install(dir), std::nullopt);
    EXPECT_EQ(system_.started_args, (std::vector<std::string>{"/S", "/D=" + dir}));
  }
}

TEST_F(InstallProcedure, JudgesTheExitCode) {
  struct Case {
    std::uint32_t code;
    std::optional<std::string> result;
  };
  // The unsigned code is shown as a signed 32-bit number: 0xC0000005 is 3221225477, and less
  // 4294967296 that is -1073741819.
  for (const Case& c : {Case{0, std::nullopt}, Case{2, "installer exit code 2"},
                        Case{0xC0000005u, "installer exit code -1073741819"},
                        Case{0xFFFFFFFFu, "installer exit code -1"}}) {
    system_.exit_code = c.code;
    EXPECT_EQ(install(), c.result) << c.code;
    EXPECT_FALSE(system_.payload_file_exists) << "the work folder is deleted after any end";
  }
}

TEST_F(InstallProcedure, WritesOnAfterPartialAndInterruptedWrites) {
  // The first write takes 100 bytes, the second is interrupted, the third takes 1 and the fourth
  // is interrupted. The script is then empty, so the fifth takes the remaining 899. An interrupted
  // write must be repeated from the same position, or bytes would be lost or doubled.
  system_.write_steps = {{100, {}}, {0, OsError{4, true}}, {1, {}}, {0, OsError{4, true}}};
  EXPECT_EQ(install(), std::nullopt);
  EXPECT_EQ(system_.payload_file, payload_);
  EXPECT_EQ(std::count(system_.events.begin(), system_.events.end(), "write"), 5);
}

TEST_F(InstallProcedure, WriteFailuresStopBeforeTheStart) {
  struct Case {
    std::deque<FakeSystem::WriteStep> steps;
    std::string text;
  };
  // Both scripts store 10 bytes first. Then one fails with an error, while the other accepts zero
  // bytes without an error; that must also end as a failure, since repeating it might never make
  // progress.
  for (const Case& c :
       {Case{{{10, {}}, {0, OsError{112}}}, "write payload: " + fake_description(112)},
        Case{{{10, {}}, {0, {}}}, "write payload: failed to write whole buffer"}}) {
    system_.events.clear();
    system_.write_steps = c.steps;
    EXPECT_EQ(install(), c.text);
    EXPECT_TRUE(system_.payload_file_exists) << "the partly written file stays";
    EXPECT_EQ(system_.payload_file.size(), 10u);
    // Nothing follows the closing of the writer: the file is not opened, nothing is started and
    // the folder is not removed.
    EXPECT_EQ(system_.events.back(), "close writer");
  }
}

TEST_F(InstallProcedure, ReportsEachStepWithItsPrefix) {
  struct Case {
    const char* what;
    std::function<void(FakeSystem&)> arrange;
    std::string text;
    // False for the first two cases because they fail before the file is made. From the read-back
    // on, the file exists and a failure leaves it in place.
    bool payload_file_stays;
  };
  const Case cases[] = {
      {"work folder", [](FakeSystem& s) { s.work_folder_error = OsError{183}; },
       "temp dir: " + fake_description(183), false},
      {"open for writing", [](FakeSystem& s) { s.create_error = OsError{32}; },
       "write payload: " + fake_description(32), false},
      {"reading the image back", [](FakeSystem& s) { s.image_read_error = OsError{30}; },
       "run installer: " + fake_description(30), true},
      {"start", [](FakeSystem& s) { s.start_error = OsError{193}; },
       "run installer: " + fake_description(193), true},
      {"wait", [](FakeSystem& s) { s.wait_error = OsError{6}; },
       "run installer: " + fake_description(6), true},
  };
  for (const Case& c : cases) {
    // A new system for each case, so that an error arranged earlier cannot cause a later failure.
    FakeSystem system;
    c.arrange(system);
    EXPECT_EQ(failure_of(run_install(system, payload_, "C:\\x")), c.text) << c.what;
    EXPECT_EQ(system.payload_file_exists, c.payload_file_stays) << c.what;
  }
}

TEST_F(InstallProcedure, NulInTheFolderStartsNothing) {
  // The length is given because a plain literal would end at the NUL. The six characters are C,
  // colon, backslash, a, NUL and b.
  EXPECT_EQ(install(std::string("C:\\a\0b", 6)), "run installer: nul byte found in provided data");
  EXPECT_EQ(std::count(system_.events.begin(), system_.events.end(), "start"), 0);
  // The NUL is reported only at the start step, after the payload was written, so the complete
  // file is still there.
  EXPECT_TRUE(system_.payload_file_exists);
  EXPECT_EQ(system_.payload_file, payload_);
}

TEST_F(InstallProcedure, RefusesAFileChangedAfterWriting) {
  // One flipped bit, one byte missing and one byte added: the comparison has to cover the length
  // as well as the content. The added byte is found only by reading past the expected end.
  const std::function<void(std::vector<std::uint8_t>&)> tampers[] = {
      [](std::vector<std::uint8_t>& file) { file[500] ^= 1; },
      [](std::vector<std::uint8_t>& file) { file.pop_back(); },
      [](std::vector<std::uint8_t>& file) { file.push_back(0); },
  };
  for (const auto& tamper : tampers) {
    system_.events.clear();
    system_.tamper = tamper;
    EXPECT_EQ(install(), "run installer: " + std::string(kPayloadChangedText));
    EXPECT_EQ(std::count(system_.events.begin(), system_.events.end(), "start"), 0);
  }
}

// The text the page saw when temp_dir() still threw std::system_error and
// the exception ended the blocking job.
TEST_F(InstallProcedure, UndeterminableTempFolderAnswersAsTheEndedJobDid) {
  system_.temp_dir_error = OsError{5};
  // The expected text takes its last part from the host's own error category, not from the fake's
  // descriptions, so it fits whichever platform runs the test.
  EXPECT_EQ(install(),
            "join: blocking job ended by an exception: "
            "cannot determine the temporary folder: " +
                std::system_category().message(5));
  // The running programs are listed before the temporary folder is asked for, so that one event
  // remains.
  EXPECT_EQ(system_.events, std::vector<std::string>{"list programs"}) << "no work folder";
}

// The product running from the folder stops the install before anything is
// made; once it has ended, the same install (TRY AGAIN) goes ahead.
TEST_F(InstallProcedure, ProductRunningFromTheFolderStartsNothingUntilItEnds) {
  const std::string dir = "C:\\Program Files\\salt marsh";
  struct Case {
    const char* image;
    const char* name;
  };
  // The second image differs in case and lies in a subfolder, yet still counts as running from the
  // folder. The message carries only its last component, in the spelling of the image.
  for (const Case& c : {Case{"C:\\Program Files\\salt marsh\\desktop.exe", "desktop.exe"},
                        Case{"c:\\program files\\SALT MARSH\\tools\\Helper.exe", "Helper.exe"}}) {
    system_.events.clear();
    system_.program_images = {"C:\\Windows\\explorer.exe", c.image};
    EXPECT_EQ(install(dir), "in use: salt marsh is running (" + std::string(c.name) +
                                "); close it, then try again");
    EXPECT_EQ(system_.events, std::vector<std::string>{"list programs"}) << c.image;
    EXPECT_TRUE(system_.started_args.empty()) << c.image;
  }
  // This folder begins with the same text but is another folder. Comparing bare prefixes without a
  // separator would wrongly stop the install.
  system_.program_images = {"C:\\Windows\\explorer.exe", "C:\\Program Files\\salt marsh 2\\x.exe"};
  EXPECT_EQ(install(dir), std::nullopt);
  EXPECT_EQ(system_.started_args, (std::vector<std::string>{"/S", "/D=" + dir}));
}

// An empty, relative or root folder is not the product's own: whatever runs
// on that drive, the install goes ahead.
TEST_F(InstallProcedure, FolderThatIsNoProductFolderIsNotLookedInto) {
  // Both images lie under C:\, so a simple prefix check would block the root and "C:" cases below.
  system_.program_images = {"C:\\desktop.exe", "C:\\salt marsh\\desktop.exe"};
  for (const std::string dir : {"", "salt marsh", "C:\\", "C:"}) {
    system_.started_args.clear();
    EXPECT_EQ(install(dir), std::nullopt) << dir;
    EXPECT_EQ(system_.started_args, (std::vector<std::string>{"/S", "/D=" + dir})) << dir;
  }
}

}  // namespace
}  // namespace slm
