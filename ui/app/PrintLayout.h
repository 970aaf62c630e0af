#pragma once
// Where the plot picture goes on a printed page: at the top left, one margin of 1/60 of the
// shorter page side in, as wide as that side less two margins, 625/667 as high as wide.

namespace tesmar::ui {

struct PrintLayout {
  int margin = 0;
  int width = 0;
  int height = 0;
};

inline PrintLayout ComputePrintLayout(int pageWidth, int pageHeight) {
  const int a = pageWidth < pageHeight ? pageWidth : pageHeight;
  PrintLayout l;
  l.margin = a / 60;
  l.width = a - 2 * l.margin;
  l.height = static_cast<int>(l.width / 1.0672L);
  return l;
}

}  // namespace tesmar::ui
