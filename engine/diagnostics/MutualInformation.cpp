// The fast engine bins every value once, then builds each lag's joint table from the stored bin
// indices. Lags are independent: blocks of eight lags per thread run in parallel (few parallel
// regions, so idle threads rarely spin on a loaded machine), each thread with its own joint
// table, and every lag sums its cells in the defined order, so the values are those of the plain
// algorithm bit for bit whatever the number of threads.

#include "engine/diagnostics/MutualInformation.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "engine/platform/ThreadPolicy.h"
#include "engine/views/NumberFormat.h"
#include "engine/views/ResultsFile.h"

namespace tesmar::diagnostics {

namespace {

// The bin of v; a lagged value below the first bin counts in the first, one at or above bins in
// the last. The difference and the quotient are formed in extended precision from the floats.
int BinOf(float v, float min, float width, int bins) {
  const long double q = (static_cast<long double>(v) - min) / width;
  if (!(q >= 1)) return 0;
  if (q >= bins) return bins - 1;
  return static_cast<int>(q);
}

struct Frame {
  int f = 0, e = 0, n = 0, bins = 0;
  float min = 0, max = 0, width = 0;
};

// The reference range, its extremes and the bin width; assumes first..e lies in the series.
Frame MakeFrame(const Signal& signal, const AmiSettings& s) {
  Frame r;
  r.f = s.first;
  r.e = s.last - (s.maxLag + 1);
  r.n = r.e - r.f + 1;
  r.bins = AmiBinCount(r.n, s.detail);
  r.min = r.max = signal[r.f];
  for (int i = r.f + 1; i <= r.e; ++i) {
    r.min = std::min(r.min, signal[i]);
    r.max = std::max(r.max, signal[i]);
  }
  r.width = static_cast<float>((static_cast<long double>(r.max) - r.min) / r.bins);
  return r;
}

}  // namespace

AmiSettings DefaultAmiSettings(int count) {
  AmiSettings s;
  s.first = 1;
  s.last = count;
  s.maxLag = 100;
  s.detail = 15;
  return s;
}

std::string ValidateAmi(const Signal& signal, const AmiSettings& s) {
  if (s.last < s.first) return kAmiLastBeforeFirstText;
  if (static_cast<long long>(s.last) - s.first - (s.maxLag + 1LL) <= 0 || s.maxLag < 0 ||
      s.first < 1 || s.last > signal.count())
    return kAmiNotEnoughDataText;
  if (!(MakeFrame(signal, s).width > 0)) return kAmiConstantText;
  return {};
}

int AmiBinCount(int referencePoints, int detail) {
  const double root = std::sqrt(static_cast<double>(referencePoints));
  int b = static_cast<int>(root * detail / 30 + 3);
  if (b < 3) b = 3;
  if (b > root) b = static_cast<int>(root);
  return b;
}

int FirstAmiMinimum(const std::vector<double>& ami) {
  if (ami.empty()) return 0;
  float prev = static_cast<float>(ami[0]);
  int result = 0;
  for (std::size_t lag = 1; lag < ami.size(); ++lag) {
    if (ami[lag] >= prev) break;
    prev = static_cast<float>(ami[lag]);
    result = static_cast<int>(lag);
  }
  return result;
}

std::optional<AmiResult> ComputeAmi(const Signal& signal, const AmiSettings& s, Feedback& feedback,
                                    const OnStep<AmiStep>& onStep) {
  if (const std::string error = ValidateAmi(signal, s); !error.empty())
    throw std::invalid_argument(error);
  const Frame fr = MakeFrame(signal, s);
  const int lags = s.maxLag + 1;
  feedback.Start(lags);
  const int b = fr.bins;
  const int n = fr.n;

  // Bins of x_f .. x_{l-1}: the reference points and the lagged values after them; the row
  // offset of each reference point in the joint table.
  std::vector<std::int32_t> bin(static_cast<std::size_t>(n) + s.maxLag);
  for (std::size_t k = 0; k < bin.size(); ++k)
    bin[k] = BinOf(signal[fr.f + static_cast<int>(k)], fr.min, fr.width, b);
  std::vector<std::int32_t> row(static_cast<std::size_t>(n));
  std::vector<std::int64_t> marginal(static_cast<std::size_t>(b), 0);
  for (int i = 0; i < n; ++i) {
    row[i] = bin[i] * b;
    ++marginal[bin[i]];
  }
  const int threads = std::max(1, std::min(omp_get_max_threads(), lags));
  std::vector<std::vector<std::uint32_t>> tables(
      static_cast<std::size_t>(threads),
      std::vector<std::uint32_t>(static_cast<std::size_t>(b) * b));
  AmiResult result;
  result.bins = b;
  result.ami.assign(static_cast<std::size_t>(lags), 0.0);
  const double ln2 = std::log(2.0);
  const double count = n;

  const int blockSize = 8 * threads;
  for (int block = 0; block < lags; block += blockSize) {
    const int end = std::min(lags, block + blockSize);
#pragma omp parallel for num_threads(threads) \
    schedule(static, 1) if (WorthThreads(double(end - block) * n))
    for (int lag = block; lag < end; ++lag) {
      std::vector<std::uint32_t>& joint = tables[static_cast<std::size_t>(omp_get_thread_num())];
      std::fill(joint.begin(), joint.end(), 0u);
      const std::int32_t* lagged = bin.data() + lag;
      std::uint32_t* cells = joint.data();
      for (int i = 0; i < n; ++i) ++cells[row[i] + lagged[i]];
      double sum = 0;
      for (int a = 0; a < b; ++a) {
        if (marginal[a] == 0) continue;
        const double ma = static_cast<double>(marginal[a]);
        const std::uint32_t* cellRow = cells + static_cast<std::size_t>(a) * b;
        for (int c = 0; c < b; ++c) {
          const std::uint32_t j = cellRow[c];
          if (j == 0 || marginal[c] == 0) continue;
          const double dj = j;
          sum += std::log(dj * count / (ma * static_cast<double>(marginal[c]))) / ln2 * dj / count;
        }
      }
      result.ami[static_cast<std::size_t>(lag)] = sum;
    }
    for (int lag = block; lag < end; ++lag) {
      if (onStep) onStep({lag, result.ami[static_cast<std::size_t>(lag)]});
      feedback.SetProgress(lag + 1);
    }
    if (feedback.Canceled()) return std::nullopt;
  }
  result.firstMinimum = FirstAmiMinimum(result.ami);
  return result;
}

std::string AmiResultFile(const std::string& firstText, const std::string& lastText,
                          const std::string& maxLagText, const std::string& detailText,
                          const std::vector<double>& ami, char decimalPoint) {
  const std::string parameters = "First Point:, " + firstText + "\nLast Point:, " + lastText +
                                 "\nMax Time Lag:, " + maxLagText + "\nDetail:, " + detailText +
                                 "\n";
  std::vector<std::string> rows;
  rows.reserve(ami.size());
  for (std::size_t k = 0; k < ami.size(); ++k)
    rows.push_back(std::to_string(k) + ',' + FormatFixed(ami[k], 15, 2, decimalPoint));
  return ResultsFileText(parameters, {"Time Lag", "AMI"}, rows);
}

AmiRanges AmiRangesFor(int count) {
  return {{1, count}, {1, count}, {1, 200}, {0, 30}};
}

AmiSettings AmiAnalysis::Clamp(AmiSettings s, const Signal& signal) {
  const AmiRanges r = AmiRangesFor(signal.count());
  s.first = r.first.Clamp(s.first);
  s.last = r.last.Clamp(s.last);
  s.maxLag = r.maxLag.Clamp(s.maxLag);
  s.detail = r.detail.Clamp(s.detail);
  return s;
}

std::optional<Message> AmiAnalysis::Validate(const Signal& signal, const AmiSettings& s) {
  if (std::string text = ValidateAmi(signal, s); !text.empty())
    return messages::InvalidOptionsTitle(std::move(text));
  return std::nullopt;
}

Outcome<AmiResult> AmiAnalysis::Run(const Signal& signal, const AmiSettings& s, Feedback& feedback,
                                    const OnStep<AmiStep>& onStep) {
  return GuardedRun<AmiAnalysis>(signal, s,
                                 [&] { return ComputeAmi(signal, s, feedback, onStep); });
}

std::string AmiAnalysis::ResultFile(const AmiSettings& s, const AmiResult& r) {
  return AmiResultFile(std::to_string(s.first), std::to_string(s.last), std::to_string(s.maxLag),
                       std::to_string(s.detail), r.ami);
}

}  // namespace tesmar::diagnostics
