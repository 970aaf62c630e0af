/*
 * Copies a picture, converted to 24-bit RGB, into a Raster with its rows reversed: image row 0
 * becomes raster row height - 1.
 */
#include "ui/common/ImageRaster.h"

namespace tesmar::ui {

Raster PictureRaster(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  Raster raster(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar* src = rgb.constScanLine(y);
    for (int x = 0; x < rgb.width(); ++x)
      raster.Set(x, rgb.height() - 1 - y, {src[3 * x], src[3 * x + 1], src[3 * x + 2]});
  }
  return raster;
}

}  // namespace tesmar::ui
