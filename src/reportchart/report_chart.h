#pragma once

#include "report/report.h"

#include <QByteArray>
#include <QSize>
#include <QString>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

// The traffic report's bar chart: the bins of the span, the same span earlier
// beside them, incomplete bins and bins of a longer period marked. The same
// chart for the window, PNG and SVG. Needs a QApplication (the offscreen
// platform will do); without one the writers fail and svg() is empty.
namespace reportchart
{

// A new chart of the report; the caller owns it.
QChart *make(const report::Report &report);
// The chart drawn as SVG of that size in pixels.
QByteArray svg(const report::Report &report, QSize size = {1000, 600});
// The chart written as a PNG or SVG file; false when it could not be written.
bool writePng(const report::Report &report, const QString &path, QSize size = {1000, 600});
bool writeSvg(const report::Report &report, const QString &path, QSize size = {1000, 600});

} // namespace reportchart
