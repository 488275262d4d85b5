#include "os/win32/system_calls.h"
#include "win32/system_library.h"

namespace slm::win32 {

namespace {

// WIN32_MEMORY_RANGE_ENTRY, which the headers declare for Windows 8 and later
// only, as PrefetchVirtualMemory takes it.
struct MemoryRange {
  void* address;
  SIZE_T size;
};
using PrefetchFunction = BOOL(WINAPI*)(HANDLE, ULONG_PTR, MemoryRange*, ULONG);

// Windows 8 and later have PrefetchVirtualMemory; older ones do not.
PrefetchFunction prefetch_function() {
  static const auto function =
      system_function<PrefetchFunction>(L"kernel32.dll", "PrefetchVirtualMemory");
  return function;
}

}  // namespace

void prefetch_memory(std::span<const std::uint8_t> bytes) {
  const PrefetchFunction prefetch = prefetch_function();
  if (prefetch == nullptr || bytes.empty()) return;
  MemoryRange range{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
  tolerate(prefetch(GetCurrentProcess(), 1, &range, 0), "only a hint: a failure changes nothing");
}

}  // namespace slm::win32
