#include "engine/analysis/Registry.h"

#include <stdexcept>

namespace tesmar {

const std::vector<AnalysisInfo>& Analyses() {
  using enum MenuGroup;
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
  return list;
}

const AnalysisInfo& Info(AnalysisId id) {
  for (const AnalysisInfo& a : Analyses())
    if (a.id == id) return a;
  throw std::logic_error("analysis missing from the registry");
}

}  // namespace tesmar
