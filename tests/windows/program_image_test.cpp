// The program's executable image as Windows reads it: its subsystem, the flags
// of its headers, the DLLs it imports at load time, and its resources
// (manifest, version block, icon group).
#include <windows.h>
// After windows.h, which it needs.
#include <imagehlp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "shell/win32/resource_ids.h"
#include "tests/support/files.h"

namespace slm {
namespace {

using test::read_needed_file;

// The PE headers of the program's file.
class Image {
 public:
  // The headers are read in place: headers_ points into bytes_, so the string is moved in before
  // the pointer is taken and must not grow or be replaced afterwards.
  explicit Image(std::string bytes) : bytes_(std::move(bytes)) {
    auto* dos = at<IMAGE_DOS_HEADER>(0);
    headers_ = at<IMAGE_NT_HEADERS64>(static_cast<std::size_t>(dos->e_lfanew));
  }

  const IMAGE_FILE_HEADER& file() const { return headers_->FileHeader; }
  const IMAGE_OPTIONAL_HEADER64& optional() const { return headers_->OptionalHeader; }
  std::string& bytes() { return bytes_; }

  // The import directory is an array of descriptors that ends at one whose Name is 0. The
  // directory and the names are given as addresses in the loaded image, so both go through
  // offset_of before they are looked up in the file's bytes.
  std::vector<std::string> imported_dlls() const {
    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY& imports = optional().DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* entry = at<IMAGE_IMPORT_DESCRIPTOR>(offset_of(imports.VirtualAddress));
         entry->Name != 0; ++entry)
      names.emplace_back(bytes_.c_str() + offset_of(entry->Name));
    return names;
  }

 private:
  template <class T>
  const T* at(std::size_t offset) const {
    if (offset + sizeof(T) > bytes_.size()) throw std::out_of_range("past the end of the image");
    return reinterpret_cast<const T*>(bytes_.data() + offset);
  }

  // The file is read from disk, not mapped by the loader, so a section's bytes lie at
  // PointerToRawData and not at its virtual address. With a section at address 0x2000 whose data
  // starts at file offset 0x1200, address 0x2010 gives 0x2010 - 0x2000 + 0x1200 = 0x1210.
  std::size_t offset_of(DWORD rva) const {
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers_);
    for (WORD i = 0; i < headers_->FileHeader.NumberOfSections; ++i, ++section)
      if (rva >= section->VirtualAddress &&
          rva < section->VirtualAddress + section->Misc.VirtualSize)
        return rva - section->VirtualAddress + section->PointerToRawData;
    throw std::out_of_range("address outside every section");
  }

  std::string bytes_;
  const IMAGE_NT_HEADERS64* headers_;
};

