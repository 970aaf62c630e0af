// Both passes of the text readers, numeric and alphanumeric, as the open-signal command runs
// them: count, then read into that many slots.

#include "FuzzInput.h"
#include "engine/input/TextReader.h"
#include "engine/platform/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tesmar::fuzz::MemoryFile file("text");
  const std::string& path = file.Hold(data, size);
  tesmar::SilentPlatform quiet;
  bool alphanumeric = false;
  const int count = tesmar::input::CountTextRecords(path, alphanumeric, quiet);
  tesmar::fuzz::CheckReadingPass(count, [&](float* values, int n) {
    return alphanumeric ? tesmar::input::ReadAlphanumericRecords(path, values, n, quiet)
                        : tesmar::input::ReadTextRecords(path, values, n, quiet);
  });
  return 0;
}
