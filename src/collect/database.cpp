/*
 * Writes batches of counter messages to PostgreSQL over one libpq connection, each batch in one
 * transaction. open() has to succeed first: it sets up the staging table and the prepared
 * statement that write() depends on. write() copies the records into staging, makes sure their
 * counters and months exist, moves the rows into records and the roll-ups, then applies the other
 * messages. What was ensured is remembered per connection and trusted only after COMMIT. Alarms
 * and the lists of counters go through single statements outside the batches.
 */
#include "collect/database.h"

#include "collect/schema.h"

#include <libpq-fe.h>

#include <algorithm>
#include <vector>

namespace collect
{

namespace
{

// Parameter values kept alive for one statement.
class Params
{
public:
    // Text is never NULL: a null QString is the empty text.
    void add(const QString &v) { m_values.push_back(v.isNull() ? QByteArray("") : v.toUtf8()); }
    // Unlike the QString overload, a null array stays null here and is sent as SQL NULL.
    void add(const QByteArray &v) { m_values.push_back(v); }
    void add(qint64 v) { m_values.push_back(QByteArray::number(v)); }
    void addNull() { m_values.push_back(QByteArray()); }
    // An unset value becomes SQL NULL, which lets the COALESCE in writeOther() keep the stored
    // link_up.
    void add(std::optional<bool> v)
    {
        if (v)
            m_values.push_back(*v ? "true" : "false");
        else
            addNull();
    }
    int count() const { return int(m_values.size()); }
    // The pointers lead into m_values, so they hold while this object lives and nothing more is
    // added. QByteArray ends its data with a NUL, which text parameters sent without lengths need.
    std::vector<const char *> pointers() const
    {
        std::vector<const char *> p;
        p.reserve(m_values.size());
        for (const QByteArray &v : m_values)
            p.push_back(v.isNull() ? nullptr : v.constData());
        return p;
    }

private:
    std::vector<QByteArray> m_values;
};

// Takes a single statement, as PQexecParams() accepts no more. On success with `result` given, the
// caller owns the PGresult and must PQclear() it; otherwise it is cleared here and *result stays
// untouched.
bool exec(PGconn *conn, const QByteArray &sql, const Params &params, QString *error,
          PGresult **result = nullptr)
{
    const auto values = params.pointers();
    // No parameter types are passed, so the server infers them or follows casts such as
    // $3::boolean. The last 0 asks for text results, which the readers below parse.
    PGresult *r = PQexecParams(conn, sql.constData(), params.count(), nullptr, values.data(),
                               nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok && error)
        *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    if (ok && result)
        *result = r;
    else
        PQclear(r);
    return ok;
}

bool exec(PGconn *conn, const char *sql, QString *error)
{
    return exec(conn, sql, Params(), error);
}

// "($1,$2,$3),($4,$5,$6)" for `rows` rows of `columns` values.
QByteArray placeholders(int rows, int columns, const QList<QByteArray> &casts = {})
{
    QByteArray text;
    int n = 0;
    for (int r = 0; r < rows; ++r) {
        text += r ? ",(" : "(";
        for (int c = 0; c < columns; ++c) {
            // n runs on across the rows because the parameters are one flat list.
            text += (c ? ",$" : "$") + QByteArray::number(++n);
            if (c < casts.size())
                text += casts[c];
        }
        text += ')';
    }
    return text;
}

// With the UTC offset also for a local time, so the server's time zone does not matter.
QByteArray isoTime(const QDateTime &t)
{
    // The instant stays the same and the offset is written out: noon in a zone two hours ahead
    // becomes 12:00:00.000+02:00.
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs).toUtf8();
}

constexpr int kRowsPerStatement = 1000; // 3 values a row, far below libpq's 65535
// prepareStaging() prepares the statement under this name and insertRecords() runs it; it lasts as
// long as the session.
constexpr char kInsertStaged[] = "insert_staged";

} // namespace

// Nothing is connected here; that waits for open().
Database::Database(QString connection, SiteRule siteOf)
    : m_connection(std::move(connection)), m_siteOf(std::move(siteOf))
{
}

Database::~Database()
{
    close();
}

// The caches go with the connection, so a new one ensures its counters and months afresh. The
// invalid read time makes retiredCounters() query again after a reconnect; until then it returns
// an empty set. A second call finds m_conn null and has nothing to finish.
void Database::close()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_knownCounters.clear();
    m_knownMonths.clear();
    m_retired.clear();
    m_retiredReadAt = QDateTime();
}

