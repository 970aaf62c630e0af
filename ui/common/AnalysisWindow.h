#pragma once
// The base of the analysis windows: a modal dialog with a content area for the window's options
// and chart, a progress bar, and the buttons every analysis window has (Help, Save Chart, Print
// Chart, Save Data, Cancel). It runs the window's computation on a worker thread with the busy
// cursor, moves the progress bar, lets Cancel stop the run and close the window, and enables
// the export buttons only when a run has finished. What a run shows belongs to the series it
// ran on: once that series is replaced, or a start is refused, the window forgets it.

#include <QDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/analysis/Analysis.h"
#include "engine/input/Signal.h"
#include "engine/platform/Platform.h"
#include "ui/common/AnalysisRunner.h"
#include "ui/common/ChartExport.h"

class QHBoxLayout;

namespace tesmar::ui {

class ChartView;
class HelpTopics;

class AnalysisWindow : public QDialog {
  Q_OBJECT
 public:
  // help may be null (tests): the help button then does nothing.
  AnalysisWindow(Platform& platform, HelpTopics* help, QWidget* parent = nullptr);
  ~AnalysisWindow() override;

  // Set by Cancel, Escape and closing the window; read by the running computation, cleared when
  // a run starts and when the window is shown.
  std::atomic<bool> cancelRequested{false};

  // The print dialog; tests replace it to print to a PDF file. Returns false on cancel.
  std::function<bool(QPrinter&)> printDialog;

  QPushButton* saveChartButton() const { return bitSave_; }     // "BitSave"
  QPushButton* printButton() const { return bitPrint_; }        // "BitPrint"
  QPushButton* saveDataButton() const { return bitSaveData_; }  // "BitSaveData"
  QPushButton* cancelButton() const { return btnCancel_; }      // "BtnCancel"
  QPushButton* helpButton() const { return btnHelp_; }          // "BtnHelp"
  QProgressBar* progressBar() const { return progress_; }       // "Progress"
  ChartView* chart() const { return chart_; }
  bool running() const { return runner_.running(); }

 public slots:
  void BitSaveClick() { SaveChart(); }
  void BitPrintClick() { PrintChart(); }
  void BitSaveDataClick() { SaveData(); }
  void BtnCancelClick() { reject(); }
  void BtnHelpClick();
  void reject() override;  // Cancel, Escape and the close box: stop a run and close

 protected:
  // The window's own controls go into this widget (give it a layout).
  QWidget* contentArea() const { return content_; }
  // The chart Save Chart and Print Chart export.
  void setChart(ChartView* chart) { chart_ = chart; }
  void setHelpTopic(const QString& page) { helpTopic_ = page; }
  // Save Chart's dialog title, default file name and confirmation text.
  void setChartFileDialog(const QString& title, const QString& defaultName,
                          const QString& confirmation = kChartSavedText);
  // Places a button of the window in the button row, before the export buttons.
  void addButton(QAbstractButton* button);
  // The button that starts a run: the dialog's default button, disabled while a run goes on.
  void setCalculateButton(QPushButton* button);
  void setExportsEnabled(bool enabled);

  // The calculation pattern: disables the export buttons and the calculate button, runs job on
  // a worker thread (busy cursor, progress bar, cancel; see RunContext), and at a normal end
  // sets the progress bar to 0 and enables the export buttons. A cancelled run leaves them
  // disabled. The calculate button is enabled again either way. Returns true at a normal end;
  // false when cancelled or when a run is already going (then nothing happens). An exception
  // from the job is thrown again after the buttons are restored.
  bool RunCalculation(const std::function<void(RunContext&)>& job);

  // The one path of a calculation: validate (the module's box; the last run is forgotten with
  // it, since the options on screen are no longer its), call onStart (the window clears its chart
  // and fields), run the module on the worker thread (partial results reach onStep on the GUI
  // thread, in order), show its notes and its error, and keep the result for Save Data. The result,
  // or nullopt when the run was refused, failed or cancelled (the exports stay disabled then).
  template <class Module>
  std::optional<typename Module::Result> Execute(
      const Signal& signal, const typename Module::Settings& settings,
      const std::function<void()>& onStart,
      std::function<void(const typename Module::Step&)> onStep = {});

