#include "engine/input/Signal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/platform/LargePages.h"

namespace tesmar {

namespace {

float* DefaultAllocate(std::size_t slots) {
  auto* p = static_cast<float*>(std::calloc(slots, sizeof(float)));
  // A long series is written once from end to end: huge pages fault it in 512 times less often.
  const std::size_t bytes = slots * sizeof(float);
  if (p && bytes >= 4 * kHugePage) AdviseHugePages(p, bytes);
  return p;
}

Signal::Allocator gAllocator = &DefaultAllocate;
std::uint64_t gNextGeneration = 1;

}  // namespace

void Signal::FreeSlots::operator()(float* p) const {
  if (owned) std::free(p);
}

void Signal::SetAllocatorForTesting(Allocator allocator) {
  gAllocator = allocator ? allocator : &DefaultAllocate;
}

bool Signal::Reallocate(int count) {
  values_.reset();
  values_.get_deleter() = FreeSlots{};
  count_ = count;
  rate_ = 0;
  generation_ = gNextGeneration++;
  if (count < 0) {
    count_ = 0;
    return false;
  }
  values_.reset(gAllocator(static_cast<std::size_t>(count) + 1));
  if (!values_) {
    count_ = 0;
    return false;
  }
  return true;
}

bool Signal::Assign(const float* samples, int count, SignalSource source) {
  if (!Reallocate(count)) return false;
  // An empty series may come with no samples at all; memcpy must not see that null pointer.
  if (count > 0)
    std::memcpy(values_.get() + 1, samples, sizeof(float) * static_cast<std::size_t>(count));
  source_ = source;
  return true;
}

void Signal::Borrow(const float* samples, int count, SignalSource source) {
  values_.reset();
  count_ = count;
  rate_ = 0;
  generation_ = gNextGeneration++;
  // Slot 0 is never read, so the samples' first value can sit in slot 1 where it lies.
  values_ = std::unique_ptr<float[], FreeSlots>(const_cast<float*>(samples) - 1, FreeSlots{false});
  source_ = source;
}

}  // namespace tesmar
