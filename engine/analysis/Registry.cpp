/*
 * Holds the one table of analyses, built once and handed out by reference, so the command line and
 * the menus read the same entries in menu order. Info finds an entry by id with a linear scan and
 * returns the first match. An id without an entry is treated as a programming error and throws
 * std::logic_error instead of returning a default. Entries whose command is empty are views the
 * batch command cannot run. The table is const and its strings are literals, so references and
 * pointers taken from it stay valid for the whole run.
 */
#include "engine/analysis/Registry.h"

#include <stdexcept>

namespace tesmar {

// The vector is built on the first call; a function-local static is initialised once even when
// several threads call at the same moment. Its order is the menus' order, so moving an entry moves
// its menu item.
const std::vector<AnalysisInfo>& Analyses() {
  using enum MenuGroup;
  // Each brace follows AnalysisInfo's field order: id, command, summary, window, action, menu
  // text, hint, shortcut, group, hidden. A window name can repeat: SampleEntropy,
  // PermutationEntropy and Dfa all open TFormEntropyFluctuation, and the last two are hidden. Ste
  // is hidden too but keeps its F11 shortcut.
  static const std::vector<AnalysisInfo> list = {
      {AnalysisId::TimeSeries, "", "", "TFormChart", "TimeSeriesPlot", "Ti&me Series Plot...",
       "Show time series graph", "Ctrl+G", Top, false},
      {AnalysisId::Statistics, "stats",
       "general statistics: count, extremes, mean, variance, skewness and kurtosis",
       "TFormGeneralStatistics", "GeneralStatistics", "General &Statistics",
       "Show general statistics of the series", "", Top, false},
      {AnalysisId::Rqa, "rqa", "recurrence quantification: eleven measures for each epoch",
       "TFormRecurrenceQuantification", "RQA", "&RQA Measurements...",
       "Recurrence quantification analysis over epochs", "F9", RecurrencePlot, false},
      {AnalysisId::Histogram, "histogram",
       "the recurrence histogram: percent recurrence against time lag", "TFormRecurrenceHistogram",
       "RecurrenceHistogram", "Recurrence &Histogram", "Recurrence rate per time lag", "",
       RecurrencePlot, false},
      // Its item stays hidden; F11 opens the window.
      {AnalysisId::Ste, "ste", "spatio-temporal entropy for every embedding dimension and delay",
       "TFormEntropy", "STE", "&Spatio-Temporal Entropy...",
       "Spatio-temporal entropy over dimensions and delays", "F11", RecurrencePlot, true},
      {AnalysisId::PhaseSpace, "", "", "TFormStateSpaceChart", "PhaseSpacePlot",
       "&Phase Space Plot...", "Plot the reconstructed phase space", "", GeneralNonlinear, false},
      {AnalysisId::Ami, "ami", "average mutual information against time lag, and its first minimum",
       "TFormMI", "MutualInformation", "&Mutual Information...",
       "Average mutual information per delay", "", GeneralNonlinear, false},
      {AnalysisId::Cd, "cd", "correlation dimension: the estimate against the embedding dimension",
       "TFormCorrelationDimension", "CorrelationDimension", "&Correlation Dimension...",
       "Correlation dimension per embedding dimension", "", GeneralNonlinear, false},
      {AnalysisId::Fnn, "fnn",
       "global false nearest neighbours: percent false neighbours against dimension", "TFormFNN",
       "FNN", "&False Nearest Neighbors...", "Global false nearest neighbours per dimension", "",
       GeneralNonlinear, false},
      {AnalysisId::Prediction, "predict", "nonparametric prediction, its RMSE and normalized error",
       "TFormPrediction", "Prediction", "&Time Series Prediction...", "Time Series Prediction",
       "F10", GeneralNonlinear, false},
      {AnalysisId::NoiseReduction, "denoise",
       "nonlinear noise reduction by locally linear one-step forecasts", "TFormNoiseReduction",
       "NoiseReduction", "&Noise Reduction...", "Nonlinear noise reduction", "", GeneralNonlinear,
       false},
      {AnalysisId::Recurrence, "recurrence",
       "recurrence quantification as the literature defines it: auto, cross and joint recurrence, "
       "networks",
       "TFormRecurrenceMeasures", "RecurrenceMeasures", "&Recurrence Measures...",
       "Recurrence measures on the full matrix, with a Theiler window and a fixed recurrence rate",
       "", FieldDefinitions, false},
      // One window holds the two entropies and DFA: the menu shows its first item only.
      {AnalysisId::SampleEntropy, "sampen", "sample entropy (Richman and Moorman 2000)",
       "TFormEntropyFluctuation", "EntropyFluctuation", "&Entropy and Fluctuation...",
       "Sample entropy, permutation entropy and detrended fluctuation analysis", "", Complexity,
       false},
      {AnalysisId::PermutationEntropy, "permen", "permutation entropy (Bandt and Pompe 2002)",
       "TFormEntropyFluctuation", "PermutationEntropy", "&Permutation Entropy...",
       "Permutation entropy", "", Complexity, true},
      {AnalysisId::Dfa, "dfa", "detrended fluctuation analysis (Peng et al. 1994)",
       "TFormEntropyFluctuation", "DetrendedFluctuation", "&Detrended Fluctuation...",
       "Detrended fluctuation analysis", "", Complexity, true},
      {AnalysisId::Lyapunov, "lyapunov",
       "largest Lyapunov exponent from nearest-neighbour divergence (Rosenstein et al. 1993)",
       "TFormLyapunovExponent", "LyapunovExponent", "&Lyapunov Exponent...",
       "Largest Lyapunov exponent from the divergence of nearest neighbours", "", Complexity,
       false},
      {AnalysisId::SurrogateTest, "significance",
       "a surrogate test of any scalar field of another command: rank and p-value",
       "TFormSurrogateTest", "SurrogateTest", "S&urrogate Test...",
       "Test a measure against surrogate series", "", Complexity, false},
      // The field's embedding definitions.
      {AnalysisId::CorrelationSum, "correlation-sum",
       "correlation sums C(r) per dimension, their local slopes and a scaling-region estimate",
       "TFormCorrelationSums", "CorrelationSums", "Correlation &Sums...",
       "Correlation sums and their local slopes (Grassberger and Procaccia)", "", FieldDefinitions,
       false},
      {AnalysisId::SpaceTimeSeparation, "space-time-separation",
       "space-time separation plot: distance percentiles of the pairs against their time apart",
       "TFormSpaceTimeSeparation", "SpaceTimeSeparation", "Space-&Time Separation...",
       "Space-time separation plot, to choose a Theiler window (Provenzale et al.)", "",
       FieldDefinitions, false},
  };
  // Callers get a reference to the static, so no caller copies the table.
  return list;
}

// A linear search over the nineteen entries; each of the nineteen AnalysisId values has exactly
// one row.
const AnalysisInfo& Info(AnalysisId id) {
  for (const AnalysisInfo& a : Analyses())
    if (a.id == id) return a;
  // Reached only for an id that has no row, for example an enumerator added to AnalysisId without
  // a matching entry in the table.
  throw std::logic_error("analysis missing from the registry");
}

}  // namespace tesmar
