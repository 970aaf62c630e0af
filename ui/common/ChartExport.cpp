#include "ui/common/ChartExport.h"

#include <QPrintDialog>
#include <algorithm>

#include "engine/platform/FileWrite.h"
#include "engine/plot/Raster.h"
#include "render/ImageRaster.h"
#include "ui/common/ChartView.h"

namespace tesmar::ui {

bool SaveChartAsBitmap(ChartView& chart, Platform& platform, const QString& dialogTitle,
                       const QString& defaultName, const QString& confirmation) {
  FileDialogSpec spec;
  spec.title = dialogTitle.toStdString();
  spec.filters = {{"Chart files (.bmp)", {"*.bmp"}}};
  spec.initialName = defaultName.toStdString();
  spec.defaultSuffix = "bmp";
  const auto path = platform.ChooseSaveFile(spec);
  if (!path) return false;

  platform.SetCursor(CursorKind::Hourglass);
  platform.ProcessPendingMessages();  // the dialog's area repaints before the work starts
  std::string reason;
  const bool written = WriteBmp(render::PictureRaster(chart.render()), *path, &reason);
  platform.ProcessPendingMessages();
  platform.SetCursor(CursorKind::Default);
  if (!written) {
    platform.ShowMessage(MessageKind::Error, CouldntWriteFileText(*path, reason), "Tesmar");
    return false;
  }
  platform.ShowMessage(MessageKind::Information, confirmation.toStdString(), "Chart Saved");
  return true;
}

bool PrintChartPage(ChartView& chart, Platform& platform,
                    const std::function<bool(QPrinter&)>& dialog) {
  QPrinter printer(QPrinter::HighResolution);
  const bool accepted =
      dialog ? dialog(printer) : QPrintDialog(&printer, chart.window()).exec() == QDialog::Accepted;
  if (!accepted) return false;

  platform.SetCursor(CursorKind::Hourglass);
  platform.ProcessPendingMessages();
  printer.setDocName("Tesmar");
  // At the screen's resolution fonts, pens and layout keep the proportions the window shows;
  // the page's vector output is not coarsened by it.
  printer.setResolution(chart.logicalDpiX());
  QCPPainter painter;
  if (!painter.begin(&printer)) {
    platform.SetCursor(CursorKind::Default);
    platform.ShowMessage(MessageKind::Error, "Couldn't start the print job.", "Tesmar");
    return false;
  }
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNoCaching);

  // The chart at twice its on-screen size, scaled to the page width inside margins of a
  // twelfth of the shorter page side, or to the page height if it would not fit.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const int w = std::max(1, 2 * chart.width()), h = std::max(1, 2 * chart.height());
  const double margin = std::min(page.width(), page.height()) / 12.0;
  const double scale = std::min((page.width() - 2 * margin) / w, (page.height() - 2 * margin) / h);
  painter.translate((page.width() - scale * w) / 2, margin);
  painter.scale(scale, scale);
  chart.renderTo(&painter, w, h);
  painter.end();

  platform.ProcessPendingMessages();
  platform.SetCursor(CursorKind::Default);
  platform.ShowMessage(MessageKind::Information, "The chart has been sent to printer.",
                       "Printing Chart");
  return true;
}

}  // namespace tesmar::ui
