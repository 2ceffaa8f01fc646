#pragma once

#include "monitor/monitor.h"
#include "widgets/about_window.h"
#include "widgets/main_window.h"
#include "widgets/settings_dialog.h"

#include <functional>
#include <memory>

class Clock;
class Prompts;
class ReportWindow;

// The monitor with its windows, created in the program's order: the main
// window and the monitor started on it; the settings dialog and the about
// window when first opened or asked for; the report window likewise (it lives in a library of its
// own, with the charts, which the program loads only then). The monitor does
// not run when another one writes its files (monitor().isStarted() is false,
// the error box shown): then the program ends without showing a window.
class MonitorWindows
{
public:
    // `texts`: the language file, read once for every window.
    MonitorWindows(Clock &clock, Prompts &prompts, const Environment &env,
                   const RegionalFormat &format, SettingsDialog::PortLister ports = {},
                   const language::Texts &texts = language::Texts::load());

    MainWindow &mainWindow() { return m_main; }
    Monitor &monitor() { return m_monitor; }
    // Made on the first call.
    SettingsDialog &settingsDialog();
    AboutWindow &aboutWindow();
    // What the settings' "Publikowanie…" button does, kept for a dialog made
    // later.
    void setPublishingOpener(std::function<void()> open);
    // What the "Raport" button does.
    void setReportOpener(std::function<void()> open);
    // The report window, created on the first call (in the report library).
    ReportWindow &reportWindow();

private:
    MainWindow m_main;
    Monitor m_monitor;
    std::unique_ptr<SettingsDialog> m_settings;
    std::unique_ptr<AboutWindow> m_about;
    std::function<void()> m_publishingOpener;
    ReportWindow *m_report = nullptr; // a child of the main window
    Clock &m_clock;
    RegionalFormat m_format;
};
