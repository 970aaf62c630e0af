#pragma once
// Movies: one parameter of the recurrence plot cycled back and forth between two values, a frame
// drawn after every step. This is the frame sequence and the frame drawing; the movie screen and
// the batch command pace it and show it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/Message.h"
#include "engine/input/Signal.h"
#include "engine/plot/RecurrencePlot.h"

namespace tesmar {

enum class MovieType : int {
  Palette = 1,
  Dimension = 2,
  Delay = 3,
  TimeIndex = 4,
  MatrixSize = 5,
  Corridor = 6,
};
inline constexpr int kMovieTypeCount = 6;

// The speed track bar's ends.
inline constexpr int kMovieSpeedMin = 1, kMovieSpeedMax = 20, kMovieSpeedDefault = 3;

// What a movie starts from: the plot of the current history entry.
struct MovieOrigin {
  int count = 0;          // values in the series
  PlotParameters params;  // the entry
  float cx = 0, cy = 0;   // the view's centre when the movie screen opened
  float lowerBound = 0;   // the corridor of the entry's plot
  float upperBound = 0;
  int openingDimension = 1;  // decides whether the time-delay movie can be chosen
};

MovieOrigin MakeMovieOrigin(int count, const PlotParameters& entry, const DistanceRanges& ranges);

// Types 2 to 5 need part of the series after the view's last index for their larger embeddings.
bool MovieRestricted(const MovieOrigin& o);
bool MovieTypeEnabled(MovieType type, const MovieOrigin& o);
// The note shown on opening when some types cannot be chosen; none when all can.
std::optional<Message> MovieOpeningNote(const MovieOrigin& o);

// The range a type cycles over and its scroll bars (minimum 0).
struct MovieRange {
  float low = 0, high = 0;
  int scrollMax = 0;
  int largeChange = 0;
  // The range holds a single value (scroll bar Max 0 or below): both bars stay at 0 and From and
  // To both read low, so that Play refuses it instead of dividing by zero.
  bool collapsed = false;
};

MovieRange MovieRangeFor(MovieType type, const MovieOrigin& o);
// The value a range scroll bar position stands for.
float MovieScrollValue(const MovieRange& r, int position);
// The From/To text: an integer by truncation, or a real number for the corridor.
std::string MovieValueText(MovieType type, float value);

extern const char* const kMovieInvalidRangeText;
extern const char* const kMovieInvalidRangeCaption;

// The cycled parameter and the plot parameters it changes, as one frame is drawn with them.
struct MovieFrameState {
  int paletteOffset = 0;
  PlotParameters params;
  ViewRequest view;
  float lowerBound = 0, upperBound = 0;
};

class MovieSequence {
 public:
  // Choosing a type: the range at its full width, the pause flag cleared.
  void Choose(MovieType type, const MovieOrigin& origin);
  void SetFromPosition(int position);
  void SetToPosition(int position);
  // From and To as values (the batch command), each brought into the type's range.
  void SetValues(float from, float to);

  // Play: false (nothing changes, the movie stays paused) when From is not below To. A fresh
  // start (pause flag clear) sets the cycled parameter to From; a paused movie resumes.
  bool Play();
  void Pause() { pauseFlag_ = true; }
  // The pause flag is cleared by Stop, by choosing a type and by moving a range bar.
  void ClearPause() { pauseFlag_ = false; }

  struct Step {
    double shown = 0;     // the value shown before the step
    bool paused = false;  // a bounce with continuous play off
  };
  // One step of the loop at the given speed (track bar position).
  Step Advance(int speed, bool continuous);

  // The step size the loop uses at this speed.
  float StepSize(int speed) const;

  // The cycled parameter's current value (the frame's value).
  double Value() const;

  MovieType type() const { return type_; }
  const MovieRange& range() const { return range_; }
  float fromValue() const { return from_; }
  float toValue() const { return to_; }
  int fromPosition() const { return fromPos_; }
  int toPosition() const { return toPos_; }
  bool forward() const { return forward_; }
  void setForward(bool f) { forward_ = f; }
  bool pauseFlag() const { return pauseFlag_; }
  const MovieFrameState& frame() const { return frame_; }
  // Kept across openings of the movie screen, as the palette offset is.
  void setPaletteOffset(int offset) { frame_.paletteOffset = offset; }

 private:
  MovieType type_ = MovieType::Palette;
  MovieOrigin origin_;
  MovieRange range_;
  float from_ = 1, to_ = 255;
  int fromPos_ = 0, toPos_ = 0;
  bool forward_ = true;
  bool pauseFlag_ = false;
  MovieFrameState frame_;
};

// Byte [i][j] of the palette movie: trunc((D[i][j] - base) * colorScale) modulo 256 for every
// pixel, with the base and colour scale of the plot shown.
std::vector<std::uint8_t> ColorIndexImage(const RecurrencePlot& plot, const PlotParameters& p);
// A palette frame: every pixel from entry (index + offset) modulo 256 of the table.
void DrawPaletteFrame(const std::vector<std::uint8_t>& indexImage, int offset,
                      const ColorTable& table, Raster& raster);

// The corridor movie keeps the plot's colours and moves only the upper bound: the colours of every
// pixel at or above the lower bound, as the plot shown draws them with no upper bound, then a
// frame greys the pixels above its bound. Bit for bit the full redraw.
// The colours are packed blue, green, red in the order of the distance matrix.
std::vector<std::uint32_t> CorridorColours(const RecurrencePlot& plot, const PlotParameters& shown,
                                           const ColorTable& table);
void DrawCorridorFrame(const std::vector<std::uint32_t>& colours, const DistanceMatrix& distances,
                       float upperBound, Raster& raster);

// Draws the frame of state for a type that is not the palette movie: the distances of the frame's
// view and embedding in movie mode (the colour scale stays), or the corridor alone. False when
// the frame's view cannot be computed (nothing is drawn). shown, when given, receives the
// parameters the frame was drawn with.
bool DrawMovieFrame(MovieType type, const Signal& signal, const MovieFrameState& state,
                    RecurrencePlot& plot, const ColorTable& table, Raster& raster,
                    PlotParameters* shown = nullptr);

// One sweep as "Continuous play" off plays it from a fresh start: frame 0 at From, then every
// frame the loop draws up to and including the one at To where it pauses. plot holds the plot
// shown when the movie opened (its matrix for the palette movie, its colour scale for all);
// onFrame(k, value, raster) returns false to stop. False when From is not below To.
bool PlayMovieSweep(MovieSequence sequence, const Signal& signal, RecurrencePlot plot,
                    const PlotParameters& shown, const ColorTable& table, int speed,
                    const std::function<bool(int, double, const Raster&)>& onFrame);
// The number of frames PlayMovieSweep gives at this speed, found without drawing any; 0 when From
// is not below To.
int MovieSweepFrameCount(MovieSequence sequence, int speed);
// The disk space of a sweep's frames in round decimal units: "540 kB", "495 MB", "1.4 GB".
std::string MovieSizeText(double bytes);

}  // namespace tesmar
