#pragma once
// The plot panel of the main window (517 x 485): the plot raster in its sunken black frame, the
// forty axis controls and the rubber band of the zoom gestures. Saved and printed pictures are
// composed from the same geometry by render/PlotPicture.

#include <QImage>
#include <QLabel>
#include <QWidget>
#include <array>

#include "engine/plot/AxisLabels.h"
#include "engine/plot/Raster.h"
#include "render/PlotPicture.h"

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
  static constexpr int kWidth = render::panel::kWidth;
  static constexpr int kHeight = render::panel::kHeight;

  explicit PlotPanel(QWidget* parent);

  PlotImage* image() const { return image_; }

  // Places, relabels and shows or hides the forty axis controls.
  void DisplayDynamicLabels(const plot::AxisScale& scale);
  void ClearDynamicLabels();
  // The scales last displayed, for pictures of the plot.
  const plot::AxisScale& scale() const { return scale_; }

  QLabel* hLabel(int k) const { return hLabels_[static_cast<std::size_t>(k)]; }
  QLabel* vLabel(int k) const { return vLabels_[static_cast<std::size_t>(k)]; }
  QWidget* hTick(int k) const { return hTicks_[static_cast<std::size_t>(k)]; }
  QWidget* vTick(int k) const { return vTicks_[static_cast<std::size_t>(k)]; }

 private:
  PlotImage* image_;
  std::array<QWidget*, 10> hTicks_{}, vTicks_{};
  std::array<QLabel*, 10> hLabels_{}, vLabels_{};
  plot::AxisScale scale_;
};

}  // namespace tesmar::ui
