/*
 * Maps each analysis id to the dialog class that runs it and builds a new instance on the signal,
 * platform, help topics and parent it is given. Several ids can share one dialog class. The dialog
 * comes back as a raw QDialog pointer: with a parent, Qt's parent–child ownership deletes it, and
 * without one the caller owns it.
 */
#include "ui/app/AnalysisWindows.h"

#include <stdexcept>

#include "ui/complexity/TFormEntropyFluctuation.h"
#include "ui/complexity/TFormLyapunovExponent.h"
#include "ui/complexity/TFormSurrogateTest.h"
#include "ui/diagnostics/TFormCorrelationDimension.h"
#include "ui/diagnostics/TFormEntropy.h"
#include "ui/diagnostics/TFormFNN.h"
#include "ui/diagnostics/TFormMI.h"
#include "ui/field/TFormCorrelationSums.h"
#include "ui/field/TFormRecurrenceMeasures.h"
#include "ui/field/TFormSpaceTimeSeparation.h"
#include "ui/prediction/TFormNoiseReduction.h"
#include "ui/prediction/TFormPrediction.h"
#include "ui/rqa/TFormRecurrenceHistogram.h"
#include "ui/rqa/TFormRecurrenceQuantification.h"
#include "ui/views/TFormChart.h"
#include "ui/views/TFormGeneralStatistics.h"
#include "ui/views/TFormStateSpaceChart.h"

namespace tesmar::ui {

namespace {

// Every window class here has the same four-argument constructor, so one template builds any of
// them.
template <class Window>
QDialog* Make(const Signal& signal, Platform& platform, HelpTopics* help, QWidget* parent) {
  return new Window(signal, platform, help, parent);
}

}  // namespace

QDialog* CreateAnalysisWindow(AnalysisId id, const Signal& signal, Platform& platform,
                              HelpTopics* help, QWidget* parent) {
  switch (id) {
    case AnalysisId::TimeSeries:
      return Make<TFormChart>(signal, platform, help, parent);
    case AnalysisId::Statistics:
      return Make<TFormGeneralStatistics>(signal, platform, help, parent);
    case AnalysisId::PhaseSpace:
      return Make<TFormStateSpaceChart>(signal, platform, help, parent);
    case AnalysisId::Rqa:
      return Make<TFormRecurrenceQuantification>(signal, platform, help, parent);
    case AnalysisId::Histogram:
      return Make<TFormRecurrenceHistogram>(signal, platform, help, parent);
    case AnalysisId::Ste:
      return Make<TFormEntropy>(signal, platform, help, parent);
    case AnalysisId::Ami:
      return Make<TFormMI>(signal, platform, help, parent);
    case AnalysisId::Cd:
      return Make<TFormCorrelationDimension>(signal, platform, help, parent);
    case AnalysisId::Fnn:
      return Make<TFormFNN>(signal, platform, help, parent);
    case AnalysisId::Prediction:
      return Make<TFormPrediction>(signal, platform, help, parent);
    case AnalysisId::NoiseReduction:
      return Make<TFormNoiseReduction>(signal, platform, help, parent);
    case AnalysisId::Recurrence:
      return Make<TFormRecurrenceMeasures>(signal, platform, help, parent);
    // The two entropies and DFA share one window.
    case AnalysisId::SampleEntropy:
    case AnalysisId::PermutationEntropy:
    case AnalysisId::Dfa:
      return Make<TFormEntropyFluctuation>(signal, platform, help, parent);
    case AnalysisId::Lyapunov:
      return Make<TFormLyapunovExponent>(signal, platform, help, parent);
    case AnalysisId::SurrogateTest:
      return Make<TFormSurrogateTest>(signal, platform, help, parent);
    // The field's embedding definitions.
    case AnalysisId::CorrelationSum:
      return Make<TFormCorrelationSums>(signal, platform, help, parent);
    case AnalysisId::SpaceTimeSeparation:
      return Make<TFormSpaceTimeSeparation>(signal, platform, help, parent);
  }
  // This is reached only for an id that no case above lists, such as an enumerator with no case
  // here, because the switch has no default.
  throw std::logic_error("analysis without a window");
}

}  // namespace tesmar::ui