// PQstatus() asks nothing of the server: a lost connection shows here only after a libpq call has
// run into it.
bool Database::isOpen() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

// Drops an earlier connection first, so it also serves to reconnect. Blocks until the server
// answers or the attempt fails. On false nothing stays open and the reason is in *error, which
// must not be null.
bool Database::open(QString *error)
{
    close();
    m_conn = PQconnectdb(m_connection.toUtf8().constData());
    // A failed attempt still leaves an object that holds the message and must be freed, so the
    // text is copied before close().
    if (PQstatus(m_conn) != CONNECTION_OK) {
        *error = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        close();
        return false;
    }
    // Notices ("relation already exists, skipping") are not the journal's business.
    PQsetNoticeProcessor(
        m_conn, [](void *, const char *) {}, nullptr);
    // A record is acknowledged to the broker after its COMMIT: the COMMIT
    // must be on disk by then, whatever the server's default.
    if (!exec(m_conn, "SET synchronous_commit = on", error) || !migrateSchema(m_conn, error) ||
        !createMonthsAhead(error) || !prepareStaging(error)) {
        close();
        return false;
    }
    return true;
}

// These months are not entered in m_knownMonths, so the first record of each still calls the
// function once on this connection.
bool Database::createMonthsAhead(QString *error)
{
    // This month and the next get their partitions before any record needs
    // them, outside the batches; a record of another month makes its own.
    return exec(m_conn,
                "SELECT talvik90_record_month(now()), "
                "talvik90_record_month(now() + interval '1 month')",
                error);
}

// Must come before writeOther(), whose UPDATEs change nothing when the counter has no row.
bool Database::ensureCounters(const Batch &batch, QString *error)
{
    // Only counters new to this connection, or whose last location in the
    // batch differs from the committed one, are written.
    QHash<QString, QString> last;
    for (const Record &r : batch.records) {
        // The lookup creates an empty entry, so a counter without a location is listed too.
        // Locations "Hall" and then "" leave "Hall".
        QString &location = last[r.counter];
        if (!r.location.isEmpty())
            location = r.location;
    }
    QHash<QString, QString> wanted;
    for (auto it = last.constBegin(); it != last.constEnd(); ++it) {
        const auto known = m_knownCounters.constFind(it.key());
        // An empty location is no change: with "Hall" committed, "" writes nothing and "Gate"
        // writes a row.
        if (known == m_knownCounters.constEnd() || (!it->isEmpty() && *known != *it))
            wanted.insert(it.key(), *it);
    }
    for (const auto &item : batch.others) {
        const QString id = std::visit([](const auto &m) { return m.counter; }, item);
        // These messages bring no location, so a new counter gets an empty one, which the upsert
        // below does not let replace a stored one.
        if (!m_knownCounters.contains(id) && !wanted.contains(id))
            wanted.insert(id, QString());
    }
    auto it = wanted.constBegin();
    // 2500 counters take three statements, of 1000, 1000 and 500 rows. The hash holds each id
    // once, which matters because ON CONFLICT DO UPDATE fails when one statement meets the same
    // row twice.
    while (it != wanted.constEnd()) {
        Params params;
        int rows = 0;
        for (; it != wanted.constEnd() && rows < kRowsPerStatement; ++it, ++rows) {
            params.add(it.key());
            params.add(m_siteOf(it.key()));
            params.add(it.value());
        }
        const QByteArray sql = "INSERT INTO counters (id, site, location) VALUES " +
                               placeholders(rows, 3) +
                               " ON CONFLICT (id) DO UPDATE SET site = EXCLUDED.site, location = "
                               "CASE WHEN EXCLUDED.location <> '' THEN EXCLUDED.location "
                               "ELSE counters.location END";
        if (!exec(m_conn, sql, params, error))
            return false;
    }
    return true;
}

// Runs inside the batch's transaction, so the months are held in m_newMonths until write() has
// committed. Entering them in m_knownMonths here would make later batches skip a month whose
// creation was rolled back.
bool Database::ensureMonths(const QList<Record> &records, QString *error)
{
    for (const Record &r : records) {
        // The month is taken in UTC: a record of 1 March 00:30 at +02:00 counts as February.
        const QDate d = r.time.toUTC().date();
        // One number per month across the years: December 2023 is 2023 * 12 + 11 = 24287 and
        // January 2024 is 24288.
        const int month = d.year() * 12 + d.month() - 1;
        if (m_knownMonths.contains(month) || m_newMonths.contains(month))
            continue;
        Params params;
        params.add(isoTime(r.time));
        if (!exec(m_conn, "SELECT talvik90_record_month($1::timestamptz)", params, error))
            return false;
        m_newMonths.insert(month);
    }
    return true;
}

