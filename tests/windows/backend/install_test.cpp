// The install procedure on the Win32 back end, with the fake inner installer
// as the payload: what the installer receives, how its end is judged, what is
// left behind, and the guards around the payload file. Each test has a
// temporary folder of its own (TMP and TEMP).
#include <gtest/gtest.h>

#include <thread>

#include "installer/install_procedure.h"
#include "installer/payload.h"
#include "os/host.h"
#include "tests/windows/backend/support.h"

namespace slm::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class InstallTest : public ::testing::Test {
 protected:
  fs::path temp() const { return scratch_.path() / L"temp"; }
  fs::path work_folder() const { return temp() / L"slm-setup"; }
  fs::path payload_file() const { return work_folder() / L"slm-inner-setup.exe"; }
  fs::path record() const { return scratch_.path() / L"record.txt"; }

  // The failure text, or nothing on success.
  std::optional<std::string> install(const std::string& dir) {
    Result<void, std::string> done = run_install(*system_, payload(), dir);
    if (done) return std::nullopt;
    return done.error();
  }

  // The fake installer's command line, and the file is gone for the next run.
  std::string take_record() {
    std::string line = read_file(record());
    fs::remove(record());
    return line;
  }

  std::string payload_bytes() const {
    return std::string(reinterpret_cast<const char*>(payload().data()), payload().size());
  }

  ScratchFolder scratch_;
  ScopedVariable tmp_{L"TMP", temp().native()};
  ScopedVariable temp_{L"TEMP", temp().native()};
  ScopedVariable record_{L"SLM_FAKE_RECORD", record().native()};
  std::unique_ptr<System> system_ = make_host_system();
};

TEST_F(InstallTest, InstallerGetsItsQuotedPathThenSilentAndTheFolderBare) {
  fs::create_directories(temp());
  for (const std::string dir :
       {"C:\\Program Files\\salt marsh", "", "D:\\Pr\xC3\xB6gramme \xE2\x98\x83\\salt marsh",
        "C:\\a \"quoted\" name\\"}) {
    SCOPED_TRACE(dir);
    ASSERT_EQ(install(dir), std::nullopt);
    EXPECT_EQ(take_record(), "\"" + path_text(payload_file()) + "\" /S /D=" + dir);
    EXPECT_FALSE(fs::exists(payload_file()));
    EXPECT_TRUE(fs::is_directory(work_folder()));
  }
}

TEST_F(InstallTest, ExitCodeOtherThanZeroIsReportedSigned) {
  fs::create_directories(temp());
  const struct {
    const wchar_t* exit;
    std::optional<std::string> answer;
  } cases[] = {
      {L"0", std::nullopt},
      {L"2", "installer exit code 2"},
      {L"3221225477", "installer exit code -1073741819"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c.exit));
    ScopedVariable exit{L"SLM_FAKE_EXIT", c.exit};
    EXPECT_EQ(install("C:\\x"), c.answer);
    EXPECT_FALSE(take_record().empty());
    EXPECT_FALSE(fs::exists(payload_file()));
  }
}

TEST_F(InstallTest, MissingTemporaryFolderIsMadeWithItsParents) {
  ScopedVariable tmp{L"TMP", (temp() / L"a" / L"b").native()};
  EXPECT_EQ(install("C:\\x"), std::nullopt);
  EXPECT_TRUE(fs::is_directory(temp() / L"a" / L"b" / L"slm-setup"));
}

