/*
 * Runs the report command from arguments to written file. The options are checked first, then the
 * folder and location, and only then are the daily files turned into a report and written out, so
 * a mistake in the options is told before any counting starts. Each check that fails leaves
 * through one helper, which writes to standard error and gives status 2. Files or lines that could
 * not be read only cause warnings, and the status stays 0 if the output is written. One reading of
 * the clock serves the date checks and the report alike.
 */
#include "report_command.h"

#include "base/clock.h"
#include "base/environment.h"
#include "base/language_file.h"
#include "base/regional_format.h"
#include "base/translations.h"
#include "monitor/monitor_texts.h"
#include "recording/file_names.h"
#include "report/report.h"
#include "reportchart/report_file.h"
#include "settings/settings_file.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace
{

// Printed to standard output when help is asked for, and to standard error after a mistake in the
// arguments.
const char kUsage[] =
    "Usage: talvik90 --report day|week|month|year [--date YYYY-MM-DD] [--location NAME]\n"
    "                [--folder DIR] --output FILE.csv|.xlsx|.png|.svg|.html|.pdf\n"
    "       talvik90 --report range --from YYYY-MM-DD --to YYYY-MM-DD [...]\n"
    "Writes the traffic report of the daily files in the configured folder.\n"
    "  --date      a day of the span (default today); a week runs Monday to Sunday;\n"
    "              a day after today is refused. A span that holds today is counted\n"
    "              up to now and compared with the same part of the span before\n"
    "              (the same time of day, weekday or day of the month)\n"
    "  --from, --to  with --report range: its first and last day (by day, by hour\n"
    "              when one day), compared with as many days just before\n"
    "  --location  whose files to read (default the configured location;\n"
    "              \"\" for files without a location in their name); a location\n"
    "              without daily files in the folder is refused\n"
    "  --all-locations  every location of the folder added up, each one's total\n"
    "              beside the sum (instead of --location)\n"
    "  --folder    the folder of the daily files (default the configured one)\n"
    "  --output    the file to write; its extension chooses the form\n";

// Returns the exit status, so a caller can write "return fail(...)". With `usage` the usage text
// follows the message: that is for arguments that are wrong in themselves, not for a date after
// today, a folder that cannot be read or a failed write.
int fail(const QString &message, bool usage = false)
{
    QTextStream err(stderr);
    err << "talvik90: " << message << '\n';
    if (usage)
        err << kUsage;
    return 2;
}

} // namespace

