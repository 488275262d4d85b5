#pragma once
// The Windows face's system calls, one small file each; win32_system.cpp puts
// them behind the back end's System interface.

#include <windows.h>

#include <cstdint>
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

// file_entries.cpp: whether `handle`, or the entry at `path` it was opened from, is a reparse
// point (a junction or a symbolic link). Both are asked: Wine opens through a
// link even when told not to, and shows the link only in the path's attributes.
bool is_reparse_point(HANDLE handle, const NativePath& path);

// prefetch.cpp: asks the system to read the pages of `bytes` into memory in
// large reads ahead of their use (PrefetchVirtualMemory, where kernel32 has
// it). Only a hint: nothing is reported, nothing changes where it is missing.
void prefetch_memory(std::span<const std::uint8_t> bytes);

// system_message.cpp: FormatMessageW's text for an error code.
SystemMessage system_message(std::int32_t code);

// temp_folder.cpp: GetTempPath2W where kernel32 has it, else GetTempPathW; the
// system's error when neither answers.
Result<NativePath> temp_folder();

// registry.cpp: `subkey` under `root`, opened with KEY_READ; null when it
// cannot be opened.
std::unique_ptr<RegistryKey> open_registry_key(RegistryRoot root, std::string_view subkey);

// work_folder.cpp: creates `path` with its missing parents and holds it open.
Result<std::unique_ptr<WorkFolder>> open_work_folder(const NativePath& path);

// start_process.cpp: CreateProcessW of `program` with `command_line` (which
// the call may change in place), handles inherited, the environment and
// current folder the caller's. The new process's handle; null when it could
// not be started, the thread's last error saying why.
UniqueHandle start_process(const wchar_t* program, std::wstring& command_line, DWORD flags);

// installer_process.cpp: starts `program` with `command_line` (CreateProcessW,
// Unicode environment, handles inherited, nothing else changed).
Result<std::unique_ptr<InstallerProcess>> start_installer(const NativePath& program,
                                                          std::wstring command_line);

// desktop_launch.cpp: explorer.exe from the Windows folder with `path` as its
// one argument; not waited for, a failure dropped.
void open_with_explorer(const NativePath& path);

}  // namespace slm::win32
