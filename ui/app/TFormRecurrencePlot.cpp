/*
 * Main application window: it builds the tool bar, plot panel, right panel, menus, status bar and
 * movie screen, ties the parameter controls to params_ and to the pending dimension and delay, and
 * loads the colour maps. A series opened or imported goes through AcceptSignal, which
 * test-computes a first plot on a scratch plot before it replaces signal_ and switches the window
 * into its working state. DrawAll computes distances for params_ over the requested_ view, then
 * DrawRecurrencePlot renders through the colour table into the raster and records params_ in
 * history_, which Back and Forward restore. drawing_ keeps computations from nesting, and movieOn_
 * turns off status, cursor, view-control and history updates while a movie plays.
 */
#include "ui/app/TFormRecurrencePlot.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>
#include <optional>

#include "engine/analysis/FloatRange.h"
#include "engine/input/OpenSignal.h"
#include "engine/input/WaveReader.h"
#include "engine/platform/DataPaths.h"
#include "engine/plot/AxisLabels.h"
#include "ui/app/HelpSystem.h"
#include "ui/app/ImportDialog.h"
#include "ui/app/Links.h"
#include "ui/common/FileDrops.h"
#include "ui/common/Icons.h"
#include "ui/sound/TFormSound.h"

namespace tesmar::ui {

namespace {

// Why a freshly read series cannot be shown: too short, or distances beyond the float range. The
// first plot is worked out on a scratch plot, so the shown one, with the matrix behind the
// pointer read-out, stays as it is until the new series is accepted.
std::optional<Message> FirstPlotRefusal(const Signal& loaded, int defaultMap) {
  // A series too short for any view is refused before anything is computed.
  if (!CanShowSeries(loaded.count()))
    return Message{MessageKind::Error, kSeriesTooShortText, "Tesmar"};
  // The trial uses the same defaults and the same whole view from (1, 1) that ResetDefaults later
  // applies, so a series that passes here can give its first plot. Only FloatRangeError is caught.
  RecurrencePlot trial;
  PlotParameters p = DefaultPlotParameters(loaded.count(), defaultMap);
  try {
    trial.CalculateDistances(loaded, p, ViewRequest{1, 1, loaded.count()});
  } catch (const FloatRangeError& e) {
    return e.message();
  }
  return std::nullopt;
}

}  // namespace

TFormRecurrencePlot::TFormRecurrencePlot(Platform& platform, const QString& mapsDirectory,
                                         const QString& helpDirectory, QWidget* parent)
    : QMainWindow(parent), platform_(platform) {
  setObjectName("FormRecurrencePlot");
  setAcceptDrops(true);
  PassStrayFileDrops(this);  // a file dropped on a field opens too, not "file:///..." as text
  setWindowTitle(" Tesmar");
  // The directory current at start-up; colour maps, links and the open dialog all start from it.
  startDirectory_ = QDir::currentPath();

  auto* central = new QWidget(this);
  central->setObjectName("Background");
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* toolRow = new QWidget(central);
  toolRow->setObjectName("ToolBarPanel");
  BuildToolBar(toolRow);
  column->addWidget(toolRow);
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(2);
  // The panel is created hidden and placed in a fixed-size slot, so the layout keeps its space
  // while no signal is loaded.
  plotPanel_ = new PlotPanel(central);
  plotPanel_->hide();
  auto* plotSlot = new QWidget(central);
  plotSlot->setFixedSize(PlotPanel::kWidth, PlotPanel::kHeight);
  plotPanel_->setParent(plotSlot);
  body->addWidget(plotSlot);
  panelRight_ = BuildRightPanel(central);
  panelRight_->hide();
  // The right panel gets the same hidden-in-a-slot treatment, at a fixed width of 273 pixels.
  auto* rightSlot = new QWidget(central);
  rightSlot->setFixedWidth(273);
  panelRight_->setParent(rightSlot);
  body->addWidget(rightSlot);
  column->addLayout(body);
  setCentralWidget(central);
  BuildMenus();
  BuildStatusBar();
  InstallHints();
  // The window is fixed at its size hint, but never smaller than 792 x 554.
  setFixedSize(sizeHint().expandedTo(QSize(792, 554)));
  // The right panel's height is set to match the plot panel only after the window size is fixed.
  panelRight_->setFixedHeight(PlotPanel::kHeight);
  BuildMovieScreen();

  connect(plotPanel_->image(), &PlotImage::pressed, this, &TFormRecurrencePlot::Image1MouseDown);
  connect(plotPanel_->image(), &PlotImage::moved, this, &TFormRecurrencePlot::Image1MouseMove);
  connect(plotPanel_->image(), &PlotImage::released, this, &TFormRecurrencePlot::Image1MouseUp);

  // Phase space: the scroll bars set the pending values; dimension 1 forces delay 1.
  connect(scrollBarDimension_, &QScrollBar::valueChanged, this, [this](int v) {
    // The pending values reach params_ only when Apply is pressed; the one exception is dimension
    // 1, which writes delay 1 into params_ at once.
    pendingDimension_ = v;
    eDimension_->setText(QString::number(v));
    if (v == 1) {
      pendingDelay_ = 1;
      params_.delay = 1;
      // Blocked so the delay bar's own handler does not run for this change; the pending delay is
      // already set.
      QSignalBlocker block(scrollBarDelay_);
      scrollBarDelay_->setValue(1);
      eDelay_->setText("1");
    }
    scrollBarDelay_->setEnabled(v != 1);
    eDelay_->setEnabled(v != 1);
  });
  connect(scrollBarDelay_, &QScrollBar::valueChanged, this, [this](int v) {
    pendingDelay_ = v;
    eDelay_->setText(QString::number(v));
  });
  // Distances and colours change the parameters at once; the plot follows at its next redraw.
  connect(radioEuclid_, &QRadioButton::toggled, this, [this](bool on) {
    // toggled fires for the radio turned off as well as the one turned on; only the one turned on
    // writes params_.
    if (on) params_.norm = Euclidean;
  });
  connect(radioMin_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) params_.norm = Minimum;
  });
  connect(radioMax_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) params_.norm = Maximum;
  });
  connect(trackLowerBound_, &QSlider::valueChanged, this, [this](int v) { params_.lowerStep = v; });
  connect(trackUpperBound_, &QSlider::valueChanged, this, [this](int v) { params_.upperStep = v; });
  connect(radioBG_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) params_.boundsMode = BoundsGlobal;
  });
  connect(radioBL_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) params_.boundsMode = BoundsLocal;
  });
  connect(radioG_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) params_.mappingMode = MapGlobal;
  });
  connect(radioL_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) params_.mappingMode = MapLocal;
  });
  connect(radioT_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) params_.mappingMode = MapBetweenBounds;
  });
  // activated fires only for the user's picks, not for setCurrentIndex calls made in code.
  connect(comboBox3_, &QComboBox::activated, this, [this](int index) { LoadColorMap(index); });
  // A new colour count reloads the current map, since LoadColorMap reads params_.colorCount.
  connect(colorBar_, &QScrollBar::valueChanged, this, [this](int v) {
    params_.colorCount = v;
    eColors_->setText(QString::number(v));
    LoadColorMap(params_.colorMapIndex);
  });

  // The plot formats numbers with the first character of the locale's decimal point.
  plot_.setDecimalPoint(QLocale().decimalPoint().at(0).toLatin1());

  // The screen: a small one gets a maximised window and, when under 800 x 600, a note.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize s = screen->size();
    // The tests differ: a screen of exactly 800 x 600 is maximised but gets no note below, and
    // 1024 x 600 is maximised because its height is at most 600.
    if (s.width() <= 800 || s.height() <= 600) setWindowState(Qt::WindowMaximized);
    if (screen->depth() <= 8)
      platform_.ShowMessage(
          MessageKind::Information,
          "It is HIGHLY recommended that you set the color palette to 16\nor 24 bit before "
          "continuing. You may still work with the current\ncolor settings (256 colors), although "
          "the the program performance\nwill not be adequate. To increase your color resolution, "
          "go to\nMy Computer|Control Panel | Display | Setting and set Color Palette\nto 16- or "
          "24 bit value. You may be asked to restart your computer.\n",
          "Warning: Color palette size is too small");
    if (s.width() < 800 || s.height() < 600)
      platform_.ShowMessage(
          MessageKind::Information,
          "It is HIGHLY recommended that you set your desktop to at least 800x600 resolution "
          "before continuing. To do that, go to My Computer | Control Panel | Display | Setting  "
          "and set the Desktop Area value to 800x600 resolution. You may be asked to restart your "
          "computer.",
          "Note: desktop area too small");
  }

  // Colour maps: the start directory's own, else the shipped ones.
  maps_ = ListColorMaps(startDirectory_.toStdString());
  // The shipped maps are searched only when the start directory has none; a mapsDirectory argument
  // takes the place of that search, and an empty shipped path leaves the list empty.
  if (maps_.entries.empty()) {
    const std::string shipped =
        mapsDirectory.isEmpty() ? FindShippedDirectory("maps") : mapsDirectory.toStdString();
    if (!shipped.empty()) maps_ = ListColorMaps(shipped);
  }
  // The combo box entries follow maps_.entries in order, so a combo index is also a map index.
  for (const auto& e : maps_.entries) comboBox3_->addItem(QString::fromStdString(e.displayName));
  // With no maps the constructor stops here: help_ and links_ stay null and the three link actions
  // stay unconnected, which is why the help and close code check help_.
  if (maps_.entries.empty()) {
    platform_.SetCursor(CursorKind::Default);
    plotPanel_->image()->setEnabled(false);
    setWindowTitle(" Tesmar");
    platform_.ShowMessage(MessageKind::Error, kNoColorMapsText, kNoColorMapsCaption);
    startedOk_ = false;
    return;
  }
  params_.colorMapIndex = maps_.defaultIndex;
  comboBox3_->setCurrentIndex(maps_.defaultIndex);
  SetStatus(0, " Status: No signal loaded");

  const QString helpDir = helpDirectory.isEmpty()
                              ? QString::fromStdString(FindShippedDirectory("help"))
                              : helpDirectory;
  help_ = std::make_unique<HelpSystem>(platform_, helpDir);
  help_->Initialize();
  links_ = std::make_unique<Links>(platform_, startDirectory_);
  connect(actions_["License"], &QAction::triggered, this, [this] { links_->OpenLicense(); });
  connect(actions_["Email"], &QAction::triggered, this, [this] { links_->SendEmail(); });
  connect(actions_["HomePage"], &QAction::triggered, this, [this] { links_->OpenHomePage(); });
  // The Open button takes the focus, since nothing else works until a series is loaded.
  buttons_["BitOpen"]->setFocus();
}

