/*
 * Composes the saved plot picture without a main window. It builds a PlotPanel with no parent,
 * loads the raster and the axis scale computed from the view's start and size, and composes the
 * picture with an empty title.
 */
#include "ui/app/PlotPicture.h"

#include "ui/app/PlotPanel.h"
#include "engine/plot/AxisLabels.h"

namespace tesmar::ui {

QImage RenderPlotPicture(const Raster& raster, const PlotParameters& p, const ColorTable& table,
                         const QString& minText, const QString& maxText) {
  PlotPanel panel(nullptr);
  panel.image()->setRaster(raster);
  panel.DisplayDynamicLabels(plot::ComputeAxisScale(p.xStart, p.yStart, p.size));
  return panel.ComposePicture(table, p.colorCount, minText, maxText, {});
}

}  // namespace tesmar::ui
