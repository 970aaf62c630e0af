// tesmar-batch cd: the correlation dimension estimates of a series and their result file.

#include <algorithm>
#include <cstdio>
#include <new>

#include "cli/Command.h"
#include "engine/diagnostics/CorrelationDimension.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::cli {

namespace {

int Clamp(int v, int lo, int hi) {
  return std::min(std::max(v, lo), hi);
}

int RunCd(const Arguments& args, StderrPlatform& platform) {
  // Every option is read before the file, so usage errors come first. The window's scroll bar
  // and track bar ranges; the values used are the ones written into the file.
  diagnostics::CdSettings s;
  s.minDimension = Clamp(args.integer("--min-dimension", 1), 1, 20);
  s.maxDimension = Clamp(args.integer("--max-dimension", 10), 1, 20);
  s.delay = Clamp(args.integer("--delay", 17), 1, 100);
  s.speed = Clamp(args.integer("--speed", 1), 1, 25);
  s.radius = Clamp(args.integer("--radius", 1), 1, 30);
  const auto out = args.text("-o");

  Signal signal;
  if (!LoadSeries(args.file(), signal, platform)) return kRefused;
  if (const std::string error = diagnostics::ValidateCd(s, signal.count()); !error.empty()) {
    platform.ShowMessage(MessageKind::Error, error, diagnostics::kCdInvalidCaption);
    return kRefused;
  }
  std::optional<diagnostics::CdResult> result;
  try {
    result = diagnostics::ComputeCorrelationDimension(signal, s, [&](double done, double total) {
      platform.SetProgress(static_cast<int>(done / total * 100), 100);
      return true;
    });
  } catch (const std::bad_alloc&) {
    platform.ShowMessage(MessageKind::Error, diagnostics::kCdNoMemoryText,
                         diagnostics::kCdNoMemoryCaption);
    return kRefused;
  }
  if (!result) return kRefused;  // nothing cancels a batch run
  // The window offers no result file after these stops, so neither does the command.
  if (result->stop == diagnostics::CdFit::TooShort) {
    platform.ShowMessage(MessageKind::Error, diagnostics::kCdTooShortText,
                         diagnostics::kCdTooShortCaption);
    return kRefused;
  }
  if (result->stop == diagnostics::CdFit::Flat) {
    platform.ShowMessage(MessageKind::Error, diagnostics::kCdFlatText, diagnostics::kCdFlatCaption);
    return kRefused;
  }

  const std::string text = diagnostics::CdResultFile(
      std::to_string(s.minDimension), std::to_string(s.maxDimension), std::to_string(s.delay),
      std::to_string(s.radius), std::to_string(s.speed), s.minDimension, result->slopes);
  return EmitResult(out, text, platform);
}

}  // namespace

Command CdCommand() {
  Command c;
  c.name = "cd";
  c.summary = "correlation dimension: the estimate against the embedding dimension";
  c.usage = "[OPTIONS] [-o OUT.csv] FILE";
  c.options = {
      {"--min-dimension", "M", "minimum embedding dimension, 1..20 (1)"},
      {"--max-dimension", "M", "maximum embedding dimension, 1..20 (10)"},
      {"--delay", "T", "time delay, 1..100 (17)"},
      {"--speed", "S", "accuracy vs speed: pair each vector with every S-th later one, 1..25 (1)"},
      {"--radius", "R", "max radius: fit R + 1 radius bins from the smallest occupied one, 1..30 (1)"},
      {"-o", "OUT.csv", "the result file to write (standard output without it)"},
  };
  c.details =
      "Values outside the ranges are brought into them. Needs N - max-dimension * delay >= 2.\n"
      "Result file: the parameters, then 'Embedding Dimension,Correlation Dimension' and one\n"
      "line per dimension with the estimate to two decimals; CR LF line ends.";
  c.run = RunCd;
  return c;
}

}  // namespace tesmar::cli
