/*
 * Tests the nonparametric prediction window: its defaults and the ranges that follow the
 * predictor, the training interval and the dimension. It also checks that the value boxes are wide
 * enough, that legend colours hold and that invalid options are refused in order. A run is matched
 * point by point and byte by byte against PredictionRun and the result-file writers. Finally, a
 * run must be forgotten once the window closes or the series changes. Controls looks widgets up
 * afresh on each call, settings are read with ReadSettings after the controls are set, and each
 * message or save answer is queued before its click.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>

#include "ChartPixels.h"
#include "RecordingPlatform.h"
#include "Series.h"
#include "ShownWindow.h"
#include "TempDir.h"
#include "engine/prediction/PredictionOptions.h"
#include "engine/views/NumberFormat.h"
#include "ui/common/ChartView.h"
#include "ui/prediction/TFormPrediction.h"

namespace tesmar::ui {
namespace {

namespace p = tesmar::prediction;
using tesmar::testing::RecordingPlatform;
using tesmar::testing::TempDir;

// An unopenable file gives an empty string, so the comparisons fail instead of the test stopping.
std::string ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Each accessor returns null if no child has that object name.
struct Controls {
  explicit Controls(TFormPrediction& w) : w(w) {}
  QScrollBar* bar(const char* name) const { return w.findChild<QScrollBar*>(name); }
  QLineEdit* edit(const char* name) const { return w.findChild<QLineEdit*>(name); }
  QComboBox* combo(const char* name) const { return w.findChild<QComboBox*>(name); }
  QRadioButton* radio(const char* name) const { return w.findChild<QRadioButton*>(name); }
  QCheckBox* check(const char* name) const { return w.findChild<QCheckBox*>(name); }
  QPushButton* predict() const { return w.findChild<QPushButton*>("BitPredict"); }
  TFormPrediction& w;
};

class PredictionWindow : public tesmar::testing::ShownWindow<TFormPrediction> {};

TEST_F(PredictionWindow, DefaultsAndDependentRanges) {
  TFormPrediction& window = Show(tesmar::testing::Logistic(500));
  Controls c(window);
  EXPECT_EQ(window.windowTitle(), "Nonparametric Time Series Prediction");
  EXPECT_EQ(c.edit("EDimension")->text(), "3");
  EXPECT_EQ(c.edit("EDelay")->text(), "1");
  EXPECT_EQ(c.edit("ETrainingFrom")->text(), "1");
  // By default training ends at 399 and prediction starts at 400 of the 500 values.
  EXPECT_EQ(c.edit("ETrainingTo")->text(), "399");
  EXPECT_EQ(c.edit("EPredictingFrom")->text(), "400");
  EXPECT_EQ(c.edit("EPredictingTo")->text(), "405");
  EXPECT_EQ(c.edit("ETrail")->text(), "399");
  EXPECT_EQ(c.edit("EFixedSize")->text(), "25");
  EXPECT_EQ(c.edit("ENumberOfNeighbors")->text(), "1");
  EXPECT_EQ(c.bar("ScrollTrainingFrom")->maximum(), 497);
  EXPECT_EQ(c.bar("ScrollPredictingTo")->maximum(), 1500);
  EXPECT_EQ(c.bar("ScrollDimension")->maximum(), 200);  // nearest neighbour: span, at most 200
  // Training 1 to 399 spans 398, so the delay is limited to (398 − 1) / 2 = 198.
  EXPECT_EQ(c.bar("ScrollDelay")->maximum(), (398 - 1) / 2);
  EXPECT_TRUE(c.radio("RadioManySteps")->isChecked());
  EXPECT_TRUE(c.check("CheckExcludeSameOrbit")->isChecked());
  EXPECT_FALSE(c.bar("ScrollNumberOfNeighbors")->isEnabled());
  EXPECT_FALSE(c.bar("ScrollTrail")->isEnabled());
  EXPECT_FALSE(c.bar("ScrollFixedSize")->isEnabled());
  EXPECT_FALSE(c.combo("ComboKernel")->isEnabled());
  EXPECT_EQ(c.combo("ComboKernel")->currentText(), "");  // the placeholder shows
  EXPECT_EQ(c.combo("ComboKernel")->placeholderText(), "Not Applicable");
  EXPECT_FALSE(window.saveDataButton()->isEnabled());

  c.combo("ComboPredictor")->setCurrentIndex(int(p::PredictorType::KernelRegression));
  EXPECT_TRUE(c.combo("ComboKernel")->isEnabled());
  EXPECT_EQ(c.combo("ComboKernel")->currentText(), "Tricube");
  EXPECT_FALSE(c.combo("ComboRbf")->isEnabled());
  EXPECT_TRUE(c.bar("ScrollNumberOfNeighbors")->isEnabled());
  // Kernel regression needs at least m + 1 = 4 neighbours, so the count jumps from 1 to 4.
  EXPECT_EQ(c.bar("ScrollNumberOfNeighbors")->minimum(), 4);  // m + 1
  EXPECT_EQ(c.edit("ENumberOfNeighbors")->text(), "4");
  EXPECT_EQ(c.bar("ScrollDimension")->maximum(), 199);  // span / 2
  c.combo("ComboPredictor")->setCurrentIndex(int(p::PredictorType::RadialBasis));
  EXPECT_EQ(c.combo("ComboRbf")->currentText(), "Multiquadric");
  EXPECT_FALSE(c.combo("ComboKernel")->isEnabled());

  // A narrower training interval pulls the dimension and delay down.
  c.bar("ScrollDelay")->setValue(50);
  // Training 1 to 61 spans 60: the radial-basis dimension limit becomes 60 / 2 = 30, and the delay
  // limit (60 − 3 − 1) / 2 = 28 pulls the 50 set above down to 28.
  c.bar("ScrollTrainingTo")->setValue(61);  // span 60
  EXPECT_EQ(c.bar("ScrollDimension")->maximum(), 30);
  EXPECT_EQ(c.bar("ScrollDelay")->maximum(), (60 - 3 - 1) / 2);
  EXPECT_EQ(c.edit("EDelay")->text(), "28");
  c.bar("ScrollDimension")->setValue(1);
  // With dimension 1 there is no lag between coordinates, so the delay bar is disabled.
  EXPECT_FALSE(c.bar("ScrollDelay")->isEnabled());
  EXPECT_EQ(c.edit("EDimension")->text(), "1");

  c.combo("ComboPredictor")->setCurrentIndex(int(p::PredictorType::NearestNeighbor));
  // Returning to nearest neighbour sets the count back to 1 and locks it.
  EXPECT_EQ(c.edit("ENumberOfNeighbors")->text(), "1");
  EXPECT_FALSE(c.bar("ScrollNumberOfNeighbors")->isEnabled());

  // Dynamic training enables the trail length and fixes the training end.
  c.radio("RadioDynamic")->click();
  EXPECT_TRUE(c.bar("ScrollTrail")->isEnabled());
  EXPECT_FALSE(c.bar("ScrollTrainingTo")->isEnabled());
  // Choosing a percent of the maximum size enables the fixed size and locks the neighbour count.
  c.radio("RadioPercentOfMaxSize")->click();
  EXPECT_TRUE(c.bar("ScrollFixedSize")->isEnabled());
  EXPECT_FALSE(c.edit("ENumberOfNeighbors")->isEnabled());

  // Showing again refits only the intervals.
  window.hide();
  window.show();
  // The intervals are refitted to the series, but the dimension and the training mode keep their
  // values.
  EXPECT_EQ(c.edit("ETrainingTo")->text(), "399");
  EXPECT_EQ(c.edit("EDimension")->text(), "1");
  EXPECT_TRUE(c.radio("RadioDynamic")->isChecked());
}

TEST_F(PredictionWindow, ValueBoxesShowWholeIndicesOfTheLongestSeries) {
  // Two hundred thousand values let the bars reach six-digit indices.
  TFormPrediction& window = Show(tesmar::testing::Logistic(200000));
  Controls c(window);
  c.bar("ScrollTrainingTo")->setValue(159999);
  c.bar("ScrollPredictingFrom")->setValue(160000);
  c.bar("ScrollPredictingTo")->setValue(201000);  // predictions may run past the series
  c.radio("RadioDynamic")->click();
  c.bar("ScrollTrail")->setValue(123456);
  EXPECT_EQ(c.edit("ETrainingTo")->text(), "159999");
  EXPECT_EQ(c.edit("EPredictingTo")->text(), "201000");
  EXPECT_EQ(c.edit("ETrail")->text(), "123456");
  const int frame = window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  for (const char* name :
       {"ETrainingFrom", "ETrainingTo", "ETrail", "EPredictingFrom", "EPredictingTo", "EDimension",
        "EDelay", "ENumberOfNeighbors", "EFixedSize"}) {
    QLineEdit* edit = c.edit(name);
    // The shown values, and the longest index a file may give (1 000 001 values).
    for (const QString& text : {edit->text(), QStringLiteral("1000001")}) {
      const int room = edit->contentsRect().width() - 2 * frame - 4;  // frame, 2 px each side
      // The text must fit strictly inside the room left after the frame and the 2 px margins.
      EXPECT_LT(edit->fontMetrics().horizontalAdvance(text), room)
          << name << " " << text.toStdString();
    }
  }
  // The result boxes: the longest fixed form, and huge errors in their scientific form.
  for (const char* name : {"ERMSE", "ENormalizedError"}) {
    QLineEdit* edit = c.edit(name);
    // The widest fixed-point form, then two large errors in scientific form.
    for (const char* text :
         {"999999999999999.999999", "1.82547247248597E+37", "5.39114896223561E+72"}) {
      const int room = edit->contentsRect().width() - 2 * frame - 4;
      EXPECT_LT(edit->fontMetrics().horizontalAdvance(text), room) << name << " " << text;
    }
  }
}

TEST_F(PredictionWindow, LegendAboveThePlotShowsEachSeriesColourFromTheStart) {
  TFormPrediction& window = Show(tesmar::testing::Logistic(300));
  Controls c(window);
  ChartView* chart = window.chart();
  EXPECT_TRUE(tesmar::testing::LegendAbovePlot(*chart));
  QColor before[3];
  // Colours of the three legend icons before any run.
  for (int k = 0; k < 3; ++k) before[k] = tesmar::testing::LegendIconColor(*chart, k);

  c.bar("ScrollPredictingFrom")->setValue(290);
  c.bar("ScrollPredictingTo")->setValue(299);
  c.check("CheckShowNMSE")->click();
  // NMSE is switched on so that the third series, the error, is drawn as well.
  c.predict()->click();
  for (int k = 0; k < 3; ++k) {
    ASSERT_GT(chart->pointCount(k), 0) << k;
    // The last point is used because actual-value points can be drawn white as placeholders.
    EXPECT_EQ(before[k], chart->point(k, chart->pointCount(k) - 1).color) << k;
    EXPECT_EQ(tesmar::testing::LegendIconColor(*chart, k), before[k]) << k;
  }
  EXPECT_TRUE(tesmar::testing::LegendAbovePlot(*chart));
}

TEST_F(PredictionWindow, InvalidOptionsAreRefusedInOrder) {
  TFormPrediction& window = Show(tesmar::testing::Logistic(100));
  Controls c(window);
  const auto set = [&](const char* bar, int v) { c.bar(bar)->setValue(v); };
  // The cases run in order on one window, each change building on the previous state, so each
  // case's text must be the first rule its options break.
  const struct {
    const char* name;
    std::function<void()> change;
    const char* text;
  } cases[] = {
      {"cosine with m = 1",
       [&] {
         set("ScrollDimension", 1);
         // Cosine distance with dimension 1 is refused first.
         c.combo("ComboDistance")->setCurrentIndex(int(p::DistanceType::Cosine));
       },
       p::kCosineNeedsDimensionText},
      {"train to before from",
       [&] {
         // The distance is set back to index 0 so that only the training interval is wrong.
         c.combo("ComboDistance")->setCurrentIndex(0);
         set("ScrollTrainingFrom", 50);
         set("ScrollTrainingTo", 40);
       },
       p::kTrainToBeforeFromText},
      {"not enough training", [&] { set("ScrollTrainingTo", 50); }, p::kNotEnoughTrainingText},
      {"predict to before from",
       [&] {
         set("ScrollTrainingFrom", 1);
         set("ScrollPredictingTo", 70);
       },
       p::kPredictToBeforeFromText},
      {"one step past the end",
       [&] {
         set("ScrollPredictingTo", 101);
         // One-step prediction up to 101 needs a value past the end of the 100.
         c.radio("RadioOneStep")->click();
       },
       p::kOneStepBeyondEndText},
      {"dynamic multi-step",
       [&] {
         c.radio("RadioManySteps")->click();
         // Back to many steps, then dynamic training, which is refused for multi-step prediction.
         c.radio("RadioDynamic")->click();
       },
       p::kDynamicMultiStepText},
  };
  for (const auto& k : cases) {
    k.change();
    platform.Expect(MessageKind::Error, k.text, "Invalid options");
    c.predict()->click();
    // Each refused click adds exactly one message, so after case i there are i + 1.
    EXPECT_EQ(platform.messages.size(), static_cast<std::size_t>(&k - cases + 1)) << k.name;
    // A refused run draws no predicted series.
    EXPECT_EQ(window.chart()->pointCount(1), 0) << k.name;
  }
  // Rule 8 through the controls: typed-in neighbour counts below m + 1 are what the bar's
  // minimum prevents, so the settings the window reads are checked directly.
  c.radio("RadioStatic")->click();
  c.combo("ComboPredictor")->setCurrentIndex(int(p::PredictorType::LocallyLinear));
  p::PredictionSettings s = window.ReadSettings();
  // An empty text means the settings pass every rule.
  EXPECT_EQ(p::ValidatePrediction(s, 100), "");
  // K = m is one below the m + 1 that locally linear prediction needs.
  s.K = s.m;
  EXPECT_EQ(p::ValidatePrediction(s, 100), p::kLinearNeedsNeighborsText);
}

TEST_F(PredictionWindow, RunMatchesTheEngineAndSavesItsFile) {
  TFormPrediction& window = Show(tesmar::testing::Logistic(300));
  Controls c(window);
  c.combo("ComboPredictor")->setCurrentIndex(int(p::PredictorType::KernelRegression));
  c.bar("ScrollNumberOfNeighbors")->setValue(6);
  c.bar("ScrollPredictingFrom")->setValue(295);
  c.bar("ScrollPredictingTo")->setValue(304);  // multi-step past N = 300
  c.check("CheckShowNMSE")->click();
  // The settings are read after every control is set, and the asserts below check that they took
  // effect.
  const p::PredictionSettings s = window.ReadSettings();
  EXPECT_EQ(s.K, 6);
  // Tricube is the kernel chosen when kernel regression is selected.
  EXPECT_EQ(s.kernel, p::KernelType::Tricube);
  EXPECT_FALSE(s.oneStep);

  c.predict()->click();
  NullFeedback quiet;
  std::vector<bool> placeholder;
  // The callback records, step by step, whether the actual value is a placeholder.
  const auto outcome = p::PredictionRun(signal, s, quiet, [&](const p::PredictionStep& st) {
    placeholder.push_back(st.placeholder);
  });
  ASSERT_TRUE(outcome.result);
  const p::PredictionResult& expected = *outcome.result;
  ChartView* chart = window.chart();
  ASSERT_EQ(chart->pointCount(0), 10);
  ASSERT_EQ(chart->pointCount(1), 10);
  // Steps 295 to 304 give 10 points, but only 295 to 300 have an actual value, so 6 errors.
  ASSERT_EQ(chart->pointCount(2), 6);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(chart->point(0, k).y, expected.actual[k]);
    EXPECT_EQ(chart->point(1, k).y, expected.predicted[k]);
    EXPECT_EQ(chart->point(1, k).label, QString::number(295 + k));
    // Placeholder steps draw the actual value in white, real ones in navy.
    EXPECT_EQ(chart->point(0, k).color, placeholder[k] ? QColor(255, 255, 255) : QColor(0, 0, 128));
    EXPECT_EQ(chart->point(1, k).color, QColor(255, 0, 0));
  }
  for (int k = 0; k < 6; ++k) EXPECT_EQ(chart->point(2, k).y, expected.error[k]);
  EXPECT_EQ(chart->point(2, 0).color, QColor(0, 128, 128));
  // RMSE and normalized error appear in the fixed form of width 15 with 6 decimals.
  EXPECT_EQ(c.edit("ERMSE")->text().toStdString(), FormatFixed(expected.rmse, 15, 6));
  EXPECT_EQ(c.edit("ENormalizedError")->text().toStdString(),
            FormatFixed(expected.normalizedError, 15, 6));
  EXPECT_TRUE(chart->seriesVisible(0) && chart->seriesVisible(1) && chart->seriesVisible(2));
  EXPECT_TRUE(window.saveDataButton()->isEnabled());
  EXPECT_TRUE(window.printButton()->isEnabled());

  TempDir dir;
  const std::string path = (dir.path() / "p.csv").string();
  platform.AnswerSaveFile(path);
  platform.Expect(MessageKind::Information, p::kPredictionSavedText, "Prediction results saved");
  window.saveDataButton()->click();
  ASSERT_EQ(platform.dialogs.size(), 1u);
  EXPECT_EQ(platform.dialogs[0].title, "Save Predictions");
  EXPECT_EQ(platform.dialogs[0].initialName, "PredictionResults");
  const std::string file = ReadFile(path);
  // The file equals both the writer called with explicit rows and the analysis' own ResultFile.
  EXPECT_EQ(file, p::PredictionResultsFile(p::FileParameters(s), 295, 300, expected.actual,
                                           expected.predicted, expected.error));
  EXPECT_EQ(file, p::PredictionAnalysis::ResultFile(s, expected));
  EXPECT_NE(file.find("Kernel Type:, Tricube\r\n"), std::string::npos);
  // Row 300 still has an actual value, written with seven decimals.
  EXPECT_NE(file.find("\r\n300," + FormatFixed(expected.actual[5], 15, 7) + ","),
            std::string::npos);
  // Row 301 lies past the series, so its actual and error fields are blank.
  EXPECT_NE(file.find("\r\n301, ," + FormatFixed(expected.predicted[6], 15, 7) + ", \r\n"),
            std::string::npos);

  // Save Data writes the finished run: its options and its rows, whatever the controls show now.
  c.bar("ScrollPredictingFrom")->setValue(290);
  // The controls change after the run, but the saved file must not.
  c.radio("RadioOneStep")->click();
  platform.AnswerSaveFile(path);
  platform.Expect(MessageKind::Information, p::kPredictionSavedText, "Prediction results saved");
  window.saveDataButton()->click();
  EXPECT_EQ(ReadFile(path), file);
  // A run the options refuse leaves the finished one to save.
  c.bar("ScrollPredictingTo")->setValue(280);
  platform.Expect(MessageKind::Error, p::kPredictToBeforeFromText, "Invalid options");
  c.predict()->click();
  // The refused run leaves the earlier 10 predicted points on the chart.
  EXPECT_EQ(chart->pointCount(1), 10);
  platform.AnswerSaveFile(path);
  platform.Expect(MessageKind::Information, p::kPredictionSavedText, "Prediction results saved");
  window.saveDataButton()->click();
  EXPECT_EQ(ReadFile(path), file);
  // Back to many steps so the next run is accepted.
  c.radio("RadioManySteps")->click();

  // The next run starts from an empty chart, hidden while it runs without the real-time
  // option, and the boxes show the new run's values.
  c.combo("ComboPredictor")->setCurrentIndex(int(p::PredictorType::NearestNeighbor));
  c.bar("ScrollPredictingTo")->setValue(295);
  c.predict()->click();
  // Prediction from 290 to 295 gives 6 points, none kept from the earlier 10.
  EXPECT_EQ(chart->pointCount(1), 6);
}

// A run's numbers belong to the series it ran on: a replaced series and a closed window (which
// clears the chart) leave nothing to show or export.
TEST_F(PredictionWindow, NothingOfAForgottenRunIsShownOrExported) {
  TFormPrediction& window = Show(tesmar::testing::Logistic(300));
  Controls c(window);
  // Each run must leave points, an RMSE text and an enabled Save Data before it is forgotten.
  const auto run = [&] {
    c.predict()->click();
    ASSERT_GT(window.chart()->pointCount(1), 0);
    ASSERT_FALSE(c.edit("ERMSE")->text().isEmpty());
    ASSERT_TRUE(window.saveDataButton()->isEnabled());
  };
  const auto forgotten = [&](const char* how) {
    EXPECT_EQ(window.chart()->pointCount(0) + window.chart()->pointCount(1), 0) << how;
    EXPECT_TRUE(c.edit("ERMSE")->text().isEmpty()) << how;
    EXPECT_TRUE(c.edit("ENormalizedError")->text().isEmpty()) << how;
    for (QPushButton* b : {window.saveDataButton(), window.saveChartButton(), window.printButton()})
      EXPECT_FALSE(b->isEnabled()) << how << " " << b->objectName().toStdString();
    // Even a Save Data that gets through writes nothing: no dialog, no file.
    const std::size_t dialogs = platform.dialogs.size();
    // The slot is called directly because the button is disabled.
    window.BitSaveDataClick();
    EXPECT_EQ(platform.dialogs.size(), dialogs) << how;
  };

  run();
  window.reject();
  window.show();
  forgotten("closed and reopened");

  run();
  window.reject();
  // The window is closed before the series is replaced, so showing it again refits to the 2000 new
  // values.
  signal.Assign(tesmar::testing::Logistic(2000, 0.4).values() + 1, 2000, SignalSource::DataFile);
  window.show();
  forgotten("series replaced");
  // The prediction start is refitted to the new length: 1600 is four fifths of 2000, as 400 was of
  // 500.
  EXPECT_EQ(c.edit("EPredictingFrom")->text(), "1600");
}

}  // namespace
}  // namespace tesmar::ui
