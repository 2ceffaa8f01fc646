#pragma once

#include "base/clock.h"
#include "collect/opening_hours.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The alarms of every counter, evaluated where all counters are seen (a dead
// monitor cannot report itself). Plain logic: messages and the clock go in,
// raised and cleared alarms come out. Times of silence are measured on the
// collector's clock (when a message arrived), not the monitor's.
namespace collect
{

struct AlarmThresholds {
    int offlinePeriods = 3;    // no record for this many periods: offline
    int linkDownMinutes = 5;   // link to the counter down this long
    int photocellPeriods = 3;  // records in a row with "F" (or a blocked event)
    int noPersonsMinutes = 60; // no person this long inside opening hours
};

enum class AlarmKind { Offline, LinkDown, Photocell, NoPersons };
QString alarmKindName(AlarmKind kind); // "offline", "link_down", "photocell", "no_persons"
std::optional<AlarmKind> alarmKindFromName(const QString &name);

struct AlarmChange {
    QString counter;
    AlarmKind kind;
    bool raised; // false: cleared
    QDateTime time;
    QString text; // one line for the journal and the alarm message
};

class AlarmBook
{
public:
    AlarmBook(const Clock &clock, AlarmThresholds thresholds,
              QHash<QString, OpeningHours> openingHours = {});

    // Alarms still open from an earlier run, so they are cleared, not raised
    // again. An offline alarm comes with the time of the counter's last
    // stored record and its period (when the database knows them): the
    // silence goes on being measured from there, and without them the alarm
    // stays until a record comes. A restart never clears it by itself.
    void restoreActive(const QString &counter, AlarmKind kind, const QDateTime &lastRecord = {},
                       int periodS = 0);

    void onRecord(const QString &counter, qint64 increment, const QString &errors, int periodS);
    void onAvailability(const QString &counter, bool online);
    void onLinkState(const QString &counter, bool up);
    // "link_lost", "link_restored", "photocell_blocked"; others do not matter here.
    void onEvent(const QString &counter, const QString &kind);

    // Every alarm whose state changed since the last call.
    QList<AlarmChange> evaluate();

    bool isActive(const QString &counter, AlarmKind kind) const;

private:
    struct Counter {
        std::optional<bool> announcedOnline;
        QDateTime lastRecord; // arrival
        int periodS = 0;
        std::optional<QDateTime> linkDownSince;
        int photocellRun = 0;
        bool blockedEventSinceRecord = false;
        QDateTime lastPerson;         // arrival of the last record with persons
        quint8 active = 0;            // bit per AlarmKind
        bool restoredOffline = false; // open at start, no record seen since
    };
    Counter &counter(const QString &id);
    // Now as UTC when the clock has its milliseconds (no time-zone lookup
    // for each record); times here are only compared with each other.
    QDateTime instant() const;
    bool condition(const QString &id, const Counter &c, AlarmKind kind, const QDateTime &now) const;
    QString describe(AlarmKind kind, bool raised) const;

    const Clock &m_clock;
    AlarmThresholds m_thresholds;
    QHash<QString, OpeningHours> m_openingHours;
    QHash<QString, Counter> m_counters;
};

} // namespace collect
