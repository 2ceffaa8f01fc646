/*
 * Exercises the collector's database class and its schema migrations against a live PostgreSQL
 * cluster that is started once for the run. Each test begins on an emptied public schema and opens
 * its own Database there; typically it writes a batch or an alarm through it and reads the tables
 * back over a separate plain SQL connection, so what is compared is committed data. Two tests
 * first build an older schema, fill it with rows and let open() migrate them. Expected rows are
 * written as column values joined with '|', with NULL as nothing.
 */
#include "collect/database.h"
#include "collect/schema.h"
#include "collect_engines.h"

#include <QTest>

using namespace collect;

// The schema, batches and alarms against a real PostgreSQL cluster.
class TestCollectDatabase : public QObject
{
    Q_OBJECT

    engines::Postgres m_pg;

    // Builds a record on one fixed day at 10:minute, offset +01:00, so minute 2 is 10:02 local
    // time and 09:02 UTC. The minute must stay within 0 to 59, as QTime is invalid beyond that. A
    // record is told from another by counter and time: two calls with the same counter and minute
    // make a duplicate.
    static Record record(const QString &counter, int minute, qint64 total, qint64 increment,
                         const QString &errors = {}, const QString &location = {})
    {
        Record r;
        r.counter = counter;
        r.time = QDateTime(QDate(2026, 12, 16), QTime(10, minute), Qt::OffsetFromUTC, 3600);
        r.total = total;
        r.increment = increment;
        r.errors = errors;
        r.location = location;
        r.periodS = 60;
        return r;
    }
    // The site is the part of the id before the first dash: "bldA-door1" gives "bldA". An id
    // without a dash is its own site, so "plain" gives "plain".
    static QString siteRule(const QString &counter) { return counter.section(u'-', 0, 0); }
    // Drops the tables together with schema_version, so the next open() finds an empty database
    // and has to build the schema from nothing.
    void reset()
    {
        engines::Sql sql(m_pg.connection());
        sql.rows("DROP SCHEMA public CASCADE; CREATE SCHEMA public");
    }

private slots:
    // When this fails, Qt Test runs none of the test functions, so they may take a running cluster
    // for granted.
    void initTestCase() { QVERIFY(m_pg.start()); }
    // Qt Test calls this before each test function and also before each data row, which is why the
    // data-driven test below can expect a single record in the table.
    void init() { reset(); }