  // Save Data's dialog and the analysis named in its success box; Save Data then writes the
  // result file of the last finished run.
  void setDataFile(const FileDialogSpec& dialog, const std::string& analysisName);
  // The same with a success box of the window's own, and the caption of the box that says the
  // file could not be opened.
  void setDataFile(const FileDialogSpec& dialog, const Message& savedBox,
                   const std::string& openFailureCaption = "File writing error");
  // Forgets the last result: Save Data has nothing to write until the next run ends.
  void clearResult() { resultFile_ = nullptr; }
  // Forgets the last run altogether: its result, the exports, the chart and whatever else the
  // window shows of it (ClearShownResult).
  void ForgetResult();
  // The window's own views of a run besides the chart (value boxes, grids, kept results).
  virtual void ClearShownResult() {}
  // True while what the window shows came from a series that has since been replaced.
  bool resultOutdated() const;

  // The export actions behind the buttons.
  virtual void SaveChart();
  virtual void PrintChart();
  virtual void SaveData();

  void showEvent(QShowEvent* event) override;

  Platform& platform_;
  HelpTopics* help_;

 private:
  QWidget* content_;
  QProgressBar* progress_;
  QHBoxLayout* buttonRow_;
  int customButtons_ = 0;
  QPushButton* bitSave_;
  QPushButton* bitPrint_;
  QPushButton* bitSaveData_;
  QPushButton* btnCancel_;
  QPushButton* btnHelp_;
  QPushButton* calculate_ = nullptr;
  ChartView* chart_ = nullptr;
  QString helpTopic_;
  QString chartDialogTitle_ = "Save Chart";
  QString chartFileName_ = "Chart";
  QString chartSavedText_ = kChartSavedText;
  AnalysisRunner runner_;
  FileDialogSpec dataDialog_;
  Message dataSaved_;
  std::string dataOpenFailureCaption_;
  std::function<std::string()> resultFile_;
  // The series the last run started on, and its generation then.
  const Signal* runSignal_ = nullptr;
  std::uint64_t runGeneration_ = 0;
};

template <class Module>
std::optional<typename Module::Result> AnalysisWindow::Execute(
    const Signal& signal, const typename Module::Settings& settings,
    const std::function<void()>& onStart,
    std::function<void(const typename Module::Step&)> onStep) {
  using Result = typename Module::Result;
  using Step = typename Module::Step;
  if (running()) return std::nullopt;  // a second click during a run is ignored
  if (const auto invalid = Module::Validate(signal, settings)) {
    // The last run stays on screen and exportable: its file names the options it ran with.
    platform_.ShowMessage(invalid->kind, invalid->text, invalid->caption);
    return std::nullopt;
  }
  clearResult();
  setExportsEnabled(false);
  runSignal_ = &signal;
  runGeneration_ = signal.generation();
  if (onStart) onStart();
  Outcome<Result> outcome;
  RunCalculation([&](RunContext& run) {
    OnStep<Step> toGui;
    if (onStep)
      toGui = [&run, &onStep](const Step& step) { run.post([&onStep, step] { onStep(step); }); };
    outcome = Module::Run(signal, settings, run.feedback(), toGui);
  });
  // Decided before the boxes, so that a failed run's exports never look usable behind one.
  if (!outcome.result) setExportsEnabled(false);
  for (const Message& note : outcome.notes)
    platform_.ShowMessage(note.kind, note.text, note.caption);
  if (outcome.error)
    platform_.ShowMessage(outcome.error->kind, outcome.error->text, outcome.error->caption);
  if (!outcome.result) return std::nullopt;
  resultFile_ = [settings, result = *outcome.result] {
    return Module::ResultFile(settings, result);
  };
  return outcome.result;
}

}  // namespace tesmar::ui
