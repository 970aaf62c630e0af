#pragma once
// What every command that shares one FILE among the processes of an MPI job does around its
// engine: the processes agree that they can start, each runs its part, and they agree on the
// outcome before any collective step, so no process waits for one another never reaches. Only
// rank 0 prints, so a failure reaches the user once.

#include <array>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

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

// One analysis shared among the processes of the job, or run whole when the job does not share
// it. Every process runs part() on its own items (std::nullopt when cancelled); gather() joins
// the parts and is called on every process, as it holds the collective steps; rank 0 makes the
// result of what gather() returned. The other processes end with an empty result: only rank 0
// writes. refused is as for ShareStopped.
template <class Analysis, class Part, class Gather, class Finish>
Outcome<typename Analysis::Result> SharedJob(const Signal& signal,
                                             const typename Analysis::Settings& s,
                                             Feedback& feedback, Message (*refused)(std::string),
                                             Part part, Gather gather, Finish finish) {
  using Result = typename Analysis::Result;
  if (!mpi::Shares()) return Analysis::Run(signal, s, feedback);
  if (!mpi::AllReady()) return NotReady<Result>();
  decltype(part()) mine;
  const auto run = [&] {
    mine = part();
    return mine.has_value();
  };
  if (auto stop = ShareStopped<Result>(run, refused)) return std::move(*stop);
  auto all = gather(std::move(*mine));
  if (!mpi::Root()) return Outcome<Result>::Done({});
  SharedDone(feedback);
  return finish(std::move(all));
}

// Records of this process's items, gathered on rank 0 in the order of the items (empty on the
// other processes). pack() turns a record into an array of doubles, which hold every field of
// the records exactly; unpack() turns them back.
template <class T, class Pack, class Unpack>
std::vector<T> GatherRecords(const std::vector<T>& mine, long items, Pack pack, Unpack unpack) {
  constexpr int kWidth = std::tuple_size_v<std::invoke_result_t<Pack, const T&>>;
  std::vector<double> packed;
  packed.reserve(mine.size() * kWidth);
  for (const T& record : mine) {
    const auto fields = pack(record);
    packed.insert(packed.end(), fields.begin(), fields.end());
  }
  const std::vector<double> all = mpi::GatherItems(packed, items, kWidth);
  std::vector<T> out;
  out.reserve(all.size() / kWidth);
  for (std::size_t at = 0; at + kWidth <= all.size(); at += kWidth)
    out.push_back(unpack(all.data() + at));
  return out;
}

}  // namespace tesmar::cli
