/*
 * Turns what arrives about each counter into alarm changes. The on... methods store only facts,
 * such as the last arrival time, the run of blocked records or the start of a link loss, and raise
 * nothing themselves. evaluate() then tests these facts against the thresholds and reports each
 * difference from the stored active bits. Time passing alone can thus raise an alarm, so
 * evaluate() has to be called regularly. restoreActive() belongs before the first evaluate(), or
 * an alarm that is still open would be raised again.
 */
#include "collect/alarm_book.h"

#include "wire/fields.h"

namespace collect
{

namespace
{

// evaluate() and alarmKindFromName() see only the kinds listed here, so a new AlarmKind has to be
// added here as well as to the switches.
constexpr AlarmKind kAllKinds[] = {AlarmKind::Offline, AlarmKind::LinkDown, AlarmKind::Photocell,
                                   AlarmKind::NoPersons};

// Offline gives 1, LinkDown 2, Photocell 4 and NoPersons 8; the quint8 mask has room for eight
// kinds.
quint8 bit(AlarmKind kind)
{
    return quint8(1u << int(kind));
}

} // namespace

QString alarmKindName(AlarmKind kind)
{
    switch (kind) {
    case AlarmKind::Offline:
        return QStringLiteral("offline");
    case AlarmKind::LinkDown:
        return QStringLiteral("link_down");
    case AlarmKind::Photocell:
        return QStringLiteral("photocell");
    case AlarmKind::NoPersons:
        return QStringLiteral("no_persons");
    }
    return {};
}

// Searches through alarmKindName(), so both directions share one spelling. The match is exact and
// case-sensitive.
std::optional<AlarmKind> alarmKindFromName(const QString &name)
{
    for (AlarmKind kind : kAllKinds) {
        if (alarmKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

AlarmBook::AlarmBook(const Clock &clock, AlarmThresholds thresholds,
                     QHash<QString, OpeningHours> openingHours)
    : m_clock(clock), m_thresholds(thresholds), m_openingHours(std::move(openingHours))
{
}

// Creates the entry on first sight. Don't keep the reference across a call for another id: an
// insertion can move the hash's entries.
AlarmBook::Counter &AlarmBook::counter(const QString &id)
{
    auto it = m_counters.find(id);
    if (it == m_counters.end()) {
        Counter c;
        c.lastPerson = m_clock.now(); // nobody is missed before the collector saw the counter
        it = m_counters.insert(id, c);
    }
    return *it;
}

void AlarmBook::restoreActive(const QString &id, AlarmKind kind, const QDateTime &lastRecord,
                              int periodS)
{
    Counter &c = counter(id);
    c.active |= bit(kind);
    if (kind != AlarmKind::Offline)
        return;
    c.restoredOffline = true;
    // A record that came meanwhile is newer than any stored one.
    if (lastRecord.isValid() && !c.lastRecord.isValid())
        c.lastRecord = lastRecord;
    // A period already learned from a live record wins over the stored one.
    if (periodS > 0 && c.periodS <= 0)
        c.periodS = periodS;
}

QDateTime AlarmBook::instant() const
{
    const std::optional<qint64> ms = m_clock.msecsSinceEpoch();
    return ms ? QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC) : m_clock.now();
}

void AlarmBook::onRecord(const QString &id, qint64 increment, const QString &errors, int periodS)
{
    Counter &c = counter(id);
    const QDateTime now = instant();
    c.lastRecord = now;
    c.restoredOffline = false;
    c.announcedOnline = true; // a record proves it runs
    // A record without a period (0) keeps the last known one, so silence can still be measured.
    if (periodS > 0)
        c.periodS = periodS;
    // A blocked event counts once, towards the next record, even if that record has no "F".
    // Records "F", event then clean, "F" give a run of 3; one more clean record resets it to 0.
    const bool blocked = errors.contains(u'F') || c.blockedEventSinceRecord;
    c.photocellRun = blocked ? c.photocellRun + 1 : 0;
    c.blockedEventSinceRecord = false;
    if (increment > 0)
        c.lastPerson = now;
}

void AlarmBook::onAvailability(const QString &id, bool online)
{
    Counter &c = counter(id);
    // Offline takes effect at the next evaluate(), without waiting for the periods to pass.
    c.announcedOnline = online;
    if (!online)
        return;
    // An alarm open before a restart with a stored last record: the silence
    // counts from that record (the announcement may be an old retained one),
    // and the next record clears it. Without one, the announcement is all
    // there is to go by.
    if (c.restoredOffline && c.lastRecord.isValid() && c.periodS > 0)
        return;
    c.restoredOffline = false;
    if (c.lastRecord.isValid())
        c.lastRecord = m_clock.now(); // a restarted monitor gets its periods again
}

void AlarmBook::onLinkState(const QString &id, bool up)
{
    Counter &c = counter(id);
    // Only the first "down" sets the start. Down at 10:00 and again at 10:04 still raises a 5
    // minute alarm at 10:05.
    if (up)
        c.linkDownSince.reset();
    else if (!c.linkDownSince)
        c.linkDownSince = m_clock.now();
}

void AlarmBook::onEvent(const QString &id, const QString &kind)
{
    if (kind == wire::eventkind::kLinkLost)
        onLinkState(id, false);
    else if (kind == wire::eventkind::kLinkRestored)
        onLinkState(id, true);
    else if (kind == wire::eventkind::kPhotocellBlocked)
        counter(id).blockedEventSinceRecord = true;
}

bool AlarmBook::condition(const QString &id, const Counter &c, AlarmKind kind,
                          const QDateTime &now) const
{
    switch (kind) {
    case AlarmKind::Offline: {
        // An empty optional is not equal to false, so a counter that has announced nothing is not
        // taken as offline.
        if (c.announcedOnline == false)
            return true;
        // Silence can't be measured without both a record and a period; only an alarm restored
        // from before stays up.
        if (!c.lastRecord.isValid() || c.periodS <= 0)
            return c.restoredOffline;
        // With 3 periods of 60 s the limit is 180000 ms, and the silence must exceed it. The
        // qint64 cast keeps the product from overflowing int.
        return c.lastRecord.msecsTo(now) > qint64(m_thresholds.offlinePeriods) * c.periodS * 1000;
    }
    case AlarmKind::LinkDown:
        return c.linkDownSince &&
               c.linkDownSince->msecsTo(now) >= qint64(m_thresholds.linkDownMinutes) * 60000;
    case AlarmKind::Photocell:
        return c.photocellRun >= m_thresholds.photocellPeriods;
    case AlarmKind::NoPersons: {
        const auto hours = m_openingHours.constFind(id);
        if (hours == m_openingHours.constEnd() || !hours->isOpen(now))
            return false;
        // The wait starts no earlier than opening, so the closed night does not count. Last person
        // 17:50 yesterday, opened 08:00, limit 60 min: raised at 09:00.
        const QDateTime since = std::max(c.lastPerson, hours->openedAt(now));
        return since.msecsTo(now) >= qint64(m_thresholds.noPersonsMinutes) * 60000;
    }
    }
    return false;
}

QString AlarmBook::describe(AlarmKind kind, bool raised) const
{
    if (!raised)
        return QStringLiteral("cleared");
    switch (kind) {
    case AlarmKind::Offline:
        return QStringLiteral("monitor offline or silent for %1 periods")
            .arg(m_thresholds.offlinePeriods);
    case AlarmKind::LinkDown:
        return QStringLiteral("link to the counter down for %1 min")
            .arg(m_thresholds.linkDownMinutes);
    case AlarmKind::Photocell:
        return QStringLiteral("photocell blocked in %1 periods in a row")
            .arg(m_thresholds.photocellPeriods);
    case AlarmKind::NoPersons:
        return QStringLiteral("no persons for %1 min in opening hours")
            .arg(m_thresholds.noPersonsMinutes);
    }
    return {};
}

QList<AlarmChange> AlarmBook::evaluate()
{
    QList<AlarmChange> changes;
    // One time for the whole pass, so all counters are judged at the same moment.
    const QDateTime now = m_clock.now();
    for (auto it = m_counters.begin(); it != m_counters.end(); ++it) {
        Counter &c = it.value();
        for (AlarmKind kind : kAllKinds) {
            const bool wanted = condition(it.key(), c, kind, now);
            const bool active = c.active & bit(kind);
            if (wanted == active)
                continue;
            // The states differ here, so XOR sets or clears the bit as wanted. Storing it at once
            // means each change is returned only once; the caller must not drop it.
            c.active ^= bit(kind);
            changes.append({it.key(), kind, wanted, now, describe(kind, wanted)});
        }
    }
    return changes;
}

bool AlarmBook::isActive(const QString &id, AlarmKind kind) const
{
    // constFind() keeps a mere question from creating a counter.
    const auto it = m_counters.constFind(id);
    return it != m_counters.constEnd() && (it->active & bit(kind));
}

} // namespace collect
