// The colour-map reader on any bytes, with every number of colours the window offers.

#include <cstdint>

#include "FuzzInput.h"
#include "engine/platform/Platform.h"
#include "engine/plot/ColorMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tesmar::fuzz::MemoryFile file("map");
  // The first byte picks the number of colours (2..255), the rest is the file.
  const int colors = size > 0 ? 2 + data[0] % 254 : 255;
  const std::string& path = size > 0 ? file.Hold(data + 1, size - 1) : file.Hold(data, 0);
  tesmar::SilentPlatform quiet;
  tesmar::ColorTable table{};
  tesmar::LoadColorMap(path, colors, table, quiet);
  return 0;
}
