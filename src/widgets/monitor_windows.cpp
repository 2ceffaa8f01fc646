/*
 * Constructs the main window, starts the monitor on it and hands the window two factories for its
 * dialogs. The window calls a factory on first need and keeps a plain pointer, while the
 * unique_ptr here owns the dialog.
 */
#include "monitor_windows.h"

MonitorWindows::MonitorWindows(Clock &clock, Prompts &prompts, const Environment &env,
                               const RegionalFormat &format, SettingsDialog::PortLister ports,
                               const language::Texts &texts)
    : m_main(nullptr, texts), m_monitor(clock, m_main, prompts, env, format), m_clock(clock),
      m_format(format)
{
    m_monitor.start(texts);
    // The dialogs are made when first opened (or asked for), with the texts
    // read at start.
    m_main.attach(
        m_monitor,
        [this, &prompts, ports = std::move(ports), texts]() -> SettingsDialog & {
            // The texts are captured by value because this runs long after the constructor's
            // arguments may be gone; prompts is captured by reference and must outlive this
            // object.
            m_settings = std::make_unique<SettingsDialog>(m_monitor.settings(), prompts, &m_main,
                                                          ports, texts);
            if (m_publishingOpener)
                m_settings->setPublishingOpener(m_publishingOpener);
            return *m_settings;
        },
        [this, texts]() -> AboutWindow & {
            m_about = std::make_unique<AboutWindow>(&m_main, texts);
            return *m_about;
        });
}

SettingsDialog &MonitorWindows::settingsDialog()
{
    // Goes through the window, which connects the dialog's signals after calling the factory.
    return m_main.settingsDialog();
}

AboutWindow &MonitorWindows::aboutWindow()
{
    return m_main.aboutWindow();
}

void MonitorWindows::setPublishingOpener(std::function<void()> open)
{
    m_publishingOpener = std::move(open);
    if (m_settings)
        m_settings->setPublishingOpener(m_publishingOpener);
}

void MonitorWindows::setReportOpener(std::function<void()> open)
{
    m_main.setReportOpener(std::move(open));
}
