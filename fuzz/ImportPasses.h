#pragma once
// Both passes of an import reader on the fuzzer's bytes: the first byte chooses the options
// (column, separator, header, decimal comma, missing cells, channel), the rest is the file. A
// count too large for a fuzzing run's memory is not read.

#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "engine/input/Import.h"

namespace tesmar::fuzz {

template <typename Make>
int RunImport(const std::uint8_t* data, std::size_t size, Make make) {
  if (size == 0) return 0;
  static MemoryFile file("import");
  const std::uint8_t choice = data[0];
  const std::string& path = file.Hold(data + 1, size - 1);
  input::ImportOptions o;
  o.skipMissing = choice & 1;
  o.decimalComma = choice & 2;
  o.separator = "\0,\t;"[(choice >> 2) & 3];
  o.column = std::to_string(1 + ((choice >> 4) & 3));
  o.skipRows = (choice & 64) ? 1 : -1;
  o.channel = (choice & 128) ? 1 : 0;
  try {
    auto reader = make(path, o);
    const std::int64_t count = reader->Count();
    if (count < 0) std::abort();
    if (count == 0 || count > (1 << 22)) return 0;
    // One guard past the counted values: a pass that writes more changes it.
    std::vector<float> values(static_cast<std::size_t>(count) + 1, 0.5f);
    reader->Read(values.data(), count);
    if (values.back() != 0.5f) std::abort();
    for (std::int64_t k = 0; k < count; ++k)
      if (!std::isfinite(values[static_cast<std::size_t>(k)])) std::abort();
  } catch (const input::ImportError&) {
  }
  return 0;
}

}  // namespace tesmar::fuzz
