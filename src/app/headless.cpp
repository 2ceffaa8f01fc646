#include "headless.h"

#include "app/line_stream.h"
#include "app/parts.h"
#include "base/clock.h"
#include "base/environment.h"
#include "base/event_loop.h"
#include "base/language_file.h"
#include "base/regional_format.h"
#include "base/shutdown_signals.h"
#include "base/translations.h"
#include "monitor/monitor.h"
#include "monitor/weekly_report.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <memory>
#include <unistd.h>

namespace
{
// At the close, how long what waits for the readers may take to go out: a
// live reader still gets the close line, a stalled one does not hold up the
// end.
constexpr int kCloseDrainMs = 1000;
} // namespace

void HeadlessView::appendLogLine(const QString &line)
{
    ++m_lines;
    m_out.writeLine(line.toLocal8Bit());
}

bool HeadlessPrompts::question(const QString &caption, const QString &text)
{
    m_err.writeLine(
        (caption + QStringLiteral(": ") + text + QStringLiteral(" (no)")).toLocal8Bit());
    return false;
}

void HeadlessPrompts::error(const QString &caption, const QString &text)
{
    m_err.writeLine((caption + QStringLiteral(": ") + text).toLocal8Bit());
}

void HeadlessPrompts::fileError(const QString &caption, const QString &text)
{
    m_err.writeLine((caption + QStringLiteral(": ") + text).toLocal8Bit());
}

int runHeadless(int argc, char **argv)
{
    // Qt's own event loop: the service has no GTK that would need GLib's.
    eventloop::QtLoopWhileMade qtLoop;
    QCoreApplication app(argc, argv);
    qtLoop.done();
    // Its own lines (the weekly report's) speak the program's language.
    language::installTranslations(language::Texts::load().fromFile(), QLocale::system(),
                                  language::Catalogues::Program);
    ShutdownSignals shutdown; // before start-up, so no signal is missed
    LineStream out(STDOUT_FILENO);
    LineStream err(STDERR_FILENO);
    SystemClock clock;
    HeadlessView view(out);
    HeadlessPrompts prompts(err);
    Monitor monitor(clock, view, prompts, Environment::fromSystem(), RegionalFormat::fromSystem());
    if (!monitor.start()) {
        // Another monitor writes these files: the error is on standard error.
        err.drain(QDeadlineTimer(kCloseDrainMs));
        return 1;
    }

    // [Mqtt] and [Http]: records, state and events to a broker, live status;
    // Qt Network and the broker's library load only when asked for.
    std::unique_ptr<parts::Publisher> publishing;
    if (parts::publishingWanted(monitor.settingsPath())) {
        auto start = reinterpret_cast<parts::StartPublishing>(
            parts::entry(parts::kPublishing, parts::kStartPublishing));
        // Without the piece (the reason is on standard error) it records on.
        if (start)
            publishing.reset(
                start(monitor, RegionalFormat::fromSystem(), [&err](const QString &line) {
                    err.writeLine((QStringLiteral("talvik90: ") + line).toLocal8Bit());
                }));
    }

    // [Report] WeeklyPdfFolder: last week's PDF every Monday, written by
    // this program in a process of its own.
    WeeklyReport weekly(monitor, clock);

    QObject::connect(&shutdown, &ShutdownSignals::requested, &app, [&] {
        monitor.close();
        QCoreApplication::quit();
    });
    const int code = app.exec();
    if (publishing)
        publishing->finish(QDeadlineTimer(kCloseDrainMs));
    const QDeadlineTimer deadline(kCloseDrainMs);
    out.drain(deadline);
    err.drain(deadline);
    return code;
}
