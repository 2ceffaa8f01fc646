/*
 * Makes the report window once, owned by the main window, attached to the monitor.
 */
#include "monitor_windows.h"

#include "widgets/report_window.h"

ReportWindow &MonitorWindows::reportWindow()
{
    if (!m_report) {
        m_report = new ReportWindow(m_clock, m_format, &m_main);
        m_report->attach(m_monitor);
    }
    return *m_report;
}
