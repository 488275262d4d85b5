#pragma once
// Readable names for parameterised test cases. GoogleTest names a case by its
// index and prints a struct it cannot print as its bytes; with a PrintTo for
// the case and this name generator, ctest's list and a failure both say which
// case it was ("7_windows_C_x_y" rather than "7" and "64-byte object <…>").

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace slm::test {

struct CaseName {
  // The index keeps names unique; what PrintTo says of the case follows, cut to
  // the letters, digits and underscores a test name may hold.
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    constexpr std::size_t kLongest = 60;
    std::string name = std::to_string(info.index);
    bool gap = true;
    for (char c : ::testing::PrintToString(info.param)) {
      if (name.size() >= kLongest) break;
      if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
        gap = true;
        continue;
      }
      if (gap) name += '_';
      name += c;
      gap = false;
    }
    return name;
  }
};

}  // namespace slm::test
