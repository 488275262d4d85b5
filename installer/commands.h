#pragma once
// The bodies of the page's commands, over the system interface. Each call
// stands alone: nothing is kept between calls and no lock is taken.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "installer/exit_request.h"
#include "installer/folder_dialog.h"
#include "installer/locations.h"
#include "installer/system.h"

namespace slm {

class Commands {
 public:
  Commands(System& system, FolderDialog& dialog, ExitRequester& exit,
           std::span<const std::uint8_t> payload, std::string_view product_version)
      : system_(system),
        dialog_(dialog),
        exit_(exit),
        payload_(payload),
        product_version_(product_version) {}

  std::string default_dir();
  std::optional<Existing> existing_install();
  // Blocking: shows the folder dialog.
  std::optional<std::string> pick_dir(const std::string& current);
  // Blocking: runs the inner installer. Success, or the failure text for the
  // page.
  Result<void, std::string> install(const std::string& dir);
  void launch_and_exit(const std::string& dir);
  std::string app_version();
  void quit();

 private:
  System& system_;
  FolderDialog& dialog_;
  ExitRequester& exit_;
  std::span<const std::uint8_t> payload_;
  std::string_view product_version_;
};

}  // namespace slm
