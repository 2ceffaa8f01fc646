#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Charts as SVG text made on the server: the page needs no script and no
// library to show them.
namespace dashboard
{

// A small curve of `values` (today's hours), `width` x `height` pixels.
QString sparkline(const QList<qint64> &values, int width = 120, int height = 28);

struct BarChart {
    QStringList labels;          // one per bar (x axis), may be sparse ("" = none)
    QStringList series;          // stacked parts of a bar (counters)
    QList<QList<qint64>> values; // [bar][series]
    QList<qint64> line;          // the earlier span, one point per bar; empty: none
    QString title;               // for screen readers
};
QString barChartSvg(const BarChart &chart, int width = 900, int height = 280);

// The colour of series `i`, the same in the chart and its legend.
QString seriesColor(int i);

} // namespace dashboard
