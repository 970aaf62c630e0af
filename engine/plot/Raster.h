#pragma once
// A 24-bit bottom-up device-independent raster: rows padded to a multiple of 4 bytes, each pixel
// blue, green, red, row 0 at the bottom of the picture.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/plot/ColorMap.h"

namespace tesmar {

class Raster {
 public:
  Raster(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }  // bytes per row
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t byteCount() const { return bytes_.size(); }

  // x from the left, row from the bottom.
  void Set(int x, int row, Rgb c) {
    std::uint8_t* p = bytes_.data() + static_cast<std::size_t>(row) * stride_ + 3 * x;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
  }
  Rgb Get(int x, int row) const {
    const std::uint8_t* p = bytes_.data() + static_cast<std::size_t>(row) * stride_ + 3 * x;
    return {p[2], p[1], p[0]};
  }
  void Fill(Rgb c);

 private:
  int width_, height_, stride_;
  std::vector<std::uint8_t> bytes_;
};

// The whole BMP file (file header, 40-byte info header, pixel rows) of a raster.
std::vector<std::uint8_t> EncodeBmp(const Raster& raster);
// Writes it whole or not at all; false when the file cannot be written, with the system's reason
// in *reason when given.
bool WriteBmp(const Raster& raster, const std::string& path, std::string* reason = nullptr);

}  // namespace tesmar
