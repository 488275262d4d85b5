#pragma once
// Windows of a test go to a desktop of the test process's own. Under Wine the
// first process on a desktop decides its X display for every later one, and
// the tests share a Wine prefix with others that run without a display; on a
// desktop of its own a test's windows go to its own display. On Windows it
// keeps the test windows out of sight.
//
// Wine gives a new desktop the size registered for its name under
// HKCU\Software\Wine\Explorer\Desktops (800 × 600 otherwise, smaller than the
// window), shown as one X window at the screen's origin.

#include <windows.h>

#include <string>

namespace slm::test {

class OwnDesktop {
 public:
  // `size` as Wine writes it, "1280x1024".
  explicit OwnDesktop(const std::wstring& size)
      : name_(L"slm-test-" + std::to_wstring(GetCurrentProcessId())) {
    DWORD bytes = static_cast<DWORD>((size.size() + 1) * sizeof(wchar_t));
    RegSetKeyValueW(HKEY_CURRENT_USER, kSizes, name_.c_str(), REG_SZ, size.c_str(), bytes);
    desktop_ = CreateDesktopW(name_.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  }
  ~OwnDesktop() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kSizes, name_.c_str());
    if (desktop_ != nullptr) CloseDesktop(desktop_);
  }
  OwnDesktop(const OwnDesktop&) = delete;
  OwnDesktop& operator=(const OwnDesktop&) = delete;

  // Null when the desktop could not be created.
  HDESK handle() const { return desktop_; }
  std::wstring& name() { return name_; }

 private:
  static constexpr wchar_t kSizes[] = L"Software\\Wine\\Explorer\\Desktops";
  std::wstring name_;
  HDESK desktop_ = nullptr;
};

}  // namespace slm::test
