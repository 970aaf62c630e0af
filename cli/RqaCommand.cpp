// tesmar-batch rqa: the eleven RQA measures of every epoch, as the RQA window saves them.

#include <charconv>
#include <cmath>
#include <limits>

#include "cli/AnalysisCommand.h"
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

}  // namespace

Command RqaCommand() {
  using rqa::RqaAnalysis;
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
      IntOption("--epochs", "K", "number of epochs (as many as fit, at most 1000)", &S::epochs),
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
  return MakeAnalysisCommand(std::move(spec));
}

}  // namespace tesmar::cli
