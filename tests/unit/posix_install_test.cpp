// The install procedure and the other command bodies on the POSIX back end,
// with the fake inner installer as the payload. Each test works in a temporary
// folder of its own, named by TMPDIR.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "installer/commands.h"
#include "installer/install_procedure.h"
#include "installer/payload.h"
#include "installer/work_folder_name.h"
#include "os/face_system.h"
#include "shell/make_folder_dialog.h"
#include "tests/support/current_folder.h"
#include "tests/support/files.h"
#include "tests/support/posix.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/text.h"
#include "tests/unit/fake_system.h"

namespace slm {
namespace {

namespace fs = std::filesystem;

using test::described;
using test::lines_of;
using test::read_file;
using test::write_file;

// Sets environment variables for one test and puts the old values back.
class Environment {
 public:
  // Goes backwards because one name may have been saved several times. The oldest entry holds the
  // value from before the test, so it has to be the last one put back.
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }
  // The old value must be saved before setenv replaces it.
  void set(const char* name, const std::string& value) {
    save(name);
    ::setenv(name, value.c_str(), 1);
  }
  void unset(const char* name) {
    save(name);
    ::unsetenv(name);
  }

 private:
  void save(const char* name) {
    const char* old = std::getenv(name);
    // The text is copied at once, since a later setenv or unsetenv may invalidate the pointer from
    // getenv. An empty optional records that the variable was unset, which is not the same as set
    // to an empty string.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  // One entry for each set or unset, in call order, with repeated names kept.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class PosixInstall : public ::testing::Test {
 protected:
  // Points the temporary folder and the fake installer's record into this test's scratch folder.
  // The variables that change the fake's behaviour are cleared, so values inherited from the
  // caller's shell can't alter a result.
  void SetUp() override {
    tmp_ = base_ / "tmp";
    fs::create_directory(tmp_);
    env_.set("TMPDIR", tmp_);
    env_.set("SLM_FAKE_RECORD", record_file());
    for (const char* name : {"SLM_FAKE_EXIT", "SLM_FAKE_SLEEP_MS", "SLM_FAKE_RAISE"})
      env_.unset(name);
  }

  // An empty result means success; otherwise it is the text of the failure.
  std::optional<std::string> install(const std::string& dir) {
    return test::failure_of(run_install(*system_, payload(), dir));
  }

  // Tests take the existence of this file as the sign that the payload was started.
  fs::path record_file() const { return base_ / "record.txt"; }
  // The user's folder of work folders; each run makes its own inside.
  fs::path work_folder() const { return tmp_ / "slm-setup"; }
  // The run folders in it.
  std::vector<fs::path> run_folders() const {
    // The iterator throws when the folder of work folders does not exist, so call this only after
    // a run or the test itself has made it.
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(work_folder()))
      if (entry.is_directory() &&
          is_work_folder_name(std::string_view(entry.path().filename().native())))
        found.push_back(entry.path());
    return found;
  }

