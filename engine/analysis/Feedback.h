#pragma once
// How a running analysis reports its progress and learns that it should stop. One object per
// run, handed to the engine by whoever started it: the window moves its progress bar from it and
// sets its cancel flag, the batch command draws progress on a terminal, tests record it.
// Progress counts units of work from 0 up to a total the engine announces; an engine never
// moves it back and never past the total (the tests hold every engine to that). Messages an engine
// raises while it runs (a warning, a failed fit) come through Report, so the caller decides how to
// show them.

#include <atomic>

#include "engine/analysis/Message.h"

namespace tesmar {

class Feedback {
 public:
  virtual ~Feedback() = default;

  // Announces the work of the run (or of a new phase) and resets the position to 0.
  void Start(double total);
  // The work done so far, 0..total. Called from the thread that called the engine.
  void SetProgress(double done);
  double done() const { return done_; }
  double total() const { return total_; }
  // The position in whole percent, 0..100.
  int percent() const;

  // Stops the run at its next poll; the engine then returns without a result.
  void Cancel() { canceled_.store(true, std::memory_order_relaxed); }
  // Safe to call from any thread, also from the engine's worker threads.
  virtual bool Canceled() const { return canceled_.load(std::memory_order_relaxed); }

  // A message that does not end the run by itself. The engine waits until it has been shown.
  virtual void Report(const Message& message) { (void)message; }

 protected:
  // Called after every change of the position.
  virtual void OnProgress(double done, double total) {
    (void)done;
    (void)total;
  }

 private:
  double done_ = 0, total_ = 0;
  std::atomic<bool> canceled_{false};
};

// A run nobody watches: it never cancels and drops messages.
class NullFeedback : public Feedback {};

}  // namespace tesmar
