/*
 * Builds each fixed-size analysis dialog on a 2000-point logistic series with a fresh
 * RecordingPlatform, then checks its geometry, its slider readouts and its button captions.
 * Dialogs() is one shared table of factories and slider names used by the first two tests. The
 * third test keeps its own table, which also covers the prediction and noise-reduction windows and
 * pairs each named button with its expected caption. Widgets are looked up by object name through
 * findChild, and failures are labelled with the window's name through streamed messages or
 * SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <functional>
#include <memory>
#include <vector>

#include "RecordingPlatform.h"
#include "Series.h"
#include "ui/diagnostics/TFormCorrelationDimension.h"
#include "ui/diagnostics/TFormEntropy.h"
#include "ui/diagnostics/TFormFNN.h"
#include "ui/diagnostics/TFormMI.h"
#include "ui/prediction/TFormNoiseReduction.h"
#include "ui/prediction/TFormPrediction.h"
#include "ui/rqa/TFormRecurrenceHistogram.h"
#include "ui/rqa/TFormRecurrenceQuantification.h"

namespace tesmar::ui {
namespace {

using tesmar::testing::RecordingPlatform;

// One table row: a label for failure messages, a factory, and the object names of QSliders whose
// readout QLabel is named with "Value" appended.
struct Dialog {
  const char* name;
  // Returns the window through its QDialog base, so windows of different classes fit in one
  // vector.
  std::function<std::unique_ptr<QDialog>(const Signal&, Platform&)> make;
  std::vector<const char*> tracks;  // each shows its position beside it
};

// Adapts a window's three-argument constructor to the factory signature by passing nullptr as the
// third argument; the returned unique_ptr owns the window.
template <typename Window>
std::unique_ptr<QDialog> Make(const Signal& signal, Platform& platform) {
  return std::make_unique<Window>(signal, platform, nullptr);
}

// The function-local static is built on the first call and shared by both tests; an empty track
// list means the window is checked only for its size.
const std::vector<Dialog>& Dialogs() {
  static const std::vector<Dialog> dialogs = {
      {"RQA", Make<TFormRecurrenceQuantification>, {}},
      {"histogram", Make<TFormRecurrenceHistogram>, {"TrackRadius"}},
      {"mutual information", Make<TFormMI>, {"TrackDetail"}},
      {"false nearest neighbours", Make<TFormFNN>, {"TrackSpeed"}},
      {"correlation dimension", Make<TFormCorrelationDimension>, {"TrackSpeed", "TrackRadius"}},
      {"spatio-temporal entropy", Make<TFormEntropy>, {}},
  };
  return dialogs;
}

// Equal minimum and maximum sizes make the size fixed, so a request 200 by 150 larger (a 400x300
// window asked for 600x450, say) must leave the size unchanged.
TEST(FixedDialogs, CannotBeResizedAndKeepTheirLayoutsSize) {
  const Signal signal = tesmar::testing::Logistic(2000);
  for (const Dialog& d : Dialogs()) {
    RecordingPlatform platform;
    const std::unique_ptr<QDialog> window = d.make(signal, platform);
    window->show();
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << d.name;
    // The shown size must be exactly the layout's size hint; this dereferences layout() without a
    // check, so every listed window needs a layout.
    EXPECT_EQ(window->size(), window->layout()->sizeHint()) << d.name;
    const QSize shown = window->size();
    window->resize(shown + QSize(200, 150));
    EXPECT_EQ(window->size(), shown) << d.name;
  }
}

// For each listed slider, the paired label must be visible, track the value through setValue, fit
// its text, and sit to the right of the bar on the same line.
TEST(FixedDialogs, TrackBarsShowTheirPositionBesideThem) {
  const Signal signal = tesmar::testing::Logistic(2000);
  for (const Dialog& d : Dialogs()) {
    RecordingPlatform platform;
    const std::unique_ptr<QDialog> window = d.make(signal, platform);
    window->show();
    for (const char* name : d.tracks) {
      SCOPED_TRACE(std::string(d.name) + " " + name);
      auto* track = window->findChild<QSlider*>(name);
      auto* value = window->findChild<QLabel*>(QString(name) + "Value");
      // ASSERT returns from the whole test, so a missing slider or label also skips every dialog
      // after it.
      ASSERT_TRUE(track && value);
      EXPECT_TRUE(value->isVisible());
      EXPECT_EQ(value->text(), QString::number(track->value()));  // the shown default
      for (int v :
           {track->maximum(), track->minimum(), (track->minimum() + track->maximum()) / 2}) {
        track->setValue(v);
        // The label must already read the new value when setValue returns, with no event loop run
        // in between.
        EXPECT_EQ(value->text(), QString::number(v));
        // The whole number is readable.
        EXPECT_LE(value->fontMetrics().horizontalAdvance(value->text()),
                  value->contentsRect().width());
      }
      // Beside the bar: on its line, to its right.
      const QRect bar(track->mapTo(window.get(), QPoint()), track->size());
      // Both rectangles are mapped to window coordinates so that their edges can be compared in
      // one frame.
      const QRect label(value->mapTo(window.get(), QPoint()), value->size());
      // QRect::right() is left + width - 1, so the label may start on the bar's last pixel column;
      // the gap must stay under 120 pixels, and the label's vertical centre must fall within the
      // bar's rows.
      EXPECT_GE(label.left(), bar.right());
      EXPECT_LT(label.left() - bar.right(), 120);
      EXPECT_TRUE(label.center().y() >= bar.top() && label.center().y() <= bar.bottom());
    }
  }
}

// Every analysis window's buttons read as the window defines them: the common buttons' captions
// give way to a window's own, and Help answers F1 so that its letter takes none of theirs.
TEST(AnalysisWindows, ButtonsCarryTheirOwnCaptionsAndKeys) {
  const Signal signal = tesmar::testing::Logistic(2000);
  using Captions = std::vector<std::pair<const char*, const char*>>;
  // A local table, separate from Dialogs(), because it also needs each window's button names and
  // captions.
  const struct {
    const char* name;
    std::function<std::unique_ptr<QDialog>(const Signal&, Platform&)> make;
    Captions captions;
  } windows[] = {
      {"RQA",
       Make<TFormRecurrenceQuantification>,
       {{"BtnCalculateRQA", "Start &RQA"},
        {"BitDefaults", "Set &Defaults"},
        {"BitSave", "&Save Results"},
        {"BitSaveChart", "Save Chart"},
        {"BitPrintChart", "Print Chart"}}},
      {"histogram",
       Make<TFormRecurrenceHistogram>,
       {{"BitCalculateRecurrenceHistogram", "Calculate recurrence &histogram"},
        {"BitSave", "&Save Chart"},
        {"BitPrint", "&Print Chart"},
        {"BitSaveData", "Save &Data"}}},
      {"mutual information",
       Make<TFormMI>,
       {{"BitCalculateMI", "Calculate mutual &information"}, {"BitSave", "&Save Chart"}}},
      {"false nearest neighbours",
       Make<TFormFNN>,
       {{"BitCalculateFNN", "Calculate F&NN"}, {"BitSaveData", "Save &Data"}}},
      {"correlation dimension",
       Make<TFormCorrelationDimension>,
       {{"BitCalculateCD", "&Calculate CD"}, {"BitPrint", "&Print Chart"}}},
      {"spatio-temporal entropy",
       Make<TFormEntropy>,
       {{"BitCalculateEntropy", "&Calculate Entropy"}, {"BitCancel", "&Cancel"}}},
      {"prediction",
       Make<TFormPrediction>,
       {{"BitPredict", "&Start Predictions"},
        {"BitSave", "Save &Chart"},
        {"BitPrint", "&Print Chart"},
        {"BitSaveData", "Save &Data"},
        {"BtnCancel", "&Cancel"}}},
      {"noise reduction",
       Make<TFormNoiseReduction>,
       {{"BitReduceNoise", "&Reduce Noise"},
        {"BitDefaults", "Reset To &Defaults"},
        {"BitSaveChart", "Save Chart"},
        {"BitPrintChart", "&Print Chart"},
        {"BitSaveData", "Save Data"}}},
  };
  for (const auto& w : windows) {
    RecordingPlatform platform;
    // The window is never shown here, so the captions and shortcuts are checked as they stand
    // after construction.
    const std::unique_ptr<QDialog> window = w.make(signal, platform);
    for (const auto& [name, caption] : w.captions) {
      auto* button = window->findChild<QPushButton*>(name);
      ASSERT_NE(button, nullptr) << w.name << " " << name;
      EXPECT_EQ(button->text(), caption) << w.name << " " << name;
    }
    // Windows name their Help button either BtnHelp or BitHelp; the first name found wins.
    auto* help = window->findChild<QPushButton*>("BtnHelp");
    if (!help) help = window->findChild<QPushButton*>("BitHelp");
    ASSERT_NE(help, nullptr) << w.name;
    EXPECT_FALSE(help->text().contains('&')) << w.name;
    // HelpContents is the platform's standard help key, which the test names as F1.
    EXPECT_EQ(help->shortcut(), QKeySequence(QKeySequence::HelpContents)) << w.name;
  }
}

}  // namespace
}  // namespace tesmar::ui
