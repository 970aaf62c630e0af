#include "ui/app/PlotPanel.h"

#include <QFrame>
#include <QPainter>
#include <cstring>

namespace tesmar::ui {

namespace {

constexpr int kImageLeft = 50, kImageTop = 31;
constexpr int kPictureWidth = 519, kPictureHeight = 486;

QWidget* MakeTick(QWidget* parent, int w, int h) {
  auto* tick = new QFrame(parent);
  tick->setFixedSize(w, h);
  tick->setAutoFillBackground(true);
  QPalette pal = tick->palette();
  pal.setColor(QPalette::Window, Qt::black);
  tick->setPalette(pal);
  tick->hide();
  return tick;
}

QLabel* MakeLabel(QWidget* parent, Qt::Alignment align, int pixelSize, bool bold) {
  auto* label = new QLabel(parent);
  QFont f("DejaVu Sans");
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  label->setFont(f);
  label->setAlignment(align);
  label->hide();
  return label;
}

}  // namespace

QFont AxisFont(bool bold) {
  QFont f("DejaVu Sans");
  f.setPixelSize(11);
  f.setBold(bold);
  return f;
}

PlotImage::PlotImage(QWidget* parent) : QWidget(parent), image_(423, 423, QImage::Format_RGB888) {
  image_.fill(Qt::black);
  setFixedSize(423, 423);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotImage::setRaster(const Raster& raster) {
  // The raster is bottom-up blue-green-red; the image is top-down red-green-blue.
  for (int y = 0; y < image_.height(); ++y) {
    const std::uint8_t* src = raster.data() + static_cast<std::size_t>(raster.height() - 1 - y) * raster.stride();
    std::uint8_t* dst = image_.scanLine(y);
    for (int x = 0; x < image_.width(); ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  update();
}

void PlotImage::showBand(const QRect& band) {
  band_ = band;
  bandVisible_ = true;
  update();
}

void PlotImage::hideBand() {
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
  frame->setGeometry(47, 28, 430, 430);
  frame->setAutoFillBackground(true);
  QPalette pal = frame->palette();
  pal.setColor(QPalette::Window, Qt::black);
  frame->setPalette(pal);

  image_ = new PlotImage(this);
  image_->setObjectName("Image1");
  image_->move(kImageLeft, kImageTop);

  for (int k = 0; k < 10; ++k) {
    hTicks_[k] = MakeTick(this, 3, 12);
    vTicks_[k] = MakeTick(this, 12, 3);
    hLabels_[k] = MakeLabel(this, Qt::AlignHCenter | Qt::AlignTop, 11, true);
    hLabels_[k]->setFixedSize(35, 16);
    vLabels_[k] = MakeLabel(this, Qt::AlignRight | Qt::AlignVCenter, 11, true);
    hTicks_[k]->setObjectName(QString("HTick%1").arg(k));
    vTicks_[k]->setObjectName(QString("VTick%1").arg(k));
    hLabels_[k]->setObjectName(QString("HLabel%1").arg(k));
    vLabels_[k]->setObjectName(QString("VLabel%1").arg(k));
  }

  imageMap_ = new QLabel(this);
  imageMap_->setObjectName("ImageMap");
  imageMap_->setGeometry(480, 29, 30, 428);
  imageMap_->hide();
  lciMin_ = MakeLabel(this, Qt::AlignRight | Qt::AlignVCenter, 11, false);
  lciMin_->setObjectName("LCIMin");
  lciMin_->setGeometry(440, 13, 70, 16);
  lciMax_ = MakeLabel(this, Qt::AlignRight | Qt::AlignVCenter, 11, false);
  lciMax_->setObjectName("LCIMax");
  lciMax_->setGeometry(440, 457, 70, 16);
  title_ = MakeLabel(this, Qt::AlignHCenter | Qt::AlignVCenter, 13, true);
  title_->setObjectName("LTitle");
  title_->setGeometry(45, 8, 426, 16);
}

void PlotPanel::DisplayDynamicLabels(const plot::AxisScale& s) {
  const QFont font = AxisFont(s.bold);
  const int lineHeight = 16;
  for (int k = 0; k < 10; ++k) {
    const auto& ht = s.hTicks[k];
    const auto& vt = s.vTicks[k];
    const auto& hl = s.hLabels[k];
    const auto& vl = s.vLabels[k];
    hTicks_[k]->move(ht.left, 456);
    vTicks_[k]->move(38, vt.top);
    hLabels_[k]->setFont(font);
    hLabels_[k]->setText(QString::fromStdString(hl.text));
    hLabels_[k]->move(hl.left, 466);
    vLabels_[k]->setFont(font);
    vLabels_[k]->setText(QString::fromStdString(vl.text));
    // Sized to its text with the right edge kept at column 37.
    const int width = QFontMetrics(font).horizontalAdvance(vLabels_[k]->text()) + 2;
    vLabels_[k]->setGeometry(38 - width, vl.top, width, lineHeight);
  }
  for (int k = 0; k < 10; ++k) {
    hTicks_[k]->setVisible(s.hTicks[k].visible);
    hLabels_[k]->setVisible(s.hLabels[k].visible);
    vTicks_[k]->setVisible(s.vTicks[k].visible);
    vLabels_[k]->setVisible(s.vLabels[k].visible);
  }
}

void PlotPanel::ClearDynamicLabels() {
  for (int k = 0; k < 10; ++k) {
    hTicks_[k]->hide();
    vTicks_[k]->hide();
    hLabels_[k]->hide();
    vLabels_[k]->hide();
  }
}

void PlotPanel::DisplayColorMap2(const ColorTable& table, int colorCount) {
  QImage bar(30, 428, QImage::Format_RGB888);
  const auto rows = ColorBarEntries(428, colorCount);
  for (int y = 0; y < 428; ++y) {
    const Rgb c = table[static_cast<std::size_t>(rows[static_cast<std::size_t>(y)])];
    for (int x = 0; x < 30; ++x) bar.setPixel(x, y, qRgb(c.r, c.g, c.b));
  }
  imageMap_->setPixmap(QPixmap::fromImage(bar));
}

QImage PlotPanel::ComposePicture(const ColorTable& table, int colorCount, const QString& minText,
                                 const QString& maxText, const QString& title) {
  lciMin_->setText(minText);
  lciMax_->setText(maxText);
  DisplayColorMap2(table, colorCount);

  QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB888);
  picture.fill(Qt::black);
  {
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(1, 1, kPictureWidth - 2 - 1, kPictureHeight - 2 - 1);
  }
  lciMin_->show();
  lciMax_->show();
  imageMap_->show();
  title_->setText(title);
  title_->setVisible(!title.isEmpty());
  // Drawn from the widgets themselves rather than captured from the screen, so that a window
  // covering the main window never ends up in the picture.
  render(&picture, QPoint(2, 2), QRegion(0, 2, kWidth - 2, kHeight - 3));
  imageMap_->hide();
  lciMin_->hide();
  lciMax_->hide();
  title_->hide();
  return picture;
}

}  // namespace tesmar::ui
