// The window piece: the monitor with its windows.

#include "app/parts.h"
#include "base/app_info.h"
#include "base/clock.h"
#include "base/environment.h"
#include "base/regional_format.h"
#include "base/shutdown_signals.h"
#include "monitor/weekly_report.h"
#include "widgets/application.h"
#include "widgets/message_box_prompts.h"
#include "widgets/monitor_windows.h"
#include "widgets/settings_dialog.h"

#include <cstdio>
#include <memory>

extern "C" Q_DECL_EXPORT int talvik90_window_main(int argc, char **argv)
{
    Application app(argc, argv);
    app.setApplicationName(kApplicationTitle);

    // Caught from the start: a signal that comes during start-up is handled
    // once the event loop runs.
    ShutdownSignals shutdownSignals;
    SystemClock clock;
    MessageBoxPrompts prompts;
    MonitorWindows windows(clock, prompts, Environment::fromSystem(), RegionalFormat::fromSystem(),
                           {}, app.languageTexts());
    prompts.setParent(&windows.mainWindow());
    // Another monitor writes these files: the error box has been shown.
    if (!windows.monitor().isStarted())
        return 1;

    QObject::connect(&shutdownSignals, &ShutdownSignals::requested, &windows.mainWindow(),
                     &MainWindow::closeWithoutAsking);

    // The report window (and its charts) loads with the first "Raport".
    windows.setReportOpener([&windows] {
        if (auto open = reinterpret_cast<parts::OpenReport>(
                parts::entry(parts::kReport, parts::kOpenReport)))
            open(windows);
    });

    // [Mqtt] and [Http]: records, state and events to a broker, live status.
    // Loaded at start when the settings ask for it, else when the settings'
    // publishing page is first opened (it shows the status and starts
    // publishing when its OK sets it).
    const RegionalFormat format = RegionalFormat::fromSystem();
    std::unique_ptr<parts::Publisher> publisher;
    auto attachPublishing = [&]() -> parts::Publisher * {
        if (!publisher) {
            if (auto attach = reinterpret_cast<parts::AttachPublishing>(
                    parts::entry(parts::kPublishPage, parts::kAttachPublishing)))
                publisher.reset(attach(windows, prompts, format, [](const QString &line) {
                    std::fprintf(stderr, "talvik90: %s\n", line.toLocal8Bit().constData());
                }));
        }
        return publisher.get();
    };
    if (parts::publishingWanted(windows.monitor().settingsPath()))
        attachPublishing();
    windows.setPublishingOpener([&] {
        if (parts::Publisher *p = attachPublishing())
            p->openPage();
    });

    // [Report] WeeklyPdfFolder: last week's PDF every Monday.
    WeeklyReport weekly(windows.monitor(), clock);

    windows.mainWindow().show();
    const int code = app.exec();
    if (publisher)
        publisher->finish(QDeadlineTimer(1000));
    return code;
}
