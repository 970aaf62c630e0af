#pragma once
// The Back/Forward history of drawn plots: one PlotParameters entry per redraw outside movie
// mode, indexed 1..kCapacity (index 0 stays unused so that 0 means "empty").

#include <vector>

#include "engine/plot/PlotParameters.h"

namespace tesmar {

class PlotHistory {
 public:
  static constexpr int kCapacity = 999;

  // Empties the history: current = last = 0, restoring cleared.
  void Clear();

  // The update after every redraw outside movie mode. Unless the redraw restored an entry, a new
  // entry is appended after the current one and anything ahead of it is discarded; a full store
  // drops its oldest entry so the newest stays at kCapacity. The entry at the current index is
  // then (over)written with `p`, so a restored plot keeps the parameters its redraw really used.
  void Record(const PlotParameters& p);

  bool CanGoBack() const { return last_ > 1 && current_ > 1; }
  bool CanGoForward() const { return last_ > 1 && current_ < last_; }

  // Step to the previous / next entry (staying at the first / last one) and set the restoring
  // flag; the caller restores the returned entry and redraws, whose Record then rewrites it.
  // On an empty history nothing changes and default parameters are returned.
  const PlotParameters& Back();
  const PlotParameters& Forward();
  // The current entry again, with the restoring flag set (leaving a movie redraws it).
  const PlotParameters& Current() { return StepTo(current_); }

  int current() const { return current_; }
  int last() const { return last_; }
  bool restoring() const { return restoring_; }

  // The entry at `index`, 1..last(); throws std::out_of_range otherwise.
  const PlotParameters& entry(int index) const;

 private:
  const PlotParameters& StepTo(int index);

  std::vector<PlotParameters> entries_;  // entries_[i - 1] is entry i; size() == last_
  int current_ = 0;
  int last_ = 0;
  bool restoring_ = false;
};

}  // namespace tesmar
