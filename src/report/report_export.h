#pragma once

#include "report/report.h"

#include <QByteArray>
#include <QString>

class RegionalFormat;

// The report as files for spreadsheets and browsers. The byte forms are
// written by the caller; writeXlsx writes its file itself.
namespace report
{

// UTF-8 with a byte order mark, CR LF; ";" between fields where the locale's
// decimal point is a comma, else ","; numbers with the locale's decimal
// point. The bins table, an empty line, then the figures.
QByteArray csv(const Report &report, const RegionalFormat &format);

// A self-contained page: the figures, the chart (SVG given inline, may be
// empty), the bins table and the hour x weekday table. Every text escaped.
QByteArray html(const Report &report, const RegionalFormat &format, const QByteArray &chartSvg);

// An XLSX workbook at `path` (the bins with numbers as numbers, the figures,
// and a sheet of hour x weekday); false with `error` set when it could not be
// written.
bool writeXlsx(const Report &report, const RegionalFormat &format, const QString &path,
               QString *error);

} // namespace report
