#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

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

TEST_F(SurrogateTestWindow, AMeasureTheAnalysisDoesNotHaveIsSaid) {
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
}

}  // namespace
}  // namespace tesmar::ui
