/*
 * Builds the plot panel's widgets. PlotImage keeps a 423 x 423 RGB image, paints it with an
 * inverting rubber band on top, and passes its mouse events on as signals. PlotPanel puts a sunken
 * black frame and the image at the render::panel positions, and creates ten hidden ticks and ten
 * hidden labels for each axis. DisplayDynamicLabels places, fills and shows those controls from an
 * AxisScale and keeps that scale for composing pictures. ClearDynamicLabels hides them all and
 * resets the kept scale.
 */
#include "ui/app/PlotPanel.h"

#include <QFrame>
#include <QPainter>

#include "render/ImageRaster.h"

namespace tesmar::ui {

namespace {

// A tick is a small black filled frame, hidden until a scale shows it.
QWidget* MakeTick(QWidget* parent) {
  auto* tick = new QFrame(parent);
  tick->setAutoFillBackground(true);
  QPalette pal = tick->palette();
  pal.setColor(QPalette::Window, Qt::black);
  tick->setPalette(pal);
  tick->hide();
  return tick;
}

QLabel* MakeLabel(QWidget* parent, Qt::Alignment align) {
  auto* label = new QLabel(parent);
  label->setFont(render::AxisFont(true));
  label->setAlignment(align);
  label->hide();
  return label;
}

}  // namespace

// The image starts black until the first raster arrives. Mouse tracking lets moves without a
// button reach the read-out. The image covers the whole fixed-size widget, so painting is opaque.
PlotImage::PlotImage(QWidget* parent) : QWidget(parent), image_(423, 423, QImage::Format_RGB888) {
  image_.fill(Qt::black);
  setFixedSize(423, 423);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotImage::setRaster(const Raster& raster) {
  image_ = render::RasterImage(raster);
  update();
}

void PlotImage::showBand(const QRect& band) {
  band_ = band;
  bandVisible_ = true;
  update();
}

void PlotImage::hideBand() {
  // Hiding an already hidden band triggers no repaint.
  if (!bandVisible_) return;
  bandVisible_ = false;
  update();
}

void PlotImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, image_);
  if (bandVisible_) {
    // An inverting outline shows on every colour of the plot.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // The top and bottom strips span the full width, and the side strips fit between them. No
    // pixel is XORed twice, which would turn it back. A band 100 wide and 50 high gets two 100 x 3
    // strips and two 3 x 44 strips.
    const int pw = 3;
    p.fillRect(QRect(band_.left(), band_.top(), band_.width(), pw), Qt::white);
    p.fillRect(QRect(band_.left(), band_.bottom() - pw + 1, band_.width(), pw), Qt::white);
    p.fillRect(QRect(band_.left(), band_.top() + pw, pw, band_.height() - 2 * pw), Qt::white);
    p.fillRect(QRect(band_.right() - pw + 1, band_.top() + pw, pw, band_.height() - 2 * pw),
               Qt::white);
  }
}

PlotPanel::PlotPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("Panel1");
  setFixedSize(kWidth, kHeight);
  setAutoFillBackground(true);

  auto* frame = new QFrame(this);
  frame->setObjectName("PlotFrame");
  frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  frame->setLineWidth(2);
  frame->setGeometry(render::panel::kFrame);
  frame->setAutoFillBackground(true);
  QPalette pal = frame->palette();
  pal.setColor(QPalette::Window, Qt::black);
  frame->setPalette(pal);

  image_ = new PlotImage(this);
  image_->setObjectName("Image1");
  image_->move(render::panel::kImage.topLeft());

  for (int k = 0; k < 10; ++k) {
    hTicks_[k] = MakeTick(this);
    vTicks_[k] = MakeTick(this);
    hLabels_[k] = MakeLabel(this, render::kHLabelAlignment);
    vLabels_[k] = MakeLabel(this, render::kVLabelAlignment);
    // Each control gets an indexed object name, from HTick0 to VLabel9.
    hTicks_[k]->setObjectName(QString("HTick%1").arg(k));
    vTicks_[k]->setObjectName(QString("VTick%1").arg(k));
    hLabels_[k]->setObjectName(QString("HLabel%1").arg(k));
    vLabels_[k]->setObjectName(QString("VLabel%1").arg(k));
  }
}

void PlotPanel::DisplayDynamicLabels(const plot::AxisScale& s) {
  scale_ = s;
  const QFont font = render::AxisFont(s.bold);
  // Every control is placed, given its font and given its text first; visibility is applied only
  // in the second loop.
  for (int k = 0; k < 10; ++k) {
    hTicks_[k]->setGeometry(render::HTickRect(s.hTicks[k]));
    vTicks_[k]->setGeometry(render::VTickRect(s.vTicks[k]));
    hLabels_[k]->setFont(font);
    hLabels_[k]->setText(QString::fromStdString(s.hLabels[k].text));
    hLabels_[k]->setGeometry(render::HLabelRect(s.hLabels[k]));
    vLabels_[k]->setFont(font);
    vLabels_[k]->setText(QString::fromStdString(s.vLabels[k].text));
    // The vertical label's rectangle is measured with the font just set.
    vLabels_[k]->setGeometry(render::VLabelRect(s.vLabels[k], font));
  }
  for (int k = 0; k < 10; ++k) {
    hTicks_[k]->setVisible(s.hTicks[k].visible);
    hLabels_[k]->setVisible(s.hLabels[k].visible);
    vTicks_[k]->setVisible(s.vTicks[k].visible);
    vLabels_[k]->setVisible(s.vLabels[k].visible);
  }
}

void PlotPanel::ClearDynamicLabels() {
  // Resetting the scale keeps a picture composed after clearing from carrying the old scale.
  scale_ = {};
  for (int k = 0; k < 10; ++k) {
    hTicks_[k]->hide();
    vTicks_[k]->hide();
    hLabels_[k]->hide();
    vLabels_[k]->hide();
  }
}

}  // namespace tesmar::ui
