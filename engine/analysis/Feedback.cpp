#include "engine/analysis/Feedback.h"

#include <algorithm>

namespace tesmar {

void Feedback::Start(double total) {
  total_ = std::max(0.0, total);
  done_ = 0;
  OnProgress(done_, total_);
}

void Feedback::SetProgress(double done) {
  done_ = done;
  OnProgress(done_, total_);
}

int Feedback::percent() const {
  if (total_ <= 0) return 0;
  // done * 100 / total, truncated: exact where the window's integer percentages are.
  return static_cast<int>(std::clamp(done_ * 100 / total_, 0.0, 100.0));
}

}  // namespace tesmar
