/*
 * Checks the composed plot picture pixel by pixel. The plot image must be copied unshifted into
 * the panel, and the colour bar must show table entries in the rows ColorBarEntries gives. A
 * two-pixel black border must surround the panel. Tick marks, labels, range texts and the optional
 * title must leave ink only inside their own rectangles, with the panel background everywhere
 * else. Panel rectangles are moved into picture coordinates by InPicture before any pixel is read.
 */
#include <gtest/gtest.h>

#include <QRegion>

#include "engine/plot/AxisLabels.h"
#include "render/ImageRaster.h"
#include "render/PlotPicture.h"

namespace tesmar::render {
namespace {

constexpr QRgb kBackground = qRgb(239, 239, 239);

// Every pixel of the plot a different colour, so that a shifted or flipped copy shows.
QImage DistinctPlot() {
  QImage plot(423, 423, QImage::Format_RGB888);
  for (int y = 0; y < 423; ++y)
    for (int x = 0; x < 423; ++x)
      plot.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 64 + (y / 256) * 128));
  return plot;
}

PlotPicture Content(int xStart, int yStart, int size) {
  PlotPicture c;
  c.plot = DistinctPlot();
  c.scale = plot::ComputeAxisScale(xStart, yStart, size);
  // Each entry differs in red and blue as (k, 7, 255 - k), so a colour-bar row that reads the
  // wrong index shows a wrong colour.
  for (int k = 0; k < kColorTableSize; ++k)
    c.table[static_cast<std::size_t>(k)] = {static_cast<std::uint8_t>(k), 7,
                                            static_cast<std::uint8_t>(255 - k)};
  c.colorCount = 37;
  c.minText = "0.00";
  c.maxText = "2.98";
  return c;
}

// Panel point p is picture point p + (2, 0).
QRect InPicture(const QRect& r) {
  return r.translated(2, 0);
}

// Counts pixels with a grey level under 128 inside r, both edges included; ticks must be wholly
// dark, labels need only some ink.
int DarkPixels(const QImage& picture, const QRect& r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += qGray(picture.pixel(x, y)) < 128;
  return n;
}

TEST(PlotPicture, PlotFrameAndColourBarSitWhereThePanelHasThem) {
  const PlotPicture c = Content(1, 1, 2000);
  const QImage picture = ComposePlotPicture(c);
  ASSERT_EQ(picture.size(), QSize(519, 486));
  EXPECT_EQ(EncodeBmp(PictureRaster(picture)).size(), 758214u);
  // The plot must sit at offset (52, 31) with every pixel equal to its source, which DistinctPlot
  // makes fail for any shift or flip.
  for (int y = 0; y < 423; ++y)
    for (int x = 0; x < 423; ++x)
      ASSERT_EQ(picture.pixel(52 + x, 31 + y), c.plot.pixel(x, y)) << x << "," << y;
  // rows[y] is the table index shown in colour-bar row y; three columns across the bar are
  // sampled, rows 29 to 456.
  const auto rows = ColorBarEntries(428, c.colorCount);
  for (int y = 0; y < 428; ++y) {
    const Rgb e = c.table[static_cast<std::size_t>(rows[static_cast<std::size_t>(y)])];
    for (int x : {482, 497, 511}) ASSERT_EQ(picture.pixel(x, 29 + y), qRgb(e.r, e.g, e.b)) << y;
  }
  // Columns 482 and 511 are the bar's outer columns, so their neighbours just outside must differ
  // from them.
  EXPECT_NE(picture.pixel(481, 100), picture.pixel(482, 100));
  EXPECT_NE(picture.pixel(512, 100), picture.pixel(511, 100));
  // Two black pixels all around, then the panel.
  for (int k : {0, 1, 250}) {
    EXPECT_EQ(picture.pixel(k, 1), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(k, 484), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(1, k), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(517, k), qRgb(0, 0, 0));
  }
  EXPECT_EQ(picture.pixel(2, 2), kBackground);
  EXPECT_EQ(picture.pixel(516, 483), kBackground);
  // The sunken frame: shadow above and left, light below and right, black between it and the plot.
  EXPECT_EQ(picture.pixel(49, 200), qRgb(159, 159, 159));
  EXPECT_EQ(picture.pixel(200, 29), qRgb(159, 159, 159));
  EXPECT_EQ(picture.pixel(478, 200), qRgb(255, 255, 255));
  EXPECT_EQ(picture.pixel(200, 456), qRgb(255, 255, 255));
  EXPECT_EQ(picture.pixel(51, 200), qRgb(0, 0, 0));
  EXPECT_EQ(picture.pixel(476, 454), qRgb(0, 0, 0));
}

