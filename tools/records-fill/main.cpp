// talvik90-records-fill CONNINFO COUNTERS SITES DAYS [INGEST]
// Counters "sNNN-cNNNN" in SITES sites, a record every 15 minutes for DAYS
// days up to today, through COPY into a temporary table and the same insert
// as the collector's (roll-ups fed by the rows really inserted), a month per
// transaction. Then INGEST records more (default 100000) through the
// collector's own batches (collect::Database::write, 1000 a batch), and as
// many through a plain insert without roll-ups; prints the rates.

#include "collect/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimeZone>

#include <libpq-fe.h>

#include <cstdio>
#include <vector>

namespace
{

// Accepts both success states, since a SELECT ends with PGRES_TUPLES_OK and other commands with
// PGRES_COMMAND_OK. With several statements in one string, PQexec returns the last result and the
// server stops at the first error, so a failure anywhere gives false. The result belongs to the
// caller of PQexec and is cleared on both paths.
bool run(PGconn *conn, const char *sql)
{
    PGresult *r = PQexec(conn, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "records-fill: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// Counter 7 of 3 sites is "s001-c0007", as 7 % 3 = 1. The modulo and the widths must stay those of
// the SQL in main that fills `counters`, or the records would name counters that do not exist
// there.
QString counterId(int i, int sites)
{
    return QStringLiteral("s%1-c%2").arg(i % sites, 3, 10, QChar(u'0')).arg(i, 4, 10, QChar(u'0'));
}

// Persons in a quarter hour: a day's shape (busy around noon), none at night.
qint64 persons(int counter, const QDateTime &t)
{
    // Hours 7 to 20 count. The shape peaks at 10 for 13 h and falls to 4 at 7 h and 3 at 20 h; the
    // remainder adds 0 to 8. Counter 2 on 5 January at 13:15 gives 30 + (14 + 65 + 15) % 9 = 34.
    // Nothing is random, so a repeated run makes the same figures.
    const int h = t.time().hour();
    if (h < 7 || h > 20)
        return 0;
    const int shape = 10 - std::abs(13 - h);
    return qint64(shape * 3 + (counter * 7 + t.date().dayOfYear() * 13 + t.time().minute()) % 9);
}

// `ins` returns just the rows that were inserted, so a record already present adds nothing to
// either roll-up. `h` and `d` run to completion although the final SELECT reads only `ins`:
// PostgreSQL does so for statements in WITH that change data. SELECT * takes the columns by
// position, so `fill` must keep the column order of `records`.
const char kInsertWithRollups[] =
    "WITH ins AS (INSERT INTO records SELECT * FROM fill ON CONFLICT (counter, time) DO NOTHING "
    "RETURNING counter, local_time, total, increment), "
    "h AS (INSERT INTO hourly_rollup AS o SELECT counter, date_trunc('hour', local_time), "
    "sum(increment), count(*), max(total) FROM ins GROUP BY 1, 2 ORDER BY 1, 2 ON CONFLICT "
    "(counter, hour) DO UPDATE SET persons = o.persons + EXCLUDED.persons, records = o.records + "
    "EXCLUDED.records, last_total = GREATEST(o.last_total, EXCLUDED.last_total)), "
    "d AS (INSERT INTO daily_rollup AS o SELECT counter, local_time::date, sum(increment), "
    "count(*), max(total) FROM ins GROUP BY 1, 2 ORDER BY 1, 2 ON CONFLICT (counter, day) DO "
    "UPDATE SET persons = o.persons + EXCLUDED.persons, records = o.records + EXCLUDED.records, "
    "last_total = GREATEST(o.last_total, EXCLUDED.last_total)) SELECT count(*) FROM ins";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr,
                     "usage: talvik90-records-fill CONNINFO COUNTERS SITES DAYS [INGEST]\n");
        return 2;
    }
    const QString conninfo = args[1];
    // toInt gives 0 for text that is not a number, which the check for counts below 1 then turns
    // away.
    const int counters = args[2].toInt(), sites = args[3].toInt(), days = args[4].toInt();
    const int ingest = args.size() > 5 ? args[5].toInt() : 100000;
    if (counters < 1 || sites < 1 || days < 1) {
        std::fprintf(stderr, "records-fill: counts from 1\n");
        return 2;
    }
    // The callback takes the part before the first dash: "s001-c0007" gives "s001", the same form
    // as the site column filled below.
    collect::Database db(conninfo, [](const QString &id) { return id.section(u'-', 0, 0); });
    QString error;
    if (!db.open(&error)) {
        std::fprintf(stderr, "records-fill: %s\n", qPrintable(error));
        return 1;
    }
    PGconn *conn = db.connection();
    // QString::arg has no escape for a percent sign, so the modulo is written %% and reduced to %
    // once the numbers are in. ON CONFLICT lets the program run again over existing counters.
    const QByteArray makeCounters =
        QStringLiteral("INSERT INTO counters (id, site, location) SELECT 's' || "
                       "lpad((i %% %2)::text, 3, '0') || '-c' || lpad(i::text, 4, '0'), 's' || "
                       "lpad((i %% %2)::text, 3, '0'), 'Wejście ' || i FROM generate_series(0, %1 "
                       "- 1) i ON CONFLICT DO NOTHING")
            .arg(counters)
            .arg(sites)
            .replace(QStringLiteral("%%"), QStringLiteral("%"))
            .toUtf8();
    // Commits need not wait for the disk during the fill. `fill` empties itself at each commit, so
    // every month starts with an empty table, and the COPY must share a transaction with the
    // insert that reads it.
    if (!run(conn, "SET synchronous_commit = off") || !run(conn, makeCounters.constData()) ||
        !run(conn,
             "CREATE TEMP TABLE fill (LIKE records INCLUDING DEFAULTS) ON COMMIT DELETE ROWS"))
        return 1;

