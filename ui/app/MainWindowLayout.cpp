// The main window's widgets: toolbar, menus, right panel, status panels and their hints.

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <map>
#include <tuple>

#include "engine/analysis/Registry.h"
#include "ui/app/TFormRecurrencePlot.h"
#include "ui/common/Icons.h"

namespace tesmar::ui {

namespace {

// Describes one toolbar button. name is both the object name and the icon key, hint becomes the
// tooltip, and status is stored in hints_ as the text for status panel 4.
struct ToolSpec {
  const char* name;
  const char* hint;    // tooltip
  const char* status;  // Status4 description
};

// The order of this table is the order of the toolbar. BuildToolBar finds buttons by these names,
// so renaming an entry also breaks its connect, its place in the zoom group and its enabled state.
const ToolSpec kTools[] = {
    {"BitOpen", "Load Signal ", " Open signal (time series) file"},
    {"BitSave", "Save Recurrence Plot", " Save recurrence plot as .bmp file"},
    {"BitPrint", "Print Recurrence Plot", " Print recurrence plot"},
    {"BtnBack", "Previous Plot", " Return to previous recurrence plot"},
    {"BtnForward", "Next Plot", " Move to next recurrence plot"},
    {"SpeedIn", "Zoom In", " Zoom in to recurrence plot"},
    {"SpeedOut", "Zoom Out", " Zoom out of recurrence plot"},
    {"SpeedCenter", "Re-center", " Re-center recurrence plot"},
    {"SpeedNone", "Normal View", " View recurrence plot normally"},
    {"SpeedFull", "Full Screen View", " View recurrence plot full screen"},
    {"BitChart", "Time Series Graph", " Show time series graph"},
    {"BitSound", "Play Sound", " Play sound"},
    {"BitMovie", "Play Movies", " Generate different kinds of 'movies'"},
    {"BitRQA", "Recurrence Quantification Analysis", " Requrrence Quantification Analysis"},
    {"BitPredict", "Time Series Prediction", " Time Series Prediction"},
    {"BitHelp", "Tesmar Help", " Display program help"},
};

// Makes a narrow, right-aligned, read-only box that only shows a value; the user cannot type into
// it.
QLineEdit* ReadOnlyEdit(const QString& name, const QString& text, QWidget* parent) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(name);
  e->setReadOnly(true);
  e->setFixedWidth(40);
  e->setAlignment(Qt::AlignRight);
  return e;
}

// The range is set before the value. Otherwise the value would be clamped to the default range of
// 0–99, so ColorBar's starting position of 255 would become 99.
QScrollBar* HScroll(const QString& name, int lo, int hi, int pos, int page, const QString& tip,
                    QWidget* parent) {
  auto* s = new QScrollBar(Qt::Horizontal, parent);
  s->setObjectName(name);
  s->setRange(lo, hi);
  s->setValue(pos);
  s->setPageStep(page);
  s->setToolTip(tip);
  return s;
}

QRadioButton* Radio(const QString& name, const QString& text, const QString& tip, QWidget* parent) {
  auto* r = new QRadioButton(text, parent);
  r->setObjectName(name);
  r->setToolTip(tip);
  return r;
}

// The slider has 21 positions (0–20) with one tick at each, and the page step of 10 jumps half the
// scale.
QSlider* Track(const QString& name, int pos, const QString& tip, QWidget* parent) {
  auto* t = new QSlider(Qt::Horizontal, parent);
  t->setObjectName(name);
  t->setRange(0, 20);
  t->setValue(pos);
  t->setPageStep(10);
  t->setTickPosition(QSlider::TicksBelow);
  t->setTickInterval(1);
  t->setToolTip(tip);
  return t;
}

// Makes a 3×6 boxed marker that starts hidden, for placing under the colour map.
QWidget* Marker(const QString& name, QWidget* parent) {
  auto* m = new QFrame(parent);
  m->setObjectName(name);
  m->setFrameStyle(QFrame::Box | QFrame::Plain);
  m->setFixedSize(3, 6);
  m->hide();
  return m;
}

}  // namespace

