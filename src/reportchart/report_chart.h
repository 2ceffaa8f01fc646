#pragma once

#include "report/report.h"

#include <QByteArray>
#include <QSize>
#include <QString>

QT_BEGIN_NAMESPACE
class QChart;
class QPainter;
class QRectF;
QT_END_NAMESPACE

// The traffic report's bar chart: the bins of the span, the same span earlier
// beside them, incomplete bins and bins of a longer period marked. The same
// chart for the window and every export. Needs a QApplication (the offscreen
// platform will do); without one the writers fail and svg() is empty.
namespace reportchart
{

// A new chart of the report; the caller owns it.
QChart *make(const report::Report &report);
// The chart laid out at `size` and drawn into `target` of the painter's
// device, scaled to fit, without a window.
void draw(const report::Report &report, QPainter &painter, const QRectF &target,
          QSize size = {1000, 600});
// The chart drawn as SVG of that size in pixels.
QByteArray svg(const report::Report &report, QSize size = {1000, 600});
// The chart drawn as PNG of that size; empty when it cannot be drawn.
QByteArray png(const report::Report &report, QSize size = {1000, 600});

} // namespace reportchart
