#pragma once
// The plot panel of the main window (517 x 485): the plot raster in its sunken black frame, the
// forty axis controls, the rubber band of the zoom gestures, and the items that only saved and
// printed pictures show (vertical colour bar, smallest and largest distance, title).

#include <QImage>
#include <QLabel>
#include <QWidget>
#include <array>

#include "engine/plot/AxisLabels.h"
#include "engine/plot/ColorMap.h"
#include "ui/common/ImageRaster.h"
#include "engine/plot/Raster.h"

namespace tesmar::ui {

// The 423 x 423 image control: paints the raster and the rubber band, reports the mouse.
class PlotImage : public QWidget {
  Q_OBJECT
 public:
  explicit PlotImage(QWidget* parent);
  void setRaster(const Raster& raster);  // copies the pixels
  const QImage& image() const { return image_; }
  void showBand(const QRect& band);
  void hideBand();
  bool bandVisible() const { return bandVisible_; }
  QRect band() const { return band_; }

 signals:
  void pressed(QMouseEvent* event);
  void moved(QMouseEvent* event);
  void released(QMouseEvent* event);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override { emit pressed(e); }
  void mouseMoveEvent(QMouseEvent* e) override { emit moved(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { emit released(e); }

 private:
  QImage image_;
  QRect band_;
  bool bandVisible_ = false;
};

class PlotPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 517;
  static constexpr int kHeight = 485;

  explicit PlotPanel(QWidget* parent);

  PlotImage* image() const { return image_; }

  // Places, relabels and shows or hides the forty axis controls.
  void DisplayDynamicLabels(const plot::AxisScale& scale);
  void ClearDynamicLabels();

  // The 519 x 486 picture of the panel with the vertical colour bar and the smallest and largest
  // distance beside it; the title is shown when not empty (printing).
  QImage ComposePicture(const ColorTable& table, int colorCount, const QString& minText,
                        const QString& maxText, const QString& title);

  QLabel* hLabel(int k) const { return hLabels_[static_cast<std::size_t>(k)]; }
  QLabel* vLabel(int k) const { return vLabels_[static_cast<std::size_t>(k)]; }
  QWidget* hTick(int k) const { return hTicks_[static_cast<std::size_t>(k)]; }
  QWidget* vTick(int k) const { return vTicks_[static_cast<std::size_t>(k)]; }

 private:
  void DisplayColorMap2(const ColorTable& table, int colorCount);

  PlotImage* image_;
  std::array<QWidget*, 10> hTicks_{}, vTicks_{};
  std::array<QLabel*, 10> hLabels_{}, vLabels_{};
  QLabel* imageMap_;  // the vertical colour bar of pictures
  QLabel* lciMin_;
  QLabel* lciMax_;
  QLabel* title_;
};

// Fonts of the plot panel: axis labels and the small range texts of pictures.
QFont AxisFont(bool bold);

}  // namespace tesmar::ui
