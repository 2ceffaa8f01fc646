/*
 * Sets up the monitor's two timers without starting them, and holds the small operations on the
 * count, its display and the dated log lines.
 */
#include "monitor.h"

#include "core/clock.h"
#include "core/monitor_view.h"

Monitor::Monitor(Clock &clock, MonitorView &view, Prompts &prompts, const Environment &env,
                 const RegionalFormat &format, QObject *parent)
    : QObject(parent), m_clock(clock), m_view(view), m_prompts(prompts), m_env(env),
      m_format(format)
{
    Timer1.setInterval(300);
    Timer2.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &Monitor::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &Monitor::Timer2Timer);
}

qint32 Monitor::GetIncrement() const
{
    if (FBaseCount < 0)
        return FCount;
    // Both values are six-digit totals or -1, so the difference cannot overflow.
    const qint32 d = FCount - FBaseCount;
    // With a base of 999990 and a count of 5, d is -999985 and the increment 15; a smaller drop is
    // returned as a negative number.
    if (d < -900000)
        return d + 1000000; // the counter passed 999999 and began again at 0
    return d;
}

void Monitor::StartMonitoring()
{
    FCount = 0;
    // While the base is -1, GetIncrement returns FCount itself.
    FBaseCount = -1;
    FLastReading = -1;
    AddDatedLine(MsgStart);
}

void Monitor::ShowCount()
{
    // Setting the text only when it differs spares the view needless updates.
    const QString text = QString::number(FCount);
    if (text != m_view.countText())
        m_view.setCountText(text);
}

void Monitor::AddDatedLine(const QString &text)
{
    AddLogLine(Stamp(m_clock.now()) + QStringLiteral(" - ") + text);
}
