// tesmar-batch ste: the spatio-temporal entropy map of a series, as the window lists it.

#include <algorithm>
#include <cstdio>

#include "cli/Command.h"
#include "engine/diagnostics/SpatioTemporalEntropy.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::cli {

namespace {

using diagnostics::SteRange;

int Clamp(int v, SteRange r) {
  return std::min(std::max(v, r.minimum), r.maximum);
}

int RunSte(const Arguments& args, StderrPlatform& platform) {
  // Every option is read before the file, so usage errors come first. The defaults and ranges
  // are the window's scroll bars.
  diagnostics::SteSettings s;
  s.first = Clamp(args.integer("--first", s.first), diagnostics::kSteFirstRange);
  s.last = Clamp(args.integer("--last", s.last), diagnostics::kSteLastRange);
  s.maxDim = Clamp(args.integer("--max-dimension", s.maxDim), diagnostics::kSteMaxDimRange);
  s.maxDelay = Clamp(args.integer("--max-delay", s.maxDelay), diagnostics::kSteMaxDelayRange);
  const auto out = args.text("-o");

  Signal signal;
  if (!LoadSeries(args.file(), signal, platform)) return kRefused;
  if (const std::string error = diagnostics::ValidateSte(s, signal.count()); !error.empty()) {
    platform.ShowMessage(MessageKind::Error, error, diagnostics::kSteInvalidCaption);
    return kRefused;
  }
  std::vector<diagnostics::SteCell> cells;
  const int total = s.maxDim * s.maxDelay;
  const auto outcome = diagnostics::ComputeSte(signal, s, [&](const diagnostics::SteCell& c) {
    cells.push_back(c);
    platform.SetProgress(static_cast<int>(cells.size()), total);
  });
  if (outcome == diagnostics::SteOutcome::Overflow) {
    platform.ShowMessage(MessageKind::Error, diagnostics::kSteOverflowText,
                         diagnostics::kSteOverflowCaption);
    return kRefused;
  }

  const std::string text = diagnostics::SteResultText(cells);
  return EmitResult(out, text, platform);
}

}  // namespace

Command SteCommand() {
  Command c;
  c.name = "ste";
  c.summary = "spatio-temporal entropy for every embedding dimension and delay";
  c.usage = "[OPTIONS] [-o OUT.txt] FILE";
  c.options = {
      {"--first", "F", "first data point, 1..100 (1)"},
      {"--last", "L", "last data point, 1..5000 (899)"},
      {"--max-dimension", "M", "largest embedding dimension, 2..20 (6)"},
      {"--max-delay", "T", "largest time delay, 1..200 (20)"},
      {"-o", "OUT.txt", "the result file to write (standard output without it)"},
  };
  c.details =
      "Values outside the ranges are brought into them. When last - first >= 3 the run reads\n"
      "points first + 1 .. last + 1 + (max dimension - 1) * max delay, which must all exist.\n"
      "Result: the window's list, 'dim: M delay: T entropy: E' for M = 1..max dimension and,\n"
      "fastest, T = 1..max delay; E with up to 15 significant digits; CR LF line ends.";
  c.run = RunSte;
  return c;
}

}  // namespace tesmar::cli
