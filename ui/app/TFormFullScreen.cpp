#include "ui/app/TFormFullScreen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace tesmar::ui {

TFormFullScreen::TFormFullScreen(QWidget* parent) : QDialog(parent) {
  setObjectName("FormFullScreen");
  setWindowTitle("Tesmar - Full Screen View");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void TFormFullScreen::showEvent(QShowEvent* e) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
  QDialog::showEvent(e);
}

void TFormFullScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Stretched to the client area: the plot's aspect ratio is not kept.
  p.drawImage(rect(), image_);
}

}  // namespace tesmar::ui
