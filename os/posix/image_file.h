#pragma once
// Where bytes of the program's own image lie in the program's file. Copying
// them file to file in the kernel, as `cp` does, and reading them back from
// the file in large preads, spares a new process a page fault for every few
// pages of the mapping it would otherwise touch: on a virtual machine,
// faulting a 96.6 MB payload in cost several times the copy itself, and even
// MADV_POPULATE_READ over the whole range cost more than the copy.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "installer/system.h"
#include "os/posix/unique_fd.h"

namespace slm::posix {

struct ImageFileRange {
  UniqueFd file;     // the program's file, open for reading
  off_t offset = 0;  // where the bytes begin in it
};

// The program's file and the offset of `bytes` in it, when all of `bytes` lie
// in one read-only mapping of that very file. The file is /proc/self/exe, the
// file the kernel started (no path that anyone could swap), and it must be the
// file mapped there, compared by device and inode. Nothing for anything else:
// heap or stack bytes, a library's image, a program started by naming it to
// the dynamic loader.
std::optional<ImageFileRange> find_in_image_file(std::span<const std::uint8_t> bytes);

// `image` as the bytes a file must hold: read from the program's file in large
// pieces where find_in_image_file finds it, else compared in memory.
std::unique_ptr<ExpectedBytes> expect_image(std::span<const std::uint8_t> image);

}  // namespace slm::posix
