// tesmar-batch ami: the average mutual information curve of a series, its first minimum and the
// window's result file.

#include <algorithm>
#include <cstdio>
#include <new>

#include "cli/Command.h"
#include "engine/diagnostics/MutualInformation.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::cli {

namespace {

int Clamp(int v, int lo, int hi) {
  return std::min(std::max(v, lo), std::max(lo, hi));
}

int RunAmi(const Arguments& args, StderrPlatform& platform) {
  // Every option is read before the file, so usage errors come first.
  const int first = args.integer("--first", 1);
  const int last = args.integer("--last", 0);  // 0: the last point of the series
  const int maxLag = args.integer("--max-lag", 100);
  const int detail = args.integer("--detail", 15);
  const auto out = args.text("-o");

  Signal signal;
  if (!LoadSeries(args.file(), signal, platform)) return kRefused;
  const int n = signal.count();

  // The window's scroll bar and track bar ranges; the values used are written into the file.
  diagnostics::AmiSettings s = diagnostics::DefaultAmiSettings(n);
  s.first = Clamp(first, 1, n);
  if (args.has("--last")) s.last = Clamp(last, 1, n);
  s.maxLag = Clamp(maxLag, 1, 200);
  s.detail = Clamp(detail, 0, 30);

  if (const std::string error = diagnostics::ValidateAmi(signal, s); !error.empty()) {
    platform.ShowMessage(MessageKind::Error, error, diagnostics::kAmiInvalidOptionsCaption);
    return kRefused;
  }
  std::optional<diagnostics::AmiResult> result;
  try {
    result = diagnostics::ComputeAmi(signal, s, [&](int lag, double) {
      platform.SetProgress(lag, s.maxLag + 1);
      return true;
    });
  } catch (const std::bad_alloc&) {
    platform.ShowMessage(MessageKind::Error, diagnostics::kAmiNoMemoryText,
                         diagnostics::kAmiNoMemoryCaption);
    return kRefused;
  }
  if (!result) return kRefused;  // nothing cancels a batch run

  const std::string text =
      diagnostics::AmiResultFile(std::to_string(s.first), std::to_string(s.last),
                                 std::to_string(s.maxLag), std::to_string(s.detail), result->ami);
  if (EmitResult(out, text, platform) != kDone) return kRefused;
  std::fflush(stdout);
  FieldPrinter(out.has_value()).Print("first_minimum", result->firstMinimum);
  return kDone;
}

}  // namespace

Command AmiCommand() {
  Command c;
  c.name = "ami";
  c.summary = "average mutual information against time lag, and its first minimum";
  c.usage = "[OPTIONS] [-o OUT.csv] FILE";
  c.options = {
      {"--first", "F", "first data point, 1..N (1)"},
      {"--last", "L", "last data point, 1..N (N)"},
      {"--max-lag", "M", "largest time lag, 1..200 (100)"},
      {"--detail", "D", "histogram detail, 0 (less) .. 30 (more) (15)"},
      {"-o", "OUT.csv", "the result file to write (standard output without it)"},
  };
  c.details =
      "Values outside the ranges are brought into them. The reference points are\n"
      "first..last - (max-lag + 1); at least two are needed, and not all of the same value.\n"
      "Field: first_minimum, the last lag of the initial strictly falling run of the curve.\n"
      "Result file: the parameters, then 'Time Lag,AMI' and one line per lag 0..max-lag\n"
      "with two decimals; CR LF line ends.";
  c.run = RunAmi;
  return c;
}

}  // namespace tesmar::cli
