/*
 * Builds the movie panel's controls as three group boxes stacked in one column: the movie-type
 * radio buttons with their effect labels, the range value boxes and scroll bars, and the player's
 * speed slider, buttons and options. A table indexed by movie type minus one supplies each type's
 * object name, radio caption, effect label and range caption, so the radio button ids, radio() and
 * RangeCaption all rely on the types being numbered from 1 in table order. The constructor only
 * creates widgets, lays them out, sets the initial checks and hides the panel; it connects no
 * signals.
 */
#include "ui/app/TFormMovie.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace tesmar::ui {

namespace {

// One row per movie type: the radio button's object name, its caption, the effect label beside it,
// and the caption the range group takes for that type.
struct TypeSpec {
  const char* name;
  const char* caption;
  const char* effect;
  const char* range;
};

// Row k describes the movie type numbered k + 1, so the rows must stay in the order of the
// MovieType values.
const TypeSpec kTypes[kMovieTypeCount] = {
    {"RColorPalette", "Color palette", "Beautify!", "Color Palette Range"},
    {"REmbeddingDimension", "Emb. dimension ", "Fold/Unfold", "Embedding Dimension Range"},
    {"RTimeDelay", "Time delay", "Stretch/Contract", "Time Delay Range"},
    {"RTimeIndex", "Time index", "Evolve", "Time Index Range"},
    {"RMatrixSize", "Matrix size", "Zoom in/out", "Matrix Size Range"},
    {"RThresholdCorridor", "Thresh. corridor", "Localize", "Threshold Corridor Range"},
};

// A read-only line edit that only shows values; the object name lets the box be found by name.
QLineEdit* Display(const QString& name, const QString& tip, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(true);  // display only
  e->setToolTip(tip);
  return e;
}

// The width a display box needs for a corridor bound in general format from 0.01 up: fifteen
// significant digits after "0.0". Smaller bounds are rare, and wider boxes would not leave the
// panel's width to the labels.
int WidthOfLongestValue(const QLineEdit& e) {
  // The sample measured for the width: "0.0" followed by fifteen digits, eighteen characters in
  // all.
  const QString longest = "0.0" + QString(15, QChar('8'));
  QStyleOptionFrame option;
  option.initFrom(&e);
  // The style's frame width goes into the option, so the size worked out below includes the frame.
  option.lineWidth = e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &e);
  const QMargins margins = e.textMargins();
  // The line edit keeps two pixels each side of its text and room for the cursor.
  const QSize text(
      e.fontMetrics().horizontalAdvance(longest) + margins.left() + margins.right() + 6,
      e.fontMetrics().height());
  // The style wraps the text size in its frame and padding, giving the whole widget width the
  // sample needs.
  return e.style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, &e).width();
}

QScrollBar* RangeBar(const QString& name, const QString& tip, QWidget* parent) {
  auto* s = new QScrollBar(Qt::Horizontal, parent);
  s->setObjectName(name);
  s->setToolTip(tip);
  return s;
}

}  // namespace

// MovieType values start at 1, so type 1 reads row 0; t must lie in 1..kMovieTypeCount.
QString TFormMovie::RangeCaption(MovieType t) {
  return kTypes[static_cast<int>(t) - 1].range;
}

