#include "tests/windows/backend/stand_in_explorer.h"

#include <windows.h>

#include <stdexcept>

namespace slm::test {

namespace {

std::filesystem::path windows_folder() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length);
}

}  // namespace

StandInExplorer::StandInExplorer(const std::filesystem::path& recorder)
    : explorer_(windows_folder() / L"explorer.exe"),
      original_(windows_folder() / L"explorer.exe.slm-original") {
  // An original kept by a run that did not get to put it back is kept still.
  if (!std::filesystem::exists(original_) && !MoveFileW(explorer_.c_str(), original_.c_str()))
    throw std::runtime_error("cannot move explorer.exe aside");
  if (!CopyFileW(recorder.c_str(), explorer_.c_str(), FALSE))
    throw std::runtime_error("cannot put the stand-in in place of explorer.exe");
}

StandInExplorer::~StandInExplorer() {
  MoveFileExW(original_.c_str(), explorer_.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace slm::test
