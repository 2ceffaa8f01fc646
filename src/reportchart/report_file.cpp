#include "report_file.h"

#include "base/atomic_file.h"
#include "base/regional_format.h"
#include "report/report_export.h"
#include "reportchart/report_chart.h"
#include "reportchart/report_pdf.h"

#include <QFileInfo>

namespace reportchart
{

namespace
{

const QSize kChartSize(1000, 600);

} // namespace

QStringList reportFileKinds()
{
    return {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("png"),
            QStringLiteral("svg"), QStringLiteral("html"), QStringLiteral("htm"),
            QStringLiteral("pdf")};
}

bool isReportFileKind(const QString &path)
{
    return reportFileKinds().contains(QFileInfo(path).suffix().toLower());
}

bool writeReportFile(const report::Report &report, const RegionalFormat &format,
                     const QString &path, QString *error)
{
    const QString kind = QFileInfo(path).suffix().toLower();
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
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("the chart cannot be drawn");
        return false;
    }
    return atomicfile::replace(path, bytes, error);
}

} // namespace reportchart
