#pragma once

#include "report/report.h"

#include <QString>
#include <QStringList>

class RegionalFormat;

// The one way a report becomes a file, for the window and the command: the
// form chosen by the extension, the file replaced whole or not at all (the old
// one stays when anything fails).
namespace reportchart
{

// The extensions understood, without the dot: csv, xlsx, png, svg, html, htm,
// pdf.
QStringList reportFileKinds();
// Whether `path`'s extension names one of them.
bool isReportFileKind(const QString &path);

// Writes the report to `path`; false with `error` set when it could not. A
// path that names one of the files of the report's folder (a daily, monthly
// or event-log file, the lock, the publishing cursor) is refused.
bool writeReportFile(const report::Report &report, const RegionalFormat &format,
                     const QString &path, QString *error = nullptr);

} // namespace reportchart