namespace
{

// PostgreSQL's binary COPY format: big-endian integers, times as
// microseconds since 2000-01-01 (UTC for timestamptz, the wall clock for
// timestamp). No text is parsed on either side.
class CopyRows
{
public:
    CopyRows()
    {
        // sizeof also counts the NUL the compiler adds; less that one, the signature is 11 bytes,
        // including its own final \0.
        static const char header[] = "PGCOPY\n\377\r\n\0";
        m_data.append(header, sizeof header - 1);
        int32(0); // flags
        int32(0); // header extension
    }
    // Binary COPY converts nothing, so the fields must match the columns of incoming in number,
    // order and type.
    void row(const Record &r)
    {
        constexpr qint64 k2000 = 946684800000LL; // ms from 1970 to 2000, UTC
        const qint64 utcMs = r.time.toMSecsSinceEpoch();
        int16(6);
        text(r.counter.toUtf8());
        int64Field((utcMs - k2000) * 1000);
        // The offset is in seconds, hence the first * 1000. For 2000-01-01 01:00 at +01:00 the UTC
        // field above is 0 and this one is 3600000 ms * 1000 = 3600000000, which reads as 01:00.
        int64Field((utcMs + qint64(r.time.offsetFromUtc()) * 1000 - k2000) * 1000);
        int64Field(r.total);
        int64Field(r.increment);
        text(r.errors.toUtf8());
    }
    // To be called once, after the last row. The reference is good only while this object lives.
    const QByteArray &finish()
    {
        // A -1 where the next row's field count would stand ends the data.
        int16(-1);
        return m_data;
    }

private:
    void int16(qint16 v)
    {
        const char b[2] = {char(quint16(v) >> 8), char(v)};
        m_data.append(b, 2);
    }
    void int32(qint32 v)
    {
        const quint32 u = quint32(v);
        const char b[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
        m_data.append(b, 4);
    }
    // A field is its length in bytes, then the value with the highest byte first: i = 0 shifts by
    // 56, i = 7 by 0.
    void int64Field(qint64 v)
    {
        int32(8);
        const quint64 u = quint64(v);
        char b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = char(u >> (56 - 8 * i));
        m_data.append(b, 8);
    }
    // The length counts UTF-8 bytes, not characters. An empty text has length 0 and so stays
    // distinct from NULL, which the format writes as -1.
    void text(const QByteArray &utf8)
    {
        int32(qint32(utf8.size()));
        m_data.append(utf8);
    }
    QByteArray m_data;
};

// A transaction begun and the rows into the session's staging table, in one
// COPY: one round trip for both.
bool beginCopyIn(PGconn *conn, const QByteArray &rows, QString *error)
{
    // PQexec() is used because it takes several commands in one string. It stops at the COPY, so
    // PGRES_COPY_IN also tells that BEGIN went through.
    PGresult *r = PQexec(conn, "BEGIN; COPY incoming FROM STDIN (FORMAT binary)");
    const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
    if (!copying && error)
        *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    // The transaction may be open already; write() rolls it back.
    if (!copying)
        return false;
    if (PQputCopyData(conn, rows.constData(), int(rows.size())) != 1 ||
        PQputCopyEnd(conn, nullptr) != 1) {
        if (error)
            *error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        // libpq accepts no new command until the results are read to the end, and write() still
        // has a ROLLBACK to send.
        while ((r = PQgetResult(conn)))
            PQclear(r);
        return false;
    }
    bool ok = true;
    // The server's verdict on the rows arrives here, after all data was sent. The first error is
    // kept, and reading goes on to the null result so that the connection can take the next
    // statement.
    while ((r = PQgetResult(conn))) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            if (ok && error)
                *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            ok = false;
        }
        PQclear(r);
    }
    return ok;
}

} // namespace

bool Database::beginWithRecords(const QList<Record> &records, QString *error)
{
    // Through the session's staging table: COPY has no ON CONFLICT. It is
    // emptied at every COMMIT (and with a rolled back transaction).
    CopyRows rows;
    for (const Record &r : records)
        rows.row(r);
    return beginCopyIn(m_conn, rows.finish(), error);
}

