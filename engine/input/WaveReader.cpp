#include "engine/input/WaveReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "engine/platform/FileWrite.h"

namespace tesmar::input {
namespace {

constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
// The sub-format GUID of WAVE_FORMAT_EXTENSIBLE after its first four bytes (the format code).
constexpr unsigned char kGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                         0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// No real file has more than a few dozen chunks; a file made of millions of empty ones would
// otherwise keep the walk busy for minutes.
constexpr int kMostChunks = 100000;
// Only the first 40 bytes of "fmt " mean anything to us; a huge one is not loaded whole.
constexpr std::uint64_t kFormatBytesKept = 64;

std::uint16_t U16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t U32(const unsigned char* p) {
  return U16(p) | static_cast<std::uint32_t>(U16(p + 2)) << 16;
}

void Error(Platform& platform, const char* text, const char* caption) {
  platform.ShowMessage(MessageKind::Error, text, caption);
}

enum class Encoding { Unsupported, Unsigned8, Signed16, Signed24, Signed32, Float32 };

struct SampleFormat {
  std::uint16_t tag = 0;  // the extensible's sub-format code when it has a known one
  int channels = 0;
  int bits = 0;
  int bytes = 0;             // container bytes per sample
  int shift = 0;             // container bits below the extensible's valid bits
  std::uint64_t stride = 0;  // bytes per frame: the block alignment, never less than the samples
  Encoding encoding = Encoding::Unsupported;
};

SampleFormat Describe(const std::vector<unsigned char>& fmt, std::uint64_t chunkSize) {
  SampleFormat f;
  f.tag = U16(&fmt[0]);
  f.channels = U16(&fmt[2]);
  const int blockAlign = U16(&fmt[12]);
  const int bits = U16(&fmt[14]);
  f.bits = bits;
  f.bytes = bits / 8;
  if (f.tag == kExtensible && chunkSize >= 40 && U16(&fmt[16]) >= 22 && U16(&fmt[26]) == 0 &&
      std::memcmp(&fmt[28], kGuidTail, sizeof kGuidTail) == 0) {
    f.tag = U16(&fmt[24]);
    const int valid = U16(&fmt[18]);
    if (f.tag == kPcm && bits > 8 && valid > 0 && valid < bits) f.shift = bits - valid;
  }
  f.stride = std::max<std::uint64_t>(blockAlign, std::uint64_t(f.channels) * f.bytes);
  if (f.channels == 0 || bits % 8 != 0) return f;
  if (f.tag == kPcm) {
    if (bits == 8) f.encoding = Encoding::Unsigned8;
    if (bits == 16) f.encoding = Encoding::Signed16;
    if (bits == 24) f.encoding = Encoding::Signed24;
    if (bits == 32) f.encoding = Encoding::Signed32;
  } else if (f.tag == kFloat && bits == 32) {
    f.encoding = Encoding::Float32;
  }
  return f;
}

// What the chunk walk found. Closing the file is the destructor's job.
struct WaveInfo {
  std::FILE* file = nullptr;
  std::uint64_t dataOffset = 0, dataSize = 0;
  std::int64_t sampleCount = -1;      // -1 while not known
  std::vector<unsigned char> format;  // zero-filled beyond the chunk
  std::uint64_t formatSize = 0;
  std::uint64_t missing = 0;  // bytes of "data" cut off by the end of the file
  SampleFormat sample;
  ~WaveInfo() {
    if (file) std::fclose(file);
  }
};

bool ReadAt(std::FILE* f, std::uint64_t offset, void* into, std::size_t size) {
  return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
         std::fread(into, 1, size, f) == size;
}

bool Is(const unsigned char* id, const char* name) {
  return std::memcmp(id, name, 4) == 0;
}

bool WaveFileOpen(WaveInfo& info, const std::string& path, Platform& platform) {
  info.file = std::fopen(path.c_str(), "rb");
  if (!info.file || std::fseek(info.file, 0, SEEK_END) != 0) {
    Error(platform, "Internal Error, couln't open .wav file.", "Internal Error.");
    return false;
  }
  const long end = std::ftell(info.file);
  const std::uint64_t fileSize = end < 0 ? 0 : static_cast<std::uint64_t>(end);

  // The RIFF chunk of form "WAVE", wherever it is among the file's top-level chunks.
  unsigned char head[12];
  std::uint64_t pos = 0;
  bool found = false;
  for (int chunks = 0; pos + 12 <= fileSize && chunks < kMostChunks; ++chunks) {
    if (!ReadAt(info.file, pos, head, 12)) break;
    if (Is(head, "RIFF") && Is(head + 8, "WAVE")) {
      found = true;
      break;
    }
    const std::uint64_t size = U32(head + 4);
    pos += 8 + size + (size & 1);
  }
  if (!found) {
    Error(platform, "Incorrect WAVE file structure.", "Incorrect structure.");
    return false;
  }

  // A RIFF size past the end of the file is common in cut files; what counts is that no chunk
  // we use runs past either end.
  const std::uint64_t riffEnd = pos + 8 + U32(head + 4);
  const std::uint64_t limit = std::min(riffEnd, fileSize);
  bool haveFormat = false;
  int chunks = 0;
  for (pos += 12; pos + 8 <= limit; ++chunks) {
    unsigned char chunk[8];
    const std::uint64_t size = ReadAt(info.file, pos, chunk, 8) ? U32(chunk + 4) : limit;
    const std::uint64_t contents = pos + 8;
    // A file cut off in its sound data (the chunk fits its RIFF parent, not the file) keeps the
    // samples before the cut.
    if (Is(chunk, "data") && info.dataSize == 0 && contents + size > fileSize &&
        contents + size <= riffEnd) {
      info.dataSize = fileSize - contents;
      info.dataOffset = contents;
      info.missing = contents + size - fileSize;
      break;
    }
    if (contents + size > limit || chunks == kMostChunks) {
      Error(platform, "Bad .wav file.", "Error.");
      return false;
    }
    if (Is(chunk, "fmt ") && !haveFormat) {
      const std::uint64_t kept = std::min(size, kFormatBytesKept);
      info.format.assign(std::max<std::uint64_t>(kept, 40), 0);
      if (!ReadAt(info.file, contents, info.format.data(), kept)) {
        Error(platform, "Incorrect .wav file structure.", "Error.");
        return false;
      }
      info.formatSize = size;
      haveFormat = true;
    } else if (Is(chunk, "data") && info.dataSize == 0) {
      info.dataSize = size;
      info.dataOffset = contents;
    } else if (Is(chunk, "fact") && info.sampleCount == -1 && size >= 4) {
      unsigned char count[4];
      if (ReadAt(info.file, contents, count, 4) && U32(count) != 0xFFFFFFFFu)
        info.sampleCount = U32(count);
    }
    pos = contents + size + (size & 1);
  }
  if (!haveFormat) {
    Error(platform, "Incorrect .wav file structure.", "Error.");
    return false;
  }
  info.sample = Describe(info.format, info.formatSize);
  const bool uncompressed = info.sample.tag == kPcm || info.sample.tag == kFloat;
  if (info.sample.channels == 0 ||
      (info.sampleCount == -1 && (!uncompressed || info.sample.stride == 0))) {
    Error(platform, "Incorrect .wav file structure.", "Error.");
    return false;
  }
  // Never more frames than the "data" chunk holds, whatever "fact" says.
  const std::uint64_t held = info.sample.stride == 0 ? 0 : info.dataSize / info.sample.stride;
  info.sampleCount =
      info.sampleCount == -1
          ? static_cast<std::int64_t>(held)
          : std::min<std::int64_t>(info.sampleCount, static_cast<std::int64_t>(held));
  info.sampleCount = std::min<std::int64_t>(info.sampleCount, INT_MAX - 1);
  return true;
}

const char* const kCompressed = "This WAV file is of a compressed format. Tesmar can't read it.";

// Why a file's samples cannot be decoded: an uncompressed one has a sample size we do not read.
void RefuseEncoding(const SampleFormat& f, Platform& platform) {
  if (f.tag != kPcm && f.tag != kFloat) return Error(platform, kCompressed, "Error.");
  platform.ShowMessage(MessageKind::Error,
                       "The samples of this WAV file are " + std::to_string(f.bits) +
                           " bits in size, which Tesmar does not support. Tesmar reads PCM "
                           "samples of 8, 16, 24 or 32 bits and floating-point samples of 32 "
                           "bits.",
                       "Error.");
}

// Writes frames of the block into out, the last channel of each; false on a sample that is not
// a finite number.
bool Decode(const SampleFormat& f, const unsigned char* block, std::size_t frames, float* out) {
  const unsigned char* p = block + std::size_t(f.channels - 1) * f.bytes;
  const std::size_t s = f.stride;
  switch (f.encoding) {
    case Encoding::Unsigned8:
      for (std::size_t n = 0; n < frames; ++n) out[n] = p[n * s];
      break;
    case Encoding::Signed16:
      for (std::size_t n = 0; n < frames; ++n)
        out[n] = static_cast<float>(static_cast<std::int16_t>(U16(p + n * s)) >> f.shift);
      break;
    case Encoding::Signed24:
      for (std::size_t n = 0; n < frames; ++n) {
        const unsigned char* q = p + n * s;
        const auto raw = static_cast<std::int32_t>(static_cast<std::uint32_t>(q[0]) << 8 |
                                                   static_cast<std::uint32_t>(q[1]) << 16 |
                                                   static_cast<std::uint32_t>(q[2]) << 24);
        out[n] = static_cast<float>((raw >> 8) >> f.shift);
      }
      break;
    case Encoding::Signed32:
      for (std::size_t n = 0; n < frames; ++n)
        out[n] = static_cast<float>(static_cast<std::int32_t>(U32(p + n * s)) >> f.shift);
      break;
    case Encoding::Float32:
      for (std::size_t n = 0; n < frames; ++n) {
        std::memcpy(&out[n], p + n * s, 4);
        if (!std::isfinite(out[n])) return false;
      }
      break;
    case Encoding::Unsupported:
      break;
  }
  return true;
}

}  // namespace

int CountWaveSamples(const std::string& path, Platform& platform) {
  WaveInfo info;
  if (!WaveFileOpen(info, path, platform)) {
    Error(platform, "Couldn't open WAV file.", "Internal error.");
    return 0;
  }
  if (info.sample.encoding == Encoding::Unsupported) {
    RefuseEncoding(info.sample, platform);
    return 0;
  }
  if (info.missing > 0 && info.sampleCount > 0) {
    platform.ShowMessage(
        MessageKind::Warning,
        "This WAV file is cut short: " + std::to_string(info.missing) +
            (info.missing == 1 ? " byte of its sound data is" : " bytes of its sound data are") +
            " missing. Tesmar reads the " + std::to_string(info.sampleCount) +
            " whole samples that are there.",
        "Tesmar");
  }
  return static_cast<int>(info.sampleCount);
}

bool ReadWaveSamples(const std::string& path, float* values, int count, Platform& platform) {
  WaveInfo info;
  if (!WaveFileOpen(info, path, platform)) {
    Error(platform, "Internal Error: couldn't open .wav file.", "Internal error.");
    return false;
  }
  if (info.sample.encoding == Encoding::Unsupported) {
    RefuseEncoding(info.sample, platform);
    return false;
  }
  if (info.sampleCount == 0) {
    Error(platform, "This WAV file is empty.", "Error.");
    return false;
  }
  // A file that no longer holds the counted frames (it changed after counting) is a read error,
  // as is any short read: slots are never left without their sample.
  const std::uint64_t frames = static_cast<std::uint64_t>(std::max(count, 0));
  const std::uint64_t stride = info.sample.stride;
  // Blocks of about 1 MiB, or the whole data when it is smaller.
  const std::uint64_t blockFrames =
      std::max<std::uint64_t>(1, std::min(frames, (std::uint64_t(1) << 20) / stride));
  std::vector<unsigned char> block;
  try {
    block.resize(blockFrames * stride);
  } catch (const std::bad_alloc&) {
    Error(platform, "Not enough memory to read WAV file.", "Error.");
    return false;
  }
  bool ok = static_cast<std::uint64_t>(info.sampleCount) >= frames &&
            std::fseek(info.file, static_cast<long>(info.dataOffset), SEEK_SET) == 0;
  for (std::uint64_t done = 0; ok && done < frames;) {
    const std::uint64_t n = std::min(blockFrames, frames - done);
    if (std::fread(block.data(), 1, n * stride, info.file) != n * stride) {
      ok = false;
      break;
    }
    if (!Decode(info.sample, block.data(), n, values + 1 + done)) {
      Error(platform,
            "This WAV file holds a sample that is not a finite number. Tesmar can't read it.",
            "Error.");
      return false;
    }
    done += n;
  }
  if (!ok) {
    Error(platform, "Couldn't read WAV file.", "Error.");
    return false;
  }
  return true;
}

int SaveSeriesAsWave(const float* values, int count, int samplesPerSecond, const std::string& path,
                     Platform& platform) {
  const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
  std::vector<unsigned char> bytes;
  try {
    bytes.resize(46 + n);
  } catch (const std::bad_alloc&) {
    Error(platform, "Not enough memory", "Internal error.");
    return 0;
  }
  if (n > 0) {
    float min = values[1], max = values[1];
    for (std::size_t k = 1; k <= n; ++k) {
      if (values[k] > max)
        max = values[k];
      else if (values[k] < min)
        min = values[k];
    }
    const float range = max - min;
    // Values spread wider than a float can hold still scale, through the exact difference.
    const long double wide = std::isfinite(range) ? range : static_cast<long double>(max) - min;
    for (std::size_t k = 1; k <= n; ++k) {
      // A constant series has nothing to scale: it becomes the 8-bit midpoint, silence.
      bytes[45 + k] = range == 0 ? 128
                                 : static_cast<unsigned char>(static_cast<long long>(
                                       (static_cast<long double>(values[k]) - min) * 255 / wide));
    }
  }
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    bytes[at] = static_cast<unsigned char>(v);
    bytes[at + 1] = static_cast<unsigned char>(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  const auto rate = static_cast<std::uint32_t>(samplesPerSecond);
  std::memcpy(&bytes[0], "RIFF", 4);
  put32(4, static_cast<std::uint32_t>(38 + n));
  std::memcpy(&bytes[8], "WAVEfmt ", 8);
  put32(16, 18);
  put16(20, kPcm);
  put16(22, 1);
  put32(24, rate);
  put32(28, rate);
  put16(32, 1);
  put16(34, 8);
  put16(36, 0);
  std::memcpy(&bytes[38], "data", 4);
  put32(42, static_cast<std::uint32_t>(n));

  // Whole or not at all: a full disk must not leave a cut file that would play as something else.
  const auto failure = WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (failure && failure->stage == FileWriteFailure::Stage::Open) {
    Error(platform, "Internal error: couldn't create new .wav file.", "Internal error.");
    Error(platform, "Can't open WAV file for writing.", "Internal error.");
    return 0;
  }
  if (failure) {
    Error(platform, "Internal error: couldn't write the .wav file.", "Internal error.");
    return 0;
  }
  return 1;
}

}  // namespace tesmar::input
