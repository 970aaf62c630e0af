// tesmar-batch histogram: the recurrence histogram of a series and its result file.

#include <algorithm>
#include <cstdio>
#include <new>

#include "cli/Command.h"
#include "engine/rqa/RecurrenceHistogram.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::cli {

namespace {

int Clamp(int v, int lo, int hi) {
  return std::min(std::max(v, lo), std::max(lo, hi));
}

int RunHistogram(const Arguments& args, StderrPlatform& platform) {
  // Every option is read before the file, so usage errors come first.
  const int dimension = args.integer("--dimension", 3);
  const int delay = args.integer("--delay", 10);
  const int first = args.integer("--first", 1);
  const int last = args.integer("--last", 0);  // 0: the last point of the series
  const int norm = args.choice("--norm", {"euclidean", "min", "max"}, 0);
  const int radiusStep = args.integer("--radius-step", 5);
  const int rescaling = args.choice("--rescaling", {"absolute", "mean", "max"}, 0);
  const int maxLag = args.integer("--max-lag", 0);  // 0: the window's default
  const auto out = args.text("-o");

  Signal signal;
  if (!LoadSeries(args.file(), signal, platform)) return kRefused;
  const int n = signal.count();

  // The window's scroll bar ranges; the values used are the ones written into the file.
  rqa::HistogramSettings s = rqa::DefaultHistogramSettings(n);
  s.dimension = Clamp(dimension, 1, 50);
  s.delay = Clamp(delay, 1, 100);
  s.first = Clamp(first, 1, n);
  if (args.has("--last")) s.last = Clamp(last, 1, n);
  s.norm = norm;
  s.rescaling = rescaling;
  s.radiusStep = Clamp(radiusStep, 1, 51);
  if (args.has("--max-lag")) s.maxLag = Clamp(maxLag, 2, std::min(n / 2, 500));

  if (const std::string error = rqa::ValidateHistogram(s, n); !error.empty()) {
    platform.ShowMessage(MessageKind::Error, error, rqa::kInvalidOptionsCaption);
    return kRefused;
  }
  std::optional<rqa::HistogramResult> result;
  try {
    result = rqa::ComputeRecurrenceHistogram(signal, s, [&](int done, int total) {
      platform.SetProgress(done, total);
      return true;
    });
  } catch (const std::bad_alloc&) {
    platform.ShowMessage(MessageKind::Error, rqa::kHistogramNoMemoryText,
                         rqa::kHistogramNoMemoryCaption);
    return kRefused;
  }
  if (!result) return kRefused;  // nothing cancels a batch run
  if (result->unscaled) platform.ShowMessage(MessageKind::Warning, rqa::kHistogramUnscaledText, "");

  const std::string text =
      rqa::HistogramResultFile(std::to_string(s.dimension), std::to_string(s.delay),
                               std::to_string(s.first), std::to_string(s.last), result->percent);
  return EmitResult(out, text, platform);
}

}  // namespace

Command HistogramCommand() {
  Command c;
  c.name = "histogram";
  c.summary = "the recurrence histogram: percent recurrence against time lag";
  c.usage = "[OPTIONS] [-o OUT.csv] FILE";
  c.options = {
      {"--dimension", "M", "embedding dimension, 1..50 (3)"},
      {"--delay", "T", "time delay, 1..100 (10)"},
      {"--first", "F", "first data point, 1..N (1)"},
      {"--last", "L", "last data point, 1..N (N)"},
      {"--norm", "NAME", "euclidean|min|max (euclidean)"},
      {"--radius-step", "S", "radius, 1..51 in 2 % of the largest rescaled distance (5)"},
      {"--rescaling", "NAME", "absolute|mean|max (absolute)"},
      {"--max-lag", "K", "largest time lag, 2..(N div 2, at most 500) (N div 2, at most 500)"},
      {"-o", "OUT.csv", "the result file to write (standard output without it)"},
  };
  c.details =
      "Values outside the ranges are brought into them. The last start of a vector is\n"
      "e = last - (dimension - 1) * delay; at least 101 starts first..e are needed.\n"
      "Result file: the parameters, then 'Time Lag,Percent Recurrence' and one line per lag\n"
      "with two decimals; CR LF line ends.";
  c.run = RunHistogram;
  return c;
}

}  // namespace tesmar::cli
