// The install procedure on the Win32 back end, with the fake inner installer
// as the payload: where the work folder goes and how it is made, what the
// installer receives, how its end is judged, what is left behind, and the
// guards around the payload file. Each test makes its work folders in a
// scratch folder of its own, but for the one run in the Windows folder's Temp.
#include <windows.h>

#include <sddl.h>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "installer/install_procedure.h"
#include "installer/payload.h"
#include "installer/work_folder_name.h"
#include "os/face_system.h"
#include "os/win32/system_calls.h"
#include "tests/support/current_folder.h"
#include "tests/support/scratch_folder.h"
#include "tests/windows/backend/support.h"

namespace slm::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The host system with work folders made in `temp`, so that parallel tests
// never meet in the Windows folder's Temp (each run clears what others left).
class ScratchTempSystem final : public System {
 public:
  explicit ScratchTempSystem(fs::path temp) : temp_(std::move(temp)) {}

  PathStyle path_style() const override { return host_->path_style(); }
  std::string program_files_fallback() override { return host_->program_files_fallback(); }
  std::optional<std::string> environment_variable(const char* name) override {
    return host_->environment_variable(name);
  }
  bool exists(const NativePath& path) override { return host_->exists(path); }
  bool is_directory(const NativePath& path) override { return host_->is_directory(path); }
  std::unique_ptr<RegistryKey> open_registry_key(RegistryRoot root,
                                                 std::string_view subkey) override {
    return host_->open_registry_key(root, subkey);
  }
  SystemMessage message_for(std::int32_t code) override { return host_->message_for(code); }
  Result<NativePath> temp_dir() override { return NativePath(temp_.native()); }
  Result<std::unique_ptr<WorkFolder>> make_work_folder(const NativePath& temp) override {
    return host_->make_work_folder(temp);
  }
  std::unique_ptr<ExpectedBytes> expect_image(std::span<const std::uint8_t> image) override {
    return host_->expect_image(image);
  }
  std::string other_program_images() override { return host_->other_program_images(); }
  void open_with_desktop(const NativePath& path) override { host_->open_with_desktop(path); }

 private:
  fs::path temp_;
  std::unique_ptr<System> host_ = make_face_system();
};

// The work folders ("slm-setup-" and 16 hexadecimal digits) in `temp`.
std::vector<fs::path> work_folders_in(const fs::path& temp) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(temp))
    if (is_work_folder_name(std::wstring_view(entry.path().filename().native())))
      found.push_back(entry.path());
  return found;
}

// The fake installer's record: the program's quoted path, then the rest.
struct RecordedLine {
  fs::path program;
  std::string arguments;
};
RecordedLine split_record(const std::string& line) {
  const std::size_t end = line.find('"', 1);
  if (line.empty() || line[0] != '"' || end == std::string::npos) return {};
  return {fs::path(wide(line.substr(1, end - 1))), line.substr(end + 1)};
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(temp()); }

  fs::path temp() const { return scratch_.path() / L"temp"; }
  fs::path record() const { return scratch_.path() / L"record.txt"; }
  fs::path temp_record() const { return scratch_.path() / L"temp-record.txt"; }
  std::vector<fs::path> work_folders() const { return work_folders_in(temp()); }

  // The failure text, or nothing on success.
  std::optional<std::string> install(const std::string& dir) {
    Result<void, std::string> done = run_install(system_, payload(), dir);
    if (done) return std::nullopt;
    return done.error();
  }

  // The fake installer's command line, and the file is gone for the next run.
  RecordedLine take_record() {
    RecordedLine line = split_record(read_file(record()));
    fs::remove(record());
    return line;
  }

  std::string payload_bytes() const {
    return std::string(reinterpret_cast<const char*>(payload().data()), payload().size());
  }

  ScratchFolder scratch_;
  ScopedVariable record_{L"SLM_FAKE_RECORD", record().native()};
  ScopedVariable temp_record_{L"SLM_FAKE_TEMP_RECORD", temp_record().native()};
  ScratchTempSystem system_{temp()};
};

