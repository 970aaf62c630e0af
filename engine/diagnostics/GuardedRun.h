#pragma once
// The frame of a module's Run: settings the module refuses fail with its box, running out of
// memory fails with the general box, and the computation gives the rest. It belongs beside the
// contract in engine/analysis; it lives here until it moves there.

#include <new>
#include <type_traits>
#include <utility>

#include "engine/analysis/Analysis.h"
#include "engine/input/Signal.h"

namespace tesmar::diagnostics {

// compute() returns the run's std::optional result (nullopt when cancelled) or its Outcome.
template <class Module, class Compute>
Outcome<typename Module::Result> GuardedRun(const Signal& signal,
                                            const typename Module::Settings& settings,
                                            Compute compute) {
  using Result = typename Module::Result;
  if (auto invalid = Module::Validate(signal, settings)) return Outcome<Result>::Failed(*invalid);
  try {
    auto r = compute();
    if constexpr (std::is_same_v<decltype(r), Outcome<Result>>) {
      return r;
    } else {
      return r ? Outcome<Result>::Done(std::move(*r)) : Outcome<Result>::Canceled();
    }
  } catch (const std::bad_alloc&) {
    return Outcome<Result>::Failed(messages::NoMemory());
  }
}

}  // namespace tesmar::diagnostics
