/*
 * Builds the common frame of an analysis dialog: a content widget, a progress bar fed by the
 * runner's progress, and a button row of Help, the window's own buttons, the three exports and
 * Cancel. RunCalculation wraps AnalysisRunner::Run and keeps the exports and the calculate button
 * disabled for the length of a run. The series and generation recorded by Execute feed
 * resultOutdated, which blocks the exports and makes showEvent drop a run whose series was
 * replaced. reject raises the cancel flag that the worker reads, then closes the dialog.
 */
#include "ui/common/AnalysisWindow.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/views/ResultsFile.h"
#include "ui/common/ChartView.h"
#include "ui/common/HelpTopics.h"
#include "ui/common/Icons.h"

namespace tesmar::ui {

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint, const QIcon& icon) {
  auto* b = new QPushButton(icon, caption, parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setAutoDefault(false);  // Enter starts the calculation, not whichever button has focus
  return b;
}

}  // namespace

AnalysisWindow::AnalysisWindow(Platform& platform, HelpTopics* help, QWidget* parent)
    : QDialog(parent), platform_(platform), help_(help), runner_(platform) {
  setModal(true);
  auto* column = new QVBoxLayout(this);
  content_ = new QWidget(this);
  content_->setObjectName("Content");
  column->addWidget(content_, 1);

  progress_ = new QProgressBar(this);
  progress_->setObjectName("Progress");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setToolTip("Progress bar");
  column->addWidget(progress_);

  // The main window's toolbar pictures, so that saving and printing look alike everywhere.
  // Help answers F1, as help does everywhere; a letter of its own could take one that a
  // window's own button carries ("Calculate recurrence &histogram").
  btnHelp_ = MakeButton(this, "BtnHelp", "Help", "Help", ToolButtonIcon("BitHelp"));
  btnHelp_->setShortcut(QKeySequence::HelpContents);
  bitSave_ = MakeButton(this, "BitSave", "&Save Chart", "Save Chart", ToolButtonIcon("BitSave"));
  bitPrint_ =
      MakeButton(this, "BitPrint", "&Print Chart", "Print Chart", ToolButtonIcon("BitPrint"));
  bitSaveData_ =
      MakeButton(this, "BitSaveData", "Save &Data", "Save data", ToolButtonIcon("BitSave"));
  btnCancel_ = MakeButton(this, "BtnCancel", "&Cancel", "Close this dialog",
                          style()->standardIcon(QStyle::SP_DialogCancelButton));
  // The exports start disabled and are enabled only by a run that finishes.
  setExportsEnabled(false);

  // Help on the left, the window's own buttons, the exports and Cancel on the right.
  buttonRow_ = new QHBoxLayout;
  buttonRow_->addWidget(btnHelp_);
  buttonRow_->addStretch(1);
  buttonRow_->addWidget(bitSave_);
  buttonRow_->addWidget(bitPrint_);
  buttonRow_->addWidget(bitSaveData_);
  buttonRow_->addSpacing(12);
  buttonRow_->addWidget(btnCancel_);
  column->addLayout(buttonRow_);

  connect(bitSave_, &QPushButton::clicked, this, &AnalysisWindow::BitSaveClick);
  connect(bitPrint_, &QPushButton::clicked, this, &AnalysisWindow::BitPrintClick);
  connect(bitSaveData_, &QPushButton::clicked, this, &AnalysisWindow::BitSaveDataClick);
  connect(btnCancel_, &QPushButton::clicked, this, &AnalysisWindow::BtnCancelClick);
  connect(btnHelp_, &QPushButton::clicked, this, &AnalysisWindow::BtnHelpClick);
  // onProgress is reached only through RunContext::post, so the bar is changed on the GUI thread.
  runner_.onProgress = [this](int percent) { progress_->setValue(percent); };
}

AnalysisWindow::~AnalysisWindow() = default;

void AnalysisWindow::setChartFileDialog(const QString& title, const QString& defaultName,
                                        const QString& confirmation) {
  chartDialogTitle_ = title;
  chartFileName_ = defaultName;
  chartSavedText_ = confirmation;
}

void AnalysisWindow::addButton(QAbstractButton* button) {
  button->setParent(this);
  // Every other push button loses auto-default, so Enter stays with the calculate button.
  if (auto* push = qobject_cast<QPushButton*>(button); push && push != calculate_)
    push->setAutoDefault(false);
  // Index 2 is the slot after Help (0) and the stretch (1). The counter keeps added buttons in
  // order: the first goes at 2, the second at 3, both before Save Chart.
  buttonRow_->insertWidget(2 + customButtons_++, button);  // after Help and the stretch
}

