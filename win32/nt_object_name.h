#pragma once
// The name an NT file call (NtCreateFile, NtOpenFile) is given.

#include <windows.h>
#include <winternl.h>

#include <string_view>

namespace slm::win32 {

// Object attributes naming `name`, relative to the folder `root` holds open
// when it is not null, case-insensitively, with `descriptor` for what is
// created. The text is not copied: it must outlive the call. Neither copied
// nor moved, since the attributes point into it.
class NtObjectName {
 public:
  NtObjectName(std::wstring_view name, HANDLE root, PSECURITY_DESCRIPTOR descriptor = nullptr)
      : fits_(name.size() * sizeof(wchar_t) <= kMaxBytes) {
    text_.Buffer = const_cast<wchar_t*>(name.data());
    text_.Length = static_cast<USHORT>(fits_ ? name.size() * sizeof(wchar_t) : 0);
    text_.MaximumLength = text_.Length;
    InitializeObjectAttributes(&attributes_, &text_, OBJ_CASE_INSENSITIVE, root, descriptor);
  }
  NtObjectName(const NtObjectName&) = delete;
  NtObjectName& operator=(const NtObjectName&) = delete;

  // False when the name is too long for the system's counted text.
  bool fits() const { return fits_; }
  OBJECT_ATTRIBUTES* get() { return &attributes_; }

 private:
  static constexpr std::size_t kMaxBytes = 0xFFFE;
  bool fits_;
  UNICODE_STRING text_;
  OBJECT_ATTRIBUTES attributes_;
};

}  // namespace slm::win32
