#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Refusals of outside input, said at most once a minute: the first at once,
// later ones summed up in the next line a minute on. A flood costs the
// journal one line a minute, and nothing refused goes unsaid.
namespace collect
{

class RefusalLog
{
public:
    // The line to write now for this refusal, if one is due.
    std::optional<QString> refused(const QString &what, const QDateTime &now);
    // The summary of refusals not yet said, when a minute has passed.
    std::optional<QString> due(const QDateTime &now);

private:
    QDateTime m_lastLine;
    qint64 m_unsaid = 0;
    QString m_lastUnsaid;
};

} // namespace collect