TEST(ProgramImage, IsAGraphicalProgramWithoutConsole) {
  Image image(read_needed_file(SLM_PROGRAM_PATH));
  EXPECT_EQ(image.optional().Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// Started from a share or a removable drive, the image is read whole before it
// runs, not page by page from there after its signature was checked; on a
// multi-session host the system gives it the shared Windows folder; and the
// usual hardening of the address space.
TEST(ProgramImage, CarriesTheFlagsThatKeepItsPagesAndItsWindowsFolderFixed) {
  Image image(read_needed_file(SLM_PROGRAM_PATH));
  const DWORD file = image.file().Characteristics;
  const DWORD dll = image.optional().DllCharacteristics;
  // The first four flags are bits of the file header's Characteristics, the other four of the
  // optional header's DllCharacteristics. A bit means something else in the other field, so a new
  // row must name the right one.
  const struct {
    const char* name;
    DWORD field, bit;
  } flags[] = {{"NET_RUN_FROM_SWAP", file, IMAGE_FILE_NET_RUN_FROM_SWAP},
               {"REMOVABLE_RUN_FROM_SWAP", file, IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP},
               {"EXECUTABLE_IMAGE", file, IMAGE_FILE_EXECUTABLE_IMAGE},
               {"LARGE_ADDRESS_AWARE", file, IMAGE_FILE_LARGE_ADDRESS_AWARE},
               {"TERMINAL_SERVER_AWARE", dll, IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE},
               {"NX_COMPAT", dll, IMAGE_DLLCHARACTERISTICS_NX_COMPAT},
               {"DYNAMIC_BASE", dll, IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE},
               {"HIGH_ENTROPY_VA", dll, IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA}};
  for (const auto& flag : flags) EXPECT_TRUE(flag.field & flag.bit) << flag.name;
}

// The flags are set after the link; the header's checksum must be that of the
// file as it is.
TEST(ProgramImage, HeaderChecksumIsTheFilesOwn) {
  Image image(read_needed_file(SLM_PROGRAM_PATH));
  DWORD in_header = 0;
  DWORD computed = 0;
  // CheckSumMappedFile leaves the stored checksum out of its sum, so its result can be compared
  // with that field. A change to the file after the checksum was written makes the two differ.
  ASSERT_NE(CheckSumMappedFile(image.bytes().data(), static_cast<DWORD>(image.bytes().size()),
                               &in_header, &computed),
            nullptr);
  EXPECT_EQ(in_header, image.optional().CheckSum);
  EXPECT_EQ(computed, in_header);
}

// Windows takes these from the system folder whatever the search order: the
// KnownDLLs of Windows 10 and 11, and ntdll.dll, which holds the loader itself
// and is in every process before any import is resolved.
const std::set<std::string> kKnownDlls = {
    "advapi32.dll", "clbcatq.dll",  "combase.dll",  "comdlg32.dll", "coml2.dll",    "difxapi.dll",
    "gdi32.dll",    "gdiplus.dll",  "imagehlp.dll", "imm32.dll",    "kernel32.dll", "msctf.dll",
    "msvcrt.dll",   "normaliz.dll", "nsi.dll",      "ntdll.dll",    "ole32.dll",    "oleaut32.dll",
    "psapi.dll",    "rpcrt4.dll",   "sechost.dll",  "setupapi.dll", "shcore.dll",   "shell32.dll",
    "shlwapi.dll",  "user32.dll",   "wldap32.dll",  "ws2_32.dll"};

TEST(ProgramImage, ImportsOnlyDllsThatWindowsTakesFromTheSystemFolder) {
  Image image(read_needed_file(SLM_PROGRAM_PATH));
  std::vector<std::string> imported = image.imported_dlls();
  // An empty list would pass the loop below with nothing checked.
  EXPECT_FALSE(imported.empty());
  for (std::string name : imported) {
    // Import tables keep the case the linker wrote, and the set is in lower case: KERNEL32.dll is
    // found as kernel32.dll.
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    EXPECT_TRUE(kKnownDlls.contains(name)) << name << " could be planted beside the program";
  }
  // Delay-loaded DLLs are listed in a directory of their own, which imported_dlls does not read.
  EXPECT_EQ(image.optional().DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].Size, 0u)
      << "delay-loaded DLLs are found by the ordinary search";
}

// The program's resources, read by Windows itself.
class ProgramResources : public testing::Test {
 protected:
  void SetUp() override {
    // Mapped as data, the program does not run and its imports are not resolved, but its resources
    // can be found.
    program_ = LoadLibraryExW(program_path().c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program_, nullptr) << GetLastError();
  }
  // GoogleTest calls TearDown even when an assertion in SetUp failed, so the handle can be null
  // here.
  void TearDown() override {
    if (program_ != nullptr) FreeLibrary(program_);
  }

  // Each char becomes one wchar_t, which gives the same path as long as it is plain ASCII.
  static std::wstring program_path() {
    std::string path = SLM_PROGRAM_PATH;
    return std::wstring(path.begin(), path.end());
  }

  // Returns a copy of the resource's bytes, since the locked data belongs to the module and goes
  // with it in TearDown. A resource that is not there gives an empty string.
  std::string resource(const wchar_t* type, WORD id) const {
    HRSRC found = FindResourceW(program_, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) return {};
    auto* data = static_cast<const char*>(LockResource(LoadResource(program_, found)));
    return std::string(data, SizeofResource(program_, found));
  }

  HMODULE program_ = nullptr;
};

TEST_F(ProgramResources, ManifestAsksForAdministratorCommonControls6AndPerMonitorDpi) {
  std::string manifest = resource(RT_MANIFEST, 1);  // the one Windows reads at process creation
  ASSERT_FALSE(manifest.empty());
  // The texts are searched for literally, so another spacing or order of attributes in the
  // manifest fails too. The PerMonitorV2 text has no closing tag, which leaves room for further
  // values after it.
  for (
      const char* wanted :
      {R"(<requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>)",
       R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
       R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2)",
       R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>)"})
    EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted << "\nin\n" << manifest;
}

TEST_F(ProgramResources, VersionBlockNamesTheMakerAndTheProduct) {
  std::wstring path = program_path();
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  ASSERT_NE(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low word first: the major number 0 is in the high word and the minor number
  // 1 in the low word.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 0));  // 0.1
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);              // .0.0
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(1, 0));
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);

  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"CompanyName", L"saltmarsh"},
      {L"FileDescription", L"salt marsh setup"},
      {L"ProductName", L"salt marsh setup"},
      {L"FileVersion", L"0.1.0"},
      {L"ProductVersion", L"0.1.0"}};
  for (const auto& [name, expected] : strings) {
    // The block's name is the language 0409, US English, followed by the code page 04B0, which is
    // 1200, Unicode. Strings under another language are not looked at.
    std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    wchar_t* value = nullptr;
    ASSERT_TRUE(
        VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        << "no " << name;
    EXPECT_STREQ(value, expected) << name;
  }
}