// The run that the program makes: in the Windows folder's Temp, in a folder
// of its own that is gone afterwards, whatever TEMP and TMP say.
TEST_F(InstallTest, WorkFolderLiesInTheWindowsFoldersTempAndIsGoneAfterwards) {
  ScopedVariable tmp{L"TMP", temp().native()};
  ScopedVariable temp_variable{L"TEMP", temp().native()};
  wchar_t windows[MAX_PATH];
  ASSERT_NE(GetSystemWindowsDirectoryW(windows, MAX_PATH), 0u);
  const fs::path windows_temp = fs::path(windows) / L"Temp";
  std::unique_ptr<System> host = make_face_system();
  Result<NativePath> temp_dir = host->temp_dir();
  ASSERT_TRUE(temp_dir);
  EXPECT_EQ(fs::path(temp_dir->native()), windows_temp);

  Result<void, std::string> done = run_install(*host, payload(), "C:\\x");
  ASSERT_TRUE(done) << done.error();
  const RecordedLine line = take_record();
  EXPECT_EQ(line.program.parent_path().parent_path(), windows_temp);
  const std::wstring folder = line.program.parent_path().filename().wstring();
  EXPECT_TRUE(folder.starts_with(L"slm-setup-") && folder.size() == 10 + 16) << utf8(folder);
  EXPECT_EQ(line.program.filename(), L"slm-inner-setup.exe");
  EXPECT_FALSE(fs::exists(line.program.parent_path()));
  EXPECT_TRUE(work_folders().empty()) << "nothing in TEMP";
}

TEST_F(InstallTest, InstallerGetsItsQuotedPathThenSilentAndTheFolderBare) {
  for (const std::string dir :
       {"C:\\Program Files\\salt marsh", "", "D:\\Pr\xC3\xB6gramme \xE2\x98\x83\\salt marsh",
        "C:\\a \"quoted\" name\\"}) {
    SCOPED_TRACE(dir);
    ASSERT_EQ(install(dir), std::nullopt);
    const RecordedLine line = take_record();
    EXPECT_EQ(line.program.parent_path().parent_path(), temp());
    EXPECT_EQ(line.program.filename(), L"slm-inner-setup.exe");
    EXPECT_EQ(line.arguments, " /S /D=" + dir);
    EXPECT_TRUE(work_folders().empty()) << "nothing of the run is left";
  }
}

// The installer's own temporary files go into the protected folder; it works
// in the system folder, not in the folder the setup was started from (the
// person's downloads, which any of their programs may write), where a program
// that its script runs by a bare name would be looked for first.
TEST_F(InstallTest, InstallerWorksInTheSystemFolderAndSeesTempAndTmpInItsWorkFolder) {
  ScopedVariable tmp{L"tmp", L"C:\\elsewhere"};
  const fs::path folder_record = scratch_.path() / L"folder.txt";
  ScopedVariable record_folder{L"SLM_FAKE_FOLDER_RECORD", folder_record.native()};
  fs::create_directory(scratch_.path() / L"downloads");
  {
    test::CurrentFolder started_in(scratch_.path() / L"downloads");
    ASSERT_EQ(install("C:\\x"), std::nullopt);
  }
  const fs::path folder = take_record().program.parent_path();
  EXPECT_EQ(read_file(temp_record()), path_text(folder) + "\n" + path_text(folder) + "\n");
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_NE(length, 0u);
  EXPECT_EQ(read_file(folder_record), path_text(std::wstring(system, length)) + "\n");
}

// A handle that this process made inheritable (as any thread may, at any
// moment) stays here: the installer inherits none.
TEST_F(InstallTest, InstallerInheritsNoHandle) {
  const fs::path marker = scratch_.path() / L"marker.txt";
  const fs::path handle_record = scratch_.path() / L"handle.txt";
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ScopedVariable handle{L"SLM_FAKE_HANDLE",
                        std::to_wstring(reinterpret_cast<std::uintptr_t>(file))};
  ScopedVariable record{L"SLM_FAKE_HANDLE_RECORD", handle_record.native()};
  EXPECT_EQ(install("C:\\x"), std::nullopt);
  CloseHandle(file);
  ASSERT_TRUE(fs::exists(handle_record));
  EXPECT_EQ(read_file(handle_record), "") << "the installer holds the file through the handle";
}

TEST_F(InstallTest, ExitCodeOtherThanZeroIsReportedSigned) {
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
    EXPECT_FALSE(take_record().program.empty());
    EXPECT_TRUE(work_folders().empty());
  }
}

