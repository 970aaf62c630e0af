#pragma once
// The fuzzer's bytes as a file the readers can open by name. The file lives in memory (memfd) and
// is rewritten in place for every input, so a run spends its time in the reader, not on a disk.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/MemoryFile.h"

namespace tesmar::fuzz {

class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : file_(name) {
    if (!file_.isOpen()) std::abort();
  }
  // Replaces the content with data; the path then reads exactly those bytes.
  const std::string& Hold(const std::uint8_t* data, std::size_t size) {
    if (!file_.Hold(data, size)) std::abort();
    return file_.path();
  }

 private:
  tesmar::MemoryFile file_;
};

// The reading pass of a reader, as open-signal runs it after the counting pass: count slots and
// one guard past them (a write beyond the counted ones changes it, which ASan alone would not
// see inside the allocation). read(values, count) fills values[1..count]; every value it leaves
// after a successful pass must be finite.
template <typename Read>
void CheckReadingPass(int count, Read read) {
  if (count <= 0) return;
  const std::size_t n = static_cast<std::size_t>(count);
  std::vector<float> slots(n + 2, 0.5f);
  const bool ok = read(slots.data(), count);
  if (slots[n + 1] != 0.5f) std::abort();
  if (ok)
    for (std::size_t k = 1; k <= n; ++k)
      if (!std::isfinite(slots[k])) std::abort();
}

}  // namespace tesmar::fuzz