TFormMovie::TFormMovie(QWidget* parent) : QFrame(parent) {
  setObjectName("TFormMovie");
  // Fixed size, so the panel covers the same area whatever its contents ask for.
  setFixedSize(kWidth, kHeight);
  setAutoFillBackground(true);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(4, 4, 4, 4);

  auto* types = new QGroupBox("Movie Type", this);
  types->setObjectName("GroupBoxMovieType");
  auto* tg = new QGridLayout(types);
  // Rows close together: the range group below needs the height for its bars.
  tg->setVerticalSpacing(1);
  auto* cycle = new QLabel("Cycle Parameter", types);
  auto* effect = new QLabel("Effect", types);
  QFont bold = cycle->font();
  bold.setBold(true);
  cycle->setFont(bold);
  effect->setFont(bold);
  tg->addWidget(cycle, 0, 0);
  tg->addWidget(effect, 0, 1);
  // Button ids are k + 1, the same numbering radio() and RangeCaption use, so a button's id is its
  // movie type.
  auto* group = new QButtonGroup(this);
  for (int k = 0; k < kMovieTypeCount; ++k) {
    auto* r = new QRadioButton(kTypes[k].caption, types);
    r->setObjectName(kTypes[k].name);
    group->addButton(r, k + 1);
    radios_[static_cast<std::size_t>(k)] = r;
    tg->addWidget(r, k + 1, 0);
    tg->addWidget(new QLabel(kTypes[k].effect, types), k + 1, 1);
  }
  // The first type starts checked, which matches the range group's first caption below.
  radios_[0]->setChecked(true);
  col->addWidget(types);

  // Starts with the first type's range caption.
  rangeGroup = new QGroupBox(kTypes[0].range, this);
  rangeGroup->setObjectName("GroupBoxRange");
  auto* rg = new QGridLayout(rangeGroup);
  eStart = Display("EStart", "", rangeGroup);
  eEnd = Display("EEnd", "", rangeGroup);
  scrollStart = RangeBar("ScrollStart", "start cycling from", rangeGroup);
  scrollEnd = RangeBar("ScrollEnd", "End cycling at", rangeGroup);
  eProgress = Display("EProgress", "current value within range", rangeGroup);
  // Each value box is as wide as the longest value it may show; the range bars go under From
  // and To, where the panel's width leaves them room to be worked.
  for (auto* e : {eStart, eEnd, eProgress}) e->setMinimumWidth(WidthOfLongestValue(*e));
  rg->addWidget(new QLabel("From", rangeGroup), 0, 0);
  rg->addWidget(eStart, 0, 1);
  rg->addWidget(scrollStart, 1, 1);
  rg->addWidget(new QLabel("To", rangeGroup), 2, 0);
  rg->addWidget(eEnd, 2, 1);
  rg->addWidget(scrollEnd, 3, 1);
  // The progress caption spans both columns; its value box goes in column 1 on the next row.
  rg->addWidget(new QLabel("Current index (progress)", rangeGroup), 4, 0, 1, 2);
  rg->addWidget(eProgress, 5, 1);
  // Column 1 takes all spare width, so the boxes and bars widen while the labels keep their
  // natural width.
  rg->setColumnStretch(1, 1);
  rg->setVerticalSpacing(2);
  col->addWidget(rangeGroup);

  auto* control = new QGroupBox("Movie Control", this);
  control->setObjectName("GroupBoxMovieControl");
  auto* cg = new QGridLayout(control);
  trackSpeed = new QSlider(Qt::Horizontal, control);
  trackSpeed->setObjectName("TrackSpeed");
  // The slider's range and starting value come from the movie engine's constants.
  trackSpeed->setRange(kMovieSpeedMin, kMovieSpeedMax);
  trackSpeed->setValue(kMovieSpeedDefault);
  trackSpeed->setTickPosition(QSlider::TicksBelow);
  trackSpeed->setToolTip("use this trackbar to control the speed and smoothness of the movie");
  cg->addWidget(new QLabel("Smoother", control), 0, 0);
  cg->addWidget(trackSpeed, 0, 1, 1, 2);
  cg->addWidget(new QLabel("Faster", control), 0, 3);
  auto button = [&](const char* name, const char* text, const char* tip) {
    auto* b = new QPushButton(text, control);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
  };
  play = button("BitPlay", "&Play", "play ");
  pause = button("BitPause", "Pau&se", "pause");
  stop = button("BitStop", "&Stop", "exit movie screen");
  // One group: the button of the current state stays pressed.
  auto* player = new QButtonGroup(this);
  // A QButtonGroup is exclusive by default, so checking one of these buttons unchecks the other
  // two.
  for (auto* b : {play, pause, stop}) {
    b->setCheckable(true);
    player->addButton(b);
  }
  // The player starts in the paused state, with Continuous play on.
  pause->setChecked(true);
  cg->addWidget(play, 1, 0);
  cg->addWidget(pause, 1, 1);
  cg->addWidget(stop, 1, 2, 1, 2);
  continuous = new QCheckBox("Continuous play", control);
  continuous->setObjectName("CheckContinuous");
  continuous->setToolTip("if enabled, the movie repeats itself until stopped");
  continuous->setChecked(true);
  cg->addWidget(continuous, 2, 0, 1, 4);
  saveMovie = button("BitSaveMovie", "Save movie...",
                     "save the frames of one sweep from 'From' to 'To' as numbered PNG pictures");
  cg->addWidget(saveMovie, 3, 0, 1, 4);
  col->addWidget(control);
  col->addStretch(1);
  // The panel starts hidden; nothing in this constructor shows it.
  hide();
}

}  // namespace tesmar::ui
