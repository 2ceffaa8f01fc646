#pragma once

// The program's larger pieces are shared objects loaded when they are first
// used, so a monitor maps only what it uses: the window (Qt Widgets), the
// report (Qt Charts and Svg) and publishing (Qt Network, libmosquitto).
// They are found through the program's run path: the build folder's
// lib/talvik90 while built, the installed library folder's talvik90 once
// installed, also for a copy of the program elsewhere.

#include <QDeadlineTimer>
#include <QString>

#include <functional>

class Monitor;
class MonitorWindows;
class Prompts;
class RegionalFormat;

namespace parts
{

// Each piece's entry points, by the names its shared object exports.
using WindowMain = int (*)(int argc, char **argv);
inline constexpr char kWindow[] = "libtalvik90-window.so";
inline constexpr char kWindowMain[] = "talvik90_window_main";

using ReportMain = int (*)(int argc, char **argv);
using OpenReport = void (*)(MonitorWindows &windows);
inline constexpr char kReport[] = "libtalvik90-report.so";
inline constexpr char kReportMain[] = "talvik90_report_main";
inline constexpr char kOpenReport[] = "talvik90_open_report";

// Publishing while the monitor runs; finish() at the close.
class Publisher
{
public:
    virtual ~Publisher() = default;
    virtual void finish(QDeadlineTimer deadline) = 0;
    // The settings' "Publikowanie" page, where the window has one.
    virtual void openPage() {}
};
using StartPublishing = Publisher *(*)(Monitor &monitor, const RegionalFormat &format,
                                       std::function<void(const QString &)> warn);
inline constexpr char kPublishing[] = "libtalvik90-publishing.so";
inline constexpr char kStartPublishing[] = "talvik90_start_publishing";

// Publishing for the window, with its page in the settings dialog.
using AttachPublishing = Publisher *(*)(MonitorWindows &windows, Prompts &prompts,
                                        const RegionalFormat &format,
                                        std::function<void(const QString &)> warn);
inline constexpr char kPublishPage[] = "libtalvik90-publishpage.so";
inline constexpr char kAttachPublishing[] = "talvik90_attach_publishing";

// The entry `symbol` of the shared object `file`, loaded on the first call
// and kept for the rest of the run; null after writing why to standard error.
void *entry(const char *file, const char *symbol);

// Whether the settings file asks for publishing ([Mqtt] Host or [Http] Port).
bool publishingWanted(const QString &settingsPath);

} // namespace parts
