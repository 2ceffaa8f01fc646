#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

typedef struct pg_conn PGconn;

// What the dashboard reads from the collector's database, and its few
// writes (acknowledging an alarm, retiring a counter, users). Counts come
// from the hourly and daily roll-ups, never from a scan of the records.
// A second connection LISTENs on talvik90_changes: changed() follows each
// COMMIT of the collector.
namespace dashboard
{

struct SiteSummary {
    QString site;
    int counters = 0;
    int online = 0;
    qint64 today = 0;
    qint64 weekAgo = 0; // the same weekday a week ago, up to the same time
    qint64 thisHour = 0;
    QList<qint64> hours; // today's 24 hours
    int openAlarms = 0;
};

struct CounterSummary {
    QString id;
    QString site;
    QString location;
    std::optional<bool> online;
    std::optional<bool> linkUp;
    QDateTime lastRecord;
    qint64 lastTotal = 0;
    qint64 today = 0;
    QDateTime retiredAt;
    QString lastState; // JSON
    int openAlarms = 0;
};

enum class Span { Day, Week, Month };

// A site's counts over a span: one row per hour or day, one column per counter.
struct SpanCounts {
    Span span = Span::Day;
    QDate first;                 // first day of the span
    QDate earlierFirst;          // first day of the span compared with
    QStringList counters;        // columns
    QList<QDateTime> rows;       // hours or days (as midnight)
    QList<QList<qint64>> values; // [row][counter]
    QList<qint64> earlier;       // [row]: the whole site in the earlier span
    QDateTime busiestHour;       // within the span, when it has persons
    qint64 busiestHourPersons = 0;
    QDate busiestDay;
    qint64 busiestDayPersons = 0;
};

struct AlarmRow {
    qint64 id = 0;
    QString counter;
    QString site;
    QString kind;
    QString text;
    QDateTime raised;
    QDateTime cleared;
    QDateTime acknowledged;
    QString acknowledgedBy;
};

struct EventRow {
    QDateTime time;
    QString kind;
    QString text;
};

class Store : public QObject
{
    Q_OBJECT
public:
    explicit Store(QString connection, QObject *parent = nullptr);
    ~Store() override;

    // Connects both connections; the schema must be there (the collector makes it).
    bool open(QString *error);
    bool isOpen() const;
    // Connects again when the server was lost (a restart of PostgreSQL).
    void reconnectIfLost();

    // Every site with a counter in service, by name. `now` is local time.
    QList<SiteSummary> sites(const QDateTime &now, QString *error);
    QList<CounterSummary> counters(const QString &site, const QDate &today, QString *error);
    std::optional<CounterSummary> counter(const QString &id, const QDate &today, QString *error);
    SpanCounts siteCounts(const QString &site, Span span, const QDate &day, QString *error);
    // One counter's hours of a day.
    QList<qint64> counterHours(const QString &id, const QDate &day, QString *error);
    QList<EventRow> events(const QString &counter, int limit, QString *error);
    // Open alarms of counters in service, then those cleared in the last `days`.
    QList<AlarmRow> openAlarms(QString *error);
    QList<AlarmRow> recentAlarms(int days, QString *error);
    QList<AlarmRow> counterAlarms(const QString &counter, int limit, QString *error);

    bool acknowledge(qint64 alarm, const QString &user, QString *error);
    // Retired: out of the lists, its open alarms cleared, no new ones; records kept.
    bool retire(const QString &counter, bool retired, QString *error);

    bool addUser(const QString &name, const QByteArray &hash, const QString &role, QString *error);
    // The hash and role of a user, or nothing.
    std::optional<std::pair<QByteArray, QString>> user(const QString &name, QString *error);

signals:
    // "records", "alarms" or "counters", once committed.
    void changed(const QString &what);

private:
    void readNotifications();

    QString m_connection;
    PGconn *m_conn = nullptr;
    PGconn *m_listen = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace dashboard
