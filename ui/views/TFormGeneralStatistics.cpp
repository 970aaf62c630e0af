/*
 * Fills a modal dialog with statistics of the loaded series: the constructor builds one read-only
 * field and label per kFields entry, and every showing clears them, runs StatisticsAnalysis with
 * default settings and writes the returned texts in order. The first eight rows stay visible; the
 * later ones show only when the result brings texts for them. The decimal separator follows the
 * user's locale when that is a single ASCII character, and is a point otherwise.
 */
#include "ui/views/TFormGeneralStatistics.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "engine/views/Statistics.h"

namespace tesmar::ui {

namespace {

// One row of the dialog: its caption, the edit's object name and its tooltip.
struct Field {
  const char* label;
  const char* name;
  const char* hint;
};

// In the order of StatisticsTexts.
constexpr Field kFields[] = {
    {"Data points", "EPoints", "Total Number of data points"},
    {"Minimum", "EMinimum", "Minimum value of the range of data points"},
    {"Maximum", "EMaximum", "Maximum value of the range of data points"},
    {"Mean", "EMean", "Mean value of the range of data points"},
    {"Variance", "EVariance", "Variance of time series"},
    {"Standard Deviation", "EStDev", "Standard deviation of time series"},
    {"Skewness", "ESkewness", "Skewness of time series"},
    {"Kurtosis", "EKurtosis", "Kurtosis of time series"},
    // Shown only for a series whose sampling rate is known.
    {"Sampling rate (Hz)", "ERate", "Samples per second, as the file states it"},
    {"Duration (s)", "EDuration", "Length of the series in seconds"},
};
// Rows from this index on are shown only when StatisticsTexts returns that many entries.
constexpr std::size_t kAlwaysShown = 8;

}  // namespace

TFormGeneralStatistics::TFormGeneralStatistics(const Signal& signal, Platform& platform,
                                               HelpTopics*, QWidget* parent)
    : QDialog(parent), signal_(signal), platform_(platform) {
  setObjectName("TFormGeneralStatistics");
  setWindowTitle("General Statistics");
  setModal(true);
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  for (const Field& f : kFields) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(f.name);
    edit->setToolTip(f.hint);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);  // shown, not typed into
    edit->setCursor(Qt::ArrowCursor);
    edit->setAlignment(Qt::AlignRight);
    edit->setMinimumWidth(150);
    auto* label = new QLabel(f.label, this);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    // fields_ and labels_ stay index-aligned with kFields and so with the texts.
    fields_.push_back(edit);
    labels_.push_back(label);
    ++row;
  }
  column->addLayout(grid);
  ok_ = new QPushButton("&OK", this);
  ok_->setObjectName("BtnOKGeneralStatistics");
  ok_->setToolTip("Close this dialog");
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addStretch(1);
  column->addLayout(buttons);
  layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
}

void TFormGeneralStatistics::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TFormGeneralStatistics::FormShow() {
  // Emptied and painted first, so values from the last showing are not seen while the analysis
  // runs.
  for (QLineEdit* e : fields_) e->clear();
  QCoreApplication::processEvents();
  Feedback quiet;
  const auto outcome = StatisticsAnalysis::Run(signal_, {}, quiet);
  // An error is shown, and any result that came with it is still written.
  if (outcome.error)
    platform_.ShowMessage(outcome.error->kind, outcome.error->text, outcome.error->caption);
  if (outcome.result) {
    const QString point = QLocale().decimalPoint();
    // A separator that is longer or non-ASCII cannot go into a char, so '.' is used; a locale with
    // a decimal comma gives ','.
    const char decimal = point.size() == 1 && point[0].unicode() < 128 ? point[0].toLatin1() : '.';
    const auto texts = StatisticsTexts(*outcome.result, decimal);
    // Bounded by both sizes: extra texts are dropped and missing ones leave their fields empty.
    for (std::size_t k = 0; k < texts.size() && k < fields_.size(); ++k)
      fields_[k]->setText(QString::fromStdString(texts[k].second));
    // With 8 texts rows 8 and 9 hide, with 10 both show; without a result the rows keep the last
    // showing's visibility but stay empty.
    for (std::size_t k = kAlwaysShown; k < fields_.size(); ++k) {
      fields_[k]->setVisible(k < texts.size());
      labels_[k]->setVisible(k < texts.size());
    }
  }
  ok_->setEnabled(true);
  ok_->setFocus();
}

}  // namespace tesmar::ui
