#pragma once
// Pictures and the 24-bit bottom-up rasters that BMP files are written from, both ways.

#include <QImage>

#include "engine/plot/Raster.h"

namespace tesmar::render {

Raster PictureRaster(const QImage& picture);
// Top-down red-green-blue, the form QPainter draws on.
QImage RasterImage(const Raster& raster);

}  // namespace tesmar::render
