#pragma once
// explorer.exe in the Windows folder swapped for the fake inner installer,
// which records its command line to SLM_FAKE_RECORD, and put back at the end.
// Only for a throwaway Wine prefix: Wine's own desktop runs the explorer.exe
// of System32, which stays.

#include <filesystem>

namespace slm::test {

class StandInExplorer {
 public:
  explicit StandInExplorer(const std::filesystem::path& recorder);
  ~StandInExplorer();
  StandInExplorer(const StandInExplorer&) = delete;
  StandInExplorer& operator=(const StandInExplorer&) = delete;

  const std::filesystem::path& path() const { return explorer_; }

 private:
  std::filesystem::path explorer_;
  std::filesystem::path original_;
};

}  // namespace slm::test
