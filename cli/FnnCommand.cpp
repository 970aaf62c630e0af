// tesmar-batch fnn: global false nearest neighbours of a series and their result file.

#include <algorithm>
#include <cstdio>
#include <new>

#include "cli/Command.h"
#include "engine/diagnostics/FalseNearestNeighbors.h"
#include "engine/views/NumberFormat.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::cli {

namespace {

int Clamp(int v, int lo, int hi) {
  return std::min(std::max(v, lo), hi);
}

int RunFnn(const Arguments& args, StderrPlatform& platform) {
  const diagnostics::FnnSettings d = diagnostics::DefaultFnnSettings();
  // The window's scroll bar and track bar ranges; the values used go into the result file.
  diagnostics::FnnSettings s;
  s.minDimension = Clamp(args.integer("--min-dimension", d.minDimension), 1, 100);
  s.maxDimension = Clamp(args.integer("--max-dimension", d.maxDimension), 1, 100);
  s.delay = Clamp(args.integer("--delay", d.delay), 1, 100);
  s.speed = Clamp(args.integer("--speed", d.speed), 1, 30);
  const auto out = args.text("-o");

  Signal signal;
  if (!LoadSeries(args.file(), signal, platform)) return kRefused;
  if (const std::string error = diagnostics::ValidateFnn(s, signal.count()); !error.empty()) {
    platform.ShowMessage(MessageKind::Error, error, diagnostics::kFnnInvalidCaption);
    return kRefused;
  }
  std::optional<diagnostics::FnnResult> result;
  try {
    diagnostics::FnnObserver observer;
    observer.dimensionDone = [&](const diagnostics::FnnStep& step) {
      platform.SetProgress(step.progress, 100);
      return true;
    };
    result = diagnostics::ComputeFalseNearestNeighbors(signal, s, observer);
  } catch (const std::bad_alloc&) {
    platform.ShowMessage(MessageKind::Error, diagnostics::kFnnNoMemoryText,
                         diagnostics::kFnnNoMemoryCaption);
    return kRefused;
  }
  if (!result) return kRefused;  // nothing cancels a batch run

  const std::string text = diagnostics::FnnResultFile(
      std::to_string(s.minDimension), std::to_string(s.maxDimension), std::to_string(s.delay),
      std::to_string(s.speed), s.minDimension, result->percent);
  if (EmitResult(out, text, platform) != kDone) return kRefused;
  std::fflush(stdout);
  FieldPrinter fields(out.has_value());
  fields.Print("optimal_dimension", result->bestDimension);
  fields.Print("percent_false", FormatFixed(result->bestPercent, 15, 2));
  return kDone;
}

}  // namespace

Command FnnCommand() {
  Command c;
  c.name = "fnn";
  c.summary = "global false nearest neighbours: percent false neighbours against dimension";
  c.usage = "[OPTIONS] [-o OUT.csv] FILE";
  c.options = {
      {"--min-dimension", "M", "smallest embedding dimension, 1..100 (1)"},
      {"--max-dimension", "M", "largest embedding dimension, 1..100 (10)"},
      {"--delay", "T", "time delay, 1..100 (10)"},
      {"--speed", "S", "speed vs. accuracy: every S-th vector is a reference, 1..30 (10)"},
      {"-o", "OUT.csv", "the result file to write (standard output without it)"},
  };
  c.details =
      "Values outside the ranges are brought into them. N - max-dimension * delay must be at\n"
      "least 2. Result file: the parameters, then 'Embedding Dimension,Percent False Neighbors'\n"
      "and one line per dimension with two decimals; CR LF line ends.\n"
      "Fields: optimal_dimension, percent_false (two decimals).";
  c.run = RunFnn;
  return c;
}

}  // namespace tesmar::cli