void AnalysisWindow::setCalculateButton(QPushButton* button) {
  calculate_ = button;
  button->setDefault(true);
}

void AnalysisWindow::setExportsEnabled(bool enabled) {
  bitSave_->setEnabled(enabled);
  bitPrint_->setEnabled(enabled);
  bitSaveData_->setEnabled(enabled);
}

bool AnalysisWindow::RunCalculation(const std::function<void(RunContext&)>& job) {
  if (runner_.running()) return false;
  cancelRequested = false;
  setExportsEnabled(false);
  // Re-enables the calculate button when this scope ends, including when Run throws. QPointer
  // skips a button that has been deleted in the meantime.
  struct Reenable {
    QPointer<QPushButton> button;
    ~Reenable() {
      if (button) button->setEnabled(true);
    }
  } reenable{calculate_};
  if (calculate_) calculate_->setEnabled(false);
  const bool finished = runner_.Run(job, cancelRequested);
  // The bar is reset whether the run finished, was cancelled or was refused.
  progress_->setValue(0);  // also after Cancel: a reopened window starts with an empty bar
  if (finished) setExportsEnabled(true);
  return finished;
}

void AnalysisWindow::ForgetResult() {
  clearResult();
  setExportsEnabled(false);
  if (chart_) chart_->clear();
  ClearShownResult();
}

bool AnalysisWindow::resultOutdated() const {
  // With no run started, runSignal_ is null and nothing counts as outdated. Otherwise a changed
  // generation means the series was replaced after the run began.
  return runSignal_ && runSignal_->generation() != runGeneration_;
}

void AnalysisWindow::SaveChart() {
  // An outdated result is not exported. The button does nothing instead.
  if (resultOutdated()) return;
  if (chart_)
    SaveChartAsBitmap(*chart_, platform_, chartDialogTitle_, chartFileName_, chartSavedText_);
}

void AnalysisWindow::PrintChart() {
  if (resultOutdated()) return;
  if (chart_) PrintChartPage(*chart_, platform_, printDialog);
}

void AnalysisWindow::setDataFile(const FileDialogSpec& dialog, const std::string& analysisName) {
  setDataFile(dialog, {MessageKind::Information, ResultsSavedText(analysisName),
                       ResultsSavedCaption(analysisName)});
}

void AnalysisWindow::setDataFile(const FileDialogSpec& dialog, const Message& savedBox,
                                 const std::string& openFailureCaption) {
  dataDialog_ = dialog;
  dataSaved_ = savedBox;
  dataOpenFailureCaption_ = openFailureCaption;
}

void AnalysisWindow::SaveData() {
  // resultFile_ is empty before the first finished run and after clearResult, so Save Data then
  // does nothing.
  if (!resultFile_ || resultOutdated()) return;
  const auto path = platform_.ChooseSaveFile(dataDialog_);
  if (!path) return;
  // A write that returns an error shows only the error box. The success box follows only a clean
  // write.
  if (const auto error = WriteTextFile(*path, resultFile_(), dataOpenFailureCaption_)) {
    platform_.ShowMessage(MessageKind::Error, error->text, error->caption);
    return;
  }
  platform_.ShowMessage(dataSaved_.kind, dataSaved_.text, dataSaved_.caption);
}

void AnalysisWindow::BtnHelpClick() {
  if (help_ && !helpTopic_.isEmpty()) help_->ShowHelpTopic(helpTopic_);
}

void AnalysisWindow::reject() {
  // The flag is raised before the dialog closes, so a running job sees the cancel when it next
  // checks. Run's local loop keeps going until the job returns.
  cancelRequested = true;
  QDialog::reject();
}

void AnalysisWindow::showEvent(QShowEvent* event) {
  // A run that Cancel stopped may still be finishing its last step; it keeps its flag.
  if (!runner_.running()) {
    cancelRequested = false;
    progress_->setValue(0);
    // The series was replaced while the window was closed: nothing of the last run is its.
    if (resultOutdated()) {
      ForgetResult();
      // Clearing runSignal_ stops the same outdated check from firing again on later shows.
      runSignal_ = nullptr;
    }
  }
  QDialog::showEvent(event);
}

}  // namespace tesmar::ui
