/*
 * Runs the import dialog: the user names a file, the options for its format are filled in from
 * what was last accepted for that format, and every change of an option rebuilds the preview and
 * the count of values to be read. The preview comes from PreviewImport and the count from a reader
 * built with the same options; Import is enabled only when that count is positive. Clicking a
 * preview cell or header writes the matching column, variable, signal or channel back into the
 * options. Remember stores the current options under the file's format for the rest of the run.
 */
#include "ui/app/ImportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>

#include "ui/common/FileDrops.h"

namespace tesmar::ui {

namespace {

constexpr int kPreviewRows = 20;
// Indexed by the separator box's row, in the same order as its items; 0 stands for Detect.
const char kSeparators[] = {0, ',', '\t', ';', ' '};

// The choice last made for each file type, while the program runs.
std::map<input::ImportFormat, input::ImportOptions>& Remembered() {
  // A function-local static: made on first use and kept until the program ends, shared by every
  // dialog.
  static std::map<input::ImportFormat, input::ImportOptions> choices;
  return choices;
}

}  // namespace

ImportDialog::ImportDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ImportDialog");
  setWindowTitle("Import");
  auto* layout = new QVBoxLayout(this);

  auto* fileRow = new QHBoxLayout;
  file_ = new QLineEdit(this);
  file_->setObjectName("ImportFile");
  auto* browse = new QPushButton("&Browse...", this);
  fileRow->addWidget(new QLabel("&File:", this));
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(browse);
  // Item 0 of the row is the File label; making the line edit its buddy lets Alt+F move the focus
  // there.
  static_cast<QLabel*>(fileRow->itemAt(0)->widget())->setBuddy(file_);
  layout->addLayout(fileRow);

