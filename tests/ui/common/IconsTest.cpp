/*
 * Checks the pictures that Icons.h hands out: the icon for each named tool button, the three zoom
 * cursors and the application icon. Argb converts every pixmap to ARGB32 so that CountPixels can
 * test alpha and grey level per pixel. The predicates are captureless lambdas, which convert to
 * CountPixels' plain function pointer.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <vector>

#include "ui/common/Icons.h"

namespace tesmar::ui {
namespace {

// Eighteen button names; each icon is compared with those before it, and the index into this array
// names the look-alike in the failure message.
const char* const kToolButtons[] = {
    "BitOpen",  "BitSave",     "BitPrint",   "BtnBack",   "BtnForward", "SpeedIn",
    "SpeedOut", "SpeedCenter", "SpeedNone",  "SpeedFull", "BitChart",   "BitSound",
    "BitMovie", "BitRQA",      "BitPredict", "BitHelp",   "BitApply",   "BitDef",
};

QImage Argb(const QPixmap& pixmap) {
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Adds 1 for each pixel where match is true, since the bool converts to 0 or 1.
int CountPixels(const QImage& image, bool (*match)(QRgb)) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += match(image.pixel(x, y));
  return n;
}

// Each icon must also offer a 44x44 size, render to exactly 22x22 at scale 1.0 with more than 30
// of its 484 pixels fully opaque, and differ from every earlier icon; an unknown name yields a
// null icon.
TEST(IconsTest, EveryToolButtonHasItsOwnVisiblePicture) {
  std::vector<QImage> seen;
  for (const char* name : kToolButtons) {
    SCOPED_TRACE(name);
    const QIcon icon = ToolButtonIcon(name);
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(44, 44))) << "no high-DPI picture";
    const QImage image = Argb(icon.pixmap(QSize(22, 22), 1.0));
    ASSERT_EQ(image.size(), QSize(22, 22));
    EXPECT_GT(CountPixels(image, [](QRgb c) { return qAlpha(c) == 255; }), 30);
    // Comparing with every earlier image makes 153 pairwise checks across the 18 icons.
    for (size_t k = 0; k < seen.size(); ++k)
      EXPECT_NE(image, seen[k]) << "looks like " << kToolButtons[k];
    seen.push_back(image);
  }
  EXPECT_TRUE(ToolButtonIcon("NoSuchButton").isNull());
}

// Cursors 1 to 3 are 32x32 with the hot spot inside the image. Over distances 1 to 9, alpha must
// match within 8 on either side of the hot spot. More than 20 opaque pixels must be dark (grey
// below 40) and more than 20 light (grey above 215), so the cursor shows against any background.
// Number 0 gives the plain arrow.
TEST(IconsTest, ZoomCursorsAreCentredOnTheHotSpotAndShowOnAnyColour) {
  for (int number : {1, 2, 3}) {
    SCOPED_TRACE(number);
    const QCursor cursor = ZoomCursor(number);
    const QImage image = Argb(cursor.pixmap());
    ASSERT_EQ(image.size(), QSize(32, 32));
    const QPoint h = cursor.hotSpot();
    ASSERT_TRUE(image.rect().contains(h));
    // The lens or crosshair is mirror-symmetric about the hot spot along its row and column.
    for (int d = 1; d <= 9; ++d) {
      EXPECT_NEAR(qAlpha(image.pixel(h.x() - d, h.y())), qAlpha(image.pixel(h.x() + d, h.y())), 8);
      EXPECT_NEAR(qAlpha(image.pixel(h.x(), h.y() - d)), qAlpha(image.pixel(h.x(), h.y() + d)), 8);
    }
    EXPECT_GT(CountPixels(image, [](QRgb c) { return qAlpha(c) == 255 && qGray(c) < 40; }), 20);
    EXPECT_GT(CountPixels(image, [](QRgb c) { return qAlpha(c) == 255 && qGray(c) > 215; }), 20);
  }
  EXPECT_EQ(ZoomCursor(0).shape(), Qt::ArrowCursor);
}

// Each square size from 16 to 256 must be among the icon's available sizes.
TEST(IconsTest, ApplicationIconComesInTheDesktopSizes) {
  const QList<QSize> sizes = ApplicationIcon().availableSizes();
  for (int s : {16, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
}

}  // namespace
}  // namespace tesmar::ui