// Makes the same test as isReport in command_line.cpp: a new spelling of the option has to go into
// both.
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
    // Qt reads QT_QPA_PLATFORM when the application object is made, so the default above has to be
    // set before this line.
    QApplication app(argc, argv);

    // A third argument, the value's name, makes an option take a value; those without it are plain
    // switches. The descriptions stay empty because kUsage is printed instead of Qt's own help.
    QCommandLineParser parser;
    const QCommandLineOption span(QStringLiteral("report"), QString(), QStringLiteral("span"));
    const QCommandLineOption date(QStringLiteral("date"), QString(), QStringLiteral("date"));
    const QCommandLineOption location(QStringLiteral("location"), QString(),
                                      QStringLiteral("name"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("file"));
    const QCommandLineOption folderOption(QStringLiteral("folder"), QString(),
                                          QStringLiteral("dir"));
    const QCommandLineOption help(QStringLiteral("help"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("date"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("date"));
    const QCommandLineOption all(QStringLiteral("all-locations"));
    parser.addOptions({span, date, location, output, folderOption, help, from, to, all});
    // parse() only reports a problem, where process() would print its own message and end the
    // program, so errors keep the form and status of fail().
    if (!parser.parse(app.arguments()))
        return fail(parser.errorText(), true);
    if (parser.isSet(help)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Without this, "--report week 2024-05-01" with --date forgotten would quietly report on the
    // current week.
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument: %1")
                        .arg(parser.positionalArguments().constFirst()),
                    true);
    // If --report is given twice, value() returns the last one.
    const std::optional<report::Span> chosenSpan = report::spanFromName(parser.value(span));
    if (!chosenSpan)
        return fail(QStringLiteral("--report needs day, week, month, year or range, not \"%1\"")
                        .arg(parser.value(span)),
                    true);
    const SystemClock clock;
    // Read once and passed on to the request below, so a run across midnight cannot check the
    // dates against one day and count up to another.
    const QDateTime now = clock.now();
    QDate day = now.date();
    if (parser.isSet(date)) {
        day = QDate::fromString(parser.value(date), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return fail(QStringLiteral("--date needs a date YYYY-MM-DD, not \"%1\"")
                            .arg(parser.value(date)),
                        true);
        // A report of days to come would be all zeros that look like a
        // closed shop.
        if (day > now.date())
            return fail(QStringLiteral("--date %1 is after today (%2): there are no records yet")
                            .arg(day.toString(Qt::ISODate), now.date().toString(Qt::ISODate)));
    }
    // A range: its own first and last day instead of --date.
    const bool range = *chosenSpan == report::Span::Range;
    // The first test refuses --from or --to with another span, and a range with neither: "--report
    // week --from 2024-05-01" compares false with true. The second refuses a range with just one
    // of them, such as "--report range --from 2024-05-01", and a range with --date.
    if (range != (parser.isSet(from) || parser.isSet(to)) ||
        (range && (!parser.isSet(from) || !parser.isSet(to) || parser.isSet(date))))
        return fail(QStringLiteral("--from and --to go together with --report range, without "
                                   "--date"),
                    true);
    // Stays a null date unless the span is a range, and goes into the request like that.
    QDate lastDay;
    if (range) {
        day = QDate::fromString(parser.value(from), QStringLiteral("yyyy-MM-dd"));
        lastDay = QDate::fromString(parser.value(to), QStringLiteral("yyyy-MM-dd"));
        // Equal dates pass and make a range of one day.
        if (!day.isValid() || !lastDay.isValid() || lastDay < day)
            return fail(QStringLiteral("--from and --to need dates YYYY-MM-DD, the first not "
                                       "after the last, not \"%1\" and \"%2\"")
                            .arg(parser.value(from), parser.value(to)),
                        true);
        // Checking the last day is enough: the first is not after it, so it cannot be after today
        // either.
        if (lastDay > now.date())
            return fail(QStringLiteral("--to %1 is after today (%2): there are no records yet")
                            .arg(lastDay.toString(Qt::ISODate), now.date().toString(Qt::ISODate)));
    }
    const QString outputPath = parser.value(output);
    if (outputPath.isEmpty())
        return fail(QStringLiteral("--output FILE is missing"), true);
    // Tested before the folder is touched, so an unknown extension does not cost a whole count
    // first.
    if (!reportchart::isReportFileKind(outputPath))
        return fail(QStringLiteral("cannot tell the form of \"%1\" by its extension: use .csv, "
                                   ".xlsx, .png, .svg, .html or .pdf")
                        .arg(outputPath),
                    true);

    // The monitor's own settings: its folder and, by default, its location.
    const Settings settings = SettingsFile(Environment::fromSystem()).load();
    // An empty --folder counts as given: it does not fall back to the configured folder but fails
    // the check below.
    const QString folderPath =
        parser.isSet(folderOption) ? parser.value(folderOption) : settings.folder;
    const QFileInfo folder(folderPath);
    // A folder needs read permission to be listed and execute permission for the files in it to be
    // opened, hence both tests.
    if (!folder.isDir() || !folder.isReadable() || !folder.isExecutable())
        return fail(QStringLiteral("cannot read the folder of the daily files: %1")
                        .arg(QDir::toNativeSeparators(folderPath)));
    if (parser.isSet(all) && parser.isSet(location))
        return fail(QStringLiteral("--all-locations and --location exclude each other"), true);
    // A misspelt location would make a report of nobody: refused, with the
    // locations that are there.
    if (parser.isSet(location)) {
        // Only a location given on the command line is looked up; the configured one goes into the
        // report without this check.
        const QStringList found = report::locationsIn(folderPath);
        const QString wanted = filenames::trimmedLocation(parser.value(location));
        if (!found.contains(wanted)) {
            QStringList quoted;
            for (const QString &name : found)
                quoted.append(u'"' + name + u'"');
            // One arg() call with all three texts replaces the markers in a single pass, so a "%2"
            // inside a location's name is not taken for a marker.
            return fail(QStringLiteral("no daily files of the location \"%1\" in %2; locations "
                                       "found: %3")
                            .arg(wanted, QDir::toNativeSeparators(folderPath),
                                 quoted.isEmpty() ? QStringLiteral("none")
                                                  : quoted.join(QStringLiteral(", "))));
        }
    }

    // The report speaks the program's language, as the window does; the
    // command's own messages stay English (Qt's among them).
    language::installTranslations(language::Texts::load().fromFile(), QLocale::system(),
                                  language::Catalogues::Program);
    const RegionalFormat format = RegionalFormat::fromSystem();
    // For a range, `day` holds --from by now; otherwise it is --date or today, which may be any
    // day inside the span.
    report::ReportRequest request{
        folderPath, parser.isSet(location) ? parser.value(location) : settings.location,
        *chosenSpan, day};
    request.now = now;
    request.to = lastDay;
    request.allLocations = parser.isSet(all);
    request.recordPeriodSeconds = settings.periodSeconds();
    // Appended rather than assigned, so words already in the request's list stay. The translations
    // are installed before this text is loaded.
    request.startWords.append(MonitorTexts::load().start);
    const report::Report r = report::makeReport(request, format);
    QTextStream err(stderr);
    // Unreadable files and skipped lines do not stop the command: the report is still written from
    // what did read, and these warnings tell that it may be short.
    for (const QString &file : r.unreadableFiles)
        err << "talvik90: warning: cannot read " << QDir::toNativeSeparators(file)
            << "; the report leaves it out\n";
    if (r.skippedLines > 0) {
        err << "talvik90: warning: " << r.skippedLines
            << " lines of the daily files did not read\n";
        for (const QString &where : r.skippedLineNames)
            err << "talvik90: warning: " << where << ": line did not read\n";
    }

    QString error;
    if (!reportchart::writeReportFile(r, format, outputPath, &error))
        return fail(
            QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(outputPath), error));
    // Reached only once the file is written. A span of one day shows a single date, a longer one
    // "2024-05-06 to 2024-05-12", and a span still running adds the moments up to which it and the
    // span before were counted.
    QTextStream(stdout)
        << "talvik90: " << report::spanName(r.span) << ' ' << r.first.toString(Qt::ISODate)
        << (r.last != r.first ? QStringLiteral(" to ") + r.last.toString(Qt::ISODate) : QString())
        << ": " << r.total << " persons"
        << (r.running() ? QStringLiteral(" so far (up to %1; the span before up to %2)")
                              .arg(r.until.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                   r.earlierUntil.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                        : QString())
        << ", written to " << QDir::toNativeSeparators(outputPath) << '\n';
    return 0;
}
