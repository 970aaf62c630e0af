#pragma once
// The saved picture of a recurrence plot (519 x 486: plot, frame, scales, colour bar, range
// texts) composed without a main window, for the batch command line.

#include <QImage>
#include <QString>

#include "engine/plot/ColorMap.h"
#include "engine/plot/PlotParameters.h"
#include "engine/plot/Raster.h"

namespace tesmar::ui {

// Needs a QApplication (the offscreen platform will do).
QImage RenderPlotPicture(const Raster& raster, const PlotParameters& params,
                         const ColorTable& table, const QString& minText, const QString& maxText);

}  // namespace tesmar::ui