TFormRecurrencePlot::~TFormRecurrencePlot() = default;

void TFormRecurrencePlot::SetStatus(int panel, const QString& text) {
  status_[panel]->setText(text);
}

// The error is shown, then the event loop is asked to exit with code 1; control still returns to
// the caller, which must stop on its own.
void TFormRecurrencePlot::FatalNotEnoughMemory(const char* text) {
  platform_.SetCursor(CursorKind::Default);
  platform_.ShowMessage(MessageKind::Error, text, kNotEnoughMemoryCaption);
  startedOk_ = false;
  QApplication::exit(1);
}

void TFormRecurrencePlot::OpenSignalClick() {
  std::string path;
  Signal loaded;
  // path receives the file chosen in the dialog.
  const OpenOutcome outcome =
      OpenSignalWithDialog(loaded, platform_, startDirectory_.toStdString(), path);
  AcceptSignal(outcome, std::move(loaded), QString::fromStdString(path));
}

void TFormRecurrencePlot::OpenSignalFile(const QString& path) {
  // Made absolute so fileName_, the recent files and the title all hold the full path.
  const QString full = QFileInfo(path).absoluteFilePath();
  Signal loaded;
  const OpenOutcome outcome =
      tesmar::OpenSignalFile(full.toStdString(), loaded, platform_, startDirectory_.toStdString());
  AcceptSignal(outcome, std::move(loaded), full);
}

