#pragma once
// Fixed names of the product and of the files the setup program makes. The
// product's own (its folder name and executables) come from common/product.json.

#include <string_view>

#include "installer/product_facts.h"

namespace slm {

inline constexpr std::string_view kWorkFolderName = "slm-setup";
inline constexpr std::string_view kPayloadFileName = "slm-inner-setup.exe";

}  // namespace slm
