// tesmar-batch rqa: the eleven RQA measures of every epoch, as the RQA window saves them.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>

#include "cli/Command.h"
#include "engine/rqa/Rqa.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::cli {

namespace {

constexpr char kNoMemoryText[] =
    "There is not enough memory available for the use by Tesmar.\nClose all running applications "
    "and restart Tesmar.";

// The radius as the window reads it, but always with a decimal point.
std::optional<float> ReadRadius(const std::string& text) {
  float value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

int RunRqa(const Arguments& args, StderrPlatform& platform) {
  // Every option is read before the file, so usage errors come first.
  const auto integer = [&args](const char* name) -> std::optional<int> {
    if (!args.has(name)) return std::nullopt;
    return args.integer(name, 0);
  };
  const auto dimension = integer("--dimension");
  const auto delay = integer("--delay");
  const auto firstStart = integer("--first-start");
  const auto firstEnd = integer("--first-end");
  const auto shift = integer("--shift");
  const auto epochs = integer("--epochs");
  const auto line = integer("--line");
  const int norm = args.choice("--norm", {"euclidean", "min", "max"}, 0);
  const int rescaling = args.choice("--rescaling", {"absolute", "mean", "max"}, rqa::RescaleMean);
  const std::string radiusText = args.text("--radius").value_or("1.5");
  const auto out = args.text("-o");

  Signal signal;
  if (!LoadSeries(args.file(), signal, platform)) return kRefused;
  const int n = signal.count();

  // The window's defaults, then each given value as if its control were moved, in the order of
  // the controls, each followed by the range rules that control runs.
  rqa::RqaSettings s = rqa::DefaultRqaSettings(n);
  if (dimension) {
    s.dimension = *dimension;
    rqa::ApplyRqaConstraints(s, n, 'A');
  }
  if (delay && s.dimension > 1) {  // the delay bar is disabled at dimension 1
    s.delay = *delay;
    rqa::ApplyRqaConstraints(s, n, 'A');
  }
  if (firstStart) {
    s.firstStart = *firstStart;
    rqa::ApplyRqaConstraints(s, n, 'B');
  }
  if (firstEnd) {
    s.firstEnd = *firstEnd;
    rqa::ApplyRqaConstraints(s, n, 'C');
  }
  if (shift) {
    s.shift = *shift;
    rqa::ApplyRqaConstraints(s, n, 'D');
  }
  if (epochs && s.shift != 0) {  // the epochs bar is disabled while the shift is 0
    s.epochs = *epochs;
    rqa::ApplyRqaConstraints(s, n, 'E');
  }
  if (line) {
    s.minLine = *line;
    rqa::ApplyRqaConstraints(s, n, 'F');
  }
  s.norm = norm;
  s.rescaling = rescaling;

  const auto radius = ReadRadius(radiusText);
  if (!radius) {
    platform.ShowMessage(MessageKind::Error, "Radius must be a numerical value.", "Invalid Radius");
    return kRefused;
  }
  s.radius = *radius;
  if (const std::string error = rqa::ValidateRqaSettings(s, n); !error.empty()) {
    platform.ShowMessage(MessageKind::Error, error, "Tesmar");
    return kRefused;
  }

  std::vector<rqa::RqaEpochResult> results;
  int unscaled = 0;
  try {
    results.reserve(static_cast<std::size_t>(s.epochs));
    const long long rows = static_cast<long long>(s.firstEnd - s.firstStart);
    for (int e = 0; e < s.epochs; ++e) {
      const auto r = rqa::ComputeRqaEpoch(signal, s, e, [&](int done) {
        platform.SetProgress(static_cast<int>((e * rows + done) * 1000 / (rows * s.epochs)), 1000);
        return true;
      });
      if (!r) return kRefused;  // nothing cancels a batch run
      unscaled += r->unscaled;
      results.push_back(*r);
    }
  } catch (const std::bad_alloc&) {
    platform.ShowMessage(MessageKind::Error, kNoMemoryText, "Error: Not enough memory");
    return kRefused;
  }
  if (unscaled > 0)
    platform.ShowMessage(
        MessageKind::Warning,
        std::to_string(unscaled) + " epoch(s) have all distances 0 and were not rescaled.",
        "Tesmar");

  const std::string text = rqa::RqaResultFile(s, results);
  return EmitResult(out, text, platform, "Tesmar File Save Error");
}

}  // namespace

Command RqaCommand() {
  Command c;
  c.name = "rqa";
  c.summary = "recurrence quantification: eleven measures for each epoch";
  c.usage = "[OPTIONS] [-o OUT.csv] FILE";
  c.options = {
      {"--dimension", "M", "embedding dimension, 1..100 (3); dimension 1 forces delay 1"},
      {"--delay", "T", "time delay, 1..100 (10)"},
      {"--first-start", "S", "first sample of the first epoch (1)"},
      {"--first-end", "E", "last sample of the first epoch, at least S + 4 (100)"},
      {"--shift", "D", "samples between the starts of epochs; 0 gives one epoch (100)"},
      {"--epochs", "K", "number of epochs (as many as fit, at most 1000)"},
      {"--norm", "NAME", "euclidean|min|max (euclidean)"},
      {"--rescaling", "NAME", "absolute|mean|max: distances as given, or in percent (mean)"},
      {"--radius", "R", "recurrence threshold in rescaled units, decimal point (1.5)"},
      {"--line", "L", "minimum points of a diagonal or vertical line, 2..E - S (10)"},
      {"-o", "OUT.csv", "the result file to write (standard output without it)"},
  };
  c.details =
      "Values outside the window's ranges are brought into them in the order of the options\n"
      "above; the values used are written into the result file. Each vector\n"
      "(x[k], x[k + T], ...) of the last epoch must lie inside the series.\n"
      "Result file: the settings, then 'Epoch,Start,Mean,StDev,MeanDist,Recurrence,\n"
      "Determinism,Laminarity,Trapping Time,Ratio,Entropy,MaxLine,Trend' and one line per\n"
      "epoch (three decimals, MaxLine none, -1 where a measure is undefined); CR LF line ends.";
  c.run = RunRqa;
  return c;
}

}  // namespace tesmar::cli
