// NumPy arrays: the header's dictionary, shapes, byte orders and a cut data part.

#include "ImportPasses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tesmar::fuzz::RunImport(data, size, tesmar::input::MakeNpyReader);
}
