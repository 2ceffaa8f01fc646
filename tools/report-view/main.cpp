// talvik90-report-view: shows the report window on the daily files of a
// folder as at a given time (the clock stands still there), so that pictures
// of a running span are the same every time.
#include "base/clock.h"
#include "base/regional_format.h"
#include "widgets/report_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

// Builds a report window around a clock fixed at one moment and runs it until the event loop ends.
// The options are checked first, with exit code 2 on refusal; then the presenter gets the period,
// folder, span and optional date, all before the window opens.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows the report window on a folder of daily files."));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Daily files."),
                                    QStringLiteral("dir"));
    const QCommandLineOption location(QStringLiteral("location"), QStringLiteral("Location."),
                                      QStringLiteral("name"));
    const QCommandLineOption now(
        QStringLiteral("now"), QStringLiteral("The clock's time, YYYY-MM-DDTHH:MM (default now)."),
        QStringLiteral("time"));
    const QCommandLineOption span(QStringLiteral("span"), QStringLiteral("day, week, month, year."),
                                  QStringLiteral("span"), QStringLiteral("day"));
    const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("A day of the span."),
                                  QStringLiteral("date"));
    const QCommandLineOption period(QStringLiteral("period"),
                                    QStringLiteral("The configured record period in seconds."),
                                    QStringLiteral("s"), QStringLiteral("0"));
    parser.addOptions({folder, location, now, span, date, period});
    parser.process(app);

    // Without --now the real time is read once here, and the report still runs on that frozen
    // moment.
    const QDateTime at = parser.isSet(now) ? QDateTime::fromString(parser.value(now), Qt::ISODate)
                                           : QDateTime::currentDateTime();
    // Empty for a name that is no span; the option's default is "day", so leaving out --span
    // passes the check.
    const std::optional<report::Span> chosen = report::spanFromName(parser.value(span));
    if (!at.isValid() || !chosen || !parser.isSet(folder)) {
        QTextStream(stderr) << "talvik90-report-view: needs --folder, a valid --now and --span\n";
        return 2;
    }
    // Declared before the window, which is given this clock, so it is destroyed after it.
    ManualClock clock(at);
    ReportWindow window(clock, RegionalFormat::fromSystem());
    ReportPresenter &presenter = window.presenter();
    // Without --period the default text "0" gives 0, the same value toInt() returns for text that
    // is no number.
    presenter.setRecording(parser.value(period).toInt(), QString());
    presenter.open(parser.value(folder), parser.value(location));
    presenter.setSpan(*chosen);
    // Without --date the presenter keeps the day it has chosen itself.
    if (parser.isSet(date))
        presenter.setDate(QDate::fromString(parser.value(date), Qt::ISODate));
    window.open();
    // Blocks here, which keeps the clock and window on main's stack alive while events are
    // handled.
    return app.exec();
}