TEST_F(InstallTest, MissingTemporaryFolderIsReported) {
  fs::remove(temp());
  EXPECT_EQ(install("C:\\x"), "temp dir: " + described(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(fs::exists(record()));
}

// A failed run leaves its folder and the complete payload; the next run
// removes them, and entries not named exactly like a run folder stay.
TEST_F(InstallTest, NulInFolderLeavesThePayloadUntilTheNextRun) {
  write_file(temp() / L"other.txt", "stays");
  const wchar_t* const others[] = {L"sub", L"slm-setup-notes", L"slm-setup-0123456789ABCDEF",
                                   L"slm-setup-0123456789abcde", L"slm-setup-0123456789abcdef0"};
  for (const wchar_t* other : others) {
    fs::create_directories(temp() / other / L"inner");
    write_file(temp() / other / L"inner" / L"file", "stays");
  }
  EXPECT_EQ(install(std::string("C:\\a\0b", 6)), "run installer: nul byte found in provided data");
  EXPECT_FALSE(fs::exists(record()));
  ASSERT_EQ(work_folders().size(), 1u);
  const fs::path leftover = work_folders().front();
  EXPECT_EQ(read_file(leftover / L"slm-inner-setup.exe"), payload_bytes());
  fs::create_directories(leftover / L"ns1.tmp" / L"inner");
  write_file(leftover / L"ns1.tmp" / L"inner" / L"plugin.dll", "left by an installer");

  EXPECT_EQ(install("C:\\x"), std::nullopt);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(read_file(temp() / L"other.txt"), "stays");
  for (const wchar_t* other : others)
    EXPECT_EQ(read_file(temp() / other / L"inner" / L"file"), "stays") << utf8(other);
}

// Links inside a leftover (an unelevated program may have planted it) are
// never gone through: their targets stay, an empty one too. (Wine opens a
// link's target when asked for the link, so here the links stay as well.)
TEST_F(InstallTest, LinksInALeftoverAreNotFollowed) {
  const fs::path leftover = temp() / L"slm-setup-00000000000000bb";
  fs::create_directories(leftover / L"inner");
  write_file(leftover / L"inner" / L"file", "goes");
  const fs::path full = scratch_.path() / L"full";
  const fs::path empty = scratch_.path() / L"empty";
  fs::create_directories(full);
  fs::create_directories(empty);
  write_file(full / L"keep.txt", "keep me");
  FolderLink to_full(leftover / L"inner" / L"to-full", full);
  FolderLink to_empty(leftover / L"to-empty", empty);
  if (!to_full.made() || !to_empty.made()) GTEST_SKIP() << "no folder link can be made here";
  EXPECT_EQ(install("C:\\x"), std::nullopt);
  EXPECT_EQ(read_file(full / L"keep.txt"), "keep me");
  EXPECT_TRUE(fs::is_directory(empty));
}

// Another run's folder is held and left alone: two copies installing at the
// same time both succeed, each with its own payload file.
TEST_F(InstallTest, TwoRunsAtOnceBothSucceed) {
  std::optional<std::string> first_answer = "not answered";
  std::thread first;
  {
    ScopedVariable sleep{L"SLM_FAKE_SLEEP_MS", L"3000"};
    first = std::thread([&] { first_answer = install("C:\\first"); });
    ASSERT_TRUE(wait_for_file(record(), 20s));
  }
  const fs::path first_program = take_record().program;
  EXPECT_EQ(install("C:\\second"), std::nullopt);
  const fs::path second_program = take_record().program;
  first.join();
  EXPECT_EQ(first_answer, std::nullopt);
  EXPECT_NE(first_program.parent_path(), second_program.parent_path());
  EXPECT_TRUE(work_folders().empty());
}

// A link named like a run folder is no run's (none makes one): it stays, and
// so does what it points to.
TEST_F(InstallTest, LeftoverThatIsALinkIsLeftAlone) {
  const fs::path elsewhere = scratch_.path() / L"elsewhere";
  fs::create_directories(elsewhere);
  write_file(elsewhere / L"keep.txt", "keep me");
  const fs::path name = temp() / L"slm-setup-00000000000000aa";
  FolderLink link(name, elsewhere);
  if (!link.made()) GTEST_SKIP() << "no folder link can be made here";
  EXPECT_EQ(install("C:\\x"), std::nullopt);
  EXPECT_EQ(read_file(elsewhere / L"keep.txt"), "keep me");
  EXPECT_NE(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A leftover whose path becomes a link to another folder once its removal has
// begun (from the Linux side, as Windows lets whoever may write an emptied
// folder make it a mount point though it is held): what is removed after that
// is still what the leftover held, never the other folder's files. In rounds,
// the swap made after a different number of removed entries each time. (Wine
// deletes a closed file by the path it was opened under, and only while that
// path still names it, so what the moved folder holds stays here.)
TEST_F(InstallTest, LeftoverSwappedForALinkMidRemovalLeavesTheOtherFolder) {
  if (!under_wine()) GTEST_SKIP() << "the swap is made from the Linux side";
  const fs::path leftover = temp() / L"slm-setup-0123456789abcdef";
  const fs::path moved = scratch_.path() / L"moved";
  const fs::path other = scratch_.path() / L"other";
  const std::vector<fs::path> files = [] {
    std::vector<fs::path> names;
    for (const wchar_t* folder : {L"", L"a", L"b"})
      for (int i = 0; i < 8; ++i) names.push_back(fs::path(folder) / (L"f" + std::to_wstring(i)));
    return names;
  }();
  const auto fill = [&](const fs::path& folder) {
    for (const fs::path& file : files) {
      fs::create_directories((folder / file).parent_path());
      write_file(folder / file, "x");
    }
  };
  const Result<win32::UniqueLocalDescriptor> descriptor = win32::work_folder_descriptor();
  ASSERT_TRUE(descriptor);
  Result<win32::UniqueHandle> own =
      win32::create_new_folder(NativePath((temp() / L"own").native()), descriptor->get());
  ASSERT_TRUE(own);
  for (const int swap_after : {1, 3, 6, 10, 15, 21, 25}) {
    SCOPED_TRACE(swap_after);
    fill(leftover);
    fill(other);
    int removed = 0;
    std::optional<FolderLink> link;
    win32::remove_leftover_runs(NativePath(temp().native()), own->get(), [&] {
      if (++removed == swap_after && move_from_linux(leftover, moved))
        link.emplace(leftover, other);
    });
    ASSERT_TRUE(link && link->made());
    for (const fs::path& file : files) EXPECT_EQ(read_file(other / file), "x") << path_text(file);
    link.reset();
    fs::remove_all(moved);
  }
}

// Whose run-named folders count as leftovers: the owners the system reports,
// as SDDL. An elevated run's are owned by Administrators (or SYSTEM, running
// as it); one that a user made unelevated is that user's and stays. Wine
// reports every owner as the current user, this run's own folder's too.
TEST(LeftoverOwner, OnlyAnElevatedRunsOwnerMakesALeftover) {
  const struct {
    const wchar_t* owner;
    const wchar_t* own_folder_owner;  // null: not known
    bool leftover;
  } cases[] = {
      {L"BA", L"BA", true},
      {L"SY", L"BA", true},
      {L"BA", nullptr, true},
      {L"S-1-5-21-1-2-3-1001", L"BA", false},
      {L"S-1-5-21-1-2-3-1001", nullptr, false},
      {L"WD", L"BA", false},
      {L"BU", L"BA", false},
      {L"S-1-5-21-0-0-0-1000", L"S-1-5-21-0-0-0-1000", true},
      {L"S-1-5-21-1-2-3-1001", L"S-1-5-21-0-0-0-1000", false},
  };
  const auto sid = [](const wchar_t* text) {
    PSID made = nullptr;
    if (text != nullptr) {
      EXPECT_TRUE(ConvertStringSidToSidW(text, &made)) << utf8(text);
    }
    return win32::UniqueOwner<PSID, win32::detail::free_local_block>(made);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c.owner) + " / " + (c.own_folder_owner ? utf8(c.own_folder_owner) : "?"));
    const auto owner = sid(c.owner);
    const auto own = sid(c.own_folder_owner);
    EXPECT_EQ(win32::is_leftover_owner(owner.get(), own.get()), c.leftover);
  }
  EXPECT_FALSE(win32::is_leftover_owner(nullptr, nullptr));
}

// How a work folder is made: the descriptor the creation is given, and a
// name that is taken passed over.
class WorkFolderMaking : public InstallTest {
 protected:
  static std::string sddl_of(PSECURITY_DESCRIPTOR descriptor) {
    LPWSTR text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
            &text, nullptr))
      return "not convertible";
    std::string sddl = utf8(text);
    LocalFree(text);
    return sddl;
  }
};

