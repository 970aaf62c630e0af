#pragma once
// The main window: the loaded series, its recurrence plot and every command around it (open,
// apply, revert, history, zoom, save, print, full screen, help), and the doors to the analysis
// windows.

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "engine/input/Import.h"
#include "engine/input/OpenSignal.h"
#include "engine/input/Signal.h"
#include "engine/platform/Platform.h"
#include "engine/plot/ColorMap.h"
#include "engine/plot/Movie.h"
#include "engine/plot/PlotHistory.h"
#include "engine/plot/RecurrencePlot.h"
#include "ui/app/PlotPanel.h"

namespace tesmar::ui {

class HelpSystem;
class Links;
class TFormFullScreen;
class TFormMovie;

enum class ZoomMode { In, Out, Center, None };

class TFormRecurrencePlot : public QMainWindow {
  Q_OBJECT
 public:
  // mapsDirectory: where the *.map files are listed when the start directory has none.
  TFormRecurrencePlot(Platform& platform, const QString& mapsDirectory = {},
                      const QString& helpDirectory = {}, QWidget* parent = nullptr);
  ~TFormRecurrencePlot() override;

  // False when the program cannot go on (no colour maps, no memory): the caller ends it.
  bool startedOk() const { return startedOk_; }

  // The analysis windows, by class name ("TFormRecurrenceQuantification", ...), opened modally
  // from the menus and the toolbar.
  void setWindow(const QString& className, QDialog* window) { windows_[className] = window; }
  void setFullScreenWindow(TFormFullScreen* w) { fullScreen_ = w; }

  // Opens path as if it had been chosen in the open dialog.
  void OpenSignalFile(const QString& path);
  // The import path: what the options choose from path, with the caption naming it.
  void ImportSignalFile(const QString& path, const input::ImportOptions& options);

  // Between runs (MainWindowSession.cpp): the recent files and the window's place are read back
  // at start and the place kept at the end; each file opened joins the recent ones at once.
  void RestoreSession();
  void SaveSession() const;
  const QStringList& recentFiles() const { return recent_; }
  // A recent file that is gone leaves the list, with a message naming it.
  void OpenRecentFile(const QString& path);

  // The print dialog; tests replace it to print to a PDF file. Returns false on cancel.
  std::function<bool(QPrinter&)> printDialog;

  // Movie mode: set while the movie screen is open.
  void setMovieOn(bool on) { movieOn_ = on; }
  bool movieOn() const { return movieOn_; }
  enum class MovieState { Stopped, Paused, Playing };
  MovieState movieState() const { return movieState_; }
  const MovieSequence& movie() const { return movie_; }
  TFormMovie* movieScreen() const { return movieScreen_; }
  // Frames drawn since the movie screen opened (tests and the paused-CPU check read it).
  long long movieFrames() const { return movieFrames_; }

  // State for tests and for the windows that read the series.
  const Signal& signal() const { return signal_; }
  const PlotParameters& parameters() const { return params_; }
  const PlotHistory& history() const { return history_; }
  const RecurrencePlot& plot() const { return plot_; }
  const Raster& raster() const { return raster_; }
  const ColorTable& colorTable() const { return table_; }
  ZoomMode zoomMode() const { return zoomMode_; }
  PlotPanel* plotPanel() const { return plotPanel_; }
  HelpSystem* helpSystem() const { return help_.get(); }
  Links* links() const { return links_.get(); }
  QString fileName() const { return fileName_; }
  QString startDirectory() const { return startDirectory_; }

 public slots:
  void OpenSignalClick();
  void ImportClick();
  void BitApplyClick();
  void BitDefClick() { ResetDefaults(); }
  void BtnBackClick();
  void BtnForwardClick();
  void BitSaveClick();
  void BitPrintClick();
  void SpeedFullClick();
  void BitHelpClick();
  void SpeedInClick();
  void SpeedOutClick();
  void SpeedCenterClick();
  void SpeedNoneClick();
  // Plays the series: a WAV file as it is, any other series from an 8-bit copy.
  void SoundClick();
  // The movie screen (MainWindowMovie.cpp).
  void PlayMovieClick();
  void MovieTypeClick(MovieType type);
  void MoviePlayClick();
  void MoviePauseClick();
  void MovieStopClick();
  void SaveMovieClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool IsApplyKey(QObject* watched, QEvent* event) const;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The saved and printed picture of the plot on view (PlotExport.cpp); title when printing.
  QImage ComposePicture(const QString& title) const;

  // Movies (MainWindowMovie.cpp).
  void BuildMovieScreen();
  void EnableMovieTypes();
  void MovieRangeMoved(bool start, int position);
  void MovieFrame();
  void CloseMovie();
  QString MovieValueShown(double value) const;
  // A modal dialog holds a playing movie, as the movie loop waited for it.
  void HoldMovie(bool hold);

