#pragma once
// Save Chart and Print Chart of the analysis windows: the chart as a 24-bit BMP at its on-screen
// size and zoom, and the chart on one printed page.

#include <QPrinter>
#include <QString>
#include <functional>

#include "engine/platform/Platform.h"

namespace tesmar::ui {

class ChartView;

inline const QString kChartSavedText =
    "The chart has been saved. You can edit it in any image viewer that supports .bmp format, "
    "such as MS Paint.";

// Asks for a file name and writes the chart there; the confirmation box (caption "Chart Saved")
// follows a written file, an error box a failed one. False when nothing was written.
bool SaveChartAsBitmap(ChartView& chart, Platform& platform, const QString& dialogTitle,
                       const QString& defaultName, const QString& confirmation = kChartSavedText);

// Shows the print dialog (the standard one when `dialog` is empty; tests pass one that prints
// to PDF) and prints the chart laid out at twice its on-screen size, scaled onto the page
// inside the margins. False when cancelled or when the printer could not be started.
bool PrintChartPage(ChartView& chart, Platform& platform,
                    const std::function<bool(QPrinter&)>& dialog = {});

}  // namespace tesmar::ui