// Adds to *inserted the rows new to the table, not the rows staged: ten staged with four already
// stored add 6. A key repeated within the batch also counts once.
bool Database::insertRecords(qint64 *inserted, QString *error)
{
    // Only the rows really inserted (RETURNING) feed the roll-ups, so a
    // record delivered twice counts once. Roll-up rows are taken in key
    // order, so two collectors of a share group cannot deadlock on them.
    // Listeners are told in the same statement when there are new rows.
    PGresult *r = PQexecPrepared(m_conn, kInsertStaged, 0, nullptr, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (ok)
        *inserted += QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
    else if (error)
        *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    return ok;
}

// The server resolves table names while preparing, so incoming is created before the statement,
// and open() calls this after migrateSchema().
bool Database::prepareStaging(QString *error)
{
    if (!exec(m_conn,
              "CREATE TEMPORARY TABLE incoming (counter text, time timestamptz, local_time "
              "timestamp, total bigint, increment bigint, errors text) ON COMMIT DELETE ROWS",
              error))
        return false;
    // The roll-up INSERTs name no columns, so their SELECT lists must follow the tables' column
    // order. An hour holding 5 persons in 2 records that gets new records of 3 and 1 ends at 9
    // persons in 4. GREATEST keeps last_total from falling when an older record arrives late. The
    // outer count(*) yields one row even when nothing was inserted, so insertRecords() can read
    // its result.
    PGresult *r = PQprepare(
        m_conn, kInsertStaged,
        "WITH ins AS (INSERT INTO records (counter, time, local_time, total, increment, errors) "
        "SELECT counter, time, local_time, total, increment, errors FROM incoming "
        "ON CONFLICT (counter, time) DO NOTHING RETURNING counter, local_time, total, "
        "increment), "
        "h AS (INSERT INTO hourly_rollup AS o SELECT counter, date_trunc('hour', local_time), "
        "sum(increment), count(*), max(total) FROM ins GROUP BY 1, 2 ORDER BY 1, 2 "
        "ON CONFLICT (counter, hour) DO UPDATE SET persons = o.persons + EXCLUDED.persons, "
        "records = o.records + EXCLUDED.records, "
        "last_total = GREATEST(o.last_total, EXCLUDED.last_total)), "
        "d AS (INSERT INTO daily_rollup AS o SELECT counter, local_time::date, "
        "sum(increment), count(*), max(total) FROM ins GROUP BY 1, 2 ORDER BY 1, 2 "
        "ON CONFLICT (counter, day) DO UPDATE SET persons = o.persons + EXCLUDED.persons, "
        "records = o.records + EXCLUDED.records, "
        "last_total = GREATEST(o.last_total, EXCLUDED.last_total)) "
        "SELECT n, CASE WHEN n > 0 THEN pg_notify('talvik90_changes', 'records') END "
        "FROM (SELECT count(*) AS n FROM ins) c",
        0, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok && error)
        *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    return ok;
}

// Called in batch order, so of two states of one counter the later one stays.
bool Database::writeOther(const std::variant<State, Availability, Event> &item, QString *error)
{
    Params params;
    if (const auto *s = std::get_if<State>(&item)) {
        params.add(s->counter);
        params.add(s->json);
        params.add(s->linkUp);
        return exec(m_conn,
                    "UPDATE counters SET last_state = $2::jsonb, link_up = COALESCE($3::boolean, "
                    "link_up), updated_at = now() WHERE id = $1",
                    params, error);
    }
    if (const auto *a = std::get_if<Availability>(&item)) {
        params.add(a->counter);
        // Wrapped on purpose: a bare bool would choose the qint64 overload and be sent as 1 or 0.
        params.add(std::optional<bool>(a->online));
        return exec(m_conn,
                    "UPDATE counters SET online = $2::boolean, updated_at = now() WHERE id = $1",
                    params, error);
    }
    const Event &e = std::get<Event>(item);
    params.add(e.counter);
    params.add(isoTime(e.time));
    params.add(e.kind);
    params.add(e.text);
    // An event that meets a unique key already taken is skipped instead of failing the whole
    // batch.
    return exec(m_conn,
                "INSERT INTO events (counter, time, kind, text) VALUES ($1, $2::timestamptz, $3, "
                "$4) ON CONFLICT DO NOTHING",
                params, error);
}

// Stores the whole batch or nothing; true means that COMMIT succeeded. `error` must not be null,
// as the unconnected case writes to it.
bool Database::write(const Batch &batch, QString *error)
{
    if (!isOpen()) {
        *error = QStringLiteral("not connected");
        return false;
    }
    qint64 inserted = 0;
    m_newMonths.clear();
    // Round trips are few (each waits for the other side's turn on a busy
    // machine): the records' COPY begins the transaction.
    const bool records = !batch.records.isEmpty();
    // The first failure ends the chain. Staging can take the rows before their counters and months
    // exist; insertRecords() moves them on only after both are ensured.
    bool ok = (records ? beginWithRecords(batch.records, error) : exec(m_conn, "BEGIN", error)) &&
              ensureCounters(batch, error) && ensureMonths(batch.records, error) &&
              (!records || insertRecords(&inserted, error));
    // Stops at the first failure: the server refuses further statements in a failed transaction,
    // and their message would replace the real reason.
    for (qsizetype i = 0; ok && i < batch.others.size(); ++i)
        ok = writeOther(batch.others[i], error);
    // Delivered at COMMIT to whoever listens (the dashboard's live pages);
    // new records were announced by their statement.
    if (ok && inserted == 0 && !batch.others.isEmpty())
        ok = exec(m_conn, "NOTIFY talvik90_changes, 'counters'", error);
    ok = ok && exec(m_conn, "COMMIT", error);
    if (!ok) {
        // A lost connection takes its transaction with it, so ROLLBACK is sent only on a live one.
        // Its own error is dropped to keep the first reason in *error.
        if (isOpen())
            exec(m_conn, "ROLLBACK", nullptr);
        // What this connection wrote may be gone with the transaction.
        m_knownCounters.clear();
        // m_knownMonths stays, since it holds committed months only.
        m_newMonths.clear();
        return false;
    }
    m_knownMonths.unite(m_newMonths);
    // Follows the rule of ensureCounters(), the last location that is not empty, so the next batch
    // is compared with what was committed.
    for (const Record &r : batch.records) {
        QString &location = m_knownCounters[r.counter];
        if (!r.location.isEmpty())
            location = r.location;
    }
    for (const auto &item : batch.others) {
        const QString id = std::visit([](const auto &m) { return m.counter; }, item);
        if (!m_knownCounters.contains(id))
            m_knownCounters.insert(id, QString());
    }
    return true;
}

// Gives each message its own transaction, so one that the server rejects does not hold back the
// others. If the second of three records is rejected, the first and third are stored, `refused`
// gains one line and the result is still true. False means the connection is gone; messages before
// that point stay committed, and records among them are skipped if written again.
bool Database::writeEach(const Batch &batch, QStringList *refused, QString *error)
{
    auto one = [&](Batch single, const QString &what) {
        QString reason;
        if (write(single, &reason))
            return true;
        // With the connection still up the failure is put down to the message; without it, going
        // on would list every remaining message as refused.
        if (!isOpen()) {
            *error = reason;
            return false;
        }
        refused->append(what + QStringLiteral(": ") + reason);
        return true;
    };
    for (const Record &r : batch.records) {
        Batch single;
        single.records.append(r);
        if (!one(single,
                 QStringLiteral("record %1 %2").arg(r.counter, r.time.toString(Qt::ISODate))))
            return false;
    }
    for (const auto &item : batch.others) {
        Batch single;
        single.others.append(item);
        if (!one(single, QStringLiteral("message of %1")
                             .arg(std::visit([](const auto &m) { return m.counter; }, item))))
            return false;
    }
    return true;
}

// One statement outside a batch, so it commits by itself. Both directions can be repeated: raising
// leaves an alarm that is already open as it is, and clearing touches only an open one. Listeners
// are notified even when no row changed.
bool Database::writeAlarm(const AlarmChange &change, QString *error)
{
    Params params;
    params.add(change.counter);
    params.add(alarmKindName(change.kind));
    params.add(isoTime(change.time));
    // The order of add() fixes the numbers: $1 to $3 serve both statements, $4 and $5 only this
    // one.
    if (change.raised) {
        params.add(change.text);
        params.add(m_siteOf(change.counter));
        // The counter may be known from its availability alone.
        // Never for a retired counter, even one retired a moment ago.
        return exec(m_conn,
                    "WITH c AS (INSERT INTO counters (id, site) VALUES ($1, $5) ON CONFLICT DO "
                    "NOTHING), a AS (INSERT INTO alarms (counter, kind, raised_at, text) SELECT "
                    "$1, $2, $3::timestamptz, $4 WHERE NOT EXISTS (SELECT 1 FROM counters WHERE "
                    "id = $1 AND retired_at IS NOT NULL) ON CONFLICT (counter, kind) WHERE "
                    "cleared_at IS NULL DO NOTHING) SELECT pg_notify('talvik90_changes', 'alarms')",
                    params, error);
    }
    return exec(m_conn,
                "WITH a AS (UPDATE alarms SET cleared_at = $3::timestamptz WHERE counter = $1 AND "
                "kind = $2 AND cleared_at IS NULL) SELECT pg_notify('talvik90_changes', 'alarms')",
                params, error);
}

// With no connection, or when the query fails, the last set read is returned; a failure leaves the
// read time alone, so the next call tries again. A set read at 12:00:00 serves until 12:00:04 and
// is replaced at 12:00:05. If the clock is set back, the age is negative, and the comparison with
// `now` forces a new read.
QSet<QString> Database::retiredCounters(const QDateTime &now)
{
    // Read again at most every few seconds: retiring is rare, alarms are evaluated every second.
    if (!isOpen() ||
        (m_retiredReadAt.isValid() && m_retiredReadAt.secsTo(now) < 5 && m_retiredReadAt <= now))
        return m_retired;
    PGresult *r = nullptr;
    if (exec(m_conn, "SELECT id FROM counters WHERE retired_at IS NOT NULL", Params(), nullptr,
             &r)) {
        m_retired.clear();
        for (int i = 0; i < PQntuples(r); ++i)
            m_retired.insert(QString::fromUtf8(PQgetvalue(r, i, 0)));
        PQclear(r);
        m_retiredReadAt = now;
    }
    return m_retired;
}

// An empty list can mean no open alarms or a failed query; only the latter sets *error.
QList<Database::OpenAlarm> Database::openAlarms(QString *error)
{
    QList<OpenAlarm> open;
    PGresult *r = nullptr;
    // The two latest records through the key (counter, time): two index reads.
    if (!exec(m_conn,
              "SELECT a.counter, a.kind, extract(epoch FROM l.time)::bigint, "
              "extract(epoch FROM l.time - p.time)::bigint FROM alarms a "
              "LEFT JOIN LATERAL (SELECT time FROM records r WHERE r.counter = a.counter "
              "ORDER BY time DESC LIMIT 1) l ON true "
              "LEFT JOIN LATERAL (SELECT time FROM records r WHERE r.counter = a.counter "
              "ORDER BY time DESC OFFSET 1 LIMIT 1) p ON true "
              "WHERE a.cleared_at IS NULL",
              Params(), error, &r))
        return open;
    for (int i = 0; i < PQntuples(r); ++i) {
        // An alarm of a kind this program does not know is left out here and stays open in the
        // table.
        const auto kind = alarmKindFromName(QString::fromUtf8(PQgetvalue(r, i, 1)));
        if (!kind)
            continue;
        OpenAlarm a{QString::fromUtf8(PQgetvalue(r, i, 0)), *kind, {}, 0};
        // PQgetvalue() returns an empty string for NULL, which would read as 1970, so a counter
        // without records keeps an invalid time.
        if (!PQgetisnull(r, i, 2))
            a.lastRecord = QDateTime::fromSecsSinceEpoch(
                QByteArray(PQgetvalue(r, i, 2)).toLongLong(), Qt::UTC);
        // A single record has no predecessor, so the period stays 0. Clamping comes before the
        // narrowing to int: a gap of three days, 259200 s, becomes 86400.
        if (!PQgetisnull(r, i, 3))
            a.periodS = int(std::clamp(QByteArray(PQgetvalue(r, i, 3)).toLongLong(), 0LL, 86400LL));
        open.append(a);
    }
    PQclear(r);
    return open;
}

// Retired counters are included. As in openAlarms(), an empty list needs *error to tell a failure
// from an empty table.
QStringList Database::counterIds(QString *error)
{
    QStringList ids;
    PGresult *r = nullptr;
    if (!exec(m_conn, "SELECT id FROM counters", Params(), error, &r))
        return ids;
    for (int i = 0; i < PQntuples(r); ++i)
        ids.append(QString::fromUtf8(PQgetvalue(r, i, 0)));
    PQclear(r);
    return ids;
}

} // namespace collect
