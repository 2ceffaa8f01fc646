/*
 * Reads and changes the PostgreSQL tables that the dashboard shares with the collector. open()
 * comes before any query and makes two connections: one for the queries, and one that listens,
 * whose socket notifier turns database notifications into the changed signal. The query methods go
 * through Rows, which binds the parameters, owns the result and has no rows after a failure; they
 * copy the columns by position into plain structs. Roll-up days and hours travel as wall-clock
 * text without a zone, while timestamps with a zone are turned into local time.
 */
#include "dashboard/store.h"

#include "collect/schema.h"

#include <libpq-fe.h>

#include <vector>

namespace dashboard
{

namespace
{

// The rows of one statement; values by parameter, never in the text.
class Rows
{
public:
    // Runs the statement at once. The pointers in `values` point into `params`, which outlives the
    // call. A null QByteArray is sent as SQL NULL, an empty but non-null one as an empty string.
    // `error` is written only on failure, so several statements can share one string and a later
    // success does not wipe an earlier message.
    Rows(PGconn *conn, const char *sql, const QList<QByteArray> &params, QString *error)
    {
        std::vector<const char *> values;
        for (const QByteArray &p : params)
            values.push_back(p.isNull() ? nullptr : p.constData());
        m_result = PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr,
                                nullptr, 0);
        const ExecStatusType status = PQresultStatus(m_result);
        m_ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
        if (!m_ok && error)
            *error = QString::fromUtf8(PQresultErrorMessage(m_result)).trimmed();
    }
    ~Rows() { PQclear(m_result); }
    // The destructor clears the result, so a copy would clear it a second time.
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;
    bool ok() const { return m_ok; }
    // Zero after a failure, so loops over the rows need no check of their own.
    int size() const { return m_ok ? PQntuples(m_result) : 0; }
    bool isNull(int row, int column) const { return PQgetisnull(m_result, row, column); }
    // libpq gives an empty value for NULL, so it reads as an empty string here and as 0 in
    // number(). Where the difference matters, ask isNull first.
    QString text(int row, int column) const
    {
        return QString::fromUtf8(PQgetvalue(m_result, row, column));
    }
    qint64 number(int row, int column) const
    {
        return QByteArray(PQgetvalue(m_result, row, column)).toLongLong();
    }
    QDateTime time(int row, int column) const
    {
        // timestamptz arrives as ISO text with the offset (DateStyle ISO).
        if (isNull(row, column))
            return {};
        // For example "2024-05-01 10:00:00+00" becomes "2024-05-01T10:00:00+00:00". An offset such
        // as "+05:30" has a colon at the tested place and stays as it is.
        QString t = text(row, column).replace(u' ', u'T');
        // "+01" is not ISO 8601 enough for Qt: "+01:00".
        if (t.size() > 3 && (t[t.size() - 3] == u'+' || t[t.size() - 3] == u'-'))
            t += QStringLiteral(":00");
        QDateTime parsed = QDateTime::fromString(t, Qt::ISODateWithMs);
        return parsed.isValid() ? parsed.toLocalTime() : parsed;
    }
    // Three answers: libpq sends "t" or "f" as text, and NULL comes back as no value instead of
    // false.
    std::optional<bool> flag(int row, int column) const
    {
        if (isNull(row, column))
            return std::nullopt;
        return PQgetvalue(m_result, row, column)[0] == 't';
    }

private:
    PGresult *m_result = nullptr;
    bool m_ok = false;
};

QByteArray day(const QDate &d)
{
    return d.toString(Qt::ISODate).toUtf8();
}

// Without an offset on purpose: the text is cast to a plain timestamp in SQL, and the wall-clock
// hour must reach the roll-ups unshifted.
QByteArray wall(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8();
}

// The way back from wall(): Qt takes ISO text without an offset as local time, so the hour stays
// the one in the table.
QDateTime wallTime(const QString &text)
{
    return QDateTime::fromString(QString(text).replace(u' ', u'T'), Qt::ISODate);
}

// On success the caller owns *conn and must finish it. On failure it is finished here and set to
// null, so the destructor's null checks hold. `error` must not be null, unlike in Rows.
bool connectTo(PGconn **conn, const QString &connection, QString *error)
{
    *conn = PQconnectdb(connection.toUtf8().constData());
    if (PQstatus(*conn) == CONNECTION_OK) {
        // By default libpq prints the server's notices to stderr; the empty function drops them.
        PQsetNoticeProcessor(
            *conn, [](void *, const char *) {}, nullptr);
        // Rows::time can parse only the ISO style. Both settings belong to the server session and
        // not to the PGconn, so reconnectIfLost has to send them again.
        PGresult *r = PQexec(*conn, "SET DateStyle = ISO; SET TimeZone = 'UTC'");
        PQclear(r);
        return true;
    }
    *error = QString::fromUtf8(PQerrorMessage(*conn)).trimmed();
    PQfinish(*conn);
    *conn = nullptr;
    return false;
}

// counterAt reads these columns by position: a column added or moved here must change there too.
// They need kCounterJoins, which supplies lr and t and takes the day as $1. Both joins are LEFT,
// so a counter with no records or no roll-up for that day still gives its row.
const char kCounterColumns[] =
    "c.id, c.site, c.location, c.online, c.link_up, lr.time, lr.total, "
    "coalesce(t.persons, 0), c.retired_at, coalesce(c.last_state::text, ''), "
    "(SELECT count(*) FROM alarms a WHERE a.counter = c.id AND a.cleared_at IS NULL)";
// The newest record per counter: one index probe per partition (primary key).
const char kCounterJoins[] =
    " LEFT JOIN LATERAL (SELECT r.time, r.total FROM records r WHERE r.counter = c.id "
    "ORDER BY r.time DESC LIMIT 1) lr ON true"
    " LEFT JOIN daily_rollup t ON t.counter = c.id AND t.day = $1::date";

CounterSummary counterAt(const Rows &rows, int i)
{
    CounterSummary c;
    c.id = rows.text(i, 0);
    c.site = rows.text(i, 1);
    c.location = rows.text(i, 2);
    c.online = rows.flag(i, 3);
    c.linkUp = rows.flag(i, 4);
    c.lastRecord = rows.time(i, 5);
    c.lastTotal = rows.number(i, 6);
    c.today = rows.number(i, 7);
    c.retiredAt = rows.time(i, 8);
    c.lastState = rows.text(i, 9);
    c.openAlarms = int(rows.number(i, 10));
    return c;
}

// Needs the aliases a for alarms and c for counters in the query. alarmsOf reads the columns by
// position, straight into AlarmRow in the order of its fields, so the three have to change
// together.
const char kAlarmColumns[] = "a.id, a.counter, c.site, a.kind, a.text, a.raised_at, a.cleared_at, "
                             "a.acknowledged_at, coalesce(a.acknowledged_by, '')";

QList<AlarmRow> alarmsOf(const Rows &rows)
{
    QList<AlarmRow> list;
    for (int i = 0; i < rows.size(); ++i) {
        list.append({rows.number(i, 0), rows.text(i, 1), rows.text(i, 2), rows.text(i, 3),
                     rows.text(i, 4), rows.time(i, 5), rows.time(i, 6), rows.time(i, 7),
                     rows.text(i, 8)});
    }
    return list;
}

} // namespace

