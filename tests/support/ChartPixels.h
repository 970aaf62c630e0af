#pragma once
// Reading a rendered chart back: the colour a legend entry shows for its series.

#include <qcustomplot.h>

#include <QImage>
#include <QMap>

#include "ui/common/ChartView.h"

namespace tesmar::testing {

// The most frequent coloured pixel (neither white, black nor grey) of a legend entry's icon in
// the chart as rendered; invalid when the icon shows no colour at all.
inline QColor LegendIconColor(const ui::ChartView& chart, int item) {
  QCPLegend* legend = chart.plot()->legend;
  const QImage image = chart.render();
  const QRect icon(legend->item(item)->rect().topLeft(), legend->iconSize());
  QMap<QRgb, int> counts;
  for (int y = icon.top(); y <= icon.bottom(); ++y)
    for (int x = icon.left(); x <= icon.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40)
        ++counts[c.rgb()];
    }
  QRgb best = 0;
  int most = 0;
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it.value() > most) most = it.value(), best = it.key();
  return most > 0 ? QColor(best) : QColor();
}

// True when the legend lies wholly above the plot area, axis labels included.
inline bool LegendAbovePlot(const ui::ChartView& chart) {
  QCustomPlot* plot = chart.plot();
  plot->replot(QCustomPlot::rpImmediateRefresh);
  return plot->legend->visible() && plot->legend->outerRect().height() > 0 &&
         plot->legend->outerRect().bottom() <= plot->axisRect()->outerRect().top();
}

}  // namespace tesmar::testing
