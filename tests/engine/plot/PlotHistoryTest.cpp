#include <gtest/gtest.h>

#include "engine/plot/PlotHistory.h"

namespace tesmar {
namespace {

// Entries told apart by their size.
PlotParameters Plot(int tag) {
  PlotParameters p;
  p.size = tag;
  return p;
}

struct Position {
  int current;
  int last;
  bool back;
  bool forward;
};

void ExpectAt(const PlotHistory& h, Position want) {
  EXPECT_EQ(h.current(), want.current);
  EXPECT_EQ(h.last(), want.last);
  EXPECT_EQ(h.CanGoBack(), want.back);
  EXPECT_EQ(h.CanGoForward(), want.forward);
}

TEST(PlotHistoryTest, FirstRecordHoldsOneEntryWithNoSteps) {
  PlotHistory h;
  ExpectAt(h, {0, 0, false, false});
  h.Record(Plot(1));
  ExpectAt(h, {1, 1, false, false});
  EXPECT_EQ(h.entry(1), Plot(1));
  EXPECT_FALSE(h.restoring());
}

// Each step is followed by the redraw's Record, as in the window.
TEST(PlotHistoryTest, BackForwardAndNewPlotsFollowTheIndexRules) {
  PlotHistory h;
  h.Record(Plot(1));
  h.Record(Plot(2));
  ExpectAt(h, {2, 2, true, false});

  EXPECT_EQ(h.Back(), Plot(1));
  EXPECT_TRUE(h.restoring());
  ExpectAt(h, {1, 2, false, true});
  h.Record(Plot(11));  // the restored plot as actually redrawn
  ExpectAt(h, {1, 2, false, true});
  EXPECT_FALSE(h.restoring());
  EXPECT_EQ(h.entry(1), Plot(11));
  EXPECT_EQ(h.entry(2), Plot(2));

  // Back at the first entry stays there and still asks for a redraw.
  EXPECT_EQ(h.Back(), Plot(11));
  EXPECT_TRUE(h.restoring());
  h.Record(Plot(11));
  ExpectAt(h, {1, 2, false, true});

  EXPECT_EQ(h.Forward(), Plot(2));
  h.Record(Plot(2));
  ExpectAt(h, {2, 2, true, false});
  // Forward at the last entry stays there.
  EXPECT_EQ(h.Forward(), Plot(2));
  h.Record(Plot(2));
  ExpectAt(h, {2, 2, true, false});
}

TEST(PlotHistoryTest, NewPlotAfterGoingBackReplacesTheForwardEntries) {
  PlotHistory h;
  for (int tag = 1; tag <= 3; ++tag) h.Record(Plot(tag));
  h.Back();
  h.Record(Plot(2));
  h.Back();
  h.Record(Plot(1));
  ExpectAt(h, {1, 3, false, true});

  h.Record(Plot(4));
  ExpectAt(h, {2, 2, true, false});
  EXPECT_EQ(h.entry(1), Plot(1));
  EXPECT_EQ(h.entry(2), Plot(4));
  EXPECT_THROW(h.entry(3), std::out_of_range);
}

TEST(PlotHistoryTest, FullStoreDropsTheOldestEntry) {
  PlotHistory h;
  for (int tag = 1; tag <= 1000; ++tag) h.Record(Plot(tag));
  ExpectAt(h, {999, 999, true, false});
  EXPECT_EQ(h.entry(1), Plot(2));
  EXPECT_EQ(h.entry(998), Plot(999));
  EXPECT_EQ(h.entry(999), Plot(1000));

  // Stepping back and redrawing from a full store does not shift it.
  EXPECT_EQ(h.Back(), Plot(999));
  h.Record(Plot(999));
  ExpectAt(h, {998, 999, true, true});
  EXPECT_EQ(h.entry(999), Plot(1000));
  h.Record(Plot(1001));
  ExpectAt(h, {999, 999, true, false});
  EXPECT_EQ(h.entry(1), Plot(2));
  EXPECT_EQ(h.entry(999), Plot(1001));
}

TEST(PlotHistoryTest, ClearStartsOverEvenWhileRestoring) {
  PlotHistory h;
  h.Record(Plot(1));
  h.Record(Plot(2));
  h.Back();
  h.Clear();
  ExpectAt(h, {0, 0, false, false});
  EXPECT_FALSE(h.restoring());
  h.Record(Plot(5));
  ExpectAt(h, {1, 1, false, false});
  EXPECT_EQ(h.entry(1), Plot(5));
}

TEST(PlotHistoryTest, StepsOnAnEmptyHistoryChangeNothing) {
  PlotHistory h;
  h.Back();
  h.Forward();
  ExpectAt(h, {0, 0, false, false});
  EXPECT_FALSE(h.restoring());
}

}  // namespace
}  // namespace tesmar