Store::Store(QString connection, QObject *parent)
    : QObject(parent), m_connection(std::move(connection))
{
}

Store::~Store()
{
    // The notifier watches the listening connection's socket, so it goes before PQfinish closes
    // that socket.
    m_notifier.reset();
    if (m_conn)
        PQfinish(m_conn);
    if (m_listen)
        PQfinish(m_listen);
}

bool Store::isOpen() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

bool Store::open(QString *error)
{
    if (!connectTo(&m_conn, m_connection, error) || !connectTo(&m_listen, m_connection, error))
        return false;
    // The same schema as the collector's, made or brought up to date by
    // whichever starts first (under the same lock).
    if (!collect::migrateSchema(m_conn, error))
        return false;
    // LISTEN holds for this connection only, which is why the notifier below watches the socket of
    // m_listen and not that of m_conn.
    Rows listen(m_listen, "LISTEN talvik90_changes", {}, error);
    if (!listen.ok())
        return false;
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_listen), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this,
                     &Store::readNotifications);
    return true;
}

void Store::readNotifications()
{
    if (!PQconsumeInput(m_listen)) {
        // The server went away: try again quietly, the pages still load when it is back.
        m_notifier.reset();
        // The reset closes the old socket and opens another, so the old notifier had to go first
        // and a new one is made for the new socket. LISTEN ended with the old server session and
        // is sent again.
        PQreset(m_listen);
        if (PQstatus(m_listen) == CONNECTION_OK) {
            PQclear(PQexec(m_listen, "LISTEN talvik90_changes"));
            m_notifier =
                std::make_unique<QSocketNotifier>(PQsocket(m_listen), QSocketNotifier::Read);
            QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this,
                             &Store::readNotifications);
        }
        return;
    }
    // One read can bring several notifications. Those already in libpq's buffer would not make the
    // socket readable again, so the loop empties it.
    while (PGnotify *n = PQnotifies(m_listen)) {
        // The text is copied first because n->extra belongs to the memory that PQfreemem releases.
        const QString what = QString::fromUtf8(n->extra);
        PQfreemem(n);
        emit changed(what);
    }
}

