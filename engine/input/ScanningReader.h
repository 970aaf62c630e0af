#pragma once
// An import reader whose two passes walk the same values: Count counts what Scan gives, Read
// keeps it. Scan skips (and counts in skipped_) what --missing skip lets pass.

#include <cstdint>
#include <functional>

#include "engine/input/Import.h"

namespace tesmar::input {

class ScanningReader : public ImportReader {
 public:
  std::int64_t Count() override {
    std::int64_t n = 0;
    skipped_ = 0;
    Scan([&](double) { ++n; }, INT64_MAX);
    return n;
  }
  void Read(float* values, std::int64_t count) override {
    std::int64_t n = 0;
    Scan([&](double v) { values[n++] = static_cast<float>(v); }, count);
    if (n < count) throw ImportError{ShortText()};
  }

 protected:
  // Calls take(value) for each value in order, at most most of them.
  virtual void Scan(const std::function<void(double)>& take, std::int64_t most) = 0;
  // The refusal when the reading pass finds fewer values than the counting pass.
  virtual std::string ShortText() const = 0;

  std::int64_t skipped_ = 0;
};

}  // namespace tesmar::input
