/*
 * Checks the movies that animate a recurrence plot. A Shown value computes the distances of one
 * view and builds the MovieOrigin from its size, parameters and ranges. MovieSequence::Choose
 * picks a movie type over that origin, and SetFromPosition, SetToPosition or SetValues narrow its
 * range. Play starts the value at From, or at the bound where it paused, and each Advance moves it
 * by StepSize, turning or pausing at the bounds. The frame helpers are checked against a full
 * redraw or against the per-pixel definition. The tests call Choose before setting positions and
 * Play, and Play before Advance.
 */
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "Series.h"
#include "engine/plot/Movie.h"

namespace tesmar {
namespace {

using testing::Noise;

// The plot of a view as the main window shows it before the movie opens.
struct Shown {
  Signal signal;
  PlotParameters params;
  RecurrencePlot plot;
  MovieOrigin origin;

  // The mapping defaults to MapLocal; dimension and delay set the embedding used for the
  // distances.
  Shown(int n, int dimension, int delay, ViewRequest view, int mapping = MapLocal)
      : signal(Noise(n, 11)) {
    params.dimension = dimension;
    params.delay = delay;
    params.mappingMode = mapping;
    EXPECT_EQ(plot.CalculateDistances(signal, params, view), DistanceOutcome::Done);
    // The origin is made from the plot's ranges, so it must follow CalculateDistances. Tests that
    // later change the origin's bounds change only the movie, not the plot.
    origin = MakeMovieOrigin(n, params, plot.ranges());
  }
};

// Value is read after each Advance, so the value Play starts at is not in the result. Continuous
// play bounces at the ends instead of pausing.
std::vector<double> Values(MovieSequence& m, int frames, int speed, bool continuous = true) {
  std::vector<double> v;
  for (int k = 0; k < frames; ++k) {
    m.Advance(speed, continuous);
    v.push_back(m.Value());
  }
  return v;
}

TEST(Movie, PaletteOffsetsAtDefaultsBounceAtBothEnds) {
  Shown s(500, 1, 1, {1, 1, 500});
  MovieSequence m;
  m.Choose(MovieType::Palette, s.origin);
  EXPECT_EQ(m.fromValue(), 1);
  EXPECT_EQ(m.toValue(), 255);
  ASSERT_TRUE(m.Play());
  EXPECT_EQ(m.Value(), 1);

  std::vector<double> expected;
  for (int v = 4; v <= 253; v += 3) expected.push_back(v);  // up in steps of 3
  expected.push_back(255);                                  // 256 turns at To
  for (int v = 252; v >= 3; v -= 3) expected.push_back(v);  // and down again
  expected.push_back(1);                                    // 0 turns at From
  expected.push_back(4);
  // Over 1..255 half the range is 127, so the default speed is not limited here and each step is
  // the 3 listed above.
  const auto got = Values(m, static_cast<int>(expected.size()), kMovieSpeedDefault);
  EXPECT_EQ(got, expected);
}

TEST(Movie, StepSizeIsTheSpeedLimitedToHalfTheRangeAndAtLeastOne) {
  // The time-index range is 1 .. 899 on 898 bar positions: position p stands for p + 1.
  Shown s(1000, 1, 1, {200, 300, 100});
  MovieSequence m;
  m.Choose(MovieType::TimeIndex, s.origin);
  struct Case {
    int toPosition, speed;
    float step;
  } cases[] = {{10, 20, 5}, {10, 3, 3}, {1, 20, 1}, {898, 20, 20}};
  for (const auto& c : cases) {
    m.SetToPosition(c.toPosition);
    EXPECT_EQ(m.StepSize(c.speed), c.step) << c.toPosition << " " << c.speed;
  }
  // The corridor steps by position x range / 38 and turns exactly at its bounds.
  m.Choose(MovieType::Corridor, s.origin);
  // The corridor runs between the origin's bounds, so its range is read from the sequence; speed
  // 19 out of 38 gives half of it.
  const float range = m.toValue() - m.fromValue();
  EXPECT_FLOAT_EQ(m.StepSize(19), range / 2);
  ASSERT_TRUE(m.Play());
  const auto v = Values(m, 4, 19);
  EXPECT_FLOAT_EQ(static_cast<float>(v[0]), m.fromValue() + range / 2);
  // Two half steps reach To without passing it; the third passes and is set back to To exactly.
  EXPECT_EQ(static_cast<float>(v[2]), m.toValue());
  // After turning at To, the value falls again.
  EXPECT_LT(v[3], v[2]);
}

TEST(Movie, RestrictionAndNotesOnOpening) {
  const Shown full(500, 2, 3, {1, 1, 500});  // clamped to the whole series
  EXPECT_TRUE(MovieRestricted(full.origin));
  ASSERT_TRUE(MovieOpeningNote(full.origin));
  EXPECT_EQ(MovieOpeningNote(full.origin)->caption, "Note: Some movies are disabled");
  // Movie types are numbered from 1 to kMovieTypeCount, so the cast walks every type.
  for (int t = 1; t <= kMovieTypeCount; ++t) {
    const auto type = static_cast<MovieType>(t);
    EXPECT_EQ(MovieTypeEnabled(type, full.origin),
              type == MovieType::Palette || type == MovieType::Corridor)
        << t;
  }

  // With dimension 1 on a zoomed view, only the delay movie is disabled and named in the note; the
  // dimension movie stays enabled.
  const Shown zoomed(500, 1, 1, {100, 120, 200});
  EXPECT_FALSE(MovieRestricted(zoomed.origin));
  ASSERT_TRUE(MovieOpeningNote(zoomed.origin));
  EXPECT_EQ(MovieOpeningNote(zoomed.origin)->caption, "Note: 'Time delay' movie is disabled");
  EXPECT_FALSE(MovieTypeEnabled(MovieType::Delay, zoomed.origin));
  EXPECT_TRUE(MovieTypeEnabled(MovieType::Dimension, zoomed.origin));

  // The same view at dimension 2 enables the delay movie and gives no note at all.
  const Shown embedded(500, 2, 1, {100, 120, 200});
  EXPECT_FALSE(MovieOpeningNote(embedded.origin));
  EXPECT_TRUE(MovieTypeEnabled(MovieType::Delay, embedded.origin));
}

TEST(Movie, DimensionMovieRecomputesTheViewAtEachDimensionWithTheOpeningColourScale) {
  Shown s(2000, 2, 3, {100, 150, 300});
  // L2 = min(2000 - 6 - 300 - 150, 2000 - 6 - 300 - 100) / 3
  MovieSequence m;
  m.Choose(MovieType::Dimension, s.origin);
  // By the formula above, min(1544, 1594) / 3 is about 514.67, the top of the dimension range for
  // this view.
  EXPECT_FLOAT_EQ(m.range().high, 1544.0f / 3);
  EXPECT_EQ(m.range().scrollMax, 513);
  // From 1, the default step of 3 with To near 11 gives the frames counted at the end.
  m.SetToPosition(10);
  const float scale = s.plot.ranges().colorScale;
  ASSERT_TRUE(m.Play());
  ColorTable table{};
  // A red ramp gives every colour index its own pixel value.
  for (int k = 0; k < 256; ++k) table[k] = {static_cast<std::uint8_t>(k), 0, 0};
  Raster frame(kPlotSide, kPlotSide), direct(kPlotSide, kPlotSide);
  for (int k = 0; k < 4; ++k) {
    m.Advance(kMovieSpeedDefault, true);
    // DrawMovieFrame recomputes s.plot itself. The next check compares its matrix with a fresh
    // computation at the frame's dimension.
    ASSERT_TRUE(DrawMovieFrame(m.type(), s.signal, m.frame(), s.plot, table, frame));
    // The same view and embedding computed afresh.
    PlotParameters p = s.params;
    p.dimension = static_cast<int>(m.Value());
    RecurrencePlot fresh;
    ASSERT_EQ(fresh.CalculateDistances(s.signal, p, {100, 150, 300}, true), DistanceOutcome::Done);
    EXPECT_EQ(fresh.matrix().values(), s.plot.matrix().values()) << m.Value();
    // The colour scale stays the one set when the movie opened, although the distances change with
    // each dimension.
    EXPECT_EQ(s.plot.ranges().colorScale, scale);
    EXPECT_EQ(s.params.dimension, 2);  // the entry is not touched
  }
  EXPECT_EQ(m.Value(), 11);  // 4, 7, 10 and then To, 11.01, truncated
}

TEST(Movie, WithoutContinuousPlayPausesAtEachEndAndResumesTheOtherWay) {
  Shown s(1000, 1, 1, {200, 300, 100});
  MovieSequence m;
  m.Choose(MovieType::TimeIndex, s.origin);
  m.SetFromPosition(10);
  m.SetToPosition(20);  // 11 .. 21, step 3
  ASSERT_TRUE(m.Play());
  std::vector<double> frames;
  bool paused = false;
  while (!paused) {
    // A non-continuous Advance reports paused once a step reaches or passes a bound, and the value
    // is then that bound. Here 14, 17 and 20 are played, then 23 is set back to 21.
    paused = m.Advance(kMovieSpeedDefault, false).paused;
    frames.push_back(m.Value());
  }
  EXPECT_EQ(frames, (std::vector<double>{14, 17, 20, 21}));
  EXPECT_TRUE(m.pauseFlag());
  ASSERT_TRUE(m.Play());  // resumes at the bound
  EXPECT_EQ(m.Value(), 21);
  paused = false;
  frames.clear();
  // Resumed play runs the other way: 18, 15 and 12, then 9 is set back to From, 11.
  while (!paused) {
    paused = m.Advance(kMovieSpeedDefault, false).paused;
    frames.push_back(m.Value());
  }
  EXPECT_EQ(frames, (std::vector<double>{18, 15, 12, 11}));
  // A moved range bar clears the pause flag: Play starts afresh at From.
  m.SetToPosition(30);
  ASSERT_TRUE(m.Play());
  EXPECT_EQ(m.Value(), 11);
}

TEST(Movie, CollapsedRangesNeitherDivideByZeroNorPlay) {
  // Dimension 20, delay 20: 10 values after the view's vectors, half a delay; the view's centre
  // lies closer to the start than one embedding.
  const Shown tight(500, 20, 20, {10, 10, 80});
  // This view is not the whole series, so the restriction is not what stops these movies. Their
  // own ranges have no room.
  ASSERT_FALSE(MovieRestricted(tight.origin));
  for (auto type : {MovieType::Dimension, MovieType::Delay, MovieType::MatrixSize}) {
    MovieSequence m;
    m.Choose(type, tight.origin);
    // A collapsed range has no scroll positions and puts From and To at its low end. Play refuses
    // it and leaves the pause flag clear.
    EXPECT_TRUE(m.range().collapsed) << static_cast<int>(type);
    EXPECT_EQ(m.range().scrollMax, 0);
    EXPECT_EQ(m.fromValue(), m.range().low);
    EXPECT_EQ(m.toValue(), m.range().low);
    EXPECT_FALSE(m.Play());
    EXPECT_FALSE(m.pauseFlag());
  }
  // A corridor of one value keeps its 99 steps and is refused at Play.
  Shown flat(500, 1, 1, {1, 1, 500});
  // Setting both bounds after the origin is built gives a corridor of zero width without
  // recomputing the plot.
  flat.origin.lowerBound = flat.origin.upperBound = 2.5f;
  MovieSequence m;
  m.Choose(MovieType::Corridor, flat.origin);
  EXPECT_EQ(m.range().scrollMax, 99);
  // Every From position maps to the single value 2.5.
  m.SetFromPosition(50);
  EXPECT_EQ(m.fromValue(), 2.5f);
  EXPECT_FALSE(m.Play());
}

TEST(Movie, CorridorFramesAreTheFullRedrawWithTheirBound) {
  for (int mapping : {MapLocal, MapBetweenBounds}) {
    Shown s(700, 2, 4, {1, 1, 700}, mapping);
    ColorTable table{};
    for (int k = 0; k < kColorTableSize; ++k)
      table[k] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(255 - k / 2), 3};
    // The corridor colours depend only on the plot, the parameters and the table. They are made
    // once, and each frame then needs only the matrix and the new upper bound.
    const auto colours = CorridorColours(s.plot, s.params, table);
    const float lo = s.plot.ranges().lowerBound, hi = s.plot.ranges().upperBound;
    // An upper bound at lo, at 30% of the way and at hi covers a one-value corridor, a partial one
    // and the full one.
    for (float upper : {lo, lo + (hi - lo) * 0.3f, hi}) {
      Raster frame(kPlotSide, kPlotSide), full(kPlotSide, kPlotSide);
      DrawCorridorFrame(colours, s.plot.matrix(), upper, frame);
      RecurrencePlot moved = s.plot;
      // The reference moves the corridor on a copy, so s.plot keeps its bounds for the next upper
      // value.
      moved.SetCorridor(lo, upper);
      moved.DrawRecurrencePlot(s.params, table, full);
      // The whole byte buffer is compared, row padding included.
      ASSERT_EQ(std::vector<std::uint8_t>(frame.data(), frame.data() + frame.byteCount()),
                std::vector<std::uint8_t>(full.data(), full.data() + full.byteCount()))
          << mapping << " " << upper;
    }
  }
}

TEST(Movie, CorridorStepsTooSmallForTheBoundStillReachTo) {
  // One unit in the last place above a large bound: a step of 1/38 rounds away. Above zero by the
  // least float: the step itself is zero.
  const std::pair<float, float> corridors[] = {{1e7f, 1e7f + 1},
                                               {0.0f, std::numeric_limits<float>::denorm_min()}};
  for (const auto& [low, high] : corridors) {
    Shown s(500, 1, 1, {1, 1, 500});
    s.origin.lowerBound = low;
    s.origin.upperBound = high;
    MovieSequence m;
    m.Choose(MovieType::Corridor, s.origin);
    ASSERT_TRUE(m.Play());
    // The limit of ten frames fails the test if the steps never bring the value to the upper
    // bound.
    int frames = 0;
    while (!m.Advance(1, false).paused) ASSERT_LT(++frames, 10) << low;
    EXPECT_EQ(m.Value(), high);
  }
}

TEST(Movie, SweepFrameCountIsWhatTheSweepDrawsWithoutDrawing) {
  Shown s(1000, 1, 1, {200, 300, 100});
  const ColorTable table{};
  struct Case {
    MovieType type;
    float from, to;
    int speed;
  };
  const Case cases[] = {{MovieType::Palette, 100, 140, 10}, {MovieType::Palette, 1, 255, 1},
                        {MovieType::TimeIndex, 1, 30, 4},   {MovieType::MatrixSize, 5, 60, 20},
                        {MovieType::Corridor, 0, 1e9f, 7},  {MovieType::Dimension, 1, 4, 1}};
  for (const Case& c : cases) {
    MovieSequence m;
    m.Choose(c.type, s.origin);
    m.SetValues(c.from, c.to);
    int drawn = 0;
    ASSERT_TRUE(PlayMovieSweep(m, s.signal, s.plot, s.params, table, c.speed,
                               [&](int k, double, const Raster&) {
                                 drawn = k + 1;
                                 return true;
                               }));
    // The count must match the sweep for every type, including a corridor spanning 0 to 1e9.
    EXPECT_EQ(MovieSweepFrameCount(m, c.speed), drawn) << static_cast<int>(c.type);
  }
  // 100, 110, ..., 140 and the frame where the sweep pauses at To.
  MovieSequence palette;
  palette.Choose(MovieType::Palette, s.origin);
  palette.SetValues(100, 140);
  EXPECT_EQ(MovieSweepFrameCount(palette, 10), 6);
  // From equal to To gives no frames at all.
  palette.SetValues(50, 50);
  EXPECT_EQ(MovieSweepFrameCount(palette, 10), 0);
}

TEST(Movie, ViewMoviesMoveBothStartsAndTheMatrixSizeTurnsAboutTheOpeningCentre) {
  Shown s(1000, 1, 1, {200, 300, 100});
  MovieSequence time;
  time.Choose(MovieType::TimeIndex, s.origin);
  EXPECT_EQ(time.toValue(), 1000 - 1 - 100);
  ASSERT_TRUE(time.Play());
  // The time index moves both starts together: from 1, an advance of 5 gives 6 for x and y, while
  // the size stays 100.
  time.Advance(5, true);
  EXPECT_EQ(time.frame().view.xStart, 6);
  EXPECT_EQ(time.frame().view.yStart, 6);
  EXPECT_EQ(time.frame().view.size, 100);

  MovieSequence size;
  // The opening centre is each start plus half the size: 200 + 50 and 300 + 50.
  size.Choose(MovieType::MatrixSize, s.origin);
  // cx = 250, cy = 350: min((1000 - 1 - 250) * 2, (250 - 1) * 2) = 498
  EXPECT_EQ(size.toValue(), 498);
  size.SetToPosition(10);  // To = 5 + 10 * 493 / 492
  ASSERT_TRUE(size.Play());
  // At Play the size is From, 5, and the start is N / 2 - size / 2 = 500 - 2 = 498.
  EXPECT_EQ(size.frame().view.size, 5);
  EXPECT_EQ(size.frame().view.xStart, 498);  // N / 2 - size / 2
  size.Advance(3, true);
  // A step of 3 gives a size of 11, and 500 - 5 = 495.
  EXPECT_EQ(size.frame().view.size, 11);
  EXPECT_EQ(size.frame().view.xStart, 495);
  size.Advance(3, true);  // 17 passes To: 15, centred on (250, 350)
  EXPECT_EQ(size.frame().view.size, 15);
  EXPECT_EQ(size.frame().view.xStart, 242);
  EXPECT_EQ(size.frame().view.yStart, 342);
  // Passing To turns the movie, so it no longer runs forward.
  EXPECT_FALSE(size.forward());
}

TEST(Movie, PaletteFramesCycleTheUnclampedColourIndexOfEveryPixel) {
  // Mapping between the bounds with a narrow corridor: distances above it give indices past 255.
  Shown s(600, 2, 1, {1, 1, 600}, MapBetweenBounds);
  // An upper step of 2 narrows the corridor, so the distances are computed again with the new
  // parameters.
  s.params.upperStep = 2;
  ASSERT_EQ(s.plot.CalculateDistances(s.signal, s.params, {1, 1, 600}), DistanceOutcome::Done);
  const auto image = ColorIndexImage(s.plot, s.params);
  const auto& r = s.plot.ranges();
  int wrapped = 0, outside = 0;
  for (int i = 0; i < kPlotSide; ++i)
    for (int j = 0; j < kPlotSide; ++j) {
      const float d = s.plot.matrix().at(i, j);
      // The expected index is worked in long double and taken modulo 256, so indices past 255 wrap
      // instead of clamping.
      const auto k = static_cast<long long>((static_cast<long double>(d) - r.lowerBound) *
                                            static_cast<long double>(r.colorScale));
      ASSERT_EQ(image[static_cast<std::size_t>(i) * kPlotSide + j], k % 256);
      wrapped += k > 255;
      outside += d > r.upperBound;
    }
  // These counts make sure the data really has wrapped indices and distances above the corridor.
  EXPECT_GT(wrapped, 1000);
  EXPECT_GT(outside, 1000);

  ColorTable table{};
  for (int k = 0; k < kColorTableSize; ++k)
    table[k] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k / 2), 7};
  Raster raster(kPlotSide, kPlotSide);
  // An offset of 200 shifts every index: a pixel's colour is table[(index + 200) % 256]. It is
  // checked on every 7th row and every 5th column.
  DrawPaletteFrame(image, 200, table, raster);
  for (int i = 0; i < kPlotSide; i += 7)
    for (int j = 0; j < kPlotSide; j += 5) {
      const int k = (image[static_cast<std::size_t>(i) * kPlotSide + j] + 200) % 256;
      ASSERT_EQ(raster.Get(i, j), table[k]) << i << " " << j;
    }
}

}  // namespace
}  // namespace tesmar
