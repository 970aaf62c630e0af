// Every analysis gives the same result file on one thread as on several: the threads only share
// the work, and a region too small to share runs on the calling thread alone.

#include <gtest/gtest.h>
#include <omp.h>

#include <string>

#include "Series.h"
#include "engine/diagnostics/CorrelationDimension.h"
#include "engine/diagnostics/FalseNearestNeighbors.h"
#include "engine/diagnostics/MutualInformation.h"
#include "engine/diagnostics/SpatioTemporalEntropy.h"
#include "engine/prediction/NoiseReduction.h"
#include "engine/rqa/RecurrenceHistogram.h"
#include "engine/rqa/Rqa.h"

namespace tesmar {
namespace {

using testing::Henon;

template <class Module>
std::string ResultOn(int threads, const Signal& signal, const typename Module::Settings& s) {
  const int team = omp_get_max_threads();
  omp_set_num_threads(threads);
  NullFeedback quiet;
  const auto outcome = Module::Run(signal, s, quiet);
  omp_set_num_threads(team);
  return outcome.result ? Module::ResultFile(s, *outcome.result) : "no result";
}

template <class Module>
void ExpectSameOnAnyThreads(const char* what, const Signal& signal, typename Module::Settings s) {
  s = Module::Clamp(s, signal);
  const std::string one = ResultOn<Module>(1, signal, s);
  ASSERT_NE(one, "no result") << what;
  for (const int threads : {2, 7})
    EXPECT_EQ(ResultOn<Module>(threads, signal, s), one) << what << " on " << threads;
}

// The series are long enough that every module shares its regions among the threads.
TEST(ThreadCount, NoResultDependsOnIt) {
  const Signal signal = Henon(6000);
  {
    auto s = diagnostics::FnnAnalysis::Defaults(signal);
    s.speed = 2;
    s.maxDimension = 6;
    ExpectSameOnAnyThreads<diagnostics::FnnAnalysis>("fnn", signal, s);
  }
  {
    auto s = diagnostics::CdAnalysis::Defaults(signal);
    s.maxDimension = 5;
    ExpectSameOnAnyThreads<diagnostics::CdAnalysis>("cd", signal, s);
  }
  ExpectSameOnAnyThreads<diagnostics::AmiAnalysis>("ami", signal,
                                                   diagnostics::AmiAnalysis::Defaults(signal));
  {
    auto s = diagnostics::SteAnalysis::Defaults(signal);
    s.last = 5000;
    ExpectSameOnAnyThreads<diagnostics::SteAnalysis>("ste", signal, s);
  }
  ExpectSameOnAnyThreads<prediction::NoiseReductionAnalysis>(
      "denoise", Henon(2500), prediction::NoiseReductionAnalysis::Defaults(signal));
  ExpectSameOnAnyThreads<rqa::HistogramAnalysis>("histogram", Henon(2500),
                                                 rqa::HistogramAnalysis::Defaults(Henon(2500)));
  // Many epochs too small to share, then epochs that are shared.
  for (const int length : {5, 900}) {
    auto s = rqa::RqaAnalysis::Defaults(signal);
    s.embedding.dimension = length == 5 ? 1 : 3;
    s.firstEnd = length;
    s.shift = length == 5 ? 7 : length;
    s.epochs = 40;
    ExpectSameOnAnyThreads<rqa::RqaAnalysis>("rqa", signal, s);
  }
}

}  // namespace
}  // namespace tesmar
