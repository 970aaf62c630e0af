// File, Import...: the preview and count a user decides with, the choice kept per file type,
// and the main window's caption naming the file and the column it read.

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <map>

#include "FileDrop.h"
#include "MainWindowFixture.h"
#include "ui/app/ImportDialog.h"

namespace tesmar::testing {
namespace {

// A header line and two columns: t counts, v is the logistic map.
std::string Table(int n) {
  std::string s = "t,v\n";
  std::string values = LogisticText(n);
  int k = 0;
  for (std::size_t at = 0, nl; (nl = values.find('\n', at)) != std::string::npos; at = nl + 1)
    s += std::to_string(k++) + "," + values.substr(at, nl - at) + "\n";
  return s;
}

using ImportWindowTest = MainWindowFixture;

TEST_F(ImportWindowTest, PreviewChoosesTheColumnAndTheChoiceIsKeptForTheFileType) {
  const std::string path = dir.Write("a.csv", Table(600));
  ui::ImportDialog dialog;
  dialog.SetFile(QString::fromStdString(path));
  auto* preview = dialog.findChild<QTableWidget*>("ImportPreview");
  ASSERT_EQ(preview->columnCount(), 2);
  EXPECT_EQ(preview->horizontalHeaderItem(1)->text(), "v");
  EXPECT_EQ(preview->rowCount(), 20);
  auto* count = dialog.findChild<QLabel*>("ImportCount");
  EXPECT_TRUE(count->text().contains("column 1 (t)")) << count->text().toStdString();

  // A click on the header of column v chooses it.
  emit preview->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(dialog.findChild<QLineEdit*>("ImportColumn")->text(), "v");
  EXPECT_TRUE(count->text().contains("600 values will be read from column 2 (v)"))
      << count->text().toStdString();
  EXPECT_TRUE(dialog.findChild<QPushButton*>("ImportOK")->isEnabled());
  dialog.Remember();

  // Another CSV file opens with that choice; a file that cannot be read says why.
  ui::ImportDialog next;
  next.SetFile(QString::fromStdString(dir.Write("b.csv", "t,x\n1,2\n")));
  EXPECT_EQ(next.options().column, "v");
  EXPECT_TRUE(next.findChild<QLabel*>("ImportCount")->text().contains("No column is named \"v\""));
  EXPECT_FALSE(next.findChild<QPushButton*>("ImportOK")->isEnabled());
  next.SetFile(QString::fromStdString(dir.Write("c.npy", "not numpy")));
  EXPECT_EQ(next.options().column, "") << "a .npy file has a choice of its own";
}

TEST_F(ImportWindowTest, TheCaptionNamesTheFileAndTheColumn) {
  const std::string path = dir.Write("long.csv", Table(2000));
  input::ImportOptions o;
  o.column = "v";
  o.rate = 100;
  window.ImportSignalFile(QString::fromStdString(path), o);
  EXPECT_EQ(window.signal().count(), 2000);
  EXPECT_EQ(window.signal().rate(), 100);
  EXPECT_TRUE(window.windowTitle().endsWith("long.csv  (column 2 (v))"))
      << window.windowTitle().toStdString();
}

// Ctrl+I is Zoom In: a key two items share triggers neither.
TEST_F(ImportWindowTest, NoTwoMenuItemsShareAKey) {
  std::map<QString, QString> owner;
  for (const QAction* a : window.findChildren<QAction*>()) {
    if (a->shortcut().isEmpty()) continue;
    const QString key = a->shortcut().toString();
    const auto [it, added] = owner.emplace(key, a->objectName());
    EXPECT_TRUE(added) << key.toStdString() << ": " << it->second.toStdString() << " and "
                       << a->objectName().toStdString();
  }
  EXPECT_EQ(owner["Ctrl+Shift+I"], "MenuImport");
}

// The file field takes a dropped file's path (not its URL) and reads it; the other fields,
// in a dialog that opens nothing, refuse the drop instead of taking "file:///..." as text.
TEST_F(ImportWindowTest, AFileDroppedOnTheFileFieldIsRead) {
  const std::string path = dir.Write("dropped.csv", Table(300));
  ui::ImportDialog dialog;
  EXPECT_EQ(DropUrls(dialog.findChild<QLineEdit*>("ImportFile"), {FileUrl(path)}),
            std::make_pair(true, true));
  EXPECT_EQ(dialog.path().toStdString(), path);
  EXPECT_EQ(dialog.findChild<QTableWidget*>("ImportPreview")->columnCount(), 2);
  auto* column = dialog.findChild<QLineEdit*>("ImportColumn");
  const QString before = column->text();
  EXPECT_EQ(DropUrls(column, {FileUrl(path)}).second, false);
  EXPECT_EQ(column->text(), before);
}

}  // namespace
}  // namespace tesmar::testing
