/*
 * Writes a report to a path in the form its extension names. The path is first checked against the
 * measurement folder's own files, before any content is made. Then the content is built, in memory
 * or, for xlsx, in a temporary file, and handed to atomicfile, which puts it in place of the
 * target. A refusal or a failure to build the content therefore leaves the target untouched.
 */
#include "report_file.h"

#include "base/atomic_file.h"
#include "base/regional_format.h"
#include "recording/file_names.h"
#include "report/report_export.h"
#include "reportchart/report_chart.h"
#include "reportchart/report_pdf.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace reportchart
{

namespace
{

const QSize kChartSize(1000, 600);

// The file a path names in the end: links and ".." resolved, also for a file
// (or a link's target) that does not exist yet.
QString resolvedPath(const QString &path)
{
    // exists() follows links, so a link whose target is missing counts as not existing and is
    // handled below.
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QFileInfo target(info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath());
    // canonicalFilePath() is empty for a file that does not exist, so only the folder is resolved
    // and the file name is put back on. If the folder is missing too, the plain absolute path has
    // to do.
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? target.absoluteFilePath() : QDir(folder).filePath(target.fileName());
}

// The files the report was read from, their lock and the publishing cursor
// are never replaced by a report, by whatever path or link they are named.
std::optional<QString> ownFileRefusal(const report::Report &report, const QString &path)
{
    // Both sides of the comparison below must be canonical, or a folder reached through a link
    // would look like a different one. A report without an existing folder has no files to
    // protect, and nullopt lets the write go on.
    const QString folder = QFileInfo(report.folder).canonicalFilePath();
    if (report.folder.isEmpty() || folder.isEmpty())
        return std::nullopt;
    const QFileInfo target(resolvedPath(path));
    // Only files directly in the folder are protected; the same name in a subfolder is allowed.
    if (target.absolutePath() != folder)
        return std::nullopt;
    QString what;
    switch (filenames::ownFileKind(target.fileName())) {
    case filenames::OwnFile::None:
        return std::nullopt;
    case filenames::OwnFile::Day:
        what = QStringLiteral("a daily file");
        break;
    case filenames::OwnFile::Month:
        what = QStringLiteral("a monthly file");
        break;
    case filenames::OwnFile::EventLog:
        what = QStringLiteral("an event log");
        break;
    case filenames::OwnFile::Lock:
        what = QStringLiteral("the lock");
        break;
    case filenames::OwnFile::Cursor:
        what = QStringLiteral("the publishing cursor");
        break;
    }
    return QStringLiteral("%1 is %2 of the measurement folder %3; a report never replaces it: "
                          "choose another name or folder")
        .arg(target.fileName(), what, QDir::toNativeSeparators(folder));
}

} // namespace

QStringList reportFileKinds()
{
    // Each entry needs its branch in writeReportFile, which otherwise answers "unknown form".
    return {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("png"),
            QStringLiteral("svg"), QStringLiteral("html"), QStringLiteral("htm"),
            QStringLiteral("pdf")};
}

bool isReportFileKind(const QString &path)
{
    // Only the part after the last dot counts, in any case: "raport.12.CSV" is csv. A name without
    // an extension gives an empty suffix and is not accepted.
    return reportFileKinds().contains(QFileInfo(path).suffix().toLower());
}

bool writeReportFile(const report::Report &report, const RegionalFormat &format,
                     const QString &path, QString *error)
{
    if (const std::optional<QString> refusal = ownFileRefusal(report, path)) {
        if (error)
            *error = *refusal;
        return false;
    }
    const QString kind = QFileInfo(path).suffix().toLower();
    // The xlsx writer needs a path to write to instead of returning bytes, so it gets the
    // temporary one.
    if (kind == QStringLiteral("xlsx"))
        return atomicfile::replaceVia(
            path,
            [&](const QString &temporary, QString *why) {
                return report::writeXlsx(report, format, temporary, why);
            },
            error);
    QByteArray bytes;
    if (kind == QStringLiteral("csv"))
        bytes = report::csv(report, format);
    else if (kind == QStringLiteral("html") || kind == QStringLiteral("htm"))
        bytes = report::html(report, format, svg(report, kChartSize));
    else if (kind == QStringLiteral("svg"))
        bytes = svg(report, kChartSize);
    else if (kind == QStringLiteral("png"))
        bytes = png(report, kChartSize);
    else if (kind == QStringLiteral("pdf"))
        bytes = pdf(report, format);
    else {
        if (error)
            *error = QStringLiteral("unknown form \"%1\"").arg(kind);
        return false;
    }
    // svg, png and pdf return nothing when there is no QApplication; stopping here keeps an empty
    // file from replacing a good one.
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("the chart cannot be drawn");
        return false;
    }
    return atomicfile::replace(path, bytes, error);
}

} // namespace reportchart
