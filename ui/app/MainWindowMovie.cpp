// The movie screen: opening, the movie types and ranges, Play, Pause and Stop, the frames paced
// by a timer, closing back to the current history entry, and saving a sweep as pictures.

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QProgressDialog>

#include "engine/analysis/Registry.h"
#include "engine/platform/FileWrite.h"
#include "render/ImageRaster.h"
#include "ui/app/TFormMovie.h"
#include "ui/app/TFormRecurrencePlot.h"

namespace tesmar::ui {

namespace {

// As fast as a screen shows frames; a slower frame simply takes longer.
constexpr int kFrameMilliseconds = 16;

// Sweeps up to this long are saved without a question: a few seconds and tens of megabytes.
constexpr int kMovieFramesWithoutAsking = 100;
// Used as the title of the size question, the progress dialog and the stop message.
const char* const kSaveMovieCaption = "Save movie";

}  // namespace

// Creates the movie panel at (2, 14) over the right panel and a precise 16 ms timer that drives
// MovieFrame. It then connects the type radios, the range bars and the buttons. Types are taken as
// the values 1 to kMovieTypeCount.
void TFormRecurrencePlot::BuildMovieScreen() {
  movieScreen_ = new TFormMovie(panelRight_);
  movieScreen_->move(2, 14);
  movieTimer_ = new QTimer(this);
  movieTimer_->setTimerType(Qt::PreciseTimer);
  movieTimer_->setInterval(kFrameMilliseconds);
  connect(movieTimer_, &QTimer::timeout, this, &TFormRecurrencePlot::MovieFrame);
  for (int t = 1; t <= kMovieTypeCount; ++t) {
    const auto type = static_cast<MovieType>(t);
    connect(movieScreen_->radio(type), &QRadioButton::clicked, this,
            [this, type] { MovieTypeClick(type); });
  }
  connect(movieScreen_->scrollStart, &QScrollBar::valueChanged, this,
          [this](int v) { MovieRangeMoved(true, v); });
  connect(movieScreen_->scrollEnd, &QScrollBar::valueChanged, this,
          [this](int v) { MovieRangeMoved(false, v); });
  connect(movieScreen_->play, &QPushButton::clicked, this, &TFormRecurrencePlot::MoviePlayClick);
  connect(movieScreen_->pause, &QPushButton::clicked, this, &TFormRecurrencePlot::MoviePauseClick);
  connect(movieScreen_->stop, &QPushButton::clicked, this, &TFormRecurrencePlot::MovieStopClick);
  connect(movieScreen_->saveMovie, &QPushButton::clicked, this,
          &TFormRecurrencePlot::SaveMovieClick);
}

void TFormRecurrencePlot::PlayMovieClick() {
  // Nothing happens without a series, while a movie is already open, during a draw, or when the
  // current history index is below 1.
  if (signal_.empty() || movieOn_ || drawing_ || history_.current() < 1) return;
  movieOn_ = true;
  // The zoom mode and the plot cursor are saved so that CloseMovie can put them back.
  movieSavedZoom_ = zoomMode_;
  zoomMode_ = ZoomMode::None;
  movieSavedCursor_ = plotPanel_->image()->cursor();
  plotPanel_->image()->setCursor(Qt::ArrowCursor);
  movieFrames_ = 0;

  // The screen opens paused; nothing plays until Play is clicked.
  movieState_ = MovieState::Paused;
  movieScreen_->pause->setChecked(true);
  SetStatus(0, " Status: Movie paused");
  movieScreen_->show();
  movieScreen_->raise();

  // Everything that would change the plot or leave the window waits for Stop; save, print, full
  // screen and help stay. Each control gets back the state it had.
  movieSavedEnabled_.clear();
  // Each control's state is recorded only the first time it is held. An analysis action that is
  // also in a submenu is held twice, and the second hold would otherwise record the false set by
  // the first.
  auto hold = [this](QObject* o) {
    if (movieSavedEnabled_.contains(o)) return;
    if (auto* a = qobject_cast<QAction*>(o)) {
      movieSavedEnabled_[a] = a->isEnabled();
      a->setEnabled(false);
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
      movieSavedEnabled_[w] = w->isEnabled();
      w->setEnabled(false);
    }
  };
  for (const char* name : {"Back", "Forward", "ZoomIn", "ZoomOut", "Recenter", "Normal",
                           "PlaySound", "PlayMovie", "Open", "RecentFiles", "Exit"})
    hold(actions_[name]);
  for (const AnalysisInfo& a : Analyses()) {
    hold(actions_[a.action]);
    // The window-level key actions of hidden analyses are held too, so their shortcuts also wait
    // for Stop.
    if (auto* key = findChild<QAction*>(QString("Key") + a.action)) hold(key);
  }
  for (QMenu* m : analysisMenus_) {
    hold(m->menuAction());
    for (QAction* a : m->actions()) hold(a);
  }
  for (const char* name :
       {"BitOpen", "BtnBack", "BtnForward", "SpeedIn", "SpeedOut", "SpeedCenter", "SpeedNone",
        "BitChart", "BitSound", "BitMovie", "BitRQA", "BitPredict", "BitApply", "BitDef"})
    hold(buttons_[name]);

  // colorIndex_ and movieOrigin_ are computed once per opening. They come from the plot as it is
  // drawn and from the current history entry.
  colorIndex_ = ColorIndexImage(plot_, params_);
  movieOrigin_ =
      MakeMovieOrigin(signal_.count(), history_.entry(history_.current()), plot_.ranges());

  EnableMovieTypes();
  if (const auto note = MovieOpeningNote(movieOrigin_))
    platform_.ShowMessage(note->kind, note->text, note->caption);
  // A remembered type that cannot be chosen now falls back to the palette movie.
  MovieType type = movie_.type();
  if (!MovieTypeEnabled(type, movieOrigin_)) type = MovieType::Palette;
  movie_.setForward(true);
  MovieTypeClick(type);
}

void TFormRecurrencePlot::EnableMovieTypes() {
  for (int t = 1; t <= kMovieTypeCount; ++t) {
    const auto type = static_cast<MovieType>(t);
    movieScreen_->radio(type)->setEnabled(MovieTypeEnabled(type, movieOrigin_));
  }
  movieScreen_->scrollStart->setEnabled(true);
  movieScreen_->scrollEnd->setEnabled(true);
}

void TFormRecurrencePlot::MovieTypeClick(MovieType type) {
  if (!movieOn_) return;
  platform_.SetCursor(CursorKind::Hourglass);
  movieScreen_->rangeGroup->setTitle(TFormMovie::RangeCaption(type));
  movieScreen_->radio(type)->setChecked(true);
  // Every type starts from the plot of the current history entry.
  RestoreState(history_.entry(history_.current()));
  DrawAll();
  if (type == MovieType::TimeIndex || type == MovieType::MatrixSize)
    plotPanel_->ClearDynamicLabels();
  else
    plotPanel_->DisplayDynamicLabels(
        plot::ComputeAxisScale(params_.xStart, params_.yStart, params_.size));

  // The origin is rebuilt from the restored params_, but the centre and the opening dimension come
  // from the origin made at opening. This keeps them from drifting as the type changes.
  MovieOrigin origin = MakeMovieOrigin(signal_.count(), params_, plot_.ranges());
  origin.cx = movieOrigin_.cx;
  origin.cy = movieOrigin_.cy;
  origin.openingDimension = movieOrigin_.openingDimension;
  movie_.Choose(type, origin);
  // Corridor colours are built only for the corridor movie and emptied for every other type.
  corridorColours_ = type == MovieType::Corridor ? CorridorColours(plot_, params_, table_)
                                                 : std::vector<std::uint32_t>{};
  const MovieRange& r = movie_.range();
  // Signals are blocked so that resetting ranges and values does not call MovieRangeMoved, which
  // would restore the state and move the movie's ends again. The page step is never below 1.
  for (QScrollBar* bar : {movieScreen_->scrollStart, movieScreen_->scrollEnd}) {
    QSignalBlocker block(bar);
    bar->setRange(0, r.scrollMax);
    bar->setPageStep(std::max(r.largeChange, 1));
  }
  {
    // After a type change the whole range is chosen: the start bar at 0 and the end bar at
    // scrollMax.
    QSignalBlocker a(movieScreen_->scrollStart), b(movieScreen_->scrollEnd);
    movieScreen_->scrollStart->setValue(0);
    movieScreen_->scrollEnd->setValue(r.scrollMax);
  }
  movieScreen_->eStart->setText(QString::fromStdString(MovieValueText(type, movie_.fromValue())));
  movieScreen_->eEnd->setText(QString::fromStdString(MovieValueText(type, movie_.toValue())));
  movieScreen_->eProgress->clear();
  platform_.SetCursor(CursorKind::Default);
}

void TFormRecurrencePlot::MovieRangeMoved(bool start, int position) {
  if (!movieOn_) return;
  // Restoring the current entry first undoes any frame that playing left in params_.
  RestoreState(history_.entry(history_.current()));
  if (start) {
    movie_.SetFromPosition(position);
    movieScreen_->eStart->setText(
        QString::fromStdString(MovieValueText(movie_.type(), movie_.fromValue())));
  } else {
    movie_.SetToPosition(position);
    movieScreen_->eEnd->setText(
        QString::fromStdString(MovieValueText(movie_.type(), movie_.toValue())));
  }
}

void TFormRecurrencePlot::MoviePlayClick() {
  if (!movieOn_) return;
  movieState_ = MovieState::Playing;
  movieScreen_->play->setChecked(true);
  // While the movie plays, only the chosen type's radio stays enabled and the range bars are
  // locked. Pause gives them back through EnableMovieTypes.
  for (int t = 1; t <= kMovieTypeCount; ++t) {
    const auto type = static_cast<MovieType>(t);
    movieScreen_->radio(type)->setEnabled(type == movie_.type());
  }
  movieScreen_->scrollStart->setEnabled(false);
  movieScreen_->scrollEnd->setEnabled(false);
  SetStatus(0, " Status: Playing movie...");
  // When Play returns false, the chosen range cannot be played, so the screen returns to paused
  // before the error box appears.
  if (!movie_.Play()) {
    MoviePauseClick();
    platform_.ShowMessage(MessageKind::Error, kMovieInvalidRangeText, kMovieInvalidRangeCaption);
    return;
  }
  movieTimer_->start();
}

void TFormRecurrencePlot::MoviePauseClick() {
  if (!movieOn_) return;
  // The timer stops first, so no frame can arrive while the state changes.
  movieTimer_->stop();
  movieState_ = MovieState::Paused;
  movieScreen_->pause->setChecked(true);
  movie_.Pause();
  EnableMovieTypes();
  SetStatus(0, " Status: Movie paused");
}

void TFormRecurrencePlot::MovieStopClick() {
  if (!movieOn_) return;
  movieTimer_->stop();
  movieState_ = MovieState::Stopped;
  movie_.ClearPause();
  CloseMovie();
}

QString TFormRecurrencePlot::MovieValueShown(double value) const {
  return QString::fromStdString(MovieValueText(movie_.type(), static_cast<float>(value)));
}

void TFormRecurrencePlot::MovieFrame() {
  // A tick that arrives while a frame is still being drawn is simply lost, so frames never
  // overlap.
  if (movieState_ != MovieState::Playing || drawing_) return;
  // Speed and the continuous box are read on every tick, so changing them takes effect during
  // play.
  const MovieSequence::Step step =
      movie_.Advance(movieScreen_->trackSpeed->value(), movieScreen_->continuous->isChecked());
  movieScreen_->eProgress->setText(MovieValueShown(step.shown));
  drawing_ = true;
  if (movie_.type() == MovieType::Palette) {
    // The palette movie only shifts colours on colorIndex_, the index image computed once at
    // opening.
    DrawPaletteFrame(colorIndex_, movie_.frame().paletteOffset, table_, raster_);
  } else if (movie_.type() == MovieType::Corridor) {
    plot_.SetCorridor(movie_.frame().lowerBound, movie_.frame().upperBound);
    DrawCorridorFrame(corridorColours_, plot_.matrix(), movie_.frame().upperBound, raster_);
  } else {
    // The frame's parameters are the plot's while it is shown, so that the pointer read-out
    // speaks of the frame.
    requested_ = movie_.frame().view;
    DrawMovieFrame(movie_.type(), signal_, movie_.frame(), plot_, table_, raster_, &params_);
  }
  drawing_ = false;
  plotPanel_->image()->setRaster(raster_);
  plotPanel_->image()->update();
  ++movieFrames_;
  // When Advance reports paused, the frame it gave is still shown, and then the screen goes to
  // paused.
  if (step.paused) MoviePauseClick();
}

void TFormRecurrencePlot::CloseMovie() {
  for (auto it = movieSavedEnabled_.begin(); it != movieSavedEnabled_.end(); ++it) {
    if (auto* a = qobject_cast<QAction*>(it.key()))
      a->setEnabled(it.value());
    else if (auto* w = qobject_cast<QWidget*>(it.key()))
      w->setEnabled(it.value());
  }
  movieSavedEnabled_.clear();
  colorIndex_.clear();
  // shrink_to_fit releases the index image's memory, not just its contents.
  colorIndex_.shrink_to_fit();
  corridorColours_ = {};
  plotPanel_->image()->setCursor(movieSavedCursor_);
  movieOn_ = false;
  zoomMode_ = movieSavedZoom_;
  movieScreen_->hide();
  // Back to the current entry: a redraw that restores it adds nothing to the history.
  RestoreState(history_.Current());
  DrawAll();
  SetStatus(0, " Status: Ready");
}

// Only the timer stops and restarts; movieState_ stays Playing. A paused or stopped movie is
// therefore never started here, and a call made before BuildMovieScreen does nothing.
void TFormRecurrencePlot::HoldMovie(bool hold) {
  if (!movieTimer_ || movieState_ != MovieState::Playing) return;
  if (hold)
    movieTimer_->stop();
  else
    movieTimer_->start();
}

void TFormRecurrencePlot::SaveMovieClick() {
  if (!movieOn_) return;
  HoldMovie(true);
  const int speed = movieScreen_->trackSpeed->value();
  // A range the sweep cannot run over is refused before anything is asked.
  const int frames = MovieSweepFrameCount(movie_, speed);
  if (frames == 0) {
    platform_.ShowMessage(MessageKind::Error, kMovieInvalidRangeText, kMovieInvalidRangeCaption);
    return HoldMovie(false);
  }
  // A long sweep can fill a disk (a matrix-size sweep runs to thousands of frames): say what it
  // writes, sized by the frame on screen as a picture, and let the user decline.
  if (frames > kMovieFramesWithoutAsking) {
    // The size estimate encodes the frame on screen once as PNG and multiplies: e.g. 500 frames of
    // a 40 KB picture come to about 20 MB.
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    render::RasterImage(raster_).save(&buffer, "PNG");
    const QString question =
        QString(
            "The sweep from %1 to %2 has %3 frames, about %4 of PNG pictures.\n\nSave them all?")
            .arg(QString::fromStdString(MovieValueText(movie_.type(), movie_.fromValue())),
                 QString::fromStdString(MovieValueText(movie_.type(), movie_.toValue())))
            .arg(frames)
            .arg(QString::fromStdString(
                MovieSizeText(static_cast<double>(frames) * static_cast<double>(picture.size()))));
    // Declining the question resumes play and writes nothing.
    if (!platform_.Confirm(question.toStdString(), kSaveMovieCaption)) return HoldMovie(false);
  }
  FileDialogSpec spec;
  spec.title = "Save Movie Frames";
  spec.filters = {{"PNG pictures", {"*.png"}}};
  spec.initialName = "frame";
  spec.defaultSuffix = "png";
  const auto path = platform_.ChooseSaveFile(spec);
  if (!path) return HoldMovie(false);
  // The chosen name is the first frame's: frame.png gives frame-0000.png, frame-0001.png, ...
  const QFileInfo chosen(QString::fromStdString(*path));
  const QDir folder = chosen.absoluteDir();
  const QString base = chosen.completeBaseName();
  // The number is padded to four digits: k = 7 gives "frame-0007.png". Past 9999 the number simply
  // grows wider.
  auto frameName = [&](int k) { return QString("%1-%2.png").arg(base).arg(k, 4, 10, QChar('0')); };

  // The dialog is window-modal and has no delay, so it appears at once. processEvents in the
  // callback keeps it drawing and its Cancel button working.
  QProgressDialog progress("Saving movie frames...", "Cancel", 0, frames, this);
  progress.setObjectName("MovieProgress");
  progress.setWindowTitle(kSaveMovieCaption);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  int written = 0;
  QString failed;
  // The sweep starts afresh on copies: the frame on screen and the movie's place stay.
  PlayMovieSweep(movie_, signal_, plot_, params_, table_, speed,
                 [&](int k, double, const Raster& raster) {
                   const QString file = folder.filePath(frameName(k));
                   if (!render::RasterImage(raster).save(file, "PNG")) {
                     failed = file;
                     return false;
                   }
                   written = k + 1;
                   // min keeps the bar within its maximum even if the sweep yields more frames
                   // than counted.
                   progress.setValue(std::min(written, frames));
                   QApplication::processEvents();
                   return !progress.wasCanceled();
                 });
  // Read before close, because closing the dialog could change what wasCanceled reports.
  const bool cancelled = progress.wasCanceled();
  progress.close();
  if (!failed.isEmpty()) {
    platform_.ShowMessage(MessageKind::Error, CouldntWriteFileText(failed.toStdString(), {}),
                          "Tesmar");
  } else if (cancelled && written < frames) {
    // Nothing is taken back: say what stays on the disk and where.
    const QString kept = written == 1
                             ? QString("The frame written so far, %1, remains").arg(frameName(0))
                             : QString("The %1 frames written so far, %2 to %3, remain")
                                   .arg(written)
                                   .arg(frameName(0), frameName(written - 1));
    platform_.ShowMessage(MessageKind::Information,
                          QString("Saving stopped after %1 of %2 frames. %3 in %4.")
                              .arg(written)
                              .arg(frames)
                              .arg(kept, QDir::toNativeSeparators(folder.absolutePath()))
                              .toStdString(),
                          kSaveMovieCaption);
  }
  // Every path out of this method resumes a movie that was playing.
  HoldMovie(false);
}

}  // namespace tesmar::ui
