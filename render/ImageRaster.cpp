/*
 * Converts between a QImage and a Raster by flipping rows: picture row y is raster row height − 1
 * − y, so raster row 0 is the picture's bottom line. Red, green and blue are copied byte by byte
 * both ways.
 */
#include "render/ImageRaster.h"

namespace tesmar::render {

Raster PictureRaster(const QImage& picture) {
  // Converting first lets any input format be read as three bytes per pixel.
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  Raster raster(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar* src = rgb.constScanLine(y);
    for (int x = 0; x < rgb.width(); ++x)
      raster.Set(x, rgb.height() - 1 - y, {src[3 * x], src[3 * x + 1], src[3 * x + 2]});
  }
  return raster;
}

QImage RasterImage(const Raster& raster) {
  QImage image(raster.width(), raster.height(), QImage::Format_RGB888);
  for (int y = 0; y < image.height(); ++y) {
    uchar* dst = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      const Rgb c = raster.Get(x, raster.height() - 1 - y);
      dst[3 * x] = c.r;
      dst[3 * x + 1] = c.g;
      dst[3 * x + 2] = c.b;
    }
  }
  return image;
}

}  // namespace tesmar::render
