// Saving, printing and the full-screen view of the plot.

#include <QPainter>
#include <QPrintDialog>

#include "engine/platform/FileWrite.h"
#include "render/ImageRaster.h"
#include "ui/app/PrintLayout.h"
#include "ui/app/TFormFullScreen.h"
#include "ui/app/TFormRecurrencePlot.h"

namespace tesmar::ui {

// Collects the on-screen raster, the axis scale last displayed, the colour table and count, and
// the range texts, then lets render compose them. Saving passes an empty title and printing passes
// the window title.
QImage TFormRecurrencePlot::ComposePicture(const QString& title) const {
  render::PlotPicture picture;
  picture.plot = plotPanel_->image()->image();
  picture.scale = plotPanel_->scale();
  picture.table = table_;
  picture.colorCount = params_.colorCount;
  picture.minText = lcMin_->text();
  picture.maxText = lcMax_->text();
  picture.title = title;
  return render::ComposePlotPicture(picture);
}

// Nothing happens without a signal. The movie is held while the dialog is open, and each exit
// below releases the hold.
void TFormRecurrencePlot::BitSaveClick() {
  if (signal_.empty()) return;
  FileDialogSpec spec;
  spec.title = "Save Recurrence Plot Image";
  spec.filters = {{".bmp files", {"*.bmp"}}};
  spec.initialName = "RecurrencePlotImage";
  spec.defaultSuffix = "bmp";
  HoldMovie(true);
  const auto path = platform_.ChooseSaveFile(spec);
  if (!path) return HoldMovie(false);
  platform_.SetCursor(CursorKind::Hourglass);
  // Pending events are handled after the hourglass is set, so the closed dialog's area repaints
  // before the write blocks.
  platform_.ProcessPendingMessages();
  std::string reason;
  // On failure, reason receives the cause, which the error message then shows.
  const bool written = WriteBmp(render::PictureRaster(ComposePicture({})), *path, &reason);
  platform_.SetCursor(CursorKind::Default);
  if (!written) {
    platform_.ShowMessage(MessageKind::Error, CouldntWriteFileText(*path, reason), "Tesmar");
    return HoldMovie(false);
  }
  platform_.ShowMessage(MessageKind::Information,
                        "Recurrence plot has been saved.\nYou can edit it in any image viewer "
                        "that\nsupports .bmp format, such as MS Paint.",
                        "File Saved");
  HoldMovie(false);
}

void TFormRecurrencePlot::BitPrintClick() {
  if (signal_.empty()) return;
  // A playing movie waits for the printer, and the frame printed is the one on screen.
  HoldMovie(true);
  // The destructor releases the hold on every return below, including a cancelled dialog and a
  // failed start.
  struct Resume {
    TFormRecurrencePlot* w;
    ~Resume() { w->HoldMovie(false); }
  } resume{this};
  QPrinter printer(QPrinter::HighResolution);
  // When the printDialog hook is set, it replaces the modal print dialog.
  const bool accepted =
      printDialog ? printDialog(printer) : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
  if (!accepted) return;
  printer.setDocName("Tesmar");
  QPainter painter;
  if (!painter.begin(&printer)) {
    platform_.ShowMessage(MessageKind::Error, "Couldn't start the print job.", "Tesmar");
    return;
  }
  // The page's paintable area is measured in device pixels at the printer's resolution. A 4800 x
  // 6600 area gives a margin of 80, a width of 4640 and a height of 4347.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const PrintLayout layout = ComputePrintLayout(page.width(), page.height());
  platform_.ProcessPendingMessages();
  painter.drawImage(QRect(layout.margin, layout.margin, layout.width, layout.height),
                    ComposePicture(windowTitle()));
  painter.end();
  platform_.ShowMessage(MessageKind::Information, "Recurrence plot has been sent to printer.",
                        "Print Recurrence Plot");
}

void TFormRecurrencePlot::SpeedFullClick() {
  // The full-screen form must exist and a signal must be loaded. The form shows the current image
  // while the movie is held.
  if (!fullScreen_ || signal_.empty()) return;
  HoldMovie(true);
  fullScreen_->setImage(plotPanel_->image()->image());
  fullScreen_->exec();
  HoldMovie(false);
}

}  // namespace tesmar::ui