TEST_F(WorkFolderMaking, DescriptorLetsOnlySystemAndAdministratorsIn) {
  const Result<win32::UniqueLocalDescriptor> descriptor = win32::work_folder_descriptor();
  ASSERT_TRUE(descriptor);
  // Owner Administrators; the list protected from inheritance; full access,
  // inherited by files and folders inside, for SYSTEM and Administrators only.
  EXPECT_EQ(sddl_of(descriptor->get()), "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
}

TEST_F(WorkFolderMaking, NameTakenBeforehandIsNotUsed) {
  fs::create_directories(temp() / L"taken");
  write_file(temp() / L"taken" / L"planted.dll", "planted");
  std::vector<std::wstring> names = {L"taken", L"fresh"};
  std::vector<std::pair<std::wstring, std::string>> creations;
  const auto next_name = [&] {
    std::wstring name = names.front();
    names.erase(names.begin());
    return name;
  };
  const auto create = [&](const NativePath& path, PSECURITY_DESCRIPTOR descriptor) {
    creations.emplace_back(path.native(), sddl_of(descriptor));
    return win32::create_new_folder(path, descriptor);
  };
  Result<std::unique_ptr<WorkFolder>> folder =
      win32::make_work_folder(NativePath(temp().native()), next_name, create);
  ASSERT_TRUE(folder);
  const std::string sddl = sddl_of(win32::work_folder_descriptor()->get());
  EXPECT_EQ(creations,
            (std::vector<std::pair<std::wstring, std::string>>{
                {(temp() / L"taken").native(), sddl}, {(temp() / L"fresh").native(), sddl}}));
  folder->reset();
  EXPECT_TRUE(fs::is_empty(temp() / L"fresh"));
  EXPECT_EQ(read_file(temp() / L"taken" / L"planted.dll"), "planted");
}

// The guards themselves, step by step: what another program may do to the
// payload file while it is written, and between its check and its start.
class PayloadFileGuardTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    Result<std::unique_ptr<WorkFolder>> folder =
        system_.make_work_folder(NativePath(temp().native()));
    ASSERT_TRUE(folder);
    folder_ = std::move(*folder);
    ASSERT_EQ(work_folders().size(), 1u);
    work_folder_ = work_folders().front();
  }

  fs::path payload_file() const { return work_folder_ / L"slm-inner-setup.exe"; }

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
  fs::path work_folder_;
};

