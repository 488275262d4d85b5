#pragma once
// Fixed names of the product and of the files the setup program makes.

#include <array>
#include <string_view>

namespace slm {

inline constexpr std::string_view kProductFolderName = "salt marsh";
inline constexpr std::string_view kWorkFolderName = "slm-setup";
inline constexpr std::string_view kPayloadFileName = "slm-inner-setup.exe";

// The product's executable, in the order `launch_and_exit` looks for it; the
// first is also taken when neither exists.
inline constexpr std::array<std::string_view, 2> kLaunchCandidates = {"desktop.exe",
                                                                      "salt marsh.exe"};

}  // namespace slm