void TFormRecurrencePlot::ImportClick() {
  ImportDialog dialog(this);
  // The dialog starts with the current file, if one is loaded.
  if (!fileName_.isEmpty()) dialog.SetFile(fileName_);
  if (dialog.exec() != QDialog::Accepted) return;
  // Only an accepted dialog has its settings remembered.
  dialog.Remember();
  ImportSignalFile(dialog.path(), dialog.options());
}

void TFormRecurrencePlot::ImportSignalFile(const QString& path,
                                           const input::ImportOptions& options) {
  const QString full = QFileInfo(path).absoluteFilePath();
  Signal loaded;
  std::string what;
  const OpenOutcome outcome =
      tesmar::ImportSignalFile(full.toStdString(), options, loaded, platform_, &what);
  // The description returned in what is added to the title only after the series is accepted,
  // since SwitchToWorkingState sets the title anew.
  if (AcceptSignal(outcome, std::move(loaded), full))
    setWindowTitle(windowTitle() + "  (" + QString::fromStdString(what) + ")");
}

bool TFormRecurrencePlot::AcceptSignal(OpenOutcome outcome, Signal&& loaded, const QString& path) {
  // After the fatal message the outcome is not Loaded, so the next line returns false.
  if (outcome == OpenOutcome::OutOfMemory) FatalNotEnoughMemory(kNotEnoughMemoryText);
  if (outcome != OpenOutcome::Loaded) return false;
  // A series that cannot give its first plot is refused before it replaces the loaded one, so
  // that no plot, caption or analysis window ever speaks of one file while showing another.
  if (const auto refusal = FirstPlotRefusal(loaded, maps_.defaultIndex)) {
    platform_.SetCursor(CursorKind::Default);
    // The status reflects whether an earlier series is still loaded and in use.
    SetStatus(0, signal_.empty() ? " Status: No signal loaded" : " Status: Ready");
    // The file path is the message subject for this one box only and is cleared right after.
    platform_.SetMessageSubject(path.toStdString());
    platform_.ShowMessage(refusal->kind, refusal->text, refusal->caption);
    platform_.SetMessageSubject({});
    return false;
  }
  signal_ = std::move(loaded);  // the windows keep their reference to signal_
  SwitchToWorkingState(path);
  return true;
}

