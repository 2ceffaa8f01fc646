#include "report_command.h"

#include "base/environment.h"
#include "base/regional_format.h"
#include "report/report.h"
#include "report/report_export.h"
#include "reportchart/report_chart.h"
#include "settings/settings_file.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace
{

const char kUsage[] =
    "Usage: talvik90 --report day|week|month [--date YYYY-MM-DD] [--location NAME]\n"
    "                --output FILE.csv|.xlsx|.png|.svg|.html\n"
    "Writes the traffic report of the daily files in the configured folder.\n"
    "  --date      a day of the span (default today); a week runs Monday to Sunday\n"
    "  --location  whose files to read (default the configured location;\n"
    "              \"\" for files without a location in their name)\n"
    "  --output    the file to write; its extension chooses the form\n";

int fail(const QString &message, bool usage = false)
{
    QTextStream err(stderr);
    err << "talvik90: " << message << '\n';
    if (usage)
        err << kUsage;
    return 2;
}

// The bytes of a file a writer made in a private temporary folder.
std::optional<QByteArray> viaTemporaryFile(const QString &suffix,
                                           const std::function<bool(const QString &)> &write)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    const QString path = dir.filePath(QStringLiteral("report.") + suffix);
    if (!write(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

bool isReportCommand(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--report") == 0 || qstrncmp(argv[i], "--report=", 9) == 0)
            return true;
    return false;
}

int runReportCommand(int argc, char **argv)
{
    // A help before anything starts: no display, no file touched, also right
    // after --report, which would take it as its value.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    // The chart is drawn without a display unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption span(QStringLiteral("report"), QString(), QStringLiteral("span"));
    const QCommandLineOption date(QStringLiteral("date"), QString(), QStringLiteral("date"));
    const QCommandLineOption location(QStringLiteral("location"), QString(),
                                      QStringLiteral("name"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("file"));
    const QCommandLineOption help(QStringLiteral("help"));
    parser.addOptions({span, date, location, output, help});
    if (!parser.parse(app.arguments()))
        return fail(parser.errorText(), true);
    if (parser.isSet(help)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument: %1")
                        .arg(parser.positionalArguments().constFirst()),
                    true);
    const std::optional<report::Span> chosenSpan = report::spanFromName(parser.value(span));
    if (!chosenSpan)
        return fail(
            QStringLiteral("--report needs day, week or month, not \"%1\"").arg(parser.value(span)),
            true);
    QDate day = QDate::currentDate();
    if (parser.isSet(date)) {
        day = QDate::fromString(parser.value(date), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return fail(QStringLiteral("--date needs a date YYYY-MM-DD, not \"%1\"")
                            .arg(parser.value(date)),
                        true);
    }
    const QString outputPath = parser.value(output);
    if (outputPath.isEmpty())
        return fail(QStringLiteral("--output FILE is missing"), true);
    const QString kind = QFileInfo(outputPath).suffix().toLower();
    static const QStringList kinds{QStringLiteral("csv"),  QStringLiteral("xlsx"),
                                   QStringLiteral("png"),  QStringLiteral("svg"),
                                   QStringLiteral("html"), QStringLiteral("htm")};
    if (!kinds.contains(kind))
        return fail(QStringLiteral("cannot tell the form of \"%1\" by its extension: use .csv, "
                                   ".xlsx, .png, .svg or .html")
                        .arg(outputPath),
                    true);

    // The monitor's own settings: its folder and, by default, its location.
    const Settings settings = SettingsFile(Environment::fromSystem()).load();
    const QFileInfo folder(settings.folder);
    if (!folder.isDir() || !folder.isReadable() || !folder.isExecutable())
        return fail(QStringLiteral("cannot read the folder of the daily files: %1")
                        .arg(QDir::toNativeSeparators(settings.folder)));

    const RegionalFormat format = RegionalFormat::fromSystem();
    const report::ReportRequest request{
        settings.folder, parser.isSet(location) ? parser.value(location) : settings.location,
        *chosenSpan, day};
    const report::Report r = report::makeReport(request, format);
    QTextStream err(stderr);
    for (const QString &file : r.unreadableFiles)
        err << "talvik90: warning: cannot read " << QDir::toNativeSeparators(file)
            << "; the report leaves it out\n";
    if (r.skippedLines > 0)
        err << "talvik90: warning: " << r.skippedLines
            << " lines of the daily files did not read\n";

    const QSize chartSize(1000, 600);
    std::optional<QByteArray> bytes;
    QString error;
    if (kind == QStringLiteral("csv")) {
        bytes = report::csv(r, format);
    } else if (kind == QStringLiteral("html") || kind == QStringLiteral("htm")) {
        bytes = report::html(r, format, reportchart::svg(r, chartSize));
    } else if (kind == QStringLiteral("svg")) {
        bytes = viaTemporaryFile(
            kind, [&](const QString &p) { return reportchart::writeSvg(r, p, chartSize); });
    } else if (kind == QStringLiteral("png")) {
        bytes = viaTemporaryFile(
            kind, [&](const QString &p) { return reportchart::writePng(r, p, chartSize); });
    } else {
        bytes = viaTemporaryFile(
            kind, [&](const QString &p) { return report::writeXlsx(r, format, p, &error); });
    }
    if (!bytes)
        return fail(QStringLiteral("cannot make the report%1")
                        .arg(error.isEmpty() ? QString() : QStringLiteral(": ") + error));

    // Whole or not at all: a reader of the old file never sees half a report.
    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2")
                        .arg(QDir::toNativeSeparators(outputPath), file.errorString()));
    QTextStream(stdout) << "talvik90: " << report::spanName(r.span) << ' '
                        << r.first.toString(Qt::ISODate)
                        << (r.last != r.first
                                ? QStringLiteral(" to ") + r.last.toString(Qt::ISODate)
                                : QString())
                        << ": " << r.total << " persons, written to "
                        << QDir::toNativeSeparators(outputPath) << '\n';
    return 0;
}