#pragma pack(push, 2)
struct IconFileEntry {  // ICONDIRENTRY of an .ico file
  BYTE width, height, colours, reserved;
  WORD planes, bit_count;
  DWORD size, offset;
};
// Packed to 2 bytes this takes 14 bytes, as in the resource; with default alignment it would be
// padded to 16, and the entries after the first would be read from the wrong place.
struct IconGroupEntry {  // GRPICONDIRENTRY of an RT_GROUP_ICON resource
  BYTE width, height, colours, reserved;
  WORD planes, bit_count;
  DWORD size;
  WORD id;
};
#pragma pack(pop)
constexpr std::size_t kIconDirectoryHeader = 6;  // reserved, type, count: three WORDs

TEST_F(ProgramResources, IconGroupHoldsTheProductIconsSevenImages) {
  std::string file = read_needed_file(SLM_ICON_PATH);
  std::string group = resource(RT_GROUP_ICON, SLM_ICON_GROUP);
  ASSERT_GE(group.size(), kIconDirectoryHeader);
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, sizeof count);
  ASSERT_EQ(count, 7);
  // Seven entries make 6 + 7 * 14 = 104 bytes.
  ASSERT_EQ(group.size(), kIconDirectoryHeader + count * sizeof(IconGroupEntry));

  for (WORD i = 0; i < count; ++i) {
    IconFileEntry in_file{};
    // Entry 2 starts at 6 + 2 * 16 = 38 in the file and, with its shorter entries, at 6 + 2 * 14 =
    // 34 in the group.
    std::memcpy(&in_file, file.data() + kIconDirectoryHeader + i * sizeof in_file, sizeof in_file);
    IconGroupEntry in_group{};
    std::memcpy(&in_group, group.data() + kIconDirectoryHeader + i * sizeof in_group,
                sizeof in_group);
    EXPECT_EQ(in_group.width, in_file.width) << "image " << i;
    EXPECT_EQ(in_group.bit_count, in_file.bit_count) << "image " << i;
    // The group names an image by resource id where the file gives an offset. The comparison is
    // made inside EXPECT_TRUE so that a failure does not print the images' bytes.
    EXPECT_TRUE(resource(RT_ICON, in_group.id) == file.substr(in_file.offset, in_file.size))
        << "image " << i << " differs from icons/icon.ico";
  }
  IconFileEntry first{};
  std::memcpy(&first, file.data() + kIconDirectoryHeader, sizeof first);
  EXPECT_EQ(first.width, 16) << "the window's icon is the first, 16-pixel image";
}

}  // namespace
}  // namespace slm