  // The order of these members matters. base_ is initialised from folder_, and destruction runs in
  // reverse, so the environment is put back only after the scratch folder object is gone.
  Environment env_;
  std::unique_ptr<System> system_ = make_face_system();
  test::ScratchFolder folder_{"slm-test-"};
  fs::path base_ = folder_.path();
  fs::path tmp_;
};

TEST_F(PosixInstall, RunsTheInstallerWithExactlyTwoArguments) {
  // Spaces, backslashes, a quote, an empty string and non-ASCII bytes must all arrive unchanged in
  // one argument, without added quoting or splitting.
  for (const std::string dir : {"/opt/salt marsh", "C:\\Program Files\\salt marsh", "",
                                "  two  spaces  ", "quote\"inside", "\xC3\xA9t\xC3\xA9"}) {
    // Without this, a run that started nothing could pass on the record of the run before.
    fs::remove(record_file());
    EXPECT_EQ(install(dir), std::nullopt) << dir;
    const std::vector<std::string> line = lines_of(read_file(record_file()));
    // The record holds the program path, then one line for each argument. This must be an ASSERT
    // because the lines are indexed below.
    ASSERT_EQ(line.size(), 3u);
    const fs::path program = line[0];
    EXPECT_EQ(program.filename(), "slm-inner-setup.exe");
    EXPECT_EQ(program.parent_path().parent_path(), work_folder());
    EXPECT_TRUE(program.parent_path().filename().string().starts_with("slm-setup-"));
    EXPECT_EQ(line[1], "/S");
    EXPECT_EQ(line[2], "/D=" + dir);
    // symlink_status does not follow links, so even a dangling link left under this name would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(program.parent_path()))) << "run folder deleted";
    EXPECT_TRUE(fs::is_directory(work_folder())) << "folder of work folders kept";
  }
}

// Started from a folder anyone may write (the person's downloads), the
// installer still works in its own run folder.
TEST_F(PosixInstall, RunsTheInstallerInItsRunFolderWhereverTheSetupRuns) {
  const fs::path folder_record = base_ / "folder.txt";
  env_.set("SLM_FAKE_FOLDER_RECORD", folder_record);
  fs::create_directory(base_ / "downloads");
  {
    test::CurrentFolder started_in(base_ / "downloads");
    ASSERT_EQ(install("/opt/salt marsh"), std::nullopt);
  }
  // The run folder's name differs from run to run, so it is taken from the recorded program path.
  // at() throws on an empty record, where [] would be undefined.
  const fs::path program = lines_of(read_file(record_file())).at(0);
  EXPECT_EQ(lines_of(read_file(folder_record)), std::vector<std::string>{program.parent_path()});
}

TEST_F(PosixInstall, JudgesTheExitStatus) {
  struct Case {
    const char* variable;
    const char* value;
    std::optional<std::string> result;
  };
  const Case cases[] = {
      {"SLM_FAKE_EXIT", "0", std::nullopt},
      {"SLM_FAKE_EXIT", "2", "installer exit code 2"},
      // A POSIX exit status carries only the low 8 bits of 0xC0000005.
      {"SLM_FAKE_EXIT", "3221225477", "installer exit code 5"},
      // An end by a signal reports the signal number negated.
      {"SLM_FAKE_RAISE", "9", "installer exit code -9"},
  };
  for (const Case& c : cases) {
    env_.set(c.variable, c.value);
    EXPECT_EQ(install("/opt/x"), c.result) << c.variable << "=" << c.value;
    // Otherwise the exit code of one case would still be set when the signal case runs.
    env_.unset(c.variable);
    // A non-zero exit or a signal still counts as a finished run, so its folder is removed as
    // after a success.
    EXPECT_TRUE(run_folders().empty());
  }
}

// A failed run leaves its folder and payload; the next run removes them, and
// leaves what is not named like a run folder alone, folders too.
TEST_F(PosixInstall, NextRunRemovesWhatAnEarlierRunLeft) {
  // The mode that create_directories gives depends on the umask, so it is set explicitly: a folder
  // that others may write would be refused with EACCES.
  fs::create_directories(work_folder());
  ::chmod(work_folder().c_str(), 0700);
  write_file(work_folder() / "other.txt", "keep me");
  // Near misses of a run folder's name: a word in place of the digits, upper-case digits, 15
  // digits and 17 digits. Each holds a nested file, so even a partial removal would show.
  const char* const others[] = {"sub", "slm-setup-notes", "slm-setup-0123456789ABCDEF",
                                "slm-setup-0123456789abcde", "slm-setup-0123456789abcdef0"};
  for (const char* other : others) {
    fs::create_directories(work_folder() / other / "inner");
    write_file(work_folder() / other / "inner" / "file", other);
  }
  fs::create_directory(work_folder() / "empty");
  // The length 8 is needed to carry the NUL: "/opt/a" is 6 bytes, then the NUL and "b". Without it
  // the string would end at "/opt/a" and the install would not fail.
  EXPECT_EQ(install(std::string("/opt/a\0b", 8)), "run installer: nul byte found in provided data");
  ASSERT_EQ(run_folders().size(), 1u);
  // Copied by value, because run_folders() returns a temporary vector that is gone after this
  // statement.
  const fs::path leftover = run_folders().front();
  fs::create_directories(leftover / "inner" / "deeper");
  fs::create_directory(base_ / "kept");
  write_file(base_ / "kept" / "file", "kept");
  // Removing the leftover must delete this link itself and not descend into the folder it points
  // to.
  fs::create_directory_symlink(base_ / "kept", leftover / "inner" / "link");
  EXPECT_EQ(install("/opt/x"), std::nullopt);
  EXPECT_TRUE(run_folders().empty());
  EXPECT_EQ(read_file(work_folder() / "other.txt"), "keep me");
  for (const char* other : others)
    EXPECT_EQ(read_file(work_folder() / other / "inner" / "file"), other);
  // An empty folder would be the easiest to delete by accident, as a plain rmdir succeeds on it.
  EXPECT_TRUE(fs::is_directory(work_folder() / "empty"));
  EXPECT_EQ(read_file(base_ / "kept" / "file"), "kept") << "not removed through the link";
}

// Two runs at the same time each write, check and run their own file.
TEST_F(PosixInstall, TwoRunsAtOnceBothSucceed) {
  // The pause makes the two runs overlap. Each run's folder has a name that the other's clean-up
  // looks for, so clean-up by name alone could delete a folder in use. The variable is set before
  // the thread starts because setenv is not safe beside threads that read the environment.
  env_.set("SLM_FAKE_SLEEP_MS", "300");
  // A starting value that is not success, so the check below can't pass unless the thread stored
  // its result.
  std::optional<std::string> first = "not answered";
  std::thread other([&] { first = install("/opt/first"); });
  EXPECT_EQ(install("/opt/second"), std::nullopt);
  // The join must come before first is read, as the other thread writes it without a lock.
  other.join();
  EXPECT_EQ(first, std::nullopt);
  EXPECT_TRUE(run_folders().empty());
}

TEST_F(PosixInstall, CreatesMissingParentsOfTheTemporaryFolder) {
  // Neither "a" nor "b" exists yet, so the run has to create both before its own folder.
  const fs::path deep = base_ / "a" / "b";
  env_.set("TMPDIR", deep);
  EXPECT_EQ(install("/opt/x"), std::nullopt);
  EXPECT_TRUE(fs::is_directory(deep / "slm-setup"));
}

// The NUL is found only when the installer is to be started, after the payload has been written.
// That is why the run fails and yet leaves a whole file behind.
TEST_F(PosixInstall, NulInTheFolderLeavesTheCompletePayloadFile) {
  EXPECT_EQ(install(std::string("/opt/a\0b", 8)), "run installer: nul byte found in provided data");
  EXPECT_FALSE(fs::exists(record_file())) << "nothing was started";
  ASSERT_EQ(run_folders().size(), 1u);
  const fs::path payload_file = run_folders().front() / "slm-inner-setup.exe";
  const std::vector<std::uint8_t> written = read_file<std::vector<std::uint8_t>>(payload_file);
  // The sizes must match before the comparison: this form of std::equal takes its length from the
  // first range and would read past the end of a shorter payload.
  ASSERT_EQ(written.size(), payload().size());
  EXPECT_TRUE(std::equal(written.begin(), written.end(), payload().begin()));
  struct stat st;
  ASSERT_EQ(::stat(payload_file.c_str(), &st), 0);
  // The owner may read, write and run the file, and nobody else has any access.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PosixInstall, AFileNamedLikeTheWorkFolderIsANameClash) {
  // An ordinary file now stands where the folder should go, and creating the folder reports
  // EEXIST.
  write_file(work_folder(), "");
  EXPECT_EQ(install("/opt/x"), "temp dir: " + described(EEXIST));
  EXPECT_FALSE(fs::exists(record_file()));
}

// Entries planted where the folder of work folders goes are refused, and
// nothing is written through them.
TEST_F(PosixInstall, RefusesPlantedEntries) {
  const fs::path elsewhere = base_ / "elsewhere";
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string result;
  };
  const Case cases[] = {
      {"link in place of the work folder",
       [&] {
         fs::create_directory(elsewhere);
         fs::create_directory_symlink(elsewhere, work_folder());
       },
       "temp dir: " + described(ELOOP)},
      {"work folder others may write",
       [&] {
         // The explicit chmod gives exactly 0777, whereas the mode from create_directory is cut
         // down by the umask.
         fs::create_directory(work_folder());
         ::chmod(work_folder().c_str(), 0777);
       },
       "temp dir: " + described(EACCES)},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty temporary folder. remove_all deletes a planted link without
    // following it, so the folder it pointed to has to be removed separately.
    fs::remove_all(tmp_);
    fs::remove_all(elsewhere);
    fs::create_directory(tmp_);
    c.plant();
    EXPECT_EQ(install("/opt/x"), c.result) << c.what;
    EXPECT_FALSE(fs::exists(record_file())) << c.what;
    // Only the link case creates this folder, so it may be absent; where it exists, nothing may
    // have been written into it through the link.
    EXPECT_TRUE(!fs::exists(elsewhere) || fs::is_empty(elsewhere)) << c.what;
  }
}

