#pragma once

#include "collect/alarm_book.h"
#include "collect/collect_message.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <variant>

typedef struct pg_conn PGconn;

// The collector's PostgreSQL connection and its writes. Every value goes in
// as a parameter (PQexecParams) or as COPY data; statement text is built from
// counts only. Records are copied (binary COPY) into a staging table of the
// session, then go to monthly partitions (made as needed) and, in the same
// statement, into the hourly and daily roll-ups; each COMMIT that changed
// something is announced on the channel talvik90_changes.
namespace collect
{

// Messages taken from the broker and not yet committed, in arrival order.
struct Batch {
    QList<Record> records;
    QList<std::variant<State, Availability, Event>> others;
    bool isEmpty() const { return records.isEmpty() && others.isEmpty(); }
    qsizetype size() const { return records.size() + others.size(); }
    void clear()
    {
        records.clear();
        others.clear();
    }
};

class Database
{
public:
    using SiteRule = std::function<QString(const QString &counter)>;
    Database(QString connection, SiteRule siteOf);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Connects and brings the schema up to date.
    bool open(QString *error);
    void close();
    bool isOpen() const;

    // The whole batch in one transaction: records once per (counter, time),
    // counters created or updated, states, availability and events. False
    // (nothing written) with `error` when it fails.
    bool write(const Batch &batch, QString *error);
    // A batch the database refuses as a whole (not a lost connection) is
    // written item by item; items refused alone are left out and named in
    // `refused`. False when the connection fails meanwhile.
    bool writeEach(const Batch &batch, QStringList *refused, QString *error);

    bool writeAlarm(const AlarmChange &change, QString *error);
    // Alarms open (raised, not cleared) in the database, with the time of
    // the counter's last stored record and the gap to the one before it (0
    // when there are fewer than two).
    struct OpenAlarm {
        QString counter;
        AlarmKind kind;
        QDateTime lastRecord;
        int periodS = 0;
    };
    QList<OpenAlarm> openAlarms(QString *error);
    // Every counter id stored.
    QStringList counterIds(QString *error);

    // Counters retired on the dashboard (they raise no alarm); read again
    // when the last reading is older than a few seconds.
    QSet<QString> retiredCounters(const QDateTime &now);

    PGconn *connection() const { return m_conn; }

private:
    bool createMonthsAhead(QString *error);
    bool ensureCounters(const Batch &batch, QString *error);
    bool ensureMonths(const QList<Record> &records, QString *error);
    // The session's staging table and the statement that moves its rows on.
    bool prepareStaging(QString *error);
    // BEGIN, and the records into the staging table.
    bool beginWithRecords(const QList<Record> &records, QString *error);
    // The staged records into `records` and the roll-ups.
    bool insertRecords(qint64 *inserted, QString *error);
    bool writeOther(const std::variant<State, Availability, Event> &item, QString *error);

    QString m_connection;
    SiteRule m_siteOf;
    PGconn *m_conn = nullptr;
    QHash<QString, QString> m_knownCounters; // id -> location, as committed
    QSet<int> m_knownMonths;                 // UTC year * 12 + month - 1 with a partition
    QSet<int> m_newMonths;                   // made by the open transaction
    QSet<QString> m_retired;
    QDateTime m_retiredReadAt;
};

} // namespace collect
