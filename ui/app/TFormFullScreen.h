#pragma once
// The plot raster stretched over the whole screen; any mouse button closes it.

#include <QDialog>
#include <QImage>

namespace tesmar::ui {

class TFormFullScreen : public QDialog {
  Q_OBJECT
 public:
  explicit TFormFullScreen(QWidget* parent = nullptr);
  void setImage(const QImage& image) { image_ = image; }
  const QImage& image() const { return image_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override { accept(); }

 private:
  QImage image_;
};

}  // namespace tesmar::ui
