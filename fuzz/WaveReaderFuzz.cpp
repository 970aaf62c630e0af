// Both passes of the WAV reader, as the open-signal command runs them.

#include "FuzzInput.h"
#include "engine/input/WaveReader.h"
#include "engine/platform/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tesmar::fuzz::MemoryFile file("wave");
  const std::string& path = file.Hold(data, size);
  tesmar::SilentPlatform quiet;
  const int count = tesmar::input::CountWaveSamples(path, quiet);
  tesmar::fuzz::CheckReadingPass(count, [&](float* values, int n) {
    return tesmar::input::ReadWaveSamples(path, values, n, quiet);
  });
  return 0;
}