TEST_F(InstallTest, FileNamedLikeTheWorkFolderIsANameClash) {
  fs::create_directories(temp());
  write_file(work_folder(), "not a folder");
  EXPECT_EQ(install("C:\\x"), "temp dir: " + described(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(fs::exists(record()));
}

TEST_F(InstallTest, WorkFolderKeepsOtherFilesAndLeftoverPayloadIsRewritten) {
  fs::create_directories(work_folder());
  write_file(work_folder() / L"other.txt", "stays");
  // Longer than the payload: the run only starts if the file is truncated
  // and rewritten to exactly the payload.
  write_file(payload_file(), std::string(payload().size() + 4096, 'x'));
  EXPECT_EQ(install("C:\\x"), std::nullopt);
  EXPECT_FALSE(take_record().empty());
  EXPECT_EQ(read_file(work_folder() / L"other.txt"), "stays");
}

TEST_F(InstallTest, NulInFolderStartsNothingAndLeavesThePayload) {
  EXPECT_EQ(install(std::string("C:\\a\0b", 6)), "run installer: nul byte found in provided data");
  EXPECT_FALSE(fs::exists(record()));
  EXPECT_EQ(read_file(payload_file()), payload_bytes());
}

TEST_F(InstallTest, PayloadFileOfARunningInstallerCannotBeRewritten) {
  fs::create_directories(temp());
  std::optional<std::string> first_answer = "not answered";
  std::thread first;
  {
    ScopedVariable sleep{L"SLM_FAKE_SLEEP_MS", L"4000"};
    first = std::thread([&] { first_answer = install("C:\\first"); });
    ASSERT_TRUE(wait_for_file(record(), 20s));
  }
  EXPECT_EQ(install("C:\\second"), "write payload: " + described(ERROR_SHARING_VIOLATION));
  first.join();
  EXPECT_EQ(first_answer, std::nullopt);
}

TEST_F(InstallTest, WorkFolderThatIsALinkIsRefused) {
  const fs::path elsewhere = scratch_.path() / L"elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(temp());
  FolderLink link(work_folder(), elsewhere);
  if (!link.made()) GTEST_SKIP() << "no folder link can be made here";
  EXPECT_EQ(install("C:\\x"), "temp dir: " + described(ERROR_CANT_ACCESS_FILE));
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(InstallTest, PayloadFileWithASecondNameIsRefusedUntouched) {
  fs::create_directories(work_folder());
  const fs::path precious = scratch_.path() / L"precious.dll";
  write_file(precious, "keep me");
  ASSERT_TRUE(CreateHardLinkW(payload_file().c_str(), precious.c_str(), nullptr));
  EXPECT_EQ(install("C:\\x"), "write payload: " + described(ERROR_CANT_ACCESS_FILE));
  EXPECT_EQ(read_file(precious), "keep me");
}

// The guards themselves, step by step: what another program may do to the
// payload file while it is written, and between its check and its start.
class PayloadFileGuardTest : public InstallTest {
 protected:
  void SetUp() override {
    Result<std::unique_ptr<WorkFolder>> folder =
        system_->open_work_folder(NativePath(work_folder().native()));
    ASSERT_TRUE(folder);
    folder_ = std::move(*folder);
  }

  // What another program gets when it tries to change the file at `path`.
  static DWORD open_for_writing(const fs::path& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
  }
  static bool renamed(const fs::path& from) {
    fs::path to = from;
    to += L".moved";
    return MoveFileW(from.c_str(), to.c_str());
  }

  const NativePath payload_name_{L"slm-inner-setup.exe"};
  std::unique_ptr<WorkFolder> folder_;
};

TEST_F(PayloadFileGuardTest, NobodyElseWritesRenamesOrDeletesItWhileItIsWritten) {
  Result<std::unique_ptr<FileWriter>> writer = folder_->create_file(payload_name_);
  ASSERT_TRUE(writer);
  EXPECT_EQ(open_for_writing(payload_file()), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(renamed(payload_file()));
  EXPECT_FALSE(DeleteFileW(payload_file().c_str()));
  EXPECT_FALSE(renamed(work_folder()));
}

TEST_F(PayloadFileGuardTest, CheckedFileStaysAsItIsUntilItHasBeenStarted) {
  {
    Result<std::unique_ptr<FileWriter>> writer = folder_->create_file(payload_name_);
    ASSERT_TRUE(writer);
    ASSERT_TRUE((*writer)->write(payload()));
  }
  Result<std::unique_ptr<FileReader>> reader = folder_->open_file(payload_name_);
  ASSERT_TRUE(reader);
  EXPECT_EQ(open_for_writing(payload_file()), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(renamed(payload_file()));
  EXPECT_FALSE(DeleteFileW(payload_file().c_str()));
  EXPECT_FALSE(renamed(work_folder()));

  const std::string args[] = {"/S", "/D=C:\\x y"};
  Result<std::unique_ptr<InstallerProcess>> process = (*reader)->start(args);
  ASSERT_TRUE(process) << described(static_cast<DWORD>(process.error().code));
  reader->reset();
  Result<std::uint32_t> exit_code = (*process)->wait();
  ASSERT_TRUE(exit_code);
  EXPECT_EQ(*exit_code, 0u);
  EXPECT_EQ(read_file(record()), "\"" + path_text(payload_file()) + "\" /S /D=C:\\x y");
}

}  // namespace
}  // namespace slm::testing