void Store::reconnectIfLost()
{
    // A failed query leaves the connection marked bad: the next page tries again.
    if (m_conn && PQstatus(m_conn) != CONNECTION_OK) {
        // PQreset keeps the same PGconn and connection string but starts a new server session,
        // which has lost the date style and time zone.
        PQreset(m_conn);
        if (PQstatus(m_conn) == CONNECTION_OK)
            PQclear(PQexec(m_conn, "SET DateStyle = ISO; SET TimeZone = 'UTC'"));
    }
}

// One statement for all sites that have a counter in use. $1 is today and $2 the start of the
// current hour. The c part leaves retired counters out of everything that follows, and the final
// select starts from s with LEFT joins, so a site without counts or alarms still shows, with
// zeros. The week part splits the same day a week ago into the hours before the current one and
// that hour itself.
QList<SiteSummary> Store::sites(const QDateTime &now, QString *error)
{
    const QDateTime hour(now.date(), QTime(now.time().hour(), 0));
    const char *sql = R"sql(
WITH c AS (SELECT id, site, online FROM counters WHERE retired_at IS NULL),
today AS (SELECT c.site, sum(d.persons) AS p FROM daily_rollup d JOIN c ON c.id = d.counter
          WHERE d.day = $1::date GROUP BY 1),
hours AS (SELECT site, string_agg(hr || ':' || p, ',') AS curve
          FROM (SELECT c.site, extract(hour FROM h.hour)::int AS hr, sum(h.persons) AS p
                FROM hourly_rollup h JOIN c ON c.id = h.counter
                WHERE h.hour >= $1::date AND h.hour < $1::date + 1 GROUP BY 1, 2) per_hour
          GROUP BY 1),
week AS (SELECT c.site,
                sum(h.persons) FILTER (WHERE h.hour < $2::timestamp - interval '7 days') AS full_hours,
                sum(h.persons) FILTER (WHERE h.hour = $2::timestamp - interval '7 days') AS part
         FROM hourly_rollup h JOIN c ON c.id = h.counter
         WHERE h.hour >= $1::date - 7 AND h.hour <= $2::timestamp - interval '7 days' GROUP BY 1),
al AS (SELECT c.site, count(*) AS n FROM alarms a JOIN c ON c.id = a.counter
       WHERE a.cleared_at IS NULL GROUP BY 1),
s AS (SELECT site, count(*) AS counters, count(*) FILTER (WHERE online) AS online FROM c GROUP BY 1)
SELECT s.site, s.counters, s.online, coalesce(today.p, 0), coalesce(week.full_hours, 0),
       coalesce(week.part, 0), coalesce(al.n, 0), coalesce(hours.curve, '')
FROM s LEFT JOIN today USING (site) LEFT JOIN week USING (site) LEFT JOIN al USING (site)
       LEFT JOIN hours USING (site)
ORDER BY s.site)sql";
    Rows rows(m_conn, sql, {day(now.date()), wall(hour)}, error);
    QList<SiteSummary> list;
    // The hour in progress a week ago counts in proportion to the minutes gone today.
    const double part = (now.time().minute() * 60 + now.time().second()) / 3600.0;
    for (int i = 0; i < rows.size(); ++i) {
        SiteSummary s;
        s.site = rows.text(i, 0);
        s.counters = int(rows.number(i, 1));
        s.online = int(rows.number(i, 2));
        s.today = rows.number(i, 3);
        // At 14:15:00 part is 900 / 3600 = 0.25. With 400 persons in the full hours up to 14:00
        // and 80 in the hour from 14:00, weekAgo is 400 + 20 = 420.
        s.weekAgo = rows.number(i, 4) + qRound64(rows.number(i, 5) * part);
        s.openAlarms = int(rows.number(i, 6));
        s.hours = QList<qint64>(24, 0);
        // The curve is a list of hour:persons pairs in no set order, such as "9:30,8:12". Hours
        // without a pair keep their 0.
        for (const QString &pair : rows.text(i, 7).split(u',', Qt::SkipEmptyParts)) {
            const int h = pair.section(u':', 0, 0).toInt();
            if (h >= 0 && h < 24)
                s.hours[h] = pair.section(u':', 1).toLongLong();
        }
        s.thisHour = s.hours[now.time().hour()];
        list.append(s);
    }
    return list;
}