// Builds the toolbar from kTools and registers every button in buttons_ by name and in hints_ with
// its status text. It then adds the Apply and Revert push buttons and connects every button to its
// slot. Only Open and Help start enabled.
void TFormRecurrencePlot::BuildToolBar(QWidget* parent) {
  auto* row = new QHBoxLayout(parent);
  row->setContentsMargins(4, 3, 4, 3);
  row->setSpacing(2);
  // Only the four zoom-mode buttons join this exclusive group, so checking one unchecks the
  // others. Full Screen stays an ordinary button.
  zoomGroup_ = new QButtonGroup(this);
  zoomGroup_->setExclusive(true);
  for (const auto& t : kTools) {
    auto* b = new QToolButton(parent);
    b->setObjectName(t.name);
    b->setFixedSize(28, 28);
    b->setIcon(ToolButtonIcon(t.name));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(t.hint);
    b->setAutoRaise(true);
    // InstallHints walks hints_ to install its event filters, so a widget missing from hints_
    // never shows a status text.
    hints_[b] = t.status;
    buttons_[t.name] = b;
    const QString name = t.name;
    if (name == "SpeedIn" || name == "SpeedOut" || name == "SpeedCenter" || name == "SpeedNone") {
      b->setCheckable(true);
      zoomGroup_->addButton(b);
    }
    if (name != "BitOpen" && name != "BitHelp") b->setEnabled(false);
    row->addWidget(b);
    // An 8-pixel gap after Print, Forward, Full Screen and Predict splits the row into file,
    // history, view and analysis groups, with Help last.
    if (name == "BitPrint" || name == "BtnForward" || name == "SpeedFull" || name == "BitPredict")
      row->addSpacing(8);
  }
  // Zoom In is pressed at start, so the exclusive group has exactly one checked button from the
  // beginning.
  buttons_["SpeedIn"]->setChecked(true);
  row->addStretch(1);
  auto* apply = new QPushButton(ToolButtonIcon("BitApply"), "&Apply changes", parent);
  apply->setObjectName("BitApply");
  apply->setToolTip("Redraw RP with New Parameters");
  auto* def = new QPushButton(ToolButtonIcon("BitDef"), "&Revert to defaults", parent);
  def->setObjectName("BitDef");
  def->setToolTip("Redraw the RP with Default Parameters");
  for (auto* b : {apply, def}) {
    b->setEnabled(false);
    b->setFixedHeight(28);
    row->addWidget(b);
    // Apply and Revert can also be found by object name, e.g. buttons_["BitApply"], just like the
    // table's buttons.
    buttons_[b->objectName()] = b;
  }
  hints_[apply] = " Apply changes to recurrence plot";
  hints_[def] = " Set default parameters";

  connect(buttons_["BitOpen"], &QAbstractButton::clicked, this,
          &TFormRecurrencePlot::OpenSignalClick);
  connect(buttons_["BitSave"], &QAbstractButton::clicked, this, &TFormRecurrencePlot::BitSaveClick);
  connect(buttons_["BitPrint"], &QAbstractButton::clicked, this,
          &TFormRecurrencePlot::BitPrintClick);
  connect(buttons_["BtnBack"], &QAbstractButton::clicked, this, &TFormRecurrencePlot::BtnBackClick);
  connect(buttons_["BtnForward"], &QAbstractButton::clicked, this,
          &TFormRecurrencePlot::BtnForwardClick);
  connect(buttons_["SpeedIn"], &QAbstractButton::clicked, this, &TFormRecurrencePlot::SpeedInClick);
  connect(buttons_["SpeedOut"], &QAbstractButton::clicked, this,
          &TFormRecurrencePlot::SpeedOutClick);
  connect(buttons_["SpeedCenter"], &QAbstractButton::clicked, this,
          &TFormRecurrencePlot::SpeedCenterClick);
  connect(buttons_["SpeedNone"], &QAbstractButton::clicked, this,
          &TFormRecurrencePlot::SpeedNoneClick);
  connect(buttons_["SpeedFull"], &QAbstractButton::clicked, this,
          &TFormRecurrencePlot::SpeedFullClick);
  connect(buttons_["BitHelp"], &QAbstractButton::clicked, this, &TFormRecurrencePlot::BitHelpClick);
  connect(apply, &QAbstractButton::clicked, this, &TFormRecurrencePlot::BitApplyClick);
  connect(def, &QAbstractButton::clicked, this, &TFormRecurrencePlot::BitDefClick);
  // Chart, RQA and Predict have no slot of their own: each opens the window that the registry
  // names for its analysis.
  connect(buttons_["BitChart"], &QAbstractButton::clicked, this,
          [this] { OpenWindow(Info(AnalysisId::TimeSeries).window); });
  connect(buttons_["BitSound"], &QAbstractButton::clicked, this, &TFormRecurrencePlot::SoundClick);
  connect(buttons_["BitMovie"], &QAbstractButton::clicked, this,
          &TFormRecurrencePlot::PlayMovieClick);
  connect(buttons_["BitRQA"], &QAbstractButton::clicked, this,
          [this] { OpenWindow(Info(AnalysisId::Rqa).window); });
  connect(buttons_["BitPredict"], &QAbstractButton::clicked, this,
          [this] { OpenWindow(Info(AnalysisId::Prediction).window); });
}