// Whatever has the payload's name in the run's folder when it is created
// (only this user could have put it there) is refused untouched.
TEST_F(PosixInstall, PayloadNameTakenInTheRunFolderIsRefusedUntouched) {
  const fs::path victim = base_ / "victim";
  const struct {
    const char* what;
    std::function<void(const fs::path&)> plant;
  } cases[] = {
      {"hard link", [&](const fs::path& at) { fs::create_hard_link(victim, at); }},
      {"symbolic link", [&](const fs::path& at) { fs::create_symlink(victim, at); }},
      {"FIFO", [&](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
  };
  const NativePath payload_name("slm-inner-setup.exe");
  for (const auto& c : cases) {
    write_file(victim, "victim");
    // Takes the temporary folder itself; the "slm-setup" folder and the run folder inside it are
    // made by this call.
    Result<std::unique_ptr<WorkFolder>> folder =
        system_->make_work_folder(NativePath(tmp_.string()));
    ASSERT_TRUE(folder) << c.what;
    ASSERT_EQ(run_folders().size(), 1u);
    c.plant(run_folders().front() / "slm-inner-setup.exe");
    Result<std::unique_ptr<FileWriter>> writer = (*folder)->create_file(payload_name);
    ASSERT_FALSE(writer) << c.what;
    // All three kinds of entry give EEXIST, so creation fails because the name exists and neither
    // follows the link nor opens the FIFO, which could block without a reader.
    EXPECT_EQ(writer.error().code, EEXIST) << c.what;
    EXPECT_EQ(read_file(victim), "victim") << c.what;
    (*folder)->remove();
    // Removal takes the planted entry along with the folder. The next case relies on this, since
    // it expects to find exactly one run folder.
    EXPECT_TRUE(run_folders().empty()) << c.what;
  }
}

// A second name given to the written file (through which it could be changed
// after the check) makes it no payload file.
TEST_F(PosixInstall, WrittenFileWithASecondNameIsNotOpenedToRun) {
  const NativePath payload_name("slm-inner-setup.exe");
  Result<std::unique_ptr<WorkFolder>> folder = system_->make_work_folder(NativePath(tmp_.string()));
  ASSERT_TRUE(folder);
  // The returned writer is a temporary and is destroyed at the end of this statement. The file
  // stays empty, which is enough here because only its number of names matters.
  ASSERT_TRUE((*folder)->create_file(payload_name));
  // The file now has two hard links, and opening it to run reports this as EMLINK.
  fs::create_hard_link(run_folders().front() / "slm-inner-setup.exe", base_ / "second name");
  Result<std::unique_ptr<FileReader>> reader = (*folder)->open_file(payload_name);
  ASSERT_FALSE(reader);
  EXPECT_EQ(reader.error().code, EMLINK);
}

// Only root may give a folder away, so other users skip this test. The mode is set to the accepted
// 0700 first, which leaves the owner as the one reason for the refusal.
TEST_F(PosixInstall, RefusesAWorkFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder away";
  fs::create_directory(work_folder());
  ::chmod(work_folder().c_str(), 0700);
  ASSERT_EQ(::chown(work_folder().c_str(), 65534, 65534), 0);
  EXPECT_EQ(install("/opt/x"), "temp dir: " + described(EACCES));
}

// What the setup started itself is not the person's product, even when it
// runs from the install folder: here a copy of the payload, started by this
// process, which runs the procedure.
TEST_F(PosixInstall, ProgramThisProcessStartedFromTheFolderDoesNotCount) {
  const fs::path dir = base_ / "salt marsh";
  const fs::path program = dir / "desktop.exe";
  fs::create_directory(dir);
  write_file(program,
             std::string_view(reinterpret_cast<const char*>(payload().data()), payload().size()));
  fs::permissions(program, fs::perms::owner_all);
  // posix_spawn takes pointers to non-const char, so the path and the variable live in writable
  // buffers that outlast the call.
  std::string path = program.string();
  char sleep[] = "SLM_FAKE_SLEEP_MS=60000";
  char* argv[] = {path.data(), nullptr};
  // The child gets this variable alone. Without SLM_FAKE_RECORD it is not told of the record file,
  // so a record found below comes from the install.
  char* envp[] = {sleep, nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, envp), 0);
  std::error_code error;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Waits until /proc shows the copy as the child's program, so that the install meets it running.
  // While the link can't be read, read_symlink returns an empty path and the loop goes on, for at
  // most 30 seconds; the child sleeps for 60.
  while (fs::read_symlink("/proc/" + std::to_string(child) + "/exe", error) != program &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(install(dir.string()), std::nullopt);
  // From the spawn onwards the checks are EXPECTs, which don't leave the test early, so the child
  // is still killed and reaped.
  EXPECT_TRUE(fs::exists(record_file()));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

class PosixCommands : public PosixInstall {
 protected:
  test::FakeExit exit_;
  std::unique_ptr<FolderDialog> dialog_ = shell::make_folder_dialog_without_shell();
  // Declared last because its initialiser uses the dialog and the exit object above, and members
  // are initialised in the order of declaration.
  Commands commands_{*system_, *dialog_, exit_, payload(), product_version()};
};

TEST_F(PosixCommands, HaveTheirLinuxCounterparts) {
  EXPECT_EQ(commands_.existing_install(), std::nullopt) << "no uninstall registry";
  EXPECT_EQ(commands_.pick_dir("/opt/salt marsh"), std::nullopt) << "no dialog of its own";
  EXPECT_EQ(commands_.app_version(), "0.18.0");
}

// Follows the order of precedence: ProgramW6432 wins, ProgramFiles comes next, and HOME with
// ".local/opt" is used when both are unset.
TEST_F(PosixCommands, DefaultDirReadsTheEnvironment) {
  env_.set("ProgramW6432", "/srv/programs");
  EXPECT_EQ(commands_.default_dir(), "/srv/programs/salt marsh");
  // Not UTF-8: counts as unset.
  env_.set("ProgramW6432", "/srv/\xFF");
  env_.set("ProgramFiles", "/srv/pf");
  EXPECT_EQ(commands_.default_dir(), "/srv/pf/salt marsh");
  // Both have to go before HOME is consulted, as ProgramFiles still holds "/srv/pf" from the step
  // before.
  env_.unset("ProgramW6432");
  env_.unset("ProgramFiles");
  env_.set("HOME", "/home/someone");
  EXPECT_EQ(commands_.default_dir(), "/home/someone/.local/opt/salt marsh");
}

TEST_F(PosixCommands, LaunchRunsTheProductAndRequestsTheExit) {
  const fs::path product_dir = base_ / "salt marsh";
  fs::create_directory(product_dir);
  const fs::path marker = base_ / "ran.txt";
  write_file(product_dir / "salt marsh.exe",
             "#!/bin/sh\necho \"$0\" > '" + marker.string() + "'\n");
  ::chmod((product_dir / "salt marsh.exe").c_str(), 0755);

  commands_.launch_and_exit(product_dir.string());
  EXPECT_EQ(exit_.requests, 1);
  // The launch does not wait for the product, so the test polls for the marker, for up to 10
  // seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The final newline comes from the script's echo.
  EXPECT_EQ(read_file(marker), (product_dir / "salt marsh.exe").string() + "\n");
}

TEST_F(PosixCommands, LaunchOfNothingRunnableStillRequestsTheExit) {
  // The folder does not exist, so there is nothing to start, yet the exit must still be requested
  // exactly once.
  commands_.launch_and_exit((base_ / "missing").string());
  EXPECT_EQ(exit_.requests, 1);
}

}  // namespace
}  // namespace slm
