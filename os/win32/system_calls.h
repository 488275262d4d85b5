#pragma once
// The Windows face's system calls, one small file each; win32_system.cpp puts
// them behind the back end's System interface.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "installer/system.h"
#include "win32/folders.h"
#include "win32/handles.h"

namespace slm::win32 {

// environment.cpp: the variable's value when it is set (an empty value
// counts) and well-formed UTF-16.
std::optional<std::string> environment_variable(const char* name);

// prefetch.cpp: asks the system to read the pages of `bytes` into memory in
// large reads ahead of their use (PrefetchVirtualMemory, where kernel32 has
// it). Only a hint: nothing is reported, nothing changes where it is missing.
void prefetch_memory(std::span<const std::uint8_t> bytes);

// windows_folder.cpp: the Windows folder (GetSystemWindowsDirectoryW), the
// system folder (GetSystemDirectoryW), and the folder work folders are made
// in, the Windows folder's "Temp"; the system's error when it cannot be read.
Result<NativePath> windows_folder();
Result<NativePath> system_folder();
Result<NativePath> temp_folder();

// registry.cpp: `subkey` under `root`, opened with KEY_READ; null when it
// cannot be opened.
std::unique_ptr<RegistryKey> open_registry_key(RegistryRoot root, std::string_view subkey);

// work_folder_security.cpp: the descriptor each work folder is made with:
// owner Administrators, full access for SYSTEM and Administrators only,
// inherited by all made inside it, nothing inherited from above. Fails only
// when the system cannot allocate it.
Result<UniqueLocalDescriptor> work_folder_descriptor();

// new_folder.cpp: creates the folder `path` with `descriptor` and opens it in
// the same step (never an existing one: ERROR_ALREADY_EXISTS), for listing,
// reading its owner and deleting, shared for reading and writing but not
// deleting.
Result<UniqueHandle> create_new_folder(const NativePath& path, PSECURITY_DESCRIPTOR descriptor);

// remove_tree.cpp: removal that never goes through a link or a path: each
// entry is opened relative to its folder's handle, a reparse point is removed
// as itself, an entry in use (held, or under another program's oplock) stays.
// remove_contents removes what the folder `folder` holds open (listing it)
// contains. remove_leftover_runs removes the folders of `temp` named like a
// run folder (work_folder_name.h) that no run holds, that are no reparse
// point and whose owner is_leftover_owner accepts beside the owner of
// `own_folder` (this run's, held open with READ_CONTROL). `after_each` is called
// after each entry has been marked. mark_for_deletion: the entry goes when
// its last handle closes.
void remove_contents(HANDLE folder, const std::function<void()>& after_each = {});
void remove_leftover_runs(const NativePath& temp, HANDLE own_folder,
                          const std::function<void()>& after_each = {});
bool mark_for_deletion(HANDLE entry);
// Whether a run-named folder owned by `owner` can be a run's leftover: every
// one an elevated run makes is owned by Administrators (or SYSTEM), or as the
// system reports this run's own folder, `own_folder_owner` (Wine reports
// every owner as the current user). Another owner made it unelevated.
bool is_leftover_owner(PSID owner, PSID own_folder_owner);

// work_folder.cpp: this run's work folder, made new in `temp` and held open;
// then what earlier runs left there (and no run holds) is removed.
// Names come from `next_name` ("slm-setup-" and 16 random hexadecimal
// digits); one that is taken is passed over. `create` makes the folder.
using FolderNames = std::function<std::wstring()>;
using FolderCreator = std::function<Result<UniqueHandle>(const NativePath&, PSECURITY_DESCRIPTOR)>;
std::wstring random_folder_name();
Result<std::unique_ptr<WorkFolder>> make_work_folder(
    const NativePath& temp, const FolderNames& next_name = random_folder_name,
    const FolderCreator& create = create_new_folder);

// start_process.cpp: CreateProcessW of `program` with `command_line` (which
// the call may change in place), no handle inherited, `environment` (a UTF-16
// block, with CREATE_UNICODE_ENVIRONMENT in `flags`) or, when null, the
// caller's, and `current_folder` or, when null, the caller's. The new
// process's handle; null when it could not be started, the thread's last
// error saying why.
UniqueHandle start_process(const wchar_t* program, std::wstring& command_line, DWORD flags,
                           const wchar_t* environment, const wchar_t* current_folder = nullptr);

// installer_process.cpp: starts `program` with `command_line` and the UTF-16
// `environment` block in the system folder (CreateProcessW, nothing else
// changed).
Result<std::unique_ptr<InstallerProcess>> start_installer(const NativePath& program,
                                                          std::wstring command_line,
                                                          const std::wstring& environment);

// desktop_launch.cpp: explorer.exe from the Windows folder with `path` as its
// one argument; not waited for, a failure dropped.
void open_with_explorer(const NativePath& path);

}  // namespace slm::win32