// Adds a menu item with its shortcut and stores the status text as the "hint" property, which the
// hover handler in BuildMenus reads back. A null slot leaves the item unconnected, so the caller
// connects it.
QAction* TFormRecurrencePlot::AddAction(QMenu* menu, const QString& text, const QString& hint,
                                        const QKeySequence& key,
                                        void (TFormRecurrencePlot::*slot)()) {
  auto* a = menu->addAction(text);
  a->setShortcut(key);
  a->setProperty("hint", hint);
  if (slot) connect(a, &QAction::triggered, this, slot);
  return a;
}

// The lambda captures className by value, so the window name stays valid after this call returns.
QAction* TFormRecurrencePlot::AddWindowAction(QMenu* menu, const QString& text, const QString& hint,
                                              const QKeySequence& key, const QString& className) {
  auto* a = AddAction(menu, text, hint, key, nullptr);
  connect(a, &QAction::triggered, this, [this, className] { OpenWindow(className); });
  return a;
}

void TFormRecurrencePlot::BuildMenus() {
  QMenuBar* bar = menuBar();
  // Shows the hovered item's hint in status panel 4 with a leading space. An item that opens a
  // submenu, or one with no hint, clears the panel instead.
  auto hover = [this](QAction* a) {
    const QString hint = a->property("hint").toString();
    SetStatus(4, hint.isEmpty() || a->menu() ? QString() : " " + hint);
  };
  // A closed menu leaves no hint behind: no item is under the pointer any more.
  auto watch = [&](QMenu* m) {
    connect(m, &QMenu::hovered, this, hover);
    connect(m, &QMenu::aboutToHide, this, [this] { SetStatus(4, QString()); });
    return m;
  };
  // Every menu and submenu goes through watch, so each one gets hover hints and has its hint
  // cleared when it closes.
  auto menu = [&](const QString& title) { return watch(bar->addMenu(title)); };
  auto submenu = [&](QMenu* parent, const QString& title) { return watch(parent->addMenu(title)); };

  QMenu* file = menu("&File");
  actions_["Open"] = AddAction(file, "&Open signal...", "Open signal (time series) file",
                               QKeySequence("Ctrl+O"), &TFormRecurrencePlot::OpenSignalClick);
  actions_["Import"] =
      AddAction(file, "&Import...", "Import a column, channel, variable or signal of a data file",
                QKeySequence("Ctrl+Shift+I"), &TFormRecurrencePlot::ImportClick);
  BuildRecentMenu(file);
  actions_["Save"] =
      AddAction(file, "&Save recurrence plot as...", "Save recurrence plot as .bmp file",
                QKeySequence("Ctrl+S"), &TFormRecurrencePlot::BitSaveClick);
  // Separators are kept in actions_ so that they can be disabled together with the items around
  // them.
  actions_["Sep1"] = file->addSeparator();
  actions_["Print"] = AddAction(file, "&Print recurrence plot... ", "Print recurrence plot",
                                QKeySequence("Ctrl+P"), &TFormRecurrencePlot::BitPrintClick);
  actions_["Sep2"] = file->addSeparator();
  // Exit has no slot of its own; it simply closes the main window.
  actions_["Exit"] = AddAction(file, "E&xit Tesmar", "Exit Tesmar", {}, nullptr);
  connect(actions_["Exit"], &QAction::triggered, this, &QWidget::close);

  QMenu* go = menu("&Go");
  actions_["Back"] = AddAction(go, "&Back", "Return to previous recurrence plot",
                               QKeySequence("Ctrl+B"), &TFormRecurrencePlot::BtnBackClick);
  actions_["Forward"] = AddAction(go, "&Forward", "Move to next recurrence plot",
                                  QKeySequence("Ctrl+F"), &TFormRecurrencePlot::BtnForwardClick);

  // The menu items choose the mode without moving the pressed speed button.
  QMenu* view = menu("&View");
  actions_["ZoomIn"] =
      AddAction(view, "Zoom &In", "Zoom in to recurrence plot", QKeySequence("Ctrl+I"), nullptr);
  actions_["ZoomOut"] = AddAction(view, "Zoom &Out", "Zoom out of recurrence plot", {}, nullptr);
  actions_["Recenter"] =
      AddAction(view, "&Re-center", "Re-center recurrence plot", QKeySequence("Ctrl+C"), nullptr);
  actions_["Normal"] = AddAction(view, "&Normal", "View recurrence plot normally", {}, nullptr);
  view->addSeparator();
  // Full Screen shares its slot with the toolbar's SpeedFull button.
  actions_["FullScreen"] = AddAction(view, "&Full Screen", "View recurrence plot full screen", {},
                                     &TFormRecurrencePlot::SpeedFullClick);
  connect(actions_["ZoomIn"], &QAction::triggered, this,
          [this] { SetZoomMode(ZoomMode::In, false); });
  connect(actions_["ZoomOut"], &QAction::triggered, this,
          [this] { SetZoomMode(ZoomMode::Out, false); });
  connect(actions_["Recenter"], &QAction::triggered, this,
          [this] { SetZoomMode(ZoomMode::Center, false); });
  connect(actions_["Normal"], &QAction::triggered, this,
          [this] { SetZoomMode(ZoomMode::None, false); });

  QMenu* effects = menu("&Effects");
  actions_["PlaySound"] = AddAction(effects, "Play &Sound...", "Play the series as sound", {},
                                    &TFormRecurrencePlot::SoundClick);
  actions_["PlayMovie"] =
      AddAction(effects, "Play &Movie...", "Generate different kinds of 'movies'", {},
                &TFormRecurrencePlot::PlayMovieClick);

  QMenu* analysis = menu("&Analysis");
  // rp and general are created together, on the first analysis outside the Top group, so either
  // both exist or neither does.
  QMenu* rp = nullptr;
  QMenu* general = nullptr;
  std::map<MenuGroup, QMenu*> later;  // groups after the first two, made when first used
  // Every analysis of the registry, in its order: the views above the submenus; a hidden item
  // is reached by its key alone.
  for (const AnalysisInfo& a : Analyses()) {
    QMenu* m = analysis;
    if (a.group != MenuGroup::Top) {
      if (!rp) {
        analysis->addSeparator();
        rp = submenu(analysis, "&Recurrence Plot Analysis");
        general = submenu(analysis, "&General Nonlinear Analysis");
      }
      if (a.group == MenuGroup::RecurrencePlot)
        m = rp;
      else if (a.group == MenuGroup::GeneralNonlinear)
        m = general;
      else {
        // A reference into the map: the submenu made here is stored for later analyses of the same
        // group. Any group other than FieldDefinitions is titled "Complexity".
        QMenu*& g = later[a.group];
        if (!g)
          g = submenu(analysis, a.group == MenuGroup::FieldDefinitions ? "&Field Definitions"
                                                                       : "&Complexity");
        m = g;
      }
    }
    // Copied once, so the window action and the key action below each capture their own copy.
    const QString window = a.window;
    if (!a.hidden) {
      actions_[a.action] =
          AddWindowAction(m, a.menuText, a.menuHint, QKeySequence(a.shortcut), window);
      continue;
    }
    // A hidden analysis still gets its entry in actions_, with no shortcut, so lookups by its
    // name, such as the ones in PlayMovieClick, find a real action.
    actions_[a.action] = AddWindowAction(m, a.menuText, a.menuHint, {}, window);
    actions_[a.action]->setVisible(false);
    // Only a hidden analysis with a non-empty shortcut gets a separate action, named "Key"
    // followed by the action name. PlayMovieClick finds it by that name.
    if (*a.shortcut) {
      auto* key = new QAction(this);
      key->setObjectName(QString("Key") + a.action);
      key->setShortcut(QKeySequence(a.shortcut));
      // The action is added to the window rather than to a menu, so its shortcut works even though
      // the menu item stays invisible.
      addAction(key);
      connect(key, &QAction::triggered, this, [this, window] {
        // A hidden item counts as disabled: ask the series instead.
        if (!signal_.empty()) OpenWindow(window);
      });
    }
  }
  // Items of analyses still to come: present, never shown.
  for (auto [key, m, text] : {std::tuple{"FullEntropy", rp, "Full Entropy..."},
                              {"CorrelationIntegral", general, "C&orrelation Integral..."},
                              {"SNR", general, "&Signal-To-Noise Ratio..."}}) {
    // These placeholders have no slot and no hint. They exist so that their names are keys in
    // actions_ and get object names below.
    actions_[key] = AddAction(m, text, "", {}, nullptr);
    actions_[key]->setVisible(false);
  }
  // analysisMenus_ lists rp and general first, then the later groups in MenuGroup order, because
  // std::map sorts by key and not by order of appearance.
  analysisMenus_ = {rp, general};
  for (const auto& entry : later) analysisMenus_.append(entry.second);

  QMenu* help = menu("&Help");
  actions_["HelpTopics"] = AddAction(help, "&Help Topics", "Display program help",
                                     QKeySequence("F1"), &TFormRecurrencePlot::BitHelpClick);
  help->addSeparator();
  actions_["License"] =
      AddAction(help, "&License Agreement", "Read the license agreement", {}, nullptr);
  actions_["Email"] =
      AddAction(help, "&Email Your Comments", "Email your comments or suggestions", {}, nullptr);
  help->addSeparator();
  actions_["HomePage"] = AddAction(help, "Tesmar Home &Page", "Show Tesmar Home Page", {}, nullptr);
  // About opens the window named "TFormAboutBox" through OpenWindow, like the analysis items.
  actions_["About"] = AddWindowAction(help, "&About Tesmar", "About Tesmar", {}, "TFormAboutBox");

  // This runs once every item exists, so hidden items, placeholders and separators are all named,
  // e.g. "Open" becomes "MenuOpen".
  for (auto it = actions_.begin(); it != actions_.end(); ++it)
    it.value()->setObjectName("Menu" + it.key());
  // Every name here must already be a key of actions_. QMap::operator[] would otherwise insert a
  // null pointer, and setEnabled would be called on it. TimeSeriesPlot and GeneralStatistics can
  // only come from the registry loop.
  for (const char* name :
       {"Save", "Sep1", "Print", "Sep2", "Back", "Forward", "ZoomIn", "ZoomOut", "Recenter",
        "Normal", "FullScreen", "PlaySound", "PlayMovie", "TimeSeriesPlot", "GeneralStatistics"})
    actions_[name]->setEnabled(false);
  for (QMenu* m : analysisMenus_) {
    m->setEnabled(false);
    // The items too, so that their keys (F9, F10) wait for a series as well.
    for (QAction* a : m->actions()) a->setEnabled(false);
  }
}

