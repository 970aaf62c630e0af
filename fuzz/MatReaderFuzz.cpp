// MATLAB files through matio.

#include "ImportPasses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tesmar::fuzz::RunImport(data, size, tesmar::input::MakeMatlabReader);
}