QList<CounterSummary> Store::counters(const QString &site, const QDate &today, QString *error)
{
    // The day is $1 because kCounterJoins uses it, so the site has to be $2.
    const QByteArray sql = QByteArray("SELECT ") + kCounterColumns + " FROM counters c" +
                           kCounterJoins +
                           " WHERE c.site = $2 AND c.retired_at IS NULL ORDER BY c.id";
    Rows rows(m_conn, sql.constData(), {day(today), site.toUtf8()}, error);
    QList<CounterSummary> list;
    for (int i = 0; i < rows.size(); ++i)
        list.append(counterAt(rows, i));
    return list;
}

// Finds retired counters too, unlike counters(). No value means either an unknown id or a failed
// query; only the latter writes `error`.
std::optional<CounterSummary> Store::counter(const QString &id, const QDate &today, QString *error)
{
    const QByteArray sql = QByteArray("SELECT ") + kCounterColumns + " FROM counters c" +
                           kCounterJoins + " WHERE c.id = $2";
    Rows rows(m_conn, sql.constData(), {day(today), id.toUtf8()}, error);
    if (rows.size() != 1)
        return std::nullopt;
    return counterAt(rows, 0);
}

// Fills a table with one row per hour or day and one column per counter, then the earlier span's
// totals per row and the busiest hour and day. The lists get their full size before the counts are
// read, so a missing roll-up row means 0. Date ranges include their first day and exclude their
// end.
SpanCounts Store::siteCounts(const QString &site, Span span, const QDate &d, QString *error)
{
    SpanCounts out;
    out.span = span;
    int buckets = 0;
    switch (span) {
    case Span::Day:
        out.first = d;
        out.earlierFirst = d.addDays(-7);
        buckets = 24;
        break;
    case Span::Week:
        // dayOfWeek() is 1 for Monday. Wednesday 8 May 2024 gives 1 - 3 = -2 days, so the week
        // starts on Monday 6 May.
        out.first = d.addDays(1 - d.dayOfWeek());
        out.earlierFirst = out.first.addDays(-7);
        buckets = 7;
        break;
    case Span::Month:
        out.first = QDate(d.year(), d.month(), 1);
        out.earlierFirst = out.first.addMonths(-1);
        buckets = out.first.daysInMonth();
        break;
    }
    const QDate end = span == Span::Day    ? out.first.addDays(1)
                      : span == Span::Week ? out.first.addDays(7)
                                           : out.first.addMonths(1);
    // The earlier month runs up to the start of this one, whatever its length. Seen from March, a
    // February of 28 days leaves the last three rows at 0; seen from that February, the days 29 to
    // 31 of January have no row and are dropped by the range check below.
    const QDate earlierEnd =
        span == Span::Month ? out.first : out.earlierFirst.addDays(out.first.daysTo(end));
    for (int i = 0; i < buckets; ++i) {
        out.rows.append(span == Span::Day ? QDateTime(out.first, QTime(i, 0))
                                          : QDateTime(out.first.addDays(i), QTime(0, 0)));
    }
    Rows names(m_conn, "SELECT id FROM counters WHERE site = $1 AND retired_at IS NULL ORDER BY id",
               {site.toUtf8()}, error);
    for (int i = 0; i < names.size(); ++i)
        out.counters.append(names.text(i, 0));
    // Indexed by row first and then by counter, in the order of out.counters.
    out.values = QList<QList<qint64>>(buckets, QList<qint64>(out.counters.size(), 0));
    out.earlier = QList<qint64>(buckets, 0);
    // Without the names there is nothing to ask for: the caller gets the rows of the span with no
    // counter columns.
    if (!names.ok())
        return out;
    // The site's counters as an array: the roll-ups are read by their
    // primary key (counter, hour or day), never by a range over all counters.
    QByteArray ids = "{";
    for (const QString &id : std::as_const(out.counters)) {
        QByteArray quoted = id.toUtf8();
        // Backslashes first: the other way round, those added before the quotes would be doubled.
        // The ids a and b"c give {"a","b\"c"}; with no counters the result is {}, which matches no
        // row.
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        ids += (ids.size() > 1 ? ",\"" : "\"") + quoted + '"';
    }
    ids += '}';
    const bool hourly = span == Span::Day;
    // Both statements return counter, time and persons in the same places, so one loop reads
    // either of them.
    const char *now = hourly ? "SELECT counter, hour, persons FROM hourly_rollup WHERE counter = "
                               "ANY($1::text[]) AND hour >= $2::date AND hour < $3::date"
                             : "SELECT counter, day, persons FROM daily_rollup WHERE counter = "
                               "ANY($1::text[]) AND day >= $2::date AND day < $3::date";
    Rows current(m_conn, now, {ids, day(out.first), day(end)}, error);
    for (int i = 0; i < current.size(); ++i) {
        const int column = int(out.counters.indexOf(current.text(i, 0)));
        const QDateTime at =
            hourly ? wallTime(current.text(i, 1))
                   : QDateTime(QDate::fromString(current.text(i, 1), Qt::ISODate), QTime(0, 0));
        // The hour itself, or the days since the first: in a week from 6 May, 8 May is row 2.
        const int row = hourly ? at.time().hour() : int(out.first.daysTo(at.date()));
        if (column >= 0 && row >= 0 && row < buckets)
            out.values[row][column] += current.number(i, 2);
    }
    // The database works out the row number here: the hour of the day, or the days since the
    // earlier span's first day. The third day of this month thus stands beside the third day of
    // the last one.
    const char *before =
        hourly ? "SELECT extract(hour FROM hour)::int, sum(persons) FROM hourly_rollup WHERE "
                 "counter = ANY($1::text[]) AND hour >= $2::date AND hour < $3::date GROUP BY 1"
               : "SELECT day - $2::date, sum(persons) FROM daily_rollup WHERE counter = "
                 "ANY($1::text[]) AND day >= $2::date AND day < $3::date GROUP BY 1";
    Rows earlier(m_conn, before, {ids, day(out.earlierFirst), day(earlierEnd)}, error);
    for (int i = 0; i < earlier.size(); ++i) {
        const int row = int(earlier.number(i, 0));
        if (row >= 0 && row < buckets)
            out.earlier[row] = earlier.number(i, 1);
    }
    // Busiest hour within the span; busiest day within it, or within the
    // week of a single day.
    const QDate dayFrom = span == Span::Day ? d.addDays(1 - d.dayOfWeek()) : out.first;
    const QDate dayTo = span == Span::Day ? dayFrom.addDays(7) : end;
    // HAVING drops hours without persons, so an empty span returns no row and busiestHour is left
    // unset. On a tie the second sort key picks the earliest hour. The query for the day below
    // works the same way.
    Rows hour(m_conn,
              "SELECT hour, sum(persons) FROM hourly_rollup WHERE counter = ANY($1::text[]) AND "
              "hour >= $2::date AND hour < $3::date GROUP BY 1 HAVING sum(persons) > 0 ORDER BY "
              "2 DESC, 1 LIMIT 1",
              {ids, day(out.first), day(end)}, error);
    if (hour.size() == 1) {
        out.busiestHour = wallTime(hour.text(0, 0));
        out.busiestHourPersons = hour.number(0, 1);
    }
    Rows busyDay(m_conn,
                 "SELECT day, sum(persons) FROM daily_rollup WHERE counter = ANY($1::text[]) AND "
                 "day >= $2::date AND day < $3::date GROUP BY 1 HAVING sum(persons) > 0 ORDER BY "
                 "2 DESC, 1 LIMIT 1",
                 {ids, day(dayFrom), day(dayTo)}, error);
    if (busyDay.size() == 1) {
        out.busiestDay = QDate::fromString(busyDay.text(0, 0), Qt::ISODate);
        out.busiestDayPersons = busyDay.number(0, 1);
    }
    return out;
}

