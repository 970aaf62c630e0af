/*
 * Holds a 24-bit pixel buffer whose rows are padded to multiples of 4 bytes, and encodes it as an
 * uncompressed BMP written atomically to a file.
 */
#include "engine/plot/Raster.h"

#include <cstdio>

#include "engine/platform/FileWrite.h"

namespace tesmar {

// Rows are padded to 4 bytes. For example, width 423 needs 1269 bytes per row, so stride is 1272.
Raster::Raster(int width, int height)
    : width_(width),
      height_(height),
      stride_((width * 3 + 3) / 4 * 4),
      bytes_(static_cast<std::size_t>(stride_) * height, 0) {}

void Raster::Fill(Rgb c) {
  for (int row = 0; row < height_; ++row)
    for (int x = 0; x < width_; ++x) Set(x, row, c);
}

namespace {

// Fields are written little-endian, as BMP headers require.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const Raster& raster) {
  // A 14-byte file header followed by a 40-byte info header. The pixel rows follow directly, with
  // no palette.
  constexpr std::uint32_t kHeaders = 14 + 40;
  const auto pixels = static_cast<std::uint32_t>(raster.byteCount());
  std::vector<std::uint8_t> out;
  out.reserve(kHeaders + pixels);
  out.push_back('B');
  out.push_back('M');
  Put32(out, kHeaders + pixels);
  Put32(out, 0);
  // The pixel data starts right after the two headers.
  Put32(out, kHeaders);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(raster.width()));
  Put32(out, static_cast<std::uint32_t>(raster.height()));  // positive: bottom-up
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // no compression
  Put32(out, pixels);
  // Resolution and palette counts are left at 0.
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  out.insert(out.end(), raster.data(), raster.data() + raster.byteCount());
  return out;
}

bool WriteBmp(const Raster& raster, const std::string& path, std::string* reason) {
  const auto bytes = EncodeBmp(raster);
  const auto failure = WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // The failure reason is written only when the caller passed somewhere to put it.
  if (failure && reason) *reason = failure->reason;
  return !failure;
}

}  // namespace tesmar
