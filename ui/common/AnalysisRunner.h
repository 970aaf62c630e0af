#pragma once
// Runs a long computation on a worker thread while the calling GUI handler waits in a local
// event loop: the window keeps painting, its Cancel button stays clickable, and the handler is
// still one plain synchronous function that continues when the computation is over.

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/analysis/Feedback.h"
#include "engine/platform/Platform.h"

namespace tesmar::ui {

class AnalysisRunner;

// What the computation sees of the window while it runs on the worker thread.
class RunContext {
 public:
  // The progress bar's position in percent (0..100); only changes are passed on.
  void setProgress(int percent);
  // The window's cancel flag, as set by its Cancel button.
  bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }
  // Runs f on the GUI thread soon, in the order of posting (chart points, result fields). All
  // posted work is done before Run returns.
  void post(std::function<void()> f);
  // Runs f on the GUI thread and waits for it; an exception it throws comes back here.
  void call(const std::function<void()>& f);
  // A modal message box on the GUI thread; the computation waits until it is dismissed.
  void showMessage(MessageKind kind, const std::string& text, const std::string& caption);
  // The same services as a Platform, for engine calls that report through one: messages and
  // file dialogs wait on the GUI thread, SetProgress(position, maximum) moves the progress bar,
  // CancelRequested reads the cancel flag, ProcessPendingMessages has nothing to do.
  Platform& platform();
  // The feedback an engine module runs with: progress moves the bar, Canceled reads the
  // window's flag, Report shows a box and waits for it.
  Feedback& feedback();

  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;
  ~RunContext();

 private:
  friend class AnalysisRunner;
  RunContext(AnalysisRunner& runner, const std::atomic<bool>& cancel);

  AnalysisRunner& runner_;
  const std::atomic<bool>& cancel_;
  int lastProgress_ = -1;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Feedback> feedback_;
};

class AnalysisRunner : public QObject {
  Q_OBJECT
 public:
  // gui: the services messages and file dialogs of the computation go to.
  explicit AnalysisRunner(Platform& gui, QObject* parent = nullptr);

  // Receives the progress of setProgress, on the GUI thread.
  std::function<void(int)> onProgress;

  bool running() const { return running_; }

  // Runs job on a worker thread with the busy cursor shown, processing events until it ends.
  // True when it ran to its end, false when the cancel flag was set by then, or at once when
  // another run is still going (the job does not run). An exception that leaves the job is
  // thrown again here, on the GUI thread, after the cursor is restored.
  bool Run(const std::function<void(RunContext&)>& job, const std::atomic<bool>& cancel);

 private:
  friend class RunContext;
  Platform& gui_;
  bool running_ = false;
};

}  // namespace tesmar::ui
