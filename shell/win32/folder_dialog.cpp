// The common file dialog in its folder-picking mode, shown without an owner
// window on the calling thread, with COM initialised around it.
#include <shobjidl.h>
#include <windows.h>

#include "shell/make_folder_dialog.h"
#include "win32/com.h"
#include "win32/handles.h"
#include "win32/wide_text.h"

namespace slm::shell {

namespace {

using win32::ComPtr;
using win32::put_void;
using win32::UniqueCoTaskString;
using win32::utf8_from_wide;
using win32::wide_from_utf8_lossy;

std::wstring without_verbatim_prefix(std::wstring path) {
  constexpr std::wstring_view kPrefix = L"\\\\?\\";
  if (path.starts_with(kPrefix)) path.erase(0, kPrefix.size());
  return path;
}

// Makes `start_folder` the dialog's folder. False only when the dialog refused
// it; a folder the shell cannot name is skipped and the dialog opens where the
// system likes.
bool set_start_folder(IFileOpenDialog& dialog, const std::string& start_folder) {
  if (start_folder.empty()) return true;
  const std::wstring path = without_verbatim_prefix(wide_from_utf8_lossy(start_folder));
  ComPtr<IShellItem> folder;
  if (FAILED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem, put_void(folder))))
    return true;
  return SUCCEEDED(dialog.SetFolder(folder.Get()));
}

std::optional<std::string> chosen_path(IFileOpenDialog& dialog) {
  ComPtr<IShellItem> item;
  if (FAILED(dialog.GetResult(item.ReleaseAndGetAddressOf()))) return std::nullopt;
  UniqueCoTaskString name;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, name.put())) || !name) return std::nullopt;
  return utf8_from_wide(name.get());
}

std::optional<std::string> show_dialog(const std::string& start_folder) {
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileOpenDialog, put_void(dialog))))
    return std::nullopt;
  if (!set_start_folder(*dialog.Get(), start_folder)) return std::nullopt;
  if (FAILED(dialog->SetOptions(FOS_PICKFOLDERS))) return std::nullopt;
  if (FAILED(dialog->Show(nullptr))) return std::nullopt;
  return chosen_path(*dialog.Get());
}

class Win32FolderDialog final : public FolderDialog {
 public:
  std::optional<std::string> choose_folder(const std::string& start_folder) override {
    const win32::ComApartment apartment(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (!apartment) return std::nullopt;
    return show_dialog(start_folder);
  }
};

}  // namespace

std::unique_ptr<FolderDialog> make_folder_dialog() {
  return std::make_unique<Win32FolderDialog>();
}

// The dialog needs no run loop and no window of the shell's.
std::unique_ptr<FolderDialog> make_folder_dialog_without_shell() {
  return make_folder_dialog();
}

}  // namespace slm::shell
