// Sound files through libsndfile: every format it recognises in the bytes.

#include "ImportPasses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tesmar::fuzz::RunImport(data, size, tesmar::input::MakeSoundReader);
}