// Starts from 24 zeros, so an hour without a roll-up and a failed query both read as 0; `error`
// tells them apart.
QList<qint64> Store::counterHours(const QString &id, const QDate &d, QString *error)
{
    QList<qint64> hours(24, 0);
    Rows rows(m_conn,
              "SELECT extract(hour FROM hour)::int, persons FROM hourly_rollup WHERE counter = $1 "
              "AND hour >= $2::date AND hour < $2::date + 1",
              {id.toUtf8(), day(d)}, error);
    for (int i = 0; i < rows.size(); ++i) {
        const int h = int(rows.number(i, 0));
        if (h >= 0 && h < 24)
            hours[h] += rows.number(i, 1);
    }
    return hours;
}

// Newest first, so the limit cuts off the oldest. The limit is bound as text like the other
// parameters, and the server takes its type from its place in the statement.
QList<EventRow> Store::events(const QString &counter, int limit, QString *error)
{
    Rows rows(m_conn,
              "SELECT time, kind, text FROM events WHERE counter = $1 ORDER BY time DESC LIMIT $2",
              {counter.toUtf8(), QByteArray::number(limit)}, error);
    QList<EventRow> list;
    for (int i = 0; i < rows.size(); ++i)
        list.append({rows.time(i, 0), rows.text(i, 1), rows.text(i, 2)});
    return list;
}

