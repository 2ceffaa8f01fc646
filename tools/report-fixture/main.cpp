// talvik90-report-fixture: fills a folder with daily files as the monitor
// writes them over simulated days.
#include "day_simulation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Turns the command line into one DaySimulation, has simulate() write the files and reports the
// outcome. Options are declared, parsed and copied into the struct, and the combined check must
// pass before simulate() runs, since that divides by the period and steps through dates without
// testing them. Exit code 2 means refused arguments, 1 a file that could not be written, 0 success
// with the row count on stdout.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the daily CSV files a monitor would have written over simulated days, in the "
        "regional formats of the system locale and the time zone of TZ."));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Destination folder."),
                                    QStringLiteral("dir"));
    const QCommandLineOption location(QStringLiteral("location"),
                                      QStringLiteral("Location (file name prefix, first line)."),
                                      QStringLiteral("name"));
    const QCommandLineOption noLocationLine(QStringLiteral("no-location-line"),
                                            QStringLiteral("No location line in new files."));
    const QCommandLineOption header(QStringLiteral("header"),
                                    QStringLiteral("Header line (default: the Polish one)."),
                                    QStringLiteral("text"));
    const QCommandLineOption date(QStringLiteral("date"),
                                  QStringLiteral("First day, YYYY-MM-DD (default 2024-03-04)."),
                                  QStringLiteral("date"), QStringLiteral("2024-03-04"));
    const QCommandLineOption days(QStringLiteral("days"), QStringLiteral("Days (default 1)."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption period(QStringLiteral("period"),
                                    QStringLiteral("Record period in seconds (default 900)."),
                                    QStringLiteral("s"), QStringLiteral("900"));
    const QCommandLineOption peak(QStringLiteral("peak"),
                                  QStringLiteral("Persons per hour at the peak (default 120)."),
                                  QStringLiteral("n"), QStringLiteral("120"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption exact(
        QStringLiteral("through-output-files"),
        QStringLiteral("Write each row through the monitor's writer (slow; monthly files too)."));
    parser.addOptions(
        {folder, location, noLocationLine, header, date, days, period, peak, seed, exact});
    // Ends the program itself on --help or an unknown option, so the code below sees only a
    // command line that parsed.
    parser.process(app);

    QTextStream err(stderr);
    DaySimulation s;
    s.folder = parser.value(folder);
    s.location = parser.value(location);
    s.insertLocation = !parser.isSet(noLocationLine);
    // Left empty without --header; simulate() then puts in the built-in header.
    s.dayHeader = parser.value(header);
    s.first = QDate::fromString(parser.value(date), Qt::ISODate);
    // A failed toInt() yields 0, which is also a valid peak or seed, so only these flags tell
    // "--peak 0" from "--peak x".
    bool okDays = false, okPeriod = false, okPeak = false, okSeed = false;
    s.days = parser.value(days).toInt(&okDays);
    s.periodSeconds = parser.value(period).toInt(&okPeriod);
    s.peakPerHour = parser.value(peak).toInt(&okPeak);
    s.seed = parser.value(seed).toUInt(&okSeed);
    s.throughOutputFiles = parser.isSet(exact);
    // The range test stands before the modulo so that a period of 0 never becomes a divisor. 900
    // passes with 96 slots a day; 7 leaves a remainder of 6 and is refused. An exact divisor keeps
    // the spacing even across midnight.
    if (s.folder.isEmpty() || !s.first.isValid() || !okDays || s.days < 1 || !okPeriod ||
        s.periodSeconds < 1 || s.periodSeconds > 86400 || 86400 % s.periodSeconds != 0 || !okPeak ||
        !okSeed) {
        err << "talvik90-report-fixture: needs --folder; --period must divide a day\n";
        return 2;
    }
    const qint64 rows = simulate(s);
    // simulate() stops at the first failed write, so files finished before it stay in the folder.
    if (rows < 0) {
        err << "talvik90-report-fixture: cannot write into " << s.folder << '\n';
        return 1;
    }
    // Both the first and the closing midnight count: one 24-hour day at 900 seconds gives 97 rows,
    // the last dated the next day.
    QTextStream(stdout) << rows << " rows\n";
    return 0;
}
