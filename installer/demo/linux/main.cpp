// The Linux face's demo inner installer. Like an NSIS installer it runs
// silently with /S and installs into the folder named after /D=, which must be
// the last argument and is taken as it stands, spaces included. It puts the
// demo product "desktop.exe" there: a shell script that says it ran, on its
// error stream and in "desktop.log" beside it.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kProductScript =
    "#!/bin/sh\n"
    "# salt marsh " SLM_PRODUCT_VERSION
    ": the demo product of the Linux development build.\n"
    "line=\"salt marsh " SLM_PRODUCT_VERSION
    " ran at $(date '+%Y-%m-%d %H:%M:%S')\"\n"
    "echo \"$line\" >&2\n"
    "echo \"$line\" >> \"$(dirname \"$0\")/desktop.log\"\n";

int fail(const std::string& message, int code) {
  std::cerr << "salt marsh demo installer: " << message << '\n';
  return code;
}

bool install_product(const std::filesystem::path& folder, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot create " + folder.string() + ": " + ec.message();
    return false;
  }
  const std::filesystem::path product = folder / "desktop.exe";
  std::ofstream out(product, std::ios::binary | std::ios::trunc);
  out << kProductScript;
  out.close();
  if (!out || ::chmod(product.c_str(), 0755) != 0) {
    error = "cannot write " + product.string();
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool silent = false;
  for (int i = 1; i < argc; ++i) silent = silent || std::string_view(argv[i]) == "/S";
  const std::string_view last = argc > 1 ? argv[argc - 1] : "";
  if (!silent) return fail("this demo has no pages; run it with /S and /D=<folder>", 2);
  if (!last.starts_with("/D=") || last.size() == 3)
    return fail("no install folder; give /D=<folder> as the last argument", 2);

  std::string error;
  if (!install_product(std::filesystem::path(last.substr(3)), error)) return fail(error, 1);
  return 0;
}