void TFormRecurrencePlot::SwitchToWorkingState(const QString& path) {
  fileName_ = path;
  RememberRecentFile(path);
  panelRight_->show();
  for (auto* g : groupBoxes_) g->show();
  plotPanel_->show();
  for (const char* name : {"BitDef", "BitApply", "BitSave", "BitPrint", "BitMovie", "BitSound",
                           "BitChart", "BitRQA", "BitPredict", "SpeedIn", "SpeedNone", "SpeedFull"})
    buttons_[name]->setEnabled(true);
  for (auto* w :
       std::initializer_list<QWidget*>{lcMin_, lcMean_, lcMax_, panel4_, panel12_, panel5_})
    w->show();
  // Cleared before ResetDefaults, whose draw then records the first entry of the new history.
  history_.Clear();
  ResetDefaults();
  setWindowTitle(" Tesmar  -  " + path);
  for (const char* name : {"Save", "Sep1", "Print", "Sep2", "PlaySound", "PlayMovie", "Normal",
                           "FullScreen", "TimeSeriesPlot", "GeneralStatistics"})
    actions_[name]->setEnabled(true);
  for (QMenu* m : analysisMenus_) {
    m->setEnabled(true);
    for (QAction* a : m->actions()) a->setEnabled(true);
  }
  buttons_["SpeedIn"]->setChecked(true);
  SpeedInClick();
}

