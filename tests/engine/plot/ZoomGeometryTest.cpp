/*
 * Checks the geometry of the plot window. It covers the view requests made by zooming in, zooming
 * out and recentring from a mouse point and a band, and the band rectangles drawn for a click or a
 * drag. It also covers the indices and distance text read under the pointer. With an image 423
 * pixels wide, zooming in scales the view size by band / 423 and zooming out by 423 / band,
 * truncated.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/plot/ZoomGeometry.h"

namespace tesmar {
namespace {

struct RequestCase {
  int downX;
  int downY;
  int band;
  ViewSpan view;
  ViewRequest want;
};

// Only the three request fields are compared.
void ExpectRequest(const ViewRequest& got, const RequestCase& c) {
  EXPECT_EQ(got.xStart, c.want.xStart);
  EXPECT_EQ(got.yStart, c.want.yStart);
  EXPECT_EQ(got.size, c.want.size);
}

// Expected values worked out in exact rational arithmetic.
TEST(ZoomGeometryTest, ZoomInTakesTheBandsLowerLeftCornerAndWidth) {
  const RequestCase cases[] = {
      // Click without drag: the start row is flipped as W - downY - 1 (323 would give 763).
      {200, 100, 6, {1, 1, 1000}, {473, 762, 14}},
      {200, 100, 26, {1, 1, 1000}, {450, 738, 61}},
      {200, 100, 26, {5001, 301, 2500}, {6123, 2144, 153}},
  };
  // The sizes come from truncating 1000 × 26 / 423 = 61.47 to 61 and 2500 × 26 / 423 = 153.66 to
  // 153.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.band);
    ExpectRequest(ZoomInRequest(c.downX, c.downY, c.band, c.view), c);
  }
}

TEST(ZoomGeometryTest, ZoomInClickSizeFallsUnderThreeBelowSize212) {
  const struct {
    int size;
    int want;
  } cases[] = {{212, 3}, {211, 2}, {423, 6}, {1000, 14}};
  for (const auto& c : cases)
    EXPECT_EQ(ZoomInRequest(200, 200, 6, {1, 1, c.size}).size, c.want) << c.size;
}

TEST(ZoomGeometryTest, ZoomOutCentresTheWiderViewOnTheDownPoint) {
  const RequestCase cases[] = {
      // Starts truncate toward zero: -33811.5 becomes -33811.
      {200, 100, 6, {1001, 2001, 1001}, {-33811, -32520, 70570}},
      {200, 100, 206, {1001, 2001, 1000}, {446, 1737, 2053}},
      {211, 212, 6, {1, 1, 3}, {-104, -104, 211}},
  };
  // For band 206, 1000 × 423 / 206 = 2053.4 gives 2053. For size 3, 3 × 70.5 = 211.5 gives 211.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.band);
    ExpectRequest(ZoomOutRequest(c.downX, c.downY, c.band, c.view), c);
  }
  for (int size : {3, 100, 1001})
    EXPECT_EQ(ZoomOutRequest(200, 200, 6, {1, 1, size}).size, static_cast<int>(70.5 * size));
}

TEST(ZoomGeometryTest, RecenterKeepsTheSizeAndDoesNotClamp) {
  const RequestCase cases[] = {
      // Near the lower-left corner: -475.36 and -444.63 truncate toward zero.
      {10, 400, 0, {1, 1, 1000}, {-475, -444, 1000}},
      {200, 100, 0, {1001, 2001, 1000}, {973, 2264, 1000}},
      {211, 211, 0, {101, 201, 999}, {99, 202, 999}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.downX);
    // Recentring keeps the size. Starts may fall below 1 because nothing clamps them.
    ExpectRequest(RecenterRequest(c.downX, c.downY, c.view), c);
  }
}

TEST(ZoomGeometryTest, ClickBandIsSixPixelsAtThePoint) {
  const BandRect b = ClickBand(120, 45);
  EXPECT_EQ(b.left, 120);
  EXPECT_EQ(b.top, 45);
  EXPECT_EQ(b.width, 6);
  EXPECT_EQ(b.height, 6);
}

TEST(ZoomGeometryTest, DragBandGrowsOnlyStrictlyInsideTheImage) {
  const struct {
    int downX, downY, x, y;
    std::optional<int> half;  // expected h, or none when the band must stay
  } cases[] = {
      {100, 100, 110, 105, 10},  // the larger of the two distances
      {100, 100, 97, 150, 50},
      {100, 100, 100, 100, 0},
      {10, 200, 19, 200, 9},  // left edge at column 1
      {10, 200, 20, 200, std::nullopt},
      {200, 10, 200, 1, 9},  // top edge at row 1
      {200, 10, 200, 0, std::nullopt},
      {411, 200, 401, 200, 10},  // right edge at column 421
      {411, 200, 400, 200, std::nullopt},
      {200, 411, 200, 421, 10},  // bottom edge at row 421
      {200, 411, 200, 422, std::nullopt},
  };
  // Each edge has a pair of cases: in one the band's edge lands on its last allowed row or column,
  // in the other it is one pixel beyond and DragBand gives no band. h is the larger of the two
  // distances from the down point.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.downX << "," << c.downY << " -> " << c.x << "," << c.y);
    const std::optional<BandRect> b = DragBand(c.downX, c.downY, c.x, c.y);
    ASSERT_EQ(b.has_value(), c.half.has_value());
    if (!b) continue;
    const int h = *c.half;
    EXPECT_EQ(b->left, c.downX - h);
    EXPECT_EQ(b->top, c.downY - h);
    // The band grows by h on every side of the 6-pixel click band.
    EXPECT_EQ(b->width, 2 * h + 6);
    EXPECT_EQ(b->height, 2 * h + 6);
  }
}

TEST(ReadOutTest, IndicesUnderThePointer) {
  const struct {
    int px, py;
    ViewSpan view;
    ReadOut want;
  } cases[] = {
      {0, 422, {1, 1, 423}, {1, 1}},
      {422, 1, {1, 1, 423}, {422, 422}},
      {211, 211, {1, 1, 423}, {211, 212}},
      {211, 100, {500, 1000, 1000}, {998, 1762}},
  };
  // The pointer row is flipped: py 422, the bottom of the image, reads y 1.
  for (const auto& c : cases) {
    const ReadOut r = ReadOutIndices(c.px, c.py, c.view);
    EXPECT_EQ(r.x, c.want.x) << c.px;
    EXPECT_EQ(r.y, c.want.y) << c.py;
  }
}

TEST(ReadOutTest, DistanceText) {
  const struct {
    double d;
    const char* text;
  } cases[] = {
      {0.0, "0.0000"},
      {1.23456789, "1.2346"},
      {123456.7, "123456.7000"},
      {12345678.9, "12345679.0000"},  // eight significant digits at most
      {123456789.0, "1.2345679E+08"},
  };
  // Four decimals are kept while the value has at most eight significant digits. 123456789 needs
  // nine, so it switches to exponent form.
  for (const auto& c : cases) EXPECT_EQ(DistanceReadOutText(c.d), c.text) << c.d;
}

}  // namespace
}  // namespace tesmar
