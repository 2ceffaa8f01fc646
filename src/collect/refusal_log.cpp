#include "collect/refusal_log.h"

namespace collect
{

namespace
{
constexpr qint64 kIntervalMs = 60 * 1000;
}

std::optional<QString> RefusalLog::refused(const QString &what, const QDateTime &now)
{
    if (!m_lastLine.isValid() || m_lastLine.msecsTo(now) >= kIntervalMs ||
        m_lastLine.msecsTo(now) < 0) {
        std::optional<QString> line = what;
        if (m_unsaid > 0)
            *line += QStringLiteral(" (and %1 more refused before)").arg(m_unsaid);
        m_unsaid = 0;
        m_lastUnsaid.clear();
        m_lastLine = now;
        return line;
    }
    ++m_unsaid;
    m_lastUnsaid = what;
    return std::nullopt;
}

std::optional<QString> RefusalLog::due(const QDateTime &now)
{
    if (m_unsaid == 0 || (m_lastLine.msecsTo(now) < kIntervalMs && m_lastLine.msecsTo(now) >= 0))
        return std::nullopt;
    const QString line = QStringLiteral("%1 more refused in the last minute, the last: %2")
                             .arg(m_unsaid)
                             .arg(m_lastUnsaid);
    m_unsaid = 0;
    m_lastUnsaid.clear();
    m_lastLine = now;
    return line;
}

} // namespace collect
