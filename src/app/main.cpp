#include "app/headless.h"
#include "app/report_command.h"
#include "base/app_info.h"
#include "base/clock.h"
#include "base/environment.h"
#include "base/regional_format.h"
#include "base/shutdown_signals.h"
#include "publish/publishing.h"
#include "widgets/application.h"
#include "widgets/message_box_prompts.h"
#include "widgets/monitor_windows.h"

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    // A reader of standard output or error that goes away (`| head`, a
    // stopped journal) must not end the monitor: a write then fails with
    // EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);

    // The traffic report, written to a file without a window.
    if (isReportCommand(argc, argv))
        return runReportCommand(argc, argv);

    // Unattended boxes run the same monitor without a display.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--headless") == 0)
            return runHeadless(argc, argv);
    }

    Application app(argc, argv);
    app.setApplicationName(kApplicationTitle);

    // Caught from the start: a signal that comes during start-up is handled
    // once the event loop runs.
    ShutdownSignals shutdownSignals;
    SystemClock clock;
    MessageBoxPrompts prompts;
    MonitorWindows windows(clock, prompts, Environment::fromSystem(), RegionalFormat::fromSystem());
    prompts.setParent(&windows.mainWindow());
    // Another monitor writes these files: the error box has been shown.
    if (!windows.monitor().isStarted())
        return 1;

    QObject::connect(&shutdownSignals, &ShutdownSignals::requested, &windows.mainWindow(),
                     &MainWindow::closeWithoutAsking);

    // [Mqtt] and [Http]: records, state and events to a broker, live status.
    Publishing publishing(windows.monitor(), RegionalFormat::fromSystem(), [](const QString &line) {
        std::fprintf(stderr, "talvik90: %s\n", line.toLocal8Bit().constData());
    });
    windows.settingsDialog().attachPublishing(publishing);

    windows.mainWindow().show();
    const int code = app.exec();
    publishing.finish(QDeadlineTimer(1000));
    return code;
}