    // Opening an empty database must create the tables and partitions, and opening it a second
    // time must succeed without applying anything again.
    void schemaCreatedOnOpen()
    {
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY2(db.open(&error), qPrintable(error));
        engines::Sql sql(m_pg.connection());
        QCOMPARE(sql.value("SELECT max(version) FROM schema_version").toInt(), kSchemaVersion);
        // The backslash makes the underscore literal in LIKE, so monthly partitions such as
        // records_2026_12 drop out of the list while the parent table, records, stays in it. A
        // table added to the schema has to be added here too, in alphabetical order.
        QCOMPARE(sql.rows("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                          "'public' AND table_name NOT LIKE 'records\\_2%' ORDER BY 1"),
                 QStringList({"alarms", "counters", "daily_counts", "daily_rollup",
                              "daily_site_counts", "dashboard_users", "events", "hourly_counts",
                              "hourly_rollup", "hourly_site_counts", "records", "schema_version"}));
        // This month's and the next month's partitions are there before any record.
        QCOMPARE(sql.value("SELECT count(*) FROM pg_inherits WHERE inhparent = 'records'::regclass "
                           "AND inhrelid IN (to_regclass('records_' || to_char(now() AT TIME ZONE "
                           "'UTC', 'YYYY_MM')), to_regclass('records_' || to_char((now() + "
                           "interval '1 month') AT TIME ZONE 'UTC', 'YYYY_MM')))"),
                 QStringLiteral("2"));
        // Opening again changes nothing.
        db.close();
        QVERIFY2(db.open(&error), qPrintable(error));
        // There is one row for each version applied, so the count equals the highest version. A
        // migration step run twice would push the count above it.
        QCOMPARE(sql.value("SELECT count(*) FROM schema_version").toInt(), kSchemaVersion);
    }

    // Stops the migration at version 1, inserts rows in that layout, then lets open() apply the
    // remaining steps to a database that is already in use.
    void migrationFromVersionOneKeepsRows()
    {
        engines::Sql sql(m_pg.connection());
        QString error;
        // The last argument is the version to stop at; open() below goes on from there to
        // kSchemaVersion.
        QVERIFY2(migrateSchema(sql.conn(), &error, 1), qPrintable(error));
        QCOMPARE(schemaVersion(sql.conn()), 1);
        // Only id and location are given here. The site has to be filled in by the migration, from
        // the rule handed to Database.
        sql.rows("INSERT INTO counters (id, location) VALUES ('bldA-door1', 'Wejście A'), "
                 "('plain', '')");
        // Total is 10 and increment 4. The two differ so that the check on persons below can tell
        // which of them was summed.
        sql.rows("INSERT INTO records VALUES ('bldA-door1', '2026-12-16T10:01:00+01:00', "
                 "'2026-12-16T10:01:00', 10, 4, '')");

        Database db(m_pg.connection(), siteRule);
        QVERIFY2(db.open(&error), qPrintable(error));
        QCOMPARE(schemaVersion(sql.conn()), kSchemaVersion);
        // The second id has no dash, so the whole of it becomes the site; its empty location stays
        // empty.
        QCOMPARE(sql.rows("SELECT id, site, location FROM counters ORDER BY id"),
                 QStringList({"bldA-door1|bldA|Wejście A", "plain|plain|"}));
        // Persons are the sum of increments, hence 4 and not the total of 10. It also shows that
        // records older than the daily counts are included in them.
        QCOMPARE(sql.value("SELECT persons FROM daily_counts"), QStringLiteral("4"));
    }

    // Rows written under the unpartitioned schema (version 2) move into
    // monthly partitions by their UTC month, and the roll-ups hold their sums.
    void migrationToPartitionsKeepsEveryRow()
    {
        engines::Sql sql(m_pg.connection());
        QString error;
        QVERIFY2(migrateSchema(sql.conn(), &error, 2), qPrintable(error));
        sql.rows("INSERT INTO counters (id, site) VALUES ('bldA-door1', 'bldA'), "
                 "('bldA-door2', 'bldA')");
        // A partition holds a UTC month: 30 Nov 23:30 at -05:00 is December, so
        // is 1 Jan 00:30 at +01:00; 1 Jan 01:30 at +01:00 is January.
        sql.rows("INSERT INTO records VALUES "
                 "('bldA-door1', '2026-11-30T23:30:00-05:00', '2026-11-30T23:30:00', 5, 5, ''),"
                 "('bldA-door1', '2027-01-01T00:30:00+01:00', '2027-01-01T00:30:00', 9, 4, ''),"
                 "('bldA-door1', '2027-01-01T01:30:00+01:00', '2027-01-01T01:30:00', 12, 3, ''),"
                 "('bldA-door2', '2027-01-01T01:40:00+01:00', '2027-01-01T01:40:00', 2, 2, 'C')");
        // The rows as text, in a fixed order, form one string that differs if a row is lost,
        // doubled or altered. Both readings use the same connection, so timestamps print in the
        // same time zone. The text follows the column order, which the migration must therefore
        // keep.
        const QString before = sql.value("SELECT string_agg(r::text, ';' ORDER BY r::text) FROM "
                                         "records r");

        Database db(m_pg.connection(), siteRule);
        QVERIFY2(db.open(&error), qPrintable(error));
        QCOMPARE(sql.value("SELECT string_agg(r::text, ';' ORDER BY r::text) FROM records r"),
                 before);
        // In UTC the four rows fall on 1 Dec 04:30, 31 Dec 23:30, 1 Jan 00:30 and 1 Jan 00:40,
        // which makes two for each month.
        QCOMPARE(
            sql.rows(
                "SELECT tableoid::regclass::text, count(*) FROM records GROUP BY 1 ORDER BY 1"),
            QStringList({"records_2026_12|2", "records_2027_01|2"}));
        // Unlike the partitions, the roll-ups go by local time: the first row counts for 30
        // November although it lies in the December partition. New Year's Day holds 4 + 3 + 2 = 9
        // persons from two counters.
        QCOMPARE(sql.rows("SELECT site, day, persons, counters FROM daily_site_counts ORDER BY 2"),
                 QStringList({"bldA|2026-11-30|5|1", "bldA|2027-01-01|9|2"}));
        // Hours are local as well, so 00:30 and 01:30 at +01:00 land in hours 0 and 1. The
        // last_total column carries the record's running total (9, 12, 2), while persons carries
        // the increments (4, 3, 2).
        QCOMPARE(sql.rows("SELECT counter, hour, persons, records, last_total FROM hourly_counts "
                          "WHERE hour::date = '2027-01-01' ORDER BY 1, 2"),
                 QStringList({"bldA-door1|2027-01-01 00:00:00|4|1|9",
                              "bldA-door1|2027-01-01 01:00:00|3|1|12",
                              "bldA-door2|2027-01-01 01:00:00|2|1|2"}));
    }

    // A record of a month without a partition gets one, inside its batch.
    void recordsFindTheirMonth()
    {
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY(db.open(&error));
        Batch batch;
        Record far = record("c1", 1, 1, 1);
        // 00:30 on 1 March at +01:00 is 23:30 UTC on 28 February, so the partition expected below
        // is records_2031_02, not 03.
        far.time = QDateTime(QDate(2031, 3, 1), QTime(0, 30), Qt::OffsetFromUTC, 3600);
        batch.records = {record("c1", 2, 2, 1), far};
        QVERIFY2(db.write(batch, &error), qPrintable(error));
        engines::Sql sql(m_pg.connection());
        QCOMPARE(sql.rows("SELECT tableoid::regclass FROM records ORDER BY time"),
                 QStringList({"records_2026_12", "records_2031_02"}));
        // A second connection finds the partition made by the first.
        Database other(m_pg.connection(), siteRule);
        QVERIFY(other.open(&error));
        // One minute later is 23:31 UTC, still in February. The changed time also makes this a new
        // row; with the old time it would count as a duplicate and the partition would keep one
        // row.
        far.time = far.time.addSecs(60);
        batch.records = {far};
        QVERIFY2(other.write(batch, &error), qPrintable(error));
        QCOMPARE(sql.value("SELECT count(*) FROM records_2031_02"), QStringLiteral("2"));
    }

    // Listeners hear of a change once it is committed, not before.
    void commitsAreAnnounced()
    {
        engines::Sql listener(m_pg.connection());
        // PostgreSQL delivers to a session only what is notified after its LISTEN has taken
        // effect, so this has to come before the first write.
        listener.rows("LISTEN talvik90_changes");
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY(db.open(&error));
        Batch batch;
        batch.records = {record("c1", 1, 1, 1)};
        QVERIFY(db.write(batch, &error));
        QVERIFY2(db.write(batch, &error), qPrintable(error)); // nothing new: not announced
        QVERIFY(db.writeAlarm({QStringLiteral("c1"), AlarmKind::Offline, true,
                               QDateTime::currentDateTime(), QStringLiteral("offline")},
                              &error));
        QStringList heard;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // PQconsumeInput() takes in what has arrived on the socket, and PQnotifies() then
                // hands over one notification at a time, null when none is left. Each belongs to
                // the caller, who frees it with PQfreemem().
                PQconsumeInput(listener.conn());
                while (PGnotify *n = PQnotifies(listener.conn())) {
                    heard.append(QString::fromUtf8(n->extra));
                    PQfreemem(n);
                }
                return heard.size() >= 2;
            },
            10000));
        // Notifications arrive in the order of their commits. Had the repeated batch been
        // announced, a second "records" would stand before "alarms" and the comparison would fail,
        // so the list also proves the silence of the second write.
        QCOMPARE(heard, QStringList({"records", "alarms"}));
    }

    // Retiring a counter stops new alarms for it but leaves its stored records in place. The
    // second counter, treated alike except for the retirement, shows that alarms are still written
    // in general.
    void retiredCounterRaisesNoAlarm()
    {
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY(db.open(&error));
        Batch batch;
        batch.records = {record("old-door", 1, 1, 1), record("new-door", 1, 1, 1)};
        QVERIFY(db.write(batch, &error));
        engines::Sql sql(m_pg.connection());
        // The retirement is set from another connection, so the Database object has to learn of it
        // from the table.
        sql.rows("UPDATE counters SET retired_at = now() WHERE id = 'old-door'");
        QCOMPARE(db.retiredCounters(QDateTime::currentDateTime()), QSet<QString>{"old-door"});
        // Both calls must return true: an alarm for a retired counter is dropped quietly and is
        // not reported as a failure.
        for (const char *counter : {"old-door", "new-door"})
            QVERIFY(db.writeAlarm({QString::fromLatin1(counter), AlarmKind::Offline, true,
                                   QDateTime::currentDateTime(), QStringLiteral("offline")},
                                  &error));
        QCOMPARE(sql.rows("SELECT counter FROM alarms"), QStringList{"new-door"});
        QCOMPARE(sql.value("SELECT count(*) FROM records"), QStringLiteral("2"));
    }

    // A database whose version is above what the program knows must not be opened, and the error
    // has to say why.
    void newerSchemaIsRefused()
    {
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY(db.open(&error));
        engines::Sql sql(m_pg.connection());
        // The object is already open when the version changes and is not closed in between, so
        // open() must check the version on each call and not just the first.
        sql.rows("INSERT INTO schema_version (version) VALUES (99)");
        QVERIFY(!db.open(&error));
        QVERIFY2(error.contains(QStringLiteral("newer")), qPrintable(error));
    }

    // Sends the same records and events twice within one batch and then the whole batch again, and
    // expects one row for each in the tables and one share for each in the roll-ups.
    void batchStoresEachRecordOnce()
    {
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY(db.open(&error));
        Batch batch;
        batch.records = {record("bldA-door1", 1, 10, 10, "", "Wejście A"),
                         record("bldA-door1", 2, 15, 5, "C"),
                         record("bldA-door1", 2, 15, 5, "C"), // delivered twice in one batch
                         record("bldB-door1", 1, 7, 7, "F")};
        batch.others.append(Availability{QStringLiteral("bldA-door1"), true});
        // The state carries its own total, 15, and a link that is down. The JSON is kept as
        // last_state, while the flag beside it becomes link_up.
        batch.others.append(
            State{QStringLiteral("bldA-door1"), false, R"({"total":15,"link":"down"})"});
        // The helper is called just for its time, 10:02 at +01:00; counter "x" is never stored.
        const Event e{QStringLiteral("bldA-door1"), record("x", 2, 0, 0).time,
                      QStringLiteral("link_lost"), QStringLiteral("Brak połączenia")};
        batch.others.append(e);
        batch.others.append(e);
        QVERIFY2(db.write(batch, &error), qPrintable(error));
        // The same messages again (a redelivery after a lost acknowledgement),
        // and one new record with a new location.
        batch.records.append(record("bldA-door1", 3, 21, 6, "", "Wejście A1"));
        // Of this batch only the 10:03 record is new. The write must still succeed, as duplicates
        // are skipped and not treated as errors.
        QVERIFY2(db.write(batch, &error), qPrintable(error));

        engines::Sql sql(m_pg.connection());
        QCOMPARE(
            sql.rows("SELECT counter, to_char(time AT TIME ZONE 'UTC', 'HH24:MI'), "
                     "local_time::time, total, increment, errors FROM records ORDER BY 1, 2"),
            QStringList({"bldA-door1|09:01|10:01:00|10|10|", "bldA-door1|09:02|10:02:00|15|5|C",
                         "bldA-door1|09:03|10:03:00|21|6|", "bldB-door1|09:01|10:01:00|7|7|F"}));
        // The newest location replaces the earlier one, and the empty location of the 10:02 record
        // does not blank it. The total stays 15 because it comes from the last state and not from
        // the later record of 21. The second counter had no availability or state, so those
        // columns are NULL and print as nothing.
        QCOMPARE(sql.rows("SELECT id, site, location, online, link_up, last_state->>'total' "
                          "FROM counters ORDER BY 1"),
                 QStringList({"bldA-door1|bldA|Wejście A1|t|f|15", "bldB-door1|bldB||||"}));
        QCOMPARE(sql.rows("SELECT kind, text FROM events"),
                 QStringList{"link_lost|Brak połączenia"});
        // 10 + 5 + 6 = 21 for bldA. Counting the doubled 10:02 record once more would give 26, so
        // the roll-ups must take their sums from rows really inserted.
        QCOMPARE(sql.rows("SELECT site, hour::time, persons FROM hourly_site_counts ORDER BY 1"),
                 QStringList({"bldA|10:00:00|21", "bldB|10:00:00|7"}));
        QCOMPARE(sql.rows("SELECT counter, day, persons, last_total FROM daily_counts ORDER BY 1"),
                 QStringList({"bldA-door1|2026-12-16|21|21", "bldB-door1|2026-12-16|7|7"}));
    }

    // Quotes, a semicolon, an SQL comment, a placeholder and a backslash must all come back
    // exactly as sent, in the errors column and in the location, which are stored in different
    // tables.
    void contentNeverBecomesStatementText()
    {
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY(db.open(&error));
        Batch batch;
        batch.records = {record("c1", 1, 1, 1, "'); DROP TABLE records; --", "$1 ' \" \\")};
        QVERIFY2(db.write(batch, &error), qPrintable(error));
        engines::Sql sql(m_pg.connection());
        QCOMPARE(sql.value("SELECT errors || '|' || (SELECT location FROM counters) FROM records"),
                 QStringLiteral("'); DROP TABLE records; --|$1 ' \" \\"));
    }

    // Writes 2500 records of 700 counters in a single batch. None may be lost or taken for a
    // duplicate.
    void largeBatchSpansStatements()
    {
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY(db.open(&error));
        Batch batch;
        // The remainder picks the counter and the quotient the minute, so each pair is unique: i =
        // 1 is c1 at minute 0, i = 701 is c1 at minute 1. The last minute, 3, is reached by 400
        // counters.
        for (int i = 0; i < 2500; ++i)
            batch.records.append(record(QStringLiteral("c%1").arg(i % 700), i / 700, i, 1));
        QVERIFY2(db.write(batch, &error), qPrintable(error));
        engines::Sql sql(m_pg.connection());
        QCOMPARE(sql.value("SELECT count(*) || '/' || count(DISTINCT counter) FROM records"),
                 QStringLiteral("2500/700"));
    }

    // Records travel as binary COPY data: times are counted from 2000-01-01,
    // the wall clock from the record's own offset.
    void recordTimesKeepTheirOffset_data()
    {
        // Each row gives a time with its offset, followed by the UTC time and the wall clock as
        // PostgreSQL prints them.
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("local");
        QTest::newRow("milliseconds, east")
            << QDateTime(QDate(2026, 12, 16), QTime(10, 1, 2, 345), Qt::OffsetFromUTC, 3600)
            << "2026-12-16 09:01:02.345"
            << "2026-12-16 10:01:02.345";
        // 23:30 plus five hours is 04:30 on the next day, which is also the next month, while the
        // wall clock stays on 30 November.
        QTest::newRow("west, next day in UTC")
            << QDateTime(QDate(2026, 11, 30), QTime(23, 30), Qt::OffsetFromUTC, -5 * 3600)
            << "2026-12-01 04:30:00"
            << "2026-11-30 23:30:00";
        // Before 2000-01-01 in UTC: a negative count.
        QTest::newRow("before the epoch in UTC")
            << QDateTime(QDate(2000, 1, 1), QTime(0, 30), Qt::OffsetFromUTC, 3600)
            << "1999-12-31 23:30:00"
            << "2000-01-01 00:30:00";
        // 5 * 3600 + 1800 seconds is +05:30, so noon becomes 06:30 UTC. An offset cut to whole
        // hours would show here.
        QTest::newRow("half-hour offset, UTC")
            << QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::OffsetFromUTC, 5 * 3600 + 1800)
            << "2026-06-01 06:30:00"
            << "2026-06-01 12:00:00";
    }
    void recordTimesKeepTheirOffset()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, utc);
        QFETCH(QString, local);
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY(db.open(&error));
        Batch batch;
        // The numbers are the two ends of the signed 32-bit range. The text holds a backslash
        // followed by t, a real newline and a two-byte letter: the text form of COPY would need
        // the first two escaped, the binary form must carry them as they are.
        Record r = record("c1", 0, 2147483647, -2147483648LL, "\\t\n\u0142");
        r.time = time;
        batch.records = {r};
        QVERIFY2(db.write(batch, &error), qPrintable(error));
        engines::Sql sql(m_pg.connection());
        // AT TIME ZONE 'UTC' keeps the result free of the session's own time zone; local_time is
        // stored without a zone and needs no conversion.
        QCOMPARE(sql.value("SELECT (time AT TIME ZONE 'UTC') || '|' || local_time || '|' || total "
                           "|| '|' || increment || '|' || errors FROM records"),
                 utc + "|" + local + "|2147483647|-2147483648|\\t\n\u0142");
    }

    // A record the database refuses in COPY (text with a NUL) is left out
    // alone; the rest of the batch and the session's staging go on.
    void refusedRecordIsLeftOutAlone()
    {
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY(db.open(&error));
        Batch batch;
        batch.records = {record("c1", 1, 1, 1), record("c1", 2, 2, 1, QString(QChar(0))),
                         record("c2", 2, 5, 5)};
        // One bad record fails the whole write(), yet the session must remain open, since
        // writeEach() goes on with the same batch on it.
        QVERIFY(!db.write(batch, &error));
        QVERIFY(db.isOpen());
        QStringList refused;
        QVERIFY2(db.writeEach(batch, &refused, &error), qPrintable(error));
        QCOMPARE(refused.size(), 1);
        // A refused item is named by its kind, counter and time, enough to find the record in a
        // log.
        QVERIFY2(refused.first().startsWith(QStringLiteral("record c1 2026-12-16T10:02")),
                 qPrintable(refused.first()));
        // A later ordinary batch shows that the refusal left nothing behind that would block the
        // next write.
        batch.records = {record("c1", 3, 3, 1)};
        QVERIFY2(db.write(batch, &error), qPrintable(error));
        engines::Sql sql(m_pg.connection());
        // c1 keeps minutes 1 and 3, two records of one person each. The refused record at minute 2
        // must be missing from the sums too, otherwise c1 would show 3|3.
        QCOMPARE(sql.rows("SELECT counter, persons, records FROM daily_rollup ORDER BY 1"),
                 QStringList({"c1|2|2", "c2|5|1"}));
    }

    // The same fallback when the bad item is a state and not a record: write() fails as a whole,
    // writeEach() stores both records and reports the one state.
    void refusedBatchKeepsTheGoodItems()
    {
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY(db.open(&error));
        Batch batch;
        batch.records = {record("c1", 1, 1, 1), record("c1", 2, 2, 1)};
        // A state the database cannot take as jsonb.
        batch.others.append(State{QStringLiteral("c1"), std::nullopt, "{not json"});
        QVERIFY(!db.write(batch, &error));
        QVERIFY(db.isOpen());
        QStringList refused;
        QVERIFY2(db.writeEach(batch, &refused, &error), qPrintable(error));
        QCOMPARE(refused.size(), 1);
        engines::Sql sql(m_pg.connection());
        QCOMPARE(sql.value("SELECT count(*) FROM records"), QStringLiteral("2"));
    }

    // Raising an alarm that is already open adds no second row, and clearing it closes the
    // existing row instead of adding one.
    void alarmsRaisedOnceAndCleared()
    {
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY(db.open(&error));
        // No zone is given, so this is local time. The check below uses the difference of two such
        // times, which is 60 seconds wherever the test runs.
        const QDateTime t(QDate(2026, 12, 16), QTime(10, 0));
        AlarmChange raise{QStringLiteral("bldA-door1"), AlarmKind::Offline, true, t,
                          QStringLiteral("offline")};
        QVERIFY2(db.writeAlarm(raise, &error), qPrintable(error));
        QVERIFY2(db.writeAlarm(raise, &error), qPrintable(error)); // a second collector
        QCOMPARE(db.openAlarms(&error).size(), 1);
        AlarmChange clear = raise;
        clear.raised = false;
        clear.time = t.addSecs(60);
        QVERIFY2(db.writeAlarm(clear, &error), qPrintable(error));
        QVERIFY(db.openAlarms(&error).isEmpty());
        engines::Sql sql(m_pg.connection());
        // A single row with both times set: the repeated raise left no trace, and the clear kept
        // raised_at and filled in cleared_at.
        QCOMPARE(sql.rows("SELECT counter, kind, cleared_at - raised_at FROM alarms"),
                 QStringList{"bldA-door1|offline|00:01:00"});
    }

    // The test cluster runs with synchronous_commit = off, as a server may:
    // the collector's own session commits to disk before it acknowledges.
    void sessionCommitsSynchronously()
    {
        engines::Sql server(m_pg.connection());
        QCOMPARE(server.value("SHOW synchronous_commit"), QStringLiteral("off"));
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY2(db.open(&error), qPrintable(error));
        // The setting belongs to a session, so it has to be asked for on the Database's own
        // connection; another connection would answer "off". The returned text lives inside the
        // PGresult and is copied before PQclear() frees it.
        PGresult *r = PQexec(db.connection(), "SHOW synchronous_commit");
        QCOMPARE(QByteArray(PQgetvalue(r, 0, 0)), QByteArray("on"));
        PQclear(r);
    }

    // An open alarm comes back with the counter's last stored record and the
    // gap to the one before, for the alarms to go on from there.
    void openAlarmsCarryTheLastRecord()
    {
        Database db(m_pg.connection(), siteRule);
        QString error;
        QVERIFY(db.open(&error));
        Batch batch;
        // The minutes 1, 6, 4 are out of order on purpose: the last record is the latest by time,
        // 10:06, not the last one in the batch. The second counter has one record, and the third
        // alarm's counter has none.
        batch.records = {record("bldA-door1", 1, 1, 1), record("bldA-door1", 6, 2, 1),
                         record("bldA-door1", 4, 2, 1), record("bldA-door2", 2, 1, 1)};
        QVERIFY2(db.write(batch, &error), qPrintable(error));
        const QDateTime t(QDate(2026, 12, 16), QTime(12, 0));
        for (const char *counter : {"bldA-door1", "bldA-door2", "bldB-door1"})
            QVERIFY(db.writeAlarm({QString::fromLatin1(counter), AlarmKind::Offline, true, t,
                                   QStringLiteral("offline")},
                                  &error));
        QStringList open;
        for (const Database::OpenAlarm &a : db.openAlarms(&error))
            open.append(QStringLiteral("%1 %2 %3 %4")
                            .arg(a.counter, alarmKindName(a.kind),
                                 a.lastRecord.toUTC().toString(Qt::ISODate))
                            .arg(a.periodS));
        // Sorting frees the comparison from the order in which openAlarms() returns its rows.
        open.sort();
        // From 10:04 to 10:06 is 120 seconds; the gap comes from the stored times, as the records
        // themselves say 60. With a single record there is no gap and it is 0. With no record the
        // time is invalid and prints as nothing, which leaves the two spaces in the last line.
        QCOMPARE(open, QStringList({"bldA-door1 offline 2026-12-16T09:06:00Z 120",
                                    "bldA-door2 offline 2026-12-16T09:02:00Z 0",
                                    "bldB-door1 offline  0"}));
    }
};

QTEST_GUILESS_MAIN(TestCollectDatabase)
#include "tst_collect_database.moc"
