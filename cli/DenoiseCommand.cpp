// tesmar-batch denoise: nonlinear noise reduction of a series, the change of its noise level
// and the window's result file.

#include <algorithm>
#include <cstdio>

#include "cli/Command.h"
#include "engine/prediction/NoiseReduction.h"
#include "engine/views/NumberFormat.h"

namespace tesmar::cli {

namespace {

int Clamp(long long v, long long lo, long long hi) {
  return static_cast<int>(std::min(std::max(v, lo), std::max(lo, hi)));
}

int RunDenoise(const Arguments& args, StderrPlatform& platform) {
  // Every option is read before the file, so usage errors come first.
  const int dimension = args.integer("--dimension", 3);
  const int delay = args.integer("--delay", 10);
  const int kernel = args.choice("--kernel",
                                 {"epanechnikov", "gaussian", "bisquare", "tricube", "exponential",
                                  "inverse", "triangular", "uniform"},
                                 7);
  const int distance = args.choice(
      "--distance", {"euclidean", "manhattan", "max-norm", "cosine", "correlation"}, 0);
  const int neighbors = args.integer("--neighbors", 10);
  const bool singleOrbit = args.has("--single-orbit") && !args.has("--no-single-orbit");
  const auto out = args.text("-o");

  Signal signal;
  if (!LoadSeries(args.file(), signal, platform)) return kRefused;
  const int n = signal.count();

  // The window's scroll bar ranges; the neighbours' bar ends at N - (m - 1) * delay - 1.
  prediction::NoiseReductionSettings s;
  s.m = Clamp(dimension, 1, 100);
  s.tau = Clamp(delay, 1, 100);
  s.K = Clamp(neighbors, 1, static_cast<long long>(n) - (s.m - 1LL) * s.tau - 1);
  s.kernel = static_cast<prediction::KernelType>(kernel);
  s.distance = static_cast<prediction::DistanceType>(distance);
  s.singleOrbit = singleOrbit;

  const auto result = prediction::NoiseReductionRun(signal, s, platform);
  if (!result) return kRefused;  // out of memory, after its message

  const std::string text = prediction::NoiseReductionResultFile(
      {std::to_string(s.m), std::to_string(s.tau), prediction::kNoiseKernelItems[kernel],
       prediction::kNoiseDistanceItems[distance], std::to_string(s.K), s.singleOrbit},
      signal, result->clean, result->first);
  if (EmitResult(out, text, platform) != kDone) return kRefused;
  std::fflush(stdout);
  FieldPrinter(out.has_value())
      .Print("noise_change", result->change ? FormatFixed(*result->change, 5, 2) : "undefined");
  return kDone;
}

}  // namespace

Command DenoiseCommand() {
  Command c;
  c.name = "denoise";
  c.summary = "nonlinear noise reduction by locally linear one-step forecasts";
  c.usage = "[OPTIONS] [-o OUT.csv] FILE";
  c.options = {
      {"--dimension", "M", "embedding dimension, 1..100 (3)"},
      {"--delay", "T", "time delay, 1..100 (10)"},
      {"--kernel", "K",
       "epanechnikov|gaussian|bisquare|tricube|exponential|inverse|triangular|uniform (uniform)"},
      {"--distance", "D", "euclidean|manhattan|max-norm|cosine|correlation (euclidean)"},
      {"--neighbors", "K", "number of nearest neighbours, 1..N - (M - 1) * T - 1 (10)"},
      {"--single-orbit", "", "single neighbour from each orbit"},
      {"--no-single-orbit", "", "any number of neighbours from one orbit (the default)"},
      {"-o", "OUT.csv", "the result file to write (standard output without it)"},
  };
  c.details =
      "Values outside the ranges are brought into them. Indices (M - 1) * T + 2 .. N are\n"
      "replaced by the forecast from their nearest neighbours; index (M - 1) * T + 1 is kept,\n"
      "its delay vector would start before the first sample.\n"
      "Field: noise_change, the signed change of the noise level (the variance of the first\n"
      "differences) in percent: negative when the noise was reduced; 'undefined' for a series\n"
      "with fewer than two differences or with all of them equal.\n"
      "Result file: the model parameters, then 'Time Index,Original Value,Value After Noise\n"
      "Reduction' for every index with six decimals; CR LF line ends.";
  c.run = RunDenoise;
  return c;
}

}  // namespace tesmar::cli