// Alarms of retired counters are left out here and in recentAlarms, but not in counterAlarms.
QList<AlarmRow> Store::openAlarms(QString *error)
{
    const QByteArray sql = QByteArray("SELECT ") + kAlarmColumns +
                           " FROM alarms a JOIN counters c ON c.id = a.counter WHERE a.cleared_at "
                           "IS NULL AND c.retired_at IS NULL ORDER BY a.raised_at DESC";
    Rows rows(m_conn, sql.constData(), {}, error);
    return alarmsOf(rows);
}

// Cleared alarms only, and the days count from when an alarm was raised: one raised ten days ago
// and cleared today is not among the last seven days. The list stops at the 200 newest.
QList<AlarmRow> Store::recentAlarms(int days, QString *error)
{
    const QByteArray sql = QByteArray("SELECT ") + kAlarmColumns +
                           " FROM alarms a JOIN counters c ON c.id = a.counter WHERE a.cleared_at "
                           "IS NOT NULL AND a.raised_at > now() - $1::int * interval '1 day' AND "
                           "c.retired_at IS NULL ORDER BY a.raised_at DESC LIMIT 200";
    Rows rows(m_conn, sql.constData(), {QByteArray::number(days)}, error);
    return alarmsOf(rows);
}

// Open and cleared alarms together, for a single counter.
QList<AlarmRow> Store::counterAlarms(const QString &counter, int limit, QString *error)
{
    const QByteArray sql = QByteArray("SELECT ") + kAlarmColumns +
                           " FROM alarms a JOIN counters c ON c.id = a.counter WHERE a.counter = "
                           "$1 ORDER BY a.raised_at DESC LIMIT $2";
    Rows rows(m_conn, sql.constData(), {counter.toUtf8(), QByteArray::number(limit)}, error);
    return alarmsOf(rows);
}

