#pragma once
// The fixture of the analysis-window tests: the window shown on a series, with the platform
// recording its boxes. Declared members outlive the window, which is destroyed first.

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "RecordingPlatform.h"
#include "engine/input/Signal.h"

namespace tesmar::testing {

template <class Window>
class ShownWindow : public ::testing::Test {
 protected:
  Window& Show(Signal series) {
    signal = std::move(series);
    window_.emplace(signal, platform, nullptr);
    window_->show();
    return *window_;
  }

  Signal signal;
  RecordingPlatform platform;
  std::optional<Window> window_;
};

}  // namespace tesmar::testing
