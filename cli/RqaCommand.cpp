// tesmar-batch rqa: the eleven RQA measures of every epoch, as the RQA window saves them.

#include <charconv>
#include <cmath>
#include <limits>

#include "cli/AnalysisCommand.h"
#include "cli/Mpi.h"
#include "cli/SharedRun.h"
#include "engine/rqa/Rqa.h"

namespace tesmar::cli {

namespace {

// The radius as the window reads it, but always with a decimal point. A text that is no finite
// number becomes NaN, which the module refuses once the series is read, as the window does.
float ReadRadius(const std::string& text) {
  float value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value))
    return std::numeric_limits<float>::quiet_NaN();
  return value;
}

using rqa::RqaAnalysis;
using rqa::RqaEpochResult;
using rqa::RqaResult;
using rqa::RqaSettings;

constexpr std::size_t kMeasures = 12;  // the eleven measures and the unscaled flag

void Pack(const RqaEpochResult& m, std::vector<float>& out) {
  out.insert(out.end(),
             {m.mean, m.stdev, m.meanDist, m.recurrence, m.determinism, m.laminarity,
              m.trappingTime, m.ratio, m.entropy, m.maxLine, m.trend, m.unscaled ? 1.0f : 0.0f});
}

RqaEpochResult Unpack(const float* v) {
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11] != 0};
}

// The epochs shared among the processes of an MPI job. Every epoch has the same number of pairs,
// so equal counts are equal cost; epoch e goes to rank e mod K, which also spreads the part of
// the cost that depends on the data (long lines) over the ranks. Each epoch is computed exactly
// as in one process, so the gathered file has the same bytes.
Outcome<RqaResult> SharedRun(const Signal& signal, const RqaSettings& s, Feedback& feedback) {
  const auto part = [&]() -> std::optional<std::vector<float>> {
    const WorkShare share = MyShare();
    const double work = rqa::RqaEpochWork(s);
    // Progress counts the whole job: each epoch of this process stands for one of every rank.
    feedback.Start(work * s.epochs);
    std::vector<float> mine;
    mine.reserve(kMeasures * static_cast<std::size_t>(share.Count(s.epochs)));
    for (int e = share.part; e < s.epochs; e += share.parts) {
      const auto r = rqa::ComputeRqaEpoch(signal, s, e, feedback, work * e);
      if (!r) return std::nullopt;
      Pack(*r, mine);
    }
    return mine;
  };
  const auto finish = [&](const std::vector<float>& all) {
    RqaResult result;
    result.epochs.resize(static_cast<std::size_t>(s.epochs));
    int unscaled = 0;
    for (std::size_t e = 0; e < result.epochs.size(); ++e) {
      result.epochs[e] = Unpack(all.data() + e * kMeasures);
      unscaled += result.epochs[e].unscaled;
    }
    auto outcome = Outcome<RqaResult>::Done(std::move(result));
    if (unscaled > 0) outcome.notes.push_back(rqa::RqaUnscaledNote(unscaled));
    return outcome;
  };
  return SharedJob<RqaAnalysis>(
      signal, s, feedback, messages::InvalidOptionsTitle, part,
      [&](const std::vector<float>& mine) { return mpi::GatherItems(mine, s.epochs, kMeasures); },
      finish);
}

}  // namespace

Command RqaCommand() {
  using S = RqaAnalysis::Settings;
  AnalysisCommandSpec<RqaAnalysis> spec(AnalysisId::Rqa);
  spec.options = {
      IntOption("--dimension", "M", "embedding dimension, 1..100 (3); dimension 1 forces delay 1",
                &S::embedding, &Embedding::dimension),
      IntOption("--delay", "T", "time delay, 1..100 (10)", &S::embedding, &Embedding::delay),
      IntOption("--first-start", "S", "first sample of the first epoch (1)", &S::firstStart),
      IntOption("--first-end", "E", "last sample of the first epoch, at least S + 4 (100)",
                &S::firstEnd),
      IntOption("--shift", "D", "samples between the starts of epochs; 0 gives one epoch (100)",
                &S::shift),
      IntOption("--epochs", "K", "number of epochs (as many as fit)", &S::epochs),
      Named(ChoiceOption("--norm", "euclidean|min|max (euclidean)", {"euclidean", "min", "max"},
                         &S::embedding, &Embedding::norm),
            "NAME"),
      Named(
          ChoiceOption("--rescaling", "absolute|mean|max: distances as given, or in percent (mean)",
                       {"absolute", "mean", "max"}, &S::rescaling),
          "NAME"),
      {{"--radius", "R", "recurrence threshold in rescaled units, decimal point (1.5)"},
       [](const Arguments& a, S& s) { s.radius = ReadRadius(*a.text("--radius")); }},
      IntOption("--line", "L", "minimum points of a diagonal or vertical line, 2..E - S (10)",
                &S::minLine),
  };
  spec.details =
      "Values outside the window's ranges are brought into them in the order of the options\n"
      "above; the values used are written into the result file. Each vector\n"
      "(x[k], x[k + T], ...) of the last epoch must lie inside the series.\n"
      "Result file: the settings, then 'Epoch,Start,Mean,StDev,MeanDist,Recurrence,\n"
      "Determinism,Laminarity,Trapping Time,Ratio,Entropy,MaxLine,Trend' and one line per\n"
      "epoch (three decimals, MaxLine none, -1 where a measure is undefined); CR LF line ends.";
  // The window stops at 1000 epochs; a batch run of a long recording needs all of them.
  spec.settle = [](const Arguments& args, const Signal& signal, S& s) {
    if (!args.has("--epochs") && s.shift != 0)
      s.epochs = rqa::RqaRangesFor(s, signal.count()).epochs.max;
  };
  spec.mpiNote = "its epochs";
  spec.run = SharedRun;
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