  auto* form = new QFormLayout;
  auto line = [&](const char* name, const char* label, const char* hint) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    form->addRow(label, edit);
    connect(edit, &QLineEdit::editingFinished, this, &ImportDialog::Refresh);
    return edit;
  };
  column_ = line("ImportColumn", "&Column:",
                 "Number (1 = the first), header name, or a sheet's letter; click the preview");
  sheet_ = line("ImportSheet", "S&heet:", "A workbook's sheet by name or number");
  skipRows_ = new QSpinBox(this);
  skipRows_->setObjectName("ImportSkipRows");
  // The minimum, -1, is shown as "Detect" through the special value text.
  skipRows_->setRange(-1, 1000000);
  skipRows_->setSpecialValueText("Detect");
  skipRows_->setToolTip("Lines or rows before the data");
  form->addRow("Skip &rows:", skipRows_);
  separator_ = new QComboBox(this);
  separator_->setObjectName("ImportSeparator");
  separator_->addItems({"Detect", "Comma", "Tab", "Semicolon", "Blanks"});
  form->addRow("&Separator:", separator_);
  decimalComma_ = new QCheckBox("&Decimal comma (3,14)", this);
  decimalComma_->setObjectName("ImportDecimalComma");
  form->addRow("", decimalComma_);
  missing_ = new QComboBox(this);
  missing_->setObjectName("ImportMissing");
  missing_->addItems({"Refuse the file", "Skip the cell"});
  form->addRow("&Missing cells:", missing_);
  channel_ = new QSpinBox(this);
  channel_->setObjectName("ImportChannel");
  // Channel 0 shows as "The last"; a click on preview row r sets channel r + 1.
  channel_->setRange(0, 1024);
  channel_->setSpecialValueText("The last");
  form->addRow("C&hannel:", channel_);
  variable_ = line("ImportVariable", "&Variable:", "A MATLAB file's variable");
  signal_ = line("ImportSignal", "Si&gnal:", "A recording's signal by label or number");
  rate_ = line("ImportRate", "Sampling ra&te (Hz):", "Where the file does not state it");
  maxPoints_ = line("ImportMaxPoints", "Read at most:", "Values; empty reads them all");
  layout->addLayout(form);

  preview_ = new QTableWidget(this);
  preview_->setObjectName("ImportPreview");
  preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  preview_->setMinimumSize(560, 260);
  layout->addWidget(preview_, 1);
  count_ = new QLabel(this);
  count_->setObjectName("ImportCount");
  count_->setWordWrap(true);
  layout->addWidget(count_);

  auto* buttons = new QDialogButtonBox(this);
  import_ = buttons->addButton("&Import", QDialogButtonBox::AcceptRole);
  import_->setObjectName("ImportOK");
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons);

  connect(browse, &QPushButton::clicked, this, &ImportDialog::Browse);
  // Leaving the file field goes through SetFile, so the options are replaced by those remembered
  // for the new file's type.
  connect(file_, &QLineEdit::editingFinished, this, [this] { SetFile(file_->text()); });
  TakeDroppedFiles(file_, [this](const QString& path) { SetFile(path); });
  for (QSpinBox* s : {skipRows_, channel_})
    connect(s, &QSpinBox::valueChanged, this, &ImportDialog::Refresh);
  for (QComboBox* c : {separator_, missing_})
    connect(c, &QComboBox::currentIndexChanged, this, &ImportDialog::Refresh);
  connect(decimalComma_, &QCheckBox::toggled, this, &ImportDialog::Refresh);
  connect(preview_, &QTableWidget::cellClicked, this, &ImportDialog::ChooseFromPreview);
  connect(preview_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { ChooseFromPreview(-1, column); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Stays off until Refresh finds at least one value to read.
  import_->setEnabled(false);
}

void ImportDialog::Browse() {
  const QString chosen = QFileDialog::getOpenFileName(
      this, "Import data", QFileInfo(file_->text()).path(),
      "Data files (*.csv *.tsv *.txt *.dat *.xls *.xlsx *.ods *.wav *.flac *.ogg *.aif *.aiff "
      "*.au *.mat *.edf *.bdf *.gdf *.npy);;All files (*)");
  if (!chosen.isEmpty()) SetFile(chosen);
}

void ImportDialog::SetFile(const QString& path) {
  file_->setText(path);
  const auto it = Remembered().find(input::ImportFormatOf(path.toStdString()));
  // A format never accepted before gets default-constructed options.
  ShowOptions(it != Remembered().end() ? it->second : input::ImportOptions{});
}

QString ImportDialog::path() const {
  return file_->text();
}

void ImportDialog::ShowOptions(const input::ImportOptions& o) {
  // Each setter below may fire a signal wired to Refresh; showing_ makes those calls return at
  // once, and the single Refresh at the end reads all the new values together.
  showing_ = true;
  column_->setText(QString::fromStdString(o.column));
  sheet_->setText(QString::fromStdString(o.sheet));
  skipRows_->setValue(o.skipRows);
  int sep = 0;
  // The last matching entry wins; a separator not in the table leaves index 0, Detect.
  for (int k = 0; k < 5; ++k)
    if (kSeparators[k] == o.separator) sep = k;
  separator_->setCurrentIndex(sep);
  decimalComma_->setChecked(o.decimalComma);
  missing_->setCurrentIndex(o.skipMissing ? 1 : 0);
  channel_->setValue(o.channel);
  variable_->setText(QString::fromStdString(o.variable));
  signal_->setText(QString::fromStdString(o.signal));
  // A rate or limit of 0 or less shows as an empty field, which options() reads back as 0.
  rate_->setText(o.rate > 0 ? QString::number(o.rate) : QString());
  maxPoints_->setText(o.maxPoints > 0 ? QString::number(o.maxPoints) : QString());
  showing_ = false;
  Refresh();
}

input::ImportOptions ImportDialog::options() const {
  input::ImportOptions o;
  o.column = column_->text().trimmed().toStdString();
  o.sheet = sheet_->text().trimmed().toStdString();
  o.skipRows = skipRows_->value();
  // The box has the same five rows as kSeparators, so the index picks the matching character.
  o.separator = kSeparators[separator_->currentIndex()];
  o.decimalComma = decimalComma_->isChecked();
  o.skipMissing = missing_->currentIndex() == 1;
  o.channel = channel_->value();
  o.variable = variable_->text().trimmed().toStdString();
  o.signal = signal_->text().trimmed().toStdString();
  o.rate = rate_->text().trimmed().toDouble();
  o.maxPoints = maxPoints_->text().trimmed().toLongLong();
  return o;
}

void ImportDialog::Remember() const {
  Remembered()[input::ImportFormatOf(path().toStdString())] = options();
}

void ImportDialog::Refresh() {
  if (showing_) return;
  const std::string path = file_->text().toStdString();
  // The preview is emptied and Import disabled first, so an error below leaves an empty table and
  // a disabled button.
  preview_->clear();
  preview_->setRowCount(0);
  preview_->setColumnCount(0);
  import_->setEnabled(false);
  if (path.empty()) {
    count_->setText("Choose a file.");
    return;
  }
  const input::ImportOptions o = options();
  try {
    const input::ImportPreview p = input::PreviewImport(path, o, kPreviewRows);
    preview_->setColumnCount(static_cast<int>(p.header.size()));
    QStringList header;
    for (const auto& h : p.header) header << QString::fromStdString(h);
    preview_->setHorizontalHeaderLabels(header);
    preview_->setRowCount(static_cast<int>(p.rows.size()));
    // Cells past the header's width are left out, so a ragged row cannot widen the table.
    for (std::size_t r = 0; r < p.rows.size(); ++r)
      for (std::size_t c = 0; c < p.rows[r].size() && c < p.header.size(); ++c)
        preview_->setItem(static_cast<int>(r), static_cast<int>(c),
                          new QTableWidgetItem(QString::fromStdString(p.rows[r][c])));
    auto reader = input::MakeImportReader(path, o);
    std::int64_t n = reader->Count();
    // The limit only lowers the count: 5000 values with a limit of 1000 shows 1000; with no limit
    // (0) it shows 5000.
    if (o.maxPoints > 0) n = std::min(n, o.maxPoints);
    QString text = QString("%L1 values will be read from %2.")
                       .arg(static_cast<qlonglong>(n))
                       .arg(QString::fromStdString(reader->What()));
    if (reader->Rate() > 0) text += QString(" Sampling rate: %1 Hz.").arg(reader->Rate());
    if (!reader->Info().empty()) text += " " + QString::fromStdString(reader->Info());
    count_->setText(text);
    // A file or choice that gives no values keeps Import disabled.
    import_->setEnabled(n > 0);
  } catch (const input::ImportError& e) {
    count_->setText(QString::fromStdString(e.text));
  } catch (const std::bad_alloc&) {
    count_->setText("There is not enough memory to preview this file.");
  }
}

// A click on a column of a table chooses that column; on a row of variables, signals or
// channels, that one.
void ImportDialog::ChooseFromPreview(int row, int column) {
  switch (input::ImportFormatOf(file_->text().toStdString())) {
    case input::ImportFormat::Matlab:
      // Row -1 comes from a header click and is ignored here; the text of the clicked row's first
      // cell becomes the variable.
      if (row >= 0 && preview_->item(row, 0)) variable_->setText(preview_->item(row, 0)->text());
      break;
    case input::ImportFormat::Biomedical:
      if (row >= 0 && preview_->item(row, 0)) signal_->setText(preview_->item(row, 0)->text());
      break;
    case input::ImportFormat::Sound:
      if (row >= 0) {
        // Preview rows count from 0 and channels from 1, so row 2 selects channel 3.
        channel_->setValue(row + 1);
        return;  // the spin box refreshes
      }
      break;
    case input::ImportFormat::Spreadsheet:
      column_->setText(preview_->horizontalHeaderItem(column)->text());
      break;
    default: {
      const QTableWidgetItem* h = preview_->horizontalHeaderItem(column);
      // Without a header item the column goes by number, counting from 1: column index 0 gives
      // "1".
      column_->setText(h ? h->text() : QString::number(column + 1));
    }
  }
  // One refresh after the field was set, since setText does not emit editingFinished.
  Refresh();
}

}  // namespace tesmar::ui
