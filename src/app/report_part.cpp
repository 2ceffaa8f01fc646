// The report piece: the report command and the report window.

#include "app/report_command.h"
#include "widgets/monitor_windows.h"
#include "widgets/report_window.h"

extern "C" Q_DECL_EXPORT int talvik90_report_main(int argc, char **argv)
{
    return runReportCommand(argc, argv);
}

extern "C" Q_DECL_EXPORT void talvik90_open_report(MonitorWindows &windows)
{
    windows.reportWindow().open();
}
