#pragma once
// Small builders for the option controls of the analysis windows: a horizontal scroll bar with
// the edit that mirrors its position, radio groups, and reading an edit as an integer.

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringList>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include "engine/analysis/Analysis.h"
#include "engine/platform/Platform.h"

namespace tesmar::ui {

struct ScrollEdit {
  QScrollBar* bar = nullptr;
  QLineEdit* edit = nullptr;
};

// Adds "label  [scroll bar]  [edit]" as a row of grid. The edit shows the bar's position; when
// readOnly is false the user may type into it as well. Large change 10.
ScrollEdit AddScrollEdit(QGridLayout* grid, int row, const QString& label, const QString& barName,
                         const QString& editName, const QString& hint, bool readOnly);

QRadioButton* AddRadio(QWidget* parent, const QString& name, const QString& text,
                       const QString& hint = {});

// The integer an edit holds, or nullopt (the caller shows the conversion error).
std::optional<int> EditInteger(const QLineEdit* edit);
// The error text for an edit that holds no integer.
QString NotAnIntegerText(const QLineEdit* edit);
// Reads each edit into its field, in the order given; at the first edit without an integer,
// shows the conversion error box (caption "Tesmar") and returns false.
bool ReadEditIntegers(Platform& platform,
                      std::initializer_list<std::pair<const QLineEdit*, int*>> fields);

// Gives a bar or a slider a module's range; a range whose max is below its min holds only min.
inline void SetControlRange(QAbstractSlider* control, const IntRange& range) {
  control->setRange(range.min, std::max(range.min, range.max));
}

// Moves a bar without running its handlers, and writes the value into its edit.
void SetScrollValue(const ScrollEdit& control, int value);

// Makes an edit exactly wide enough for a number of `digits` digits in its own font, frame and
// margins included, so that no value up to that length is scrolled out of sight.
void FitDigits(QLineEdit* edit, int digits);
// The same for the widest of some sample texts (the longest forms a value box can show).
void FitSamples(QLineEdit* edit, const QStringList& samples);
// Writes a value into a read-only box, scrolled to its start.
void ShowValue(QLineEdit* box, const QString& text);

// A label that shows a track bar's position and follows it, as wide as the widest value of the
// bar's range; named after the bar ("TrackSpeed" -> "TrackSpeedValue"). The caller places it
// beside the bar.
QLabel* AddTrackValue(QAbstractSlider* track);

}  // namespace tesmar::ui