void TFormRecurrencePlot::SetDimensionControls(int dimension, int delay) {
  {
    // Both bars are blocked so their handlers do not run; the pending values and texts are set
    // directly below.
    QSignalBlocker a(scrollBarDimension_), b(scrollBarDelay_);
    scrollBarDimension_->setValue(dimension);
    scrollBarDelay_->setValue(delay);
  }
  pendingDimension_ = dimension;
  pendingDelay_ = delay;
  eDimension_->setText(QString::number(dimension));
  eDelay_->setText(QString::number(delay));
  // The delay controls are disabled for dimension 1, where the delay is always 1.
  scrollBarDelay_->setEnabled(dimension != 1);
  eDelay_->setEnabled(dimension != 1);
}

void TFormRecurrencePlot::ResetDefaults() {
  // Too short for any view: draw nothing and keep the state, rather than falling back forever.
  if (!CanShowSeries(signal_.count())) {
    platform_.SetCursor(CursorKind::Default);
    SetStatus(0, " Status: Ready");
    platform_.ShowMessage(MessageKind::Error, kSeriesTooShortText, "Tesmar");
    return;
  }
  zoomMode_ = ZoomMode::In;
  buttons_["SpeedIn"]->setChecked(true);
  plotPanel_->image()->setCursor(ZoomCursor(1));
  const int defaultMap = maps_.defaultIndex;
  // SetDimensionControls and the blocked controls below do not touch params_.
  params_ = DefaultPlotParameters(signal_.count(), defaultMap);
  SetDimensionControls(1, 1);
  // The requested view is the whole series: from point (1, 1), count points wide.
  requested_ = {1, 1, signal_.count()};
  {
    // Blocked so their handlers neither write params_ nor reload the map; the map is loaded once
    // below.
    QSignalBlocker a(comboBox3_), b(colorBar_), c(trackLowerBound_), d(trackUpperBound_);
    comboBox3_->setCurrentIndex(defaultMap);
    colorBar_->setValue(255);
    trackLowerBound_->setValue(0);
    trackUpperBound_->setValue(20);
  }
  eColors_->setText("255");
  // These radios are not blocked: their toggled handlers run and write into params_.
  radioL_->setChecked(true);
  radioEuclid_->setChecked(true);
  radioBL_->setChecked(true);
  params_ =
      DefaultPlotParameters(signal_.count(), defaultMap);  // the radios re-set the same values
  // Loads the default map at the default colour count, then draws the first plot.
  LoadColorMap(defaultMap);
  DrawAll();
}

void TFormRecurrencePlot::RestoreState(const PlotParameters& e) {
  // With dimension 1 the delay controls show 1, whatever delay the entry holds.
  SetDimensionControls(e.dimension, e.dimension == 1 ? 1 : e.delay);
  params_ = e;
  if (e.dimension == 1) params_.delay = 1;
  {
    // The combo box is set by LoadColorMap below, under its own blocker.
    QSignalBlocker a(colorBar_), c(trackLowerBound_), d(trackUpperBound_);
    colorBar_->setValue(e.colorCount);
    trackLowerBound_->setValue(e.lowerStep);
    trackUpperBound_->setValue(e.upperStep);
  }
  eColors_->setText(QString::number(e.colorCount));
  // The requested view comes back from the entry's plotted view.
  requested_ = {e.xStart, e.yStart, e.size};
  (e.mappingMode == MapGlobal  ? radioG_
   : e.mappingMode == MapLocal ? radioL_
                               : radioT_)
      ->setChecked(true);
  (e.norm == Minimum ? radioMin_ : e.norm == Maximum ? radioMax_ : radioEuclid_)->setChecked(true);
  (e.boundsMode == BoundsGlobal ? radioBG_ : radioBL_)->setChecked(true);
  // Assigned again because the radios' toggled handlers above overwrite norm, bounds and mapping
  // fields; this restores the entry exactly. RestoreState does not draw, so callers call DrawAll
  // after it.
  params_ = e;
  if (e.dimension == 1) params_.delay = 1;
  LoadColorMap(e.colorMapIndex);
}