// Ticks are solid, every shown label leaves ink in its own box, and nothing else is drawn
// around the plot: the panel background shows everywhere outside those boxes.
TEST(PlotPicture, ScalesAndRangeTextsAreDrawnInTheirBoxesOnly) {
  struct View {
    int xStart, yStart, size;
  };
  // The views run from a large range down to three samples, so label layouts with few and with
  // many shown ticks are both covered.
  for (const View v :
       {View{1, 1, 2000}, View{100, 5, 300}, View{4000, 123456, 3}, View{1, 1, 50}}) {
    const PlotPicture c = Content(v.xStart, v.yStart, v.size);
    const QImage picture = ComposePlotPicture(c);
    const QFont font = AxisFont(c.scale.bold);
    QRegion ink;
    int shown = 0;
    for (int k = 0; k < 10; ++k) {
      const auto& s = c.scale;
      // A hidden tick or label yields a null QRect, which the loop skips.
      for (const QRect tick : {s.hTicks[k].visible ? HTickRect(s.hTicks[k]) : QRect(),
                               s.vTicks[k].visible ? VTickRect(s.vTicks[k]) : QRect()}) {
        if (tick.isNull()) continue;
        EXPECT_EQ(DarkPixels(picture, InPicture(tick)), tick.width() * tick.height());
        ink += InPicture(tick);
      }
      for (const QRect box : {s.hLabels[k].visible ? HLabelRect(s.hLabels[k]) : QRect(),
                              s.vLabels[k].visible ? VLabelRect(s.vLabels[k], font) : QRect()}) {
        if (box.isNull()) continue;
        EXPECT_GT(DarkPixels(picture, InPicture(box)), 10) << k;
        ink += InPicture(box);
        ++shown;
      }
    }
    // At least four labels, counted over both axes, must show for every view, even the
    // three-sample one.
    EXPECT_GE(shown, 4) << v.size;
    for (const QRect& r : {panel::kMinText, panel::kMaxText}) {
      EXPECT_GT(DarkPixels(picture, InPicture(r)), 10);
      ink += InPicture(r);
    }
    ink += InPicture(panel::kFrame);
    ink += InPicture(panel::kColorBar);
    // The picture less its two-pixel border: 519 - 4 = 515 wide and 486 - 4 = 482 high, starting
    // at (2, 2).
    const QRegion background = QRegion(2, 2, 515, 482) - ink;
    for (const QRect& r : background)
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
          ASSERT_EQ(picture.pixel(x, y), kBackground) << x << "," << y << " view " << v.size;
  }
}

TEST(PlotPicture, TitleIsDrawnOnlyWhenGivenAndOnlyInItsBox) {
  PlotPicture c = Content(1, 1, 2000);
  const QImage plain = ComposePlotPicture(c);
  c.title = "Tesmar - henon_x.dat";
  const QImage titled = ComposePlotPicture(c);
  const QRect box = InPicture(panel::kTitle);
  EXPECT_EQ(DarkPixels(plain, box), 0);
  EXPECT_GT(DarkPixels(titled, box), 50);
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      // Outside the title box the two pictures must be identical, so drawing the title changes
      // nothing else.
      if (box.contains(x, y)) continue;
      ASSERT_EQ(plain.pixel(x, y), titled.pixel(x, y)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace tesmar::render
