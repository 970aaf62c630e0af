// The windows of the field's definitions and of the complexity measures: every button has an
// Alt key of its own, so that a key pressed runs what its letter shows instead of only moving
// the focus between buttons that share it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "RecordingPlatform.h"
#include "engine/analysis/Registry.h"
#include "engine/input/Signal.h"
#include "ui/app/AnalysisWindows.h"

namespace tesmar::ui {
namespace {

TEST(AltKeys, NoTwoButtonsOfAFieldOrComplexityWindowShareOne) {
  Signal signal;
  tesmar::testing::RecordingPlatform platform;
  std::set<std::string> windows;  // one window shows several measures
  for (const AnalysisInfo& a : Analyses()) {
    if (a.group != MenuGroup::FieldDefinitions && a.group != MenuGroup::Complexity) continue;
    if (!windows.insert(a.window).second) continue;
    std::unique_ptr<QDialog> w(CreateAnalysisWindow(a.id, signal, platform, nullptr, nullptr));
    std::map<QChar, QString> owner;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
      const QString text = b->text();
      const qsizetype at = text.indexOf('&');
      if (at < 0 || at + 1 >= text.size()) continue;
      const QChar key = text[at + 1].toLower();
      EXPECT_FALSE(owner.contains(key))
          << a.window << ": Alt+" << key.toLatin1() << " is both " << owner[key].toStdString()
          << " and " << text.toStdString();
      owner[key] = text;
    }
  }
  EXPECT_EQ(windows.size(), 6u);
}

}  // namespace
}  // namespace tesmar::ui