  // Recent files (MainWindowSession.cpp).
  void BuildRecentMenu(QMenu* file);
  void ShowRecentFiles();
  void RememberRecentFile(const QString& path);

  // Layout (MainWindowLayout.cpp).
  void BuildToolBar(QWidget* parent);
  void BuildMenus();
  QWidget* BuildRightPanel(QWidget* parent);
  void BuildStatusBar();
  void InstallHints();
  QAction* AddAction(QMenu* menu, const QString& text, const QString& hint, const QKeySequence& key,
                     void (TFormRecurrencePlot::*slot)());
  QAction* AddWindowAction(QMenu* menu, const QString& text, const QString& hint,
                           const QKeySequence& key, const QString& className);
  void OpenWindow(const QString& className);

  // State and commands (TFormRecurrencePlot.cpp).
  // True when the series loaded replaced the one shown.
  bool AcceptSignal(OpenOutcome outcome, Signal&& loaded, const QString& path);
  void SwitchToWorkingState(const QString& path);
  void ResetDefaults();
  void RestoreState(const PlotParameters& entry);
  void DrawAll();
  void DrawRecurrencePlot();
  void ApplyViewControls();
  void UpdateHistoryButtons();
  void LoadColorMap(int index);
  void DisplayColorMap();
  void SetDimensionControls(int dimension, int delay);
  void ShowRangeLabels();
  void SetStatus(int panel, const QString& text);
  void FatalNotEnoughMemory(const char* text);

  // Zoom and read-out (MainWindowZoom.cpp).
  void SetZoomMode(ZoomMode mode, bool pressButton);
  void Image1MouseDown(QMouseEvent* e);
  void Image1MouseMove(QMouseEvent* e);
  void Image1MouseUp(QMouseEvent* e);

  Platform& platform_;
  bool startedOk_ = true;
  QString startDirectory_;
  QString fileName_;
  QMap<QString, QDialog*> windows_;
  TFormFullScreen* fullScreen_ = nullptr;
  std::unique_ptr<HelpSystem> help_;
  std::unique_ptr<Links> links_;

  Signal signal_;
  RecurrencePlot plot_;
  Raster raster_{kPlotSide, kPlotSide};
  ColorTable table_{};
  ColorMapList maps_;
  PlotParameters params_;
  ViewRequest requested_;
  int pendingDimension_ = 1, pendingDelay_ = 1;
  PlotHistory history_;
  ZoomMode zoomMode_ = ZoomMode::In;
  bool movieOn_ = false;
  MovieState movieState_ = MovieState::Stopped;
  MovieSequence movie_;
  MovieOrigin movieOrigin_;
  std::vector<std::uint8_t> colorIndex_;
  std::vector<std::uint32_t> corridorColours_;
  QTimer* movieTimer_ = nullptr;
  TFormMovie* movieScreen_ = nullptr;
  long long movieFrames_ = 0;
  ZoomMode movieSavedZoom_ = ZoomMode::In;
  QCursor movieSavedCursor_;
  QMap<QObject*, bool> movieSavedEnabled_;
  bool drawing_ = false;
  bool dragging_ = false;
  int downX_ = 0, downY_ = 0;

  // Widgets, named as their object names.
  PlotPanel* plotPanel_ = nullptr;
  QWidget* panelRight_ = nullptr;
  QLabel* status_[5] = {};
  QMap<QString, QAbstractButton*> buttons_;
  QButtonGroup* zoomGroup_ = nullptr;
  QScrollBar* scrollBarDimension_ = nullptr;
  QScrollBar* scrollBarDelay_ = nullptr;
  QLineEdit* eDimension_ = nullptr;
  QLineEdit* eDelay_ = nullptr;
  QRadioButton *radioEuclid_ = nullptr, *radioMin_ = nullptr, *radioMax_ = nullptr;
  QSlider *trackLowerBound_ = nullptr, *trackUpperBound_ = nullptr;
  QRadioButton *radioBG_ = nullptr, *radioBL_ = nullptr;
  QComboBox* comboBox3_ = nullptr;
  QScrollBar* colorBar_ = nullptr;
  QLineEdit* eColors_ = nullptr;
  QRadioButton *radioG_ = nullptr, *radioL_ = nullptr, *radioT_ = nullptr;
  QLabel* image2_ = nullptr;
  QLabel *lcMin_ = nullptr, *lcMean_ = nullptr, *lcMax_ = nullptr;
  QWidget *panel4_ = nullptr, *panel12_ = nullptr, *panel5_ = nullptr;
  QList<QWidget*> groupBoxes_;
  QMap<QString, QAction*> actions_;
  QList<QMenu*> analysisMenus_;
  QMenu* recentMenu_ = nullptr;
  QStringList recent_;
  QMap<QObject*, QString> hints_;  // the Status4 text of each control
};

}  // namespace tesmar::ui
