#pragma once

#include <QSet>
#include <QString>

// The counters the collector keeps: those it knows (in the database, or
// taken since) and new ones up to a limit. A flood of made-up ids past the
// limit is refused, so it cannot grow the tables, the alarms and the
// retained alarm messages without end.
namespace collect
{

class CounterLimit
{
public:
    explicit CounterLimit(int maxCounters) : m_max(maxCounters) {}

    void addKnown(const QString &id) { m_known.insert(id); }
    // True when `id` is known, or new and within the limit (it is then known).
    bool admit(const QString &id);

private:
    int m_max;
    QSet<QString> m_known;
};

} // namespace collect
