#pragma once
// A picture as the 24-bit bottom-up raster that BMP files are written from.

#include <QImage>

#include "engine/plot/Raster.h"

namespace tesmar::ui {

Raster PictureRaster(const QImage& picture);

}  // namespace tesmar::ui