    // Local time of this machine; the UTC offset goes with each record.
    const QDateTime end(QDate::currentDate(), QTime(0, 0));
    // `end` is today's midnight and is itself left out: the last record is yesterday's at 23:45.
    QDateTime t = end.addDays(-days);
    std::vector<qint64> totals(size_t(counters), 0);
    qint64 rows = 0;
    QElapsedTimer timer;
    timer.start();
    while (t < end) {
        const QDate monthEnd = QDate(t.date().year(), t.date().month(), 1).addMonths(1);
        // The first midnight of the next month or the end, whichever is earlier: a fill starting
        // on 20 January first stops at 1 February.
        const QDateTime stop = std::min(end, QDateTime(monthEnd, QTime(0, 0)));
        if (!run(conn, "BEGIN"))
            return 1;
        // Asks for the months of the first and the last instant of this stretch; a second is taken
        // off because `stop` already belongs to the next one.
        const QByteArray month =
            "SELECT talvik90_record_month('" + t.toString(Qt::ISODateWithMs).toUtf8() +
            "'::timestamptz), "
            "talvik90_record_month('" +
            stop.addSecs(-1).toOffsetFromUtc(stop.offsetFromUtc()).toString(Qt::ISODate).toUtf8() +
            "'::timestamptz)";
        if (!run(conn, month.constData()))
            return 1;
        PGresult *copy = PQexec(conn, "COPY fill FROM STDIN");
        const bool copying = PQresultStatus(copy) == PGRES_COPY_IN;
        PQclear(copy);
        if (!copying)
            return 1;
        QByteArray chunk;
        // Steps are 900 elapsed seconds, so when clocks go back the wall time repeats an hour
        // while `at`, with its offset, stays distinct.
        for (; t < stop; t = t.addSecs(900)) {
            const QByteArray at =
                t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate).toUtf8();
            const QByteArray wall = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            for (int c = 0; c < counters; ++c) {
                const qint64 p = persons(c, t);
                totals[size_t(c)] += p;
                // One line of COPY's text format: tabs part the columns, and the tab before the
                // line end leaves the last one an empty string, not NULL, which would be \N.
                chunk += counterId(c, sites).toUtf8() + '\t' + at + '\t' + wall + '\t' +
                         QByteArray::number(totals[size_t(c)]) + '\t' + QByteArray::number(p) +
                         "\t\n";
                ++rows;
            }
            // Sends about a mebibyte at a time, so memory does not grow with the month; the rest
            // goes out after the loop.
            if (chunk.size() > (1 << 20)) {
                if (PQputCopyData(conn, chunk.constData(), int(chunk.size())) != 1)
                    return 1;
                chunk.clear();
            }
        }
        if (PQputCopyData(conn, chunk.constData(), int(chunk.size())) != 1 ||
            PQputCopyEnd(conn, nullptr) != 1)
            return 1;
        // PQputCopyEnd only hands over the end mark; whether the server took the rows shows in
        // this result. Reading on until null finishes the command.
        PGresult *r = PQgetResult(conn);
        const bool copied = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!copied)
            std::fprintf(stderr, "records-fill: %s\n", PQresultErrorMessage(r));
        PQclear(r);
        while ((r = PQgetResult(conn)))
            PQclear(r);
        if (!copied || !run(conn, kInsertWithRollups) || !run(conn, "COMMIT"))
            return 1;
        std::fprintf(stderr, "records-fill: %lld records up to %s\n", rows,
                     qPrintable(stop.date().toString(Qt::ISODate)));
    }
    const double fillS = timer.elapsed() / 1000.0;
    std::printf("fill\t%lld records\t%.1f s\t%.0f records/s (COPY, roll-ups)\n", rows, fillS,
                rows / fillS);
    // VACUUM cannot run inside a transaction, so it stands after the last COMMIT, and outside both
    // timings.
    if (!run(conn, "VACUUM ANALYZE"))
        return 1;
    if (!run(conn, "SET synchronous_commit = on"))
        return 1;

    // Ingest: the collector's own batches against a plain insert without
    // roll-ups, each with records of its own (today, after the year).
    auto batchAt = [&](int n, int offsetDays) {
        QList<collect::Record> records;
        // Each counter gets one record a minute from 08:00: with 3 counters, i = 7 is counter 1 at
        // 08:02. No pair of counter and time repeats within one call.
        for (int i = 0; i < n; ++i) {
            collect::Record r;
            r.counter = counterId(i % counters, sites);
            r.time = QDateTime(end.date().addDays(offsetDays), QTime(8, 0))
                         .addSecs(60LL * (i / counters));
            // Qt's ISO text carries an offset only for a time with a fixed one; the plain insert
            // below relies on it.
            r.time = r.time.toOffsetFromUtc(r.time.offsetFromUtc());
            r.total = 1000000 + i;
            r.increment = 1;
            records.append(r);
        }
        return records;
    };
    // Built before the timer restarts, so making the records is not measured.
    const QList<collect::Record> withRollups = batchAt(ingest, 0);
    timer.restart();
    for (qsizetype i = 0; i < withRollups.size(); i += 1000) {
        collect::Batch batch;
        batch.records = withRollups.mid(i, 1000);
        if (!db.write(batch, &error)) {
            std::fprintf(stderr, "records-fill: %s\n", qPrintable(error));
            return 1;
        }
    }
    const double withS = timer.elapsed() / 1000.0;
    const QList<collect::Record> plain = batchAt(ingest, 1);
    timer.restart();
    for (qsizetype i = 0; i < plain.size(); i += 1000) {
        // One string carries the whole transaction, so a batch costs a single round trip. Building
        // this text counts towards the plain time.
        QByteArray sql = "BEGIN; INSERT INTO records (counter, time, local_time, total, "
                         "increment) VALUES ";
        for (qsizetype j = i; j < std::min(plain.size(), i + 1000); ++j) {
            const collect::Record &r = plain[j];
            sql += (j > i ? ",('" : "('") + r.counter.toUtf8() + "','" +
                   r.time.toString(Qt::ISODate).toUtf8() + "','" +
                   r.time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + "'," +
                   QByteArray::number(r.total) + ",1)";
        }
        sql += " ON CONFLICT (counter, time) DO NOTHING; COMMIT";
        if (!run(conn, sql.constData()))
            return 1;
    }
    const double plainS = timer.elapsed() / 1000.0;
    std::printf("ingest\t%d records\twith roll-ups %.0f records/s\twithout %.0f records/s\n",
                ingest, ingest / withS, ingest / plainS);
    return 0;
}
