// Both passes of the text readers, numeric and alphanumeric, as the open-signal command runs
// them: count, allocate that many slots, read. The reading pass must never store more values
// than were counted, and every value it stores must be finite.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "engine/input/TextReader.h"
#include "engine/platform/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tesmar::fuzz::MemoryFile file("text");
  const std::string& path = file.Hold(data, size);
  tesmar::SilentPlatform quiet;
  bool alphanumeric = false;
  const int count = tesmar::input::CountTextRecords(path, alphanumeric, quiet);
  if (count <= 0) return 0;
  // A guard slot past the counted ones shows a write beyond them.
  std::vector<float> slots(static_cast<std::size_t>(count) + 2, 0.5f);
  const bool read = alphanumeric
                        ? tesmar::input::ReadAlphanumericRecords(path, slots.data(), count, quiet)
                        : tesmar::input::ReadTextRecords(path, slots.data(), count, quiet);
  if (slots[static_cast<std::size_t>(count) + 1] != 0.5f) std::abort();
  if (read)
    for (int k = 1; k <= count; ++k)
      if (!std::isfinite(slots[static_cast<std::size_t>(k)])) std::abort();
  return 0;
}