// Builds the fixed-width right column. It holds the colour map with three markers and the
// min/mean/max labels, then the Phase Space, Distances and Colors boxes. The widgets are kept in
// members so that other methods can update them.
QWidget* TFormRecurrencePlot::BuildRightPanel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName("PanelRight");
  panel->setFixedWidth(273);
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(4, 28, 4, 4);
  col->setSpacing(4);

  image2_ = new QLabel(panel);
  image2_->setObjectName("Image2");
  image2_->setFixedSize(265, 21);
  image2_->setToolTip("color map");
  col->addWidget(image2_);
  auto* markers = new QWidget(panel);
  markers->setFixedHeight(6);
  // The markers are 3 pixels wide. At x = 0, 131 and 262 they cover pixels 0–2, 131–133 and
  // 262–264, so the middle one is centred on 132 of the 265-pixel map and the last one ends at its
  // right edge.
  panel4_ = Marker("Panel4", markers);
  panel12_ = Marker("Panel12", markers);
  panel5_ = Marker("Panel5", markers);
  panel4_->move(0, 0);
  panel12_->move(131, 0);
  panel5_->move(262, 0);
  col->addWidget(markers);
  auto* labels = new QHBoxLayout;
  lcMin_ = new QLabel(panel);
  lcMin_->setObjectName("LCMin");
  lcMin_->setToolTip("smallest distance");
  lcMean_ = new QLabel(panel);
  lcMean_->setObjectName("LCMean");
  lcMean_->setToolTip("mean distance");
  lcMean_->setAlignment(Qt::AlignHCenter);
  lcMax_ = new QLabel(panel);
  lcMax_->setObjectName("LCMax");
  lcMax_->setToolTip("largest distance");
  lcMax_->setAlignment(Qt::AlignRight);
  // The labels start hidden. A stretch of 1 each splits the row into equal thirds, aligned left,
  // centre and right.
  for (auto* l : {lcMin_, lcMean_, lcMax_}) {
    l->hide();
    labels->addWidget(l, 1);
  }
  col->addLayout(labels);

  auto* space = new QGroupBox("Phase Space", panel);
  space->setObjectName("GroupBoxSpace");
  auto* sg = new QGridLayout(space);
  // Dimension and delay both run from 1 to 100 and start at 1, matching the "1" in the boxes next
  // to them. The delay bar and its box start disabled.
  scrollBarDimension_ =
      HScroll("ScrollBarDimension", 1, 100, 1, 10, "Change embedding dimension", space);
  scrollBarDelay_ = HScroll("ScrollBarDelay", 1, 100, 1, 10, "Change time delay", space);
  scrollBarDelay_->setEnabled(false);
  eDimension_ = ReadOnlyEdit("EDimension", "1", space);
  eDelay_ = ReadOnlyEdit("EDelay", "1", space);
  eDelay_->setEnabled(false);
  sg->addWidget(new QLabel("Dimension", space), 0, 0);
  sg->addWidget(scrollBarDimension_, 0, 1);
  sg->addWidget(eDimension_, 0, 2);
  sg->addWidget(new QLabel("Delay", space), 1, 0);
  sg->addWidget(scrollBarDelay_, 1, 1);
  sg->addWidget(eDelay_, 1, 2);
  hints_[eDimension_] = " Embedding dimension";
  hints_[eDelay_] = " Time delay";
  col->addWidget(space);

  auto* dist = new QGroupBox("Distances", panel);
  dist->setObjectName("GroupBoxDistances");
  auto* dg = new QGridLayout(dist);
  auto* method = new QLabel("Method", dist);
  method->setObjectName("LMethod");
  hints_[method] = " Distance calculation method";
  radioEuclid_ = Radio("RadioEuclid", "Euclidean", "Euclidean norm", dist);
  radioMin_ = Radio("RadioMin", "Min", "min norm", dist);
  radioMax_ = Radio("RadioMax", "Max", "max norm", dist);
  radioEuclid_->setChecked(true);
  hints_[radioEuclid_] = " Euclidean distance";
  hints_[radioMin_] = " Minimum norm";
  hints_[radioMax_] = " Maximum norm";
  // Each radio set has its own QButtonGroup, exclusive by default. The norm and bounds choices
  // share the Distances box but do not uncheck each other.
  auto* norms = new QButtonGroup(dist);
  for (auto* r : {radioEuclid_, radioMin_, radioMax_}) norms->addButton(r);
  dg->setContentsMargins(6, 4, 6, 4);
  dg->setHorizontalSpacing(4);
  auto* normRow = new QHBoxLayout;
  normRow->setSpacing(6);
  for (auto* r : {radioEuclid_, radioMin_, radioMax_}) normRow->addWidget(r);
  normRow->addStretch(1);
  dg->addWidget(method, 0, 0);
  dg->addLayout(normRow, 0, 1, 1, 3);
  // Lower starts at 0 and upper at 20, so the corridor opens across the whole 0–20 scale.
  trackLowerBound_ = Track("TrackLowerBound", 0, "change lower bound of threshold corridor", dist);
  trackUpperBound_ = Track("TrackUpperBound", 20, "change upper bound of threshold corridor", dist);
  dg->addWidget(new QLabel("Lower", dist), 1, 0);
  dg->addWidget(trackLowerBound_, 1, 1, 1, 3);
  dg->addWidget(new QLabel("Upper", dist), 2, 0);
  dg->addWidget(trackUpperBound_, 2, 1, 1, 3);
  // The Global and Local bounds buttons have no tooltip and no status hint. Local is the default.
  radioBG_ = Radio("RadioBG", "Global", "", dist);
  radioBL_ = Radio("RadioBL", "Local", "", dist);
  radioBL_->setChecked(true);
  auto* bounds = new QButtonGroup(dist);
  bounds->addButton(radioBG_);
  bounds->addButton(radioBL_);
  dg->addWidget(new QLabel("Bounds", dist), 3, 0);
  dg->addWidget(radioBG_, 3, 1);
  dg->addWidget(radioBL_, 3, 2);
  col->addWidget(dist);

  auto* colors = new QGroupBox("Colors", panel);
  colors->setObjectName("GroupBoxColors");
  auto* cg = new QGridLayout(colors);
  comboBox3_ = new QComboBox(colors);
  comboBox3_->setObjectName("ComboBox3");
  comboBox3_->setToolTip("change color mapping scheme");
  comboBox3_->setMaxVisibleItems(6);
  // The range 2–255 starts at 255, matching the "255" in EColors.
  colorBar_ = HScroll("ColorBar", 2, 255, 255, 10, "change max number of colors in map", colors);
  eColors_ = ReadOnlyEdit("EColors", "255", colors);
  cg->addWidget(new QLabel("Scheme", colors), 0, 0);
  cg->addWidget(comboBox3_, 0, 1, 1, 3);
  cg->addWidget(new QLabel("Max numb", colors), 1, 0);
  cg->addWidget(colorBar_, 1, 1, 1, 2);
  cg->addWidget(eColors_, 1, 3);
  radioG_ = Radio("RadioG", "Global", "map global range of distances", colors);
  radioL_ = Radio("RadioL", "Local", "map local range of distances", colors);
  radioT_ = Radio("RadioT", "Between bounds only", "map threshold corridor only", colors);
  radioL_->setChecked(true);
  hints_[radioG_] = " Global color mapping";
  hints_[radioL_] = " Local color mapping";
  hints_[radioT_] = " Color mapping between bounds only";
  auto* mapping = new QButtonGroup(colors);
  for (auto* r : {radioG_, radioL_, radioT_}) mapping->addButton(r);
  cg->addWidget(new QLabel("Mapping", colors), 2, 0);
  cg->addWidget(radioG_, 2, 1);
  cg->addWidget(radioL_, 2, 2);
  cg->addWidget(radioT_, 3, 1, 1, 3);
  col->addWidget(colors);
  col->addStretch(1);

  // groupBoxes_ holds the three boxes in their order in the panel.
  groupBoxes_ = {space, dist, colors};
  return panel;
}

void TFormRecurrencePlot::BuildStatusBar() {
  // The five widths add up to 782 pixels. Status0 is the leftmost panel and Status4, where hints
  // go, is the rightmost.
  const int widths[5] = {253, 72, 72, 146, 239};
  for (int k = 0; k < 5; ++k) {
    status_[k] = new QLabel(this);
    status_[k]->setObjectName(QString("Status%1").arg(k));
    status_[k]->setFixedWidth(widths[k]);
    status_[k]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar()->addWidget(status_[k]);
  }
  // Without a size grip the fixed panels end at the window edge.
  statusBar()->setSizeGripEnabled(false);
}

// Installs this window's event filter on every widget in hints_, on the plot image, on the right
// panel and on the whole application. It must run after the build methods have filled hints_ and
// created plotPanel_ and panelRight_; a widget added to hints_ later gets no filter.
void TFormRecurrencePlot::InstallHints() {
  for (auto it = hints_.begin(); it != hints_.end(); ++it) it.key()->installEventFilter(this);
  plotPanel_->image()->installEventFilter(this);
  panelRight_->installEventFilter(this);
  qApp->installEventFilter(this);  // the Alt+A key, whichever widget has the focus
}

}  // namespace tesmar::ui
