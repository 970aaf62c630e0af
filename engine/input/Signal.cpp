#include "engine/input/Signal.h"

#include <cstdlib>
#include <cstring>

namespace tesmar {

namespace {

float* DefaultAllocate(std::size_t slots) {
  return static_cast<float*>(std::calloc(slots, sizeof(float)));
}

Signal::Allocator gAllocator = &DefaultAllocate;
std::uint64_t gNextGeneration = 1;

}  // namespace

void Signal::FreeSlots::operator()(float* p) const {
  std::free(p);
}

void Signal::SetAllocatorForTesting(Allocator allocator) {
  gAllocator = allocator ? allocator : &DefaultAllocate;
}

bool Signal::Reallocate(int count) {
  values_.reset();
  count_ = count;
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

}  // namespace tesmar
