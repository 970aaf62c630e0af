#pragma once
// The contract every analysis module of the engine follows, so that one window base and one
// command base can drive them all. A module is a struct of static members:
//
//   struct XAnalysis {
//     using Settings = ...;   // every option of the window, as plain values
//     using Result = ...;     // everything the window shows and the result file holds
//     using Step = ...;       // a partial result reported while the run goes on
//     static Settings Defaults(const Signal&);          // what the window shows when opened
//     static Settings Clamp(Settings, const Signal&);   // into the ranges of the window's controls
//     static std::optional<Message> Validate(const Signal&, const Settings&);
//     static Outcome<Result> Run(const Signal&, const Settings&, Feedback&, const OnStep<Step>&);
//     static std::string ResultFile(const Settings&, const Result&);   // Save Data's bytes
//   };
//
// The ranges of the controls are the module's (Clamp and its Ranges), never the window's or the
// command's own copy.

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/analysis/Feedback.h"
#include "engine/analysis/FloatRange.h"
#include "engine/analysis/Message.h"

namespace tesmar {

// Receives each partial result as soon as it is known, on the thread that called Run.
template <class Step>
using OnStep = std::function<void(const Step&)>;

// What a run gives back: its result, or the message that ended it, or neither when it was
// cancelled. notes are warnings or information that go with a result.
template <class Result>
struct Outcome {
  std::optional<Result> result;
  std::optional<Message> error;
  std::vector<Message> notes;

  static Outcome Done(Result r) { return {std::move(r), std::nullopt, {}}; }
  static Outcome Failed(Message m) { return {std::nullopt, std::move(m), {}}; }
  static Outcome Canceled() { return {}; }
  bool canceled() const { return !result && !error; }
};

// The range of one control: a scroll bar's or a track bar's minimum and maximum.
struct IntRange {
  int min = 0, max = 0;
  // Raised to min, lowered to max; a range whose max is below its min holds only min.
  int Clamp(int v) const { return std::min(std::max(v, min), std::max(min, max)); }
  bool Contains(int v) const { return v >= min && v <= max; }
  bool operator==(const IntRange&) const = default;
};

// The frame of a module's Run: settings the module refuses fail with its box, running out of
// memory fails with the general box, a value that left the floating-point range with the box
// that names it, and compute() gives the rest: the run's std::optional
// result (nullopt when cancelled) or its whole Outcome.
template <class Module, class Signal, class Compute>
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
  } catch (const FloatRangeError& e) {
    return Outcome<Result>::Failed(e.message());
  }
}

}  // namespace tesmar