void TFormRecurrencePlot::BitApplyClick() {
  // The only place the pending dimension and delay take effect.
  params_.dimension = pendingDimension_;
  params_.delay = pendingDelay_;
  // The requested view stays as asked: only the plot's copy is clamped to the new embedding, so
  // that returning to a smaller embedding shows the whole view again.
  DrawAll();
}

void TFormRecurrencePlot::BtnBackClick() {
  // Ignored while a computation runs or while history_.last() is below 1.
  if (history_.last() < 1 || drawing_) return;
  RestoreState(history_.Back());
  DrawAll();
}

void TFormRecurrencePlot::BtnForwardClick() {
  if (history_.last() < 1 || drawing_) return;
  RestoreState(history_.Forward());
  DrawAll();
}

void TFormRecurrencePlot::DrawAll() {
  // One computation at a time on the matrix: a command that arrives meanwhile is ignored.
  if (drawing_ || signal_.empty()) return;
  drawing_ = true;
  // During a movie the status, the cursor and the zoom controls (below) are left as they are.
  if (!movieOn_) {
    SetStatus(0, " Status: Calculating distances...");
    platform_.SetCursor(CursorKind::Hourglass);
  }
  DistanceOutcome outcome = DistanceOutcome::Done;
  try {
    outcome = plot_.CalculateDistances(signal_, params_, requested_, movieOn_);
  } catch (const FloatRangeError& e) {
    // The picture of the last plot stays; the box says why no new one came.
    drawing_ = false;
    platform_.SetCursor(CursorKind::Default);
    SetStatus(0, " Status: Ready");
    platform_.ShowMessage(e.message().kind, e.message().text, e.message().caption);
    return;
  }
  if (!movieOn_) ApplyViewControls();
  // Cleared before ResetDefaults because ResetDefaults calls DrawAll, which would return at once
  // if drawing_ were still set. ResetDefaults retries with the whole view, and stops with a
  // message if the series is too short.
  drawing_ = false;
  if (outcome == DistanceOutcome::InvalidView) {
    ResetDefaults();
    return;
  }
  // Set again so that commands arriving during the rendering are ignored too.
  drawing_ = true;
  DrawRecurrencePlot();
  drawing_ = false;
}

// The zoom states come from the last calculation. When either direction is unavailable, the zoom
// mode falls back to None and the cursor to an arrow.
void TFormRecurrencePlot::ApplyViewControls() {
  const ViewControls& v = plot_.viewControls();
  buttons_["SpeedOut"]->setEnabled(v.zoomOutEnabled);
  buttons_["SpeedCenter"]->setEnabled(v.zoomOutEnabled);
  actions_["ZoomOut"]->setEnabled(v.zoomOutEnabled);
  actions_["Recenter"]->setEnabled(v.zoomOutEnabled);
  buttons_["SpeedIn"]->setEnabled(v.zoomInEnabled);
  actions_["ZoomIn"]->setEnabled(v.zoomInEnabled);
  if (!v.zoomInEnabled || !v.zoomOutEnabled) {
    buttons_["SpeedNone"]->setChecked(true);
    zoomMode_ = ZoomMode::None;
    plotPanel_->image()->setCursor(Qt::ArrowCursor);
  }
}

void TFormRecurrencePlot::DrawRecurrencePlot() {
  if (!movieOn_) {
    SetStatus(0, " Status : Drawing recurrence plot...");
    platform_.SetCursor(CursorKind::Hourglass);
  }
  // params_ and the colour table are rendered into raster_, which the image then shows.
  plot_.DrawRecurrencePlot(params_, table_, raster_);
  plotPanel_->image()->setRaster(raster_);
  // A movie frame is repainted at once rather than queued, and skips labels, status and history.
  if (movieOn_) {
    plotPanel_->image()->repaint();
    return;
  }
  plotPanel_->image()->hideBand();
  ShowRangeLabels();
  SetStatus(0, " Status : Ready");
  platform_.SetCursor(CursorKind::Default);
  plotPanel_->DisplayDynamicLabels(
      plot::ComputeAxisScale(params_.xStart, params_.yStart, params_.size));
  // Only draws made outside a movie are recorded in the history.
  history_.Record(params_);
  UpdateHistoryButtons();
}

