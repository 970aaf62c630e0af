/*
 * Builds and sizes the option controls of the analysis windows. It pairs a scroll bar with the
 * edit that mirrors it, reads edits as integers with an error box at the first bad one, and fits
 * edits and labels to the widest text they must show. Fitting goes through RefitOnFontChange,
 * which runs a fitting once when it is made and again on every font, style or polish event. The
 * widths therefore follow style sheets applied later.
 */
#include "ui/common/OptionControls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <functional>

namespace tesmar::ui {

namespace {

// Runs a fitting again whenever the widget's font or style changes (a style sheet applied when
// the window is shown, say), so that a width measured in its font stays right.
class RefitOnFontChange : public QObject {
 public:
  // The filter is a child of the widget, so it lives exactly as long as the widget it watches.
  RefitOnFontChange(QWidget* widget, std::function<void()> fit)
      : QObject(widget), fit_(std::move(fit)) {
    widget->installEventFilter(this);
    fit_();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    // Polish counts as well, since a style sheet can change the font when the widget is polished.
    if (t == QEvent::FontChange || t == QEvent::StyleChange || t == QEvent::Polish) fit_();
    // The event is only observed, never consumed, so the widget still handles it.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> fit_;
};

// Takes the pixel width of the widest sample in the edit's current font, adds what QLineEdit puts
// around its text, then asks the style for the full frame size.
void FitEdit(QLineEdit* edit, const QStringList& samples) {
  const QFontMetrics metrics(edit->font());
  int widest = 0;
  for (const QString& sample : samples)
    widest = std::max(widest, metrics.horizontalAdvance(sample));
  // What QLineEdit adds around its text: 2 pixels each side, text and contents margins, and the
  // style's frame.
  constexpr int kLineEditMargin = 2;
  const QMargins text = edit->textMargins(), contents = edit->contentsMargins();
  const int width = widest + 2 * kLineEditMargin + text.left() + text.right() + contents.left() +
                    contents.right();
  // The option is filled in the way QLineEdit fills it for itself, so the style measures the same
  // frame it will draw.
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.lineWidth = edit->hasFrame()
                         ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                         : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  const QSize size = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                     QSize(width, edit->sizeHint().height()), edit);
  // One pixel more for the text cursor after the last digit.
  edit->setFixedWidth(size.width() + 1);
}

// Sized for the wider of the range's two ends plus 2 pixels. For a range of -100..50, "-100" is
// measured because it is wider than "50".
void FitTrackValue(QLabel* label, const QAbstractSlider* track) {
  const QFontMetrics metrics(label->font());
  label->setFixedWidth(std::max(metrics.horizontalAdvance(QString::number(track->minimum())),
                                metrics.horizontalAdvance(QString::number(track->maximum()))) +
                       2);
}

}  // namespace

// Only the bar-to-edit direction is connected here. A value typed into a writable edit does not
// move the bar.
ScrollEdit AddScrollEdit(QGridLayout* grid, int row, const QString& label, const QString& barName,
                         const QString& editName, const QString& hint, bool readOnly) {
  QWidget* parent = grid->parentWidget();
  ScrollEdit c;
  c.bar = new QScrollBar(Qt::Horizontal, parent);
  c.bar->setObjectName(barName);
  c.bar->setPageStep(10);
  c.bar->setToolTip(hint);
  c.bar->setMinimumWidth(120);
  c.edit = new QLineEdit(parent);
  c.edit->setObjectName(editName);
  c.edit->setReadOnly(readOnly);
  c.edit->setFixedWidth(64);
  c.edit->setAlignment(Qt::AlignRight);
  auto* l = new QLabel(label, parent);
  grid->addWidget(l, row, 0);
  grid->addWidget(c.bar, row, 1);
  grid->addWidget(c.edit, row, 2);
  QLineEdit* edit = c.edit;
  QObject::connect(c.bar, &QScrollBar::valueChanged, edit,
                   [edit](int v) { edit->setText(QString::number(v)); });
  return c;
}

QRadioButton* AddRadio(QWidget* parent, const QString& name, const QString& text,
                       const QString& hint) {
  auto* r = new QRadioButton(text, parent);
  r->setObjectName(name);
  r->setToolTip(hint);
  return r;
}

// Surrounding spaces are ignored, so " 12 " reads as 12. An empty or non-numeric text gives
// nullopt.
std::optional<int> EditInteger(const QLineEdit* edit) {
  bool ok = false;
  const int v = edit->text().trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

QString NotAnIntegerText(const QLineEdit* edit) {
  return "'" + edit->text() + "' is not a valid integer value.";
}

// Fields before the first bad edit have already been written when false is returned.
bool ReadEditIntegers(Platform& platform,
                      std::initializer_list<std::pair<const QLineEdit*, int*>> fields) {
  for (const auto& [edit, field] : fields) {
    const auto v = EditInteger(edit);
    if (!v) {
      platform.ShowMessage(MessageKind::Error, NotAnIntegerText(edit).toStdString(), "Tesmar");
      return false;
    }
    *field = *v;
  }
  return true;
}

// The blocker ends before the edit is written. The edit shows the bar's value after clamping, so a
// value of 80 on a 0..50 bar shows 50.
void SetScrollValue(const ScrollEdit& control, int value) {
  {
    QSignalBlocker block(control.bar);
    control.bar->setValue(value);
  }
  control.edit->setText(QString::number(control.bar->value()));
}

// Measured as a string of zeros, e.g. digits 4 gives "0000".
void FitDigits(QLineEdit* edit, int digits) {
  FitSamples(edit, {QString(digits, '0')});
}

void FitSamples(QLineEdit* edit, const QStringList& samples) {
  // Each call adds one more filter object owned by the edit.
  new RefitOnFontChange(edit, [edit, samples] { FitEdit(edit, samples); });
}

void ShowValue(QLineEdit* box, const QString& text) {
  box->setText(text);
  box->setCursorPosition(0);  // a value longer than its box shows its leading digits
}

QLabel* AddTrackValue(QAbstractSlider* track) {
  // The label is parented to the bar's parent, so it needs a place in that parent's layout.
  auto* label = new QLabel(QString::number(track->value()), track->parentWidget());
  label->setObjectName(track->objectName() + "Value");
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setToolTip(track->toolTip());
  new RefitOnFontChange(label, [label, track] { FitTrackValue(label, track); });
  // A new range can widen the longest value, so the width is fitted again.
  QObject::connect(track, &QAbstractSlider::rangeChanged, label,
                   [label, track] { FitTrackValue(label, track); });
  QObject::connect(track, &QAbstractSlider::valueChanged, label,
                   [label](int value) { label->setText(QString::number(value)); });
  return label;
}

}  // namespace tesmar::ui
