/*
 * Keeps a vector whose size always equals last_, with current_ in 1..last_ once anything is
 * recorded. Record appends or rewrites. Back, Forward and Current move current_ through StepTo and
 * set restoring_, so the next Record rewrites that entry instead of appending.
 */
#include "engine/plot/PlotHistory.h"

#include <algorithm>
#include <stdexcept>

namespace tesmar {

void PlotHistory::Clear() {
  entries_.clear();
  entries_.shrink_to_fit();
  current_ = 0;
  last_ = 0;
  restoring_ = false;
}

void PlotHistory::Record(const PlotParameters& p) {
  if (!restoring_) {
    ++current_;
    if (current_ > kCapacity) {
      // Keep the newest plots: the oldest entry makes room at the top.
      entries_.erase(entries_.begin());
      current_ = kCapacity;
    }
    last_ = current_;
    // Resizing to last_ drops entries ahead of the current one. For example, last 5 and current 3
    // give current 4 and last 4.
    entries_.resize(static_cast<std::size_t>(last_));
  }
  entries_[static_cast<std::size_t>(current_ - 1)] = p;
  restoring_ = false;
}

const PlotParameters& PlotHistory::Back() {
  // Clamped at 1, so Back from the first entry restores it again.
  return StepTo(std::max(current_ - 1, 1));
}

const PlotParameters& PlotHistory::Forward() {
  return StepTo(std::min(current_ + 1, last_));
}

const PlotParameters& PlotHistory::StepTo(int index) {
  if (last_ < 1) {
    // A static default keeps the returned reference valid when the history is empty.
    static const PlotParameters kNone{};
    return kNone;
  }
  current_ = index;
  restoring_ = true;
  return entries_[static_cast<std::size_t>(current_ - 1)];
}

const PlotParameters& PlotHistory::entry(int index) const {
  if (index < 1 || index > last_) throw std::out_of_range("PlotHistory::entry");
  return entries_[static_cast<std::size_t>(index - 1)];
}

}  // namespace tesmar
