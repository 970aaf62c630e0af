#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/plot/Raster.h"

namespace tesmar {
namespace {

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8;
}

TEST(BmpTest, HeaderAndFileSize) {
  struct Case {
    int width, height, stride;
    std::uint32_t fileSize;
  };
  const std::vector<Case> cases = {
      {423, 423, 1272, 538110},  // the plot
      {519, 486, 1560, 758214},  // the saved picture
      {1, 1, 4, 58},
      {4, 2, 12, 78},  // already a multiple of 4: no padding
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Raster raster(c.width, c.height);
    EXPECT_EQ(raster.stride(), c.stride);
    const std::vector<std::uint8_t> b = EncodeBmp(raster);
    ASSERT_EQ(b.size(), c.fileSize);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), c.fileSize);
    EXPECT_EQ(U32(b, 6), 0u);    // reserved
    EXPECT_EQ(U32(b, 10), 54u);  // pixels right after the two headers
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(U32(b, 18), static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(U32(b, 22), static_cast<std::uint32_t>(c.height));  // positive: bottom-up
    EXPECT_EQ(U16(b, 26), 1u);
    EXPECT_EQ(U16(b, 28), 24u);
    EXPECT_EQ(U32(b, 30), 0u);  // no compression
    const std::uint32_t imageSize = U32(b, 34);
    EXPECT_TRUE(imageSize == 0 || imageSize == c.fileSize - 54) << imageSize;
    EXPECT_EQ(U32(b, 46), 0u);  // no palette
  }
}

// Row 0 is the bottom of the picture and comes first; pixels are blue, green, red; the row
// padding stays zero even after a fill.
TEST(BmpTest, PixelLayout) {
  Raster raster(3, 2);
  raster.Fill({10, 20, 30});
  raster.Set(0, 0, {1, 2, 3});
  raster.Set(2, 1, {4, 5, 6});
  EXPECT_EQ(raster.Get(0, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(raster.Get(1, 0), (Rgb{10, 20, 30}));
  EXPECT_EQ(raster.Get(2, 1), (Rgb{4, 5, 6}));

  const std::vector<std::uint8_t> b = EncodeBmp(raster);
  const std::vector<std::uint8_t> pixels(b.begin() + 54, b.end());
  const std::vector<std::uint8_t> expected = {
      3,  2,  1,  30, 20, 10, 30, 20, 10, 0, 0, 0,  // row 0 (bottom)
      30, 20, 10, 30, 20, 10, 6,  5,  4,  0, 0, 0,  // row 1 (top)
  };
  EXPECT_EQ(pixels, expected);
}

TEST(BmpTest, WriteBmpWritesTheEncodedFile) {
  Raster raster(5, 3);
  raster.Set(4, 2, {200, 100, 50});
  testing::TempDir dir;
  const std::string path = (dir.path() / "plot.bmp").string();
  ASSERT_TRUE(WriteBmp(raster, path));
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(written, EncodeBmp(raster));

  EXPECT_FALSE(WriteBmp(raster, (dir.path() / "missing" / "plot.bmp").string()));
}

}  // namespace
}  // namespace tesmar