void TFormRecurrencePlot::ShowRangeLabels() {
  lcMin_->setText(QString::fromStdString(plot_.labels().min));
  lcMean_->setText(QString::fromStdString(plot_.labels().mean));
  lcMax_->setText(QString::fromStdString(plot_.labels().max));
}

void TFormRecurrencePlot::UpdateHistoryButtons() {
  buttons_["BtnBack"]->setEnabled(history_.CanGoBack());
  actions_["Back"]->setEnabled(history_.CanGoBack());
  buttons_["BtnForward"]->setEnabled(history_.CanGoForward());
  actions_["Forward"]->setEnabled(history_.CanGoForward());
}

void TFormRecurrencePlot::LoadColorMap(int index) {
  // An index outside the map list is ignored and params_ stays unchanged.
  if (index < 0 || index >= static_cast<int>(maps_.entries.size())) return;
  params_.colorMapIndex = index;
  {
    // Blocked so no combo box signal fires for this change made in code.
    QSignalBlocker block(comboBox3_);
    comboBox3_->setCurrentIndex(index);
  }
  // The map file is loaded into table_ at the current colour count; if loading fails the bar is
  // not redrawn, though the index is already stored.
  if (tesmar::LoadColorMap(maps_.entries[static_cast<std::size_t>(index)].path, params_.colorCount,
                           table_, platform_))
    DisplayColorMap();
}

void TFormRecurrencePlot::DisplayColorMap() {
  QImage bar(265, 21, QImage::Format_RGB888);
  // A 265 x 21 bar: column x is painted with the table entry that ColorBarEntries picks for it.
  const auto columns = ColorBarEntries(265, params_.colorCount);
  for (int x = 0; x < 265; ++x) {
    const Rgb c = table_[static_cast<std::size_t>(columns[static_cast<std::size_t>(x)])];
    for (int y = 0; y < 21; ++y) bar.setPixel(x, y, qRgb(c.r, c.g, c.b));
  }
  image2_->setPixmap(QPixmap::fromImage(bar));
}

void TFormRecurrencePlot::OpenWindow(const QString& className) {
  // An unknown class name gives null, and nothing opens.
  QDialog* w = windows_.value(className);
  if (w) w->exec();
}

void TFormRecurrencePlot::SoundClick() {
  auto* sound = qobject_cast<TFormSound*>(windows_.value("TFormSound"));
  // Without a sound window, OpenWindow runs any dialog stored under that name.
  if (!sound) return OpenWindow("TFormSound");
  // A series read from a data file is first written to the sound window's temporary wave path; if
  // that fails, the temporary files are removed and the window does not open.
  if (signal_.source() == SignalSource::DataFile) {
    const QString copy = sound->TemporaryWavePath();
    if (!input::SaveSeriesAsWave(signal_.values(), signal_.count(), 32000, copy.toStdString(),
                                 platform_)) {
      sound->RemoveTemporaryFiles();
      return;
    }
  }
  sound->SetSource(signal_.source(), fileName_);
  sound->exec();
}

void TFormRecurrencePlot::BitHelpClick() {
  if (help_) help_->ShowHelpTopic("Introduction.htm");
}

void TFormRecurrencePlot::closeEvent(QCloseEvent* event) {
  // Closing is refused while a movie is on; the ignored event keeps the window open.
  if (movieOn_) {
    platform_.ShowMessage(MessageKind::Error,
                          "Can't exit while color cycling or movie is on. Please press the stop "
                          "button first.",
                          "Can't close Tesmar");
    event->ignore();
    return;
  }
  // The history is cleared and help shut down before the close is accepted.
  history_.Clear();
  if (help_) help_->Shutdown();
  event->accept();
}

}  // namespace tesmar::ui
