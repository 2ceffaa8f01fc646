#pragma once

#include "report/report.h"

#include <QByteArray>
#include <QColor>

class RegionalFormat;

// The report as a PDF for sending on: A4 pages with the title, the figures
// and notes, the chart, the bins table with its totals and the hour x weekday
// table coloured by a heat scale; a long table goes on over further pages
// with its header again. Drawn with Qt's own PDF writer; needs a QApplication
// (the offscreen platform will do), else the result is empty.
namespace reportchart
{

QByteArray pdf(const report::Report &report, const RegionalFormat &format);

// The heat scale's colour of `persons` where `most` is the most of the table
// (report::heatColour, the same in the window, the PDF, HTML and XLSX).
QColor heatColour(qint64 persons, qint64 most);

} // namespace reportchart
