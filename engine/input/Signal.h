#pragma once
// The one loaded series. Samples are addressed 1..count; slot 0 exists and holds no sample.

#include <cstdint>
#include <memory>

namespace tesmar {

enum class SignalSource { None = 0, DataFile = 1, WaveFile = 2 };

class Signal {
 public:
  // The most samples one series holds: every engine addresses them with an int.
  static constexpr std::int64_t kMaxCount = 2147483647;
  using Allocator = float* (*)(std::size_t slots);  // returns nullptr when memory is short

  int count() const { return count_; }
  SignalSource source() const { return source_; }
  void setSource(SignalSource s) { source_ = s; }
  bool empty() const { return count_ == 0; }
  // Samples per second where the file said so (or the user did), 0 when unknown. Every new
  // storage forgets it: it belongs to the series read with it.
  double rate() const { return rate_; }
  void setRate(double rate) { rate_ = rate > 0 ? rate : 0; }

  // Sample k, 1 <= k <= count.
  float operator[](int k) const { return values_[k]; }
  const float* values() const { return values_.get(); }  // slot 0 is not a sample
  float* mutableValues() { return values_.get(); }

  // Changes with every new storage, so that caches keyed on the series can tell it changed.
  std::uint64_t generation() const { return generation_; }

  // Releases the old storage first, then allocates count + 1 slots (zeroed). On failure the
  // series is empty and false is returned.
  bool Reallocate(int count);

  // Replaces the series with a copy of the given samples (first sample into slot 1).
  bool Assign(const float* samples, int count, SignalSource source);
  // Reads the caller's samples where they are, without a copy (an array handed over from
  // Python): they must outlive the series' use, and nothing may write into them.
  void Borrow(const float* samples, int count, SignalSource source);

  // Lets a test simulate memory shortage; nullptr restores the default.
  static void SetAllocatorForTesting(Allocator allocator);

 private:
  struct FreeSlots {
    FreeSlots() noexcept : owned(true) {}
    explicit FreeSlots(bool owns) noexcept : owned(owns) {}
    bool owned;  // false for borrowed samples
    void operator()(float* p) const;
  };
  std::unique_ptr<float[], FreeSlots> values_;
  int count_ = 0;
  SignalSource source_ = SignalSource::None;
  double rate_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace tesmar
