#pragma once
// What every command that shares one FILE among the processes of an MPI job does around its
// engine: the processes agree that they can start, each runs its part, and they agree on the
// outcome before any collective step, so no process waits for one another never reaches. Only
// rank 0 prints, so a failure reaches the user once.

#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/Mpi.h"
#include "engine/analysis/Analysis.h"
#include "engine/analysis/FloatRange.h"
#include "engine/analysis/WorkShare.h"

namespace tesmar::cli {

// The items of this process.
inline WorkShare MyShare() {
  return {mpi::Rank(), mpi::Size()};
}

// The outcome of every process when one of them could not hold the series.
template <class Result>
Outcome<Result> NotReady() {
  return Outcome<Result>::Failed({MessageKind::Error,
                                  "Another process of the job had no memory for the series; "
                                  "nothing was computed.",
                                  "Tesmar"});
}

// Runs this process's share of the work (work() is false when cancelled) and agrees with the
// other processes on how the shares went: std::nullopt when every one went through, else the
// outcome this process ends with, its own failure or that of another process. refused makes
// the message of settings the engine refuses (the same on every process).
template <class Result, class Work>
std::optional<Outcome<Result>> ShareStopped(Work&& work, Message (*refused)(std::string)) {
  enum { kOk, kCanceled, kRefused, kRange, kNoMemory };  // the worst wins
  int failure = kOk;
  std::optional<Message> mine;
  try {
    if (!work()) failure = kCanceled;
  } catch (const std::bad_alloc&) {
    failure = kNoMemory;
  } catch (const std::length_error&) {
    failure = kNoMemory;
  } catch (const FloatRangeError& e) {
    failure = kRange;
    mine = e.message();
  } catch (const std::invalid_argument& e) {
    failure = kRefused;
    mine = refused(e.what());
  }
  const int worst = mpi::Max(failure);
  if (worst == kOk) return std::nullopt;
  if (worst == kCanceled) return Outcome<Result>::Canceled();
  if (worst == kNoMemory) return Outcome<Result>::Failed(messages::NoMemory());
  if (failure == worst) return Outcome<Result>::Failed(*mine);
  // Only rank 0 prints: its own message when it failed the same way, else what happened.
  return Outcome<Result>::Failed(
      {MessageKind::Error,
       worst == kRange ? "A value in another process's part of the job exceeds the floating-point "
                         "range, so the calculation cannot go on. Rescale the series to smaller "
                         "values."
                       : "Another process of the job refused the settings; nothing was computed.",
       "Tesmar"});
}

// Rank 0 reports its own items' progress as a share of the whole job: once every part is in,
// the job is done.
inline void SharedDone(Feedback& feedback) {
  if (feedback.done() < feedback.total()) feedback.SetProgress(feedback.total());
}

}  // namespace tesmar::cli