// The update and the notification are one statement, so listeners hear of it only once the change
// is committed. An alarm already acknowledged keeps its first name and time. count(*) gives one
// row even when nothing was updated, so the notification still goes out and the result is true: it
// says that the statement ran, not that an alarm changed.
bool Store::acknowledge(qint64 alarm, const QString &user, QString *error)
{
    Rows rows(m_conn,
              "WITH a AS (UPDATE alarms SET acknowledged_at = now(), acknowledged_by = $2 WHERE "
              "id = $1 AND acknowledged_at IS NULL RETURNING id) SELECT count(*), "
              "pg_notify('talvik90_changes', 'alarms') FROM a",
              {QByteArray::number(alarm), user.toUtf8()}, error);
    return rows.ok();
}

// PostgreSQL runs the updates in the WITH part even though the SELECT never reads them, and they
// commit together with the notification. Retiring keeps an earlier retirement time and clears the
// counter's open alarms; bringing the counter back resets only retired_at, so those alarms stay
// cleared. An unknown id changes nothing and still returns true.
bool Store::retire(const QString &counter, bool retired, QString *error)
{
    Rows rows(m_conn,
              retired ? "WITH c AS (UPDATE counters SET retired_at = now() WHERE id = $1 AND "
                        "retired_at IS NULL), a AS (UPDATE alarms SET cleared_at = now() WHERE "
                        "counter = $1 AND cleared_at IS NULL) SELECT pg_notify('talvik90_changes', "
                        "'counters')"
                      : "WITH c AS (UPDATE counters SET retired_at = NULL WHERE id = $1) SELECT "
                        "pg_notify('talvik90_changes', 'counters')",
              {counter.toUtf8()}, error);
    return rows.ok();
}

// Also the way to change a password or role: a name that exists gets the new values in place of
// the old. `hash` is stored as given, so it has to be hashed before the call.
bool Store::addUser(const QString &name, const QByteArray &hash, const QString &role,
                    QString *error)
{
    Rows rows(m_conn,
              "INSERT INTO dashboard_users (name, hash, role) VALUES ($1, $2, $3) ON CONFLICT "
              "(name) DO UPDATE SET hash = EXCLUDED.hash, role = EXCLUDED.role",
              {name.toUtf8(), hash, role.toUtf8()}, error);
    return rows.ok();
}

// The hash and the role's name, both as stored; nothing is checked here. No value means an unknown
// name or a failed query, and `error` is written only for the latter.
std::optional<std::pair<QByteArray, QString>> Store::user(const QString &name, QString *error)
{
    Rows rows(m_conn, "SELECT hash, role FROM dashboard_users WHERE name = $1", {name.toUtf8()},
              error);
    if (rows.size() != 1)
        return std::nullopt;
    return std::make_pair(rows.text(0, 0).toUtf8(), rows.text(0, 1));
}

} // namespace dashboard
