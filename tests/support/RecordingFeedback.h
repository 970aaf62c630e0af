#pragma once
// A Feedback that records what a run reports and holds every engine to the contract: progress
// never moves back and never passes the announced total. cancelAt stops the run once progress
// reaches that many units (0: never).

#include <gtest/gtest.h>

#include <vector>

#include "engine/analysis/Feedback.h"

namespace tesmar::testing {

class RecordingFeedback : public Feedback {
 public:
  explicit RecordingFeedback(double cancelAt = 0) : cancelAt_(cancelAt) {}

  std::vector<double> positions;  // every position reported, in order
  std::vector<double> totals;     // every total announced by Start
  std::vector<Message> messages;  // everything reported

  void Report(const Message& m) override { messages.push_back(m); }

 protected:
  void OnProgress(double done, double total) override {
    if (done == 0) {
      totals.push_back(total);  // a run (or a phase) starts
    } else if (!positions.empty()) {
      EXPECT_GE(done, positions.back()) << "progress moved back";
    }
    EXPECT_LE(done, total) << "progress passed its total";
    positions.push_back(done);
    if (cancelAt_ > 0 && done >= cancelAt_) Cancel();
  }

 private:
  double cancelAt_;
};

}  // namespace tesmar::testing
