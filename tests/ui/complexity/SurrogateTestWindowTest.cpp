#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "RecordingPlatform.h"
#include "Series.h"
#include "ShownWindow.h"
#include "TempDir.h"
#include "engine/complexity/Surrogate.h"
#include "engine/input/OpenSignal.h"
#include "engine/views/ResultsFile.h"
#include "ui/common/ChartView.h"
#include "ui/complexity/TFormSurrogateTest.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::TempDir;

class SurrogateTestWindow : public tesmar::testing::ShownWindow<TFormSurrogateTest> {
 protected:
  template <class T>
  T* Find(const char* name) {
    T* w = window_->findChild<T*>(name);
    EXPECT_TRUE(w) << name;
    return w;
  }
};

// Enough bars to show the shape of 19, 99 or 999 values, each value in one of them.
TEST(SurrogateBins, GrowWithTheCountAndHoldEveryValue) {
  std::vector<int> counts;
  for (int n : {19, 99, 999}) {
    std::vector<double> values;
    for (int k = 0; k < n; ++k)  // a bell: the mean of three uniform draws
      values.push_back(std::fmod(k * 0.618034, 1.0) + std::fmod(k * 0.41421, 1.0) +
                       std::fmod(k * 0.7320508, 1.0));
    const HistogramBins bins = SurrogateBins(values);
    EXPECT_GE(bins.count, 5) << n;
    EXPECT_LE(bins.count, 50) << n;
    const double lo = *std::min_element(values.begin(), values.end());
    const double hi = *std::max_element(values.begin(), values.end());
    EXPECT_DOUBLE_EQ(bins.low, lo);
    EXPECT_NEAR(bins.low + bins.count * bins.width, hi, 1e-12);
    EXPECT_EQ(bins.Of(lo), 0);
    EXPECT_EQ(bins.Of(hi), bins.count - 1);
    counts.push_back(bins.count);
  }
  EXPECT_LT(counts[0], counts[1]);
  EXPECT_LT(counts[1], counts[2]);
  EXPECT_GE(counts[2], 15);

  // All equal: one bar around the value; many ties: about the square root of the count.
  const HistogramBins one = SurrogateBins({2.5, 2.5, 2.5});
  EXPECT_EQ(one.count, 1);
  EXPECT_EQ(one.Of(2.5), 0);
  EXPECT_LT(one.low, 2.5);
  std::vector<double> ties(99, 1.0);
  ties.back() = 2.0;
  EXPECT_EQ(SurrogateBins(ties).count, 10);
}

TEST_F(SurrogateTestWindow, TestsAFieldOfAnyAnalysisAndSavesWhatItShows) {
  TFormSurrogateTest& window = Show(tesmar::testing::Henon(1500));
  EXPECT_EQ(window.windowTitle(), "Surrogate Test");
  auto* command = Find<QComboBox>("CommandBox");
  auto* field = Find<QComboBox>("FieldBox");
  command->setCurrentIndex(command->findText("fnn"));
  // The fields are the command's own, as the batch tool prints them.
  ASSERT_EQ(field->count(), 2);
  EXPECT_EQ(field->itemText(0), "optimal_dimension");
  field->setCurrentIndex(1);
  Find<QLineEdit>("OptionsEdit")->setText("--speed 5  --max-dimension 3");
  Find<QSpinBox>("CountEdit")->setValue(9);
  Find<QPushButton>("BtnCalculate")->click();

  // Hénon's false neighbours are far fewer than those of its IAAFT surrogates.
  EXPECT_EQ(Find<QLineEdit>("ERank")->text(), "1 of 10");
  EXPECT_EQ(Find<QLineEdit>("EPValue")->text(), "0.2");
  EXPECT_EQ(Find<QLineEdit>("EFailed")->text(), "0");
  ChartView* chart = window.chart();
  EXPECT_EQ(chart->pointCount(0) % 4, 0);
  ASSERT_EQ(chart->pointCount(1), 2);
  EXPECT_EQ(chart->point(1, 0).x, Find<QLineEdit>("EValue")->text().toDouble());
  EXPECT_LT(chart->point(1, 0).x, chart->minX(0) + 1e-9);  // left of every surrogate's bin
  // The bars span the surrogates alone, however far the data's value, so that they are not all
  // in one; the data's line stays inside the axis.
  int filled = 0;
  for (int k = 1; k < chart->pointCount(0); k += 4) filled += chart->point(0, k).y > 0;
  EXPECT_GE(filled, 3);
  EXPECT_GT(chart->point(1, 0).x, chart->axis(ChartAxis::Bottom)->range().lower);

  TempDir dir;
  const std::string values = (dir.path() / "values.csv").string();
  platform.AnswerSaveFile(values);
  platform.Expect(MessageKind::Information, ResultsSavedText("Surrogate Test"),
                  ResultsSavedCaption("Surrogate Test"));
  window.saveDataButton()->click();
  QFile saved(QString::fromStdString(values));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll().count('\n'), 10);

  // Surrogate 4 of the method and seed on screen, as a file Tesmar opens.
  const std::string series = (dir.path() / "s.dat").string();
  Find<QSpinBox>("SurrogateNumber")->setValue(4);
  Find<QSpinBox>("SeedEdit")->setValue(8);
  platform.AnswerSaveFile(series);
  platform.Expect(MessageKind::Information, "Surrogate 4 was saved to " + series + ".",
                  "Surrogate Test");
  Find<QPushButton>("BtnSaveSurrogate")->click();
  tesmar::testing::RecordingPlatform quiet;
  Signal read;
  ASSERT_EQ(OpenSignalFile(series, read, quiet, {}), OpenOutcome::Loaded);
  const std::vector<float> got(read.values() + 1, read.values() + 1 + read.count());
  const std::span<const float> data(signal.values() + 1, static_cast<std::size_t>(signal.count()));
  EXPECT_EQ(
      got,
      complexity::MakeSurrogate(data, {complexity::SurrogateMethod::Iaaft, 8, 1000}, 4)->values);
}

TEST_F(SurrogateTestWindow, AMeasureOrOptionTheAnalysisDoesNotHaveIsSaid) {
  Show(tesmar::testing::Henon(500));
  auto* command = Find<QComboBox>("CommandBox");
  command->setCurrentIndex(command->findText("stats"));
  Find<QComboBox>("FieldBox")->setEditText("median");
  platform.Expect(MessageKind::Error,
                  "'stats' has no field 'median'; its fields are: points, minimum, maximum, mean, "
                  "variance, standard_deviation, skewness, kurtosis",
                  "Tesmar");
  Find<QPushButton>("BtnCalculate")->click();
  EXPECT_TRUE(Find<QLineEdit>("ERank")->text().isEmpty());
  EXPECT_FALSE(window_->saveDataButton()->isEnabled());

  // An option of the analysis it does not know: the box says whose option it is.
  Find<QComboBox>("FieldBox")->setEditText("mean");
  Find<QLineEdit>("OptionsEdit")->setText("--bogus 3");
  platform.Expect(MessageKind::Error, "stats: unknown option '--bogus'", "Tesmar");
  Find<QPushButton>("BtnCalculate")->click();
  EXPECT_TRUE(Find<QLineEdit>("ERank")->text().isEmpty());
}

}  // namespace
}  // namespace tesmar::ui
