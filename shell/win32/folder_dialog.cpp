// The common file dialog in its folder-picking mode, shown without an owner
// window on the calling thread, with COM initialised around it.
#include <shobjidl.h>
#include <windows.h>

#include "os/win32/wide_text.h"
#include "shell/folder_dialog.h"
#include "shell/win32/folder_dialog.h"

namespace slm::win32 {

namespace {

// A COM interface pointer released when its owner goes.
template <class Interface>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (pointer_ != nullptr) pointer_->Release();
  }

  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  Interface** put() { return &pointer_; }
  void** put_void() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

class ComApartment {
 public:
  ComApartment()
      : initialised_(
            SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (initialised_) CoUninitialize();
  }
  bool initialised() const { return initialised_; }

 private:
  bool initialised_;
};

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
  const std::wstring path = without_verbatim_prefix(wide_from_utf8(start_folder));
  ComRef<IShellItem> folder;
  if (FAILED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem, folder.put_void())))
    return true;
  return SUCCEEDED(dialog.SetFolder(folder.get()));
}

std::optional<std::string> chosen_path(IFileOpenDialog& dialog) {
  ComRef<IShellItem> item;
  if (FAILED(dialog.GetResult(item.put()))) return std::nullopt;
  PWSTR name = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name))) return std::nullopt;
  std::optional<std::string> path = utf8_from_wide(name);
  CoTaskMemFree(name);
  return path;
}

std::optional<std::string> show_dialog(const std::string& start_folder) {
  ComRef<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileOpenDialog, dialog.put_void())))
    return std::nullopt;
  if (!set_start_folder(*dialog.get(), start_folder)) return std::nullopt;
  if (FAILED(dialog->SetOptions(FOS_PICKFOLDERS))) return std::nullopt;
  if (FAILED(dialog->Show(nullptr))) return std::nullopt;
  return chosen_path(*dialog.get());
}

}  // namespace

std::optional<std::string> Win32FolderDialog::choose_folder(const std::string& start_folder) {
  ComApartment apartment;
  if (!apartment.initialised()) return std::nullopt;
  return show_dialog(start_folder);
}

}  // namespace slm::win32

namespace slm::shell {

std::unique_ptr<FolderDialog> make_folder_dialog() {
  return std::make_unique<win32::Win32FolderDialog>();
}

// The dialog needs no run loop and no window of the shell's.
std::unique_ptr<FolderDialog> make_folder_dialog_without_shell() {
  return make_folder_dialog();
}

}  // namespace slm::shell
