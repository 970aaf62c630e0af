#pragma once
// The movie screen: a panel laid over the main window's right panel while a movie is on, with the
// movie types, the range bars and the player's controls. The main window drives it
// (MainWindowMovie.cpp); the panel only holds and lays out its controls.

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <array>

#include "engine/plot/Movie.h"

namespace tesmar::ui {

class TFormMovie : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 268, kHeight = 457;

  explicit TFormMovie(QWidget* parent);

  QRadioButton* radio(MovieType t) const { return radios_[static_cast<std::size_t>(t) - 1]; }
  // The caption of the range group for each type.
  static QString RangeCaption(MovieType t);

  QGroupBox* rangeGroup = nullptr;
  QLineEdit *eStart = nullptr, *eEnd = nullptr, *eProgress = nullptr;
  QScrollBar *scrollStart = nullptr, *scrollEnd = nullptr;
  QSlider* trackSpeed = nullptr;
  QPushButton *play = nullptr, *pause = nullptr, *stop = nullptr, *saveMovie = nullptr;
  QCheckBox* continuous = nullptr;

 private:
  std::array<QRadioButton*, kMovieTypeCount> radios_{};
};

}  // namespace tesmar::ui