TEST_F(PayloadFileGuardTest, NobodyElseWritesRenamesOrDeletesItWhileItIsWritten) {
  Result<std::unique_ptr<FileWriter>> writer = folder_->create_file(payload_name_);
  ASSERT_TRUE(writer);
  EXPECT_EQ(open_for_writing(payload_file()), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(renamed(payload_file()));
  EXPECT_FALSE(DeleteFileW(payload_file().c_str()));
  EXPECT_FALSE(renamed(work_folder_));
}

TEST_F(PayloadFileGuardTest, NameTakenInTheFolderIsRefusedUntouched) {
  const fs::path precious = scratch_.path() / L"precious.dll";
  write_file(precious, "keep me");
  ASSERT_TRUE(CreateHardLinkW(payload_file().c_str(), precious.c_str(), nullptr));
  Result<std::unique_ptr<FileWriter>> writer = folder_->create_file(payload_name_);
  ASSERT_FALSE(writer);
  EXPECT_EQ(writer.error().code, ERROR_FILE_EXISTS);
  EXPECT_EQ(read_file(precious), "keep me");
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
  EXPECT_FALSE(renamed(work_folder_));

  const std::string args[] = {"/S", "/D=C:\\x y"};
  Result<std::unique_ptr<InstallerProcess>> process = (*reader)->start(args);
  ASSERT_TRUE(process) << described(static_cast<DWORD>(process.error().code));
  reader->reset();
  Result<std::uint32_t> exit_code = (*process)->wait();
  ASSERT_TRUE(exit_code);
  EXPECT_EQ(*exit_code, 0u);
  EXPECT_EQ(read_file(record()), "\"" + path_text(payload_file()) + "\" /S /D=C:\\x y");
}

// What the setup started itself is not the person's product, even when it
// runs from the install folder: here a copy of the payload, started by this
// process, which runs the procedure.
TEST_F(InstallTest, ProgramThisProcessStartedFromTheFolderDoesNotCount) {
  const fs::path dir = scratch_.path() / L"salt marsh";
  fs::create_directories(dir);
  write_file(dir / L"desktop.exe", payload_bytes());
  StandInProduct product(dir / L"desktop.exe");
  ASSERT_TRUE(product.started());
  EXPECT_EQ(install(path_text(dir)), std::nullopt);
  EXPECT_FALSE(take_record().program.empty());
}

}  // namespace
}  // namespace slm::test
