/*
 * Gives a job running on a QtConcurrent worker thread a Platform and a Feedback that send
 * everything touching the window to the GUI thread through the runner object. RunContext::post
 * queues that work without waiting, while RunContext::call blocks until the GUI thread has run it.
 * Run shows the busy cursor, starts the job, waits in a local event loop until the future
 * finishes, then delivers the queued calls still waiting for the runner before it returns.
 * Progress goes through RunContext::setProgress, which drops repeats so that only changes are
 * queued.
 */
#include "ui/common/AnalysisRunner.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>

#include "ui/common/OverrideCursor.h"

namespace tesmar::ui {

namespace {

// The platform services as an engine running on the worker thread may use them.
class WorkerPlatform : public Platform {
 public:
  WorkerPlatform(RunContext& context, Platform& gui) : context_(context), gui_(gui) {}

  void ShowMessage(MessageKind kind, const std::string& text, const std::string& caption) override {
    context_.showMessage(kind, text, caption);
  }
  void SetCursor(CursorKind) override {}  // the run shows the busy cursor from start to end
  void ShowStatus(const std::string& text) override {
    // The pointer and the text are copied into the lambda because the queued call can run after
    // this function has returned.
    Platform* gui = &gui_;
    context_.post([gui, text] { gui->ShowStatus(text); });
  }
  void ProcessPendingMessages() override {}  // the GUI thread is not blocked
  void SetProgress(int position, int maximum) override {
    // Example: position 3 of maximum 8 gives 100*3/8 = 37. The 100LL keeps the product from
    // overflowing int, and a maximum of zero or less reports 0.
    context_.setProgress(maximum > 0 ? static_cast<int>(100LL * position / maximum) : 0);
  }
  bool CancelRequested() override { return context_.cancelled(); }
  std::optional<std::string> ChooseOpenFile(const FileDialogSpec& spec) override {
    std::optional<std::string> answer;
    // Capturing answer by reference works because call does not return until the GUI thread has
    // filled it in.
    context_.call([&] { answer = gui_.ChooseOpenFile(spec); });
    return answer;
  }
  std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) override {
    std::optional<std::string> answer;
    context_.call([&] { answer = gui_.ChooseSaveFile(spec); });
    return answer;
  }

 private:
  RunContext& context_;
  Platform& gui_;
};

class WorkerFeedback : public Feedback {
 public:
  explicit WorkerFeedback(RunContext& context) : context_(context) {}
  // A cancel counts if either the window's flag or the base Feedback says so.
  bool Canceled() const override { return context_.cancelled() || Feedback::Canceled(); }
  void Report(const Message& m) override { context_.showMessage(m.kind, m.text, m.caption); }

 protected:
  void OnProgress(double, double) override { context_.setProgress(percent()); }

 private:
  RunContext& context_;
};

}  // namespace

RunContext::RunContext(AnalysisRunner& runner, const std::atomic<bool>& cancel)
    : runner_(runner), cancel_(cancel) {
  platform_ = std::make_unique<WorkerPlatform>(*this, runner.gui_);
  feedback_ = std::make_unique<WorkerFeedback>(*this);
}

RunContext::~RunContext() = default;

Platform& RunContext::platform() {
  return *platform_;
}

Feedback& RunContext::feedback() {
  return *feedback_;
}

void RunContext::setProgress(int percent) {
  // The value is clamped before it is compared, so 120 and 100 post once. lastProgress_ starts at
  // -1, so even a first 0 is posted.
  percent = std::clamp(percent, 0, 100);
  if (percent == lastProgress_) return;
  lastProgress_ = percent;
  AnalysisRunner* runner = &runner_;
  post([runner, percent] {
    if (runner->onProgress) runner->onProgress(percent);
  });
}

void RunContext::post(std::function<void()> f) {
  // runner_ lives on the GUI thread, so a queued invocation runs f there, in the order the calls
  // were posted.
  QMetaObject::invokeMethod(&runner_, std::move(f), Qt::QueuedConnection);
}

void RunContext::call(const std::function<void()>& f) {
  // A BlockingQueuedConnection to the caller's own thread would wait on itself forever, so on the
  // GUI thread f runs directly.
  if (QThread::currentThread() == runner_.thread()) {
    f();
    return;
  }
  std::exception_ptr error;
  QMetaObject::invokeMethod(
      &runner_,
      [&] {
        try {
          f();
        } catch (...) {
          // The exception is caught where f ran and thrown again in the waiting thread, because it
          // cannot leave the queued call on its own.
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error) std::rethrow_exception(error);
}

void RunContext::showMessage(MessageKind kind, const std::string& text,
                             const std::string& caption) {
  Platform& gui = runner_.gui_;
  call([&] {
    const OverrideCursor arrow(Qt::ArrowCursor);  // a box shows the arrow, not the busy cursor
    gui.ShowMessage(kind, text, caption);
  });
}

AnalysisRunner::AnalysisRunner(Platform& gui, QObject* parent) : QObject(parent), gui_(gui) {}

bool AnalysisRunner::Run(const std::function<void(RunContext&)>& job,
                         const std::atomic<bool>& cancel) {
  // A second Run during a run returns false at once without starting the job.
  if (running_) return false;
  running_ = true;
  std::exception_ptr error;
  {
    const OverrideCursor busy(Qt::BusyCursor);
    // The context, loop and cursor sit in the inner block, so they are gone and the cursor is
    // restored before the exception is thrown again.
    RunContext context(*this, cancel);
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&] {
      try {
        job(context);
      } catch (...) {
        error = std::current_exception();
      }
    }));
    // While the job runs, this loop keeps painting, Cancel clicks and posted calls going. It quits
    // on the watcher's finished signal.
    loop.exec();
    // Work the job posted just before it ended may still wait in the queue.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  }
  running_ = false;
  if (error) std::rethrow_exception(error);
  // A run whose job ended after the cancel flag was set still counts as cancelled.
  return !cancel.load();
}

}  // namespace tesmar::ui
