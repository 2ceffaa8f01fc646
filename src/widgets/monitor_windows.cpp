#include "monitor_windows.h"

MonitorWindows::MonitorWindows(Clock &clock, Prompts &prompts, const Environment &env,
                               const RegionalFormat &format, SettingsDialog::PortLister ports,
                               const language::Texts &texts)
    : m_main(nullptr, texts), m_monitor(clock, m_main, prompts, env, format), m_clock(clock),
      m_format(format)
{
    m_monitor.start(texts);
    m_settings = std::make_unique<SettingsDialog>(m_monitor.settings(), prompts, &m_main,
                                                  std::move(ports), texts);
    m_about = std::make_unique<AboutWindow>(&m_main, texts);
    m_main.attach(m_monitor, *m_settings, *m_about);
}

void MonitorWindows::setReportOpener(std::function<void()> open)
{
    m_main.setReportOpener(std::move(open));
}
