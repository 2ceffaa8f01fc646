/*
 * Runs the collector between a broker and a PostgreSQL cluster and judges it from outside: by the
 * rows that arrive, the lines in its log and its exit code. Tests publish messages, wait until the
 * broker has acknowledged them, then poll the tables, because storing goes on after publishing.
 * The broker starts once for all tests, while the cluster stays down until a test starts it. The
 * last test needs neither and hands made-up times straight to the refusal log.
 */
#include "collect/refusal_log.h"
#include "collect_engines.h"

#include "base/clock.h"

#include <QTest>

// What the collector takes in, with real engines: its first start while
// PostgreSQL refuses it, messages past the bounds, and a flood of new
// counter ids. And the one-line-a-minute rule for refusals on a clock of the
// test's.
class TestCollectInput : public QObject
{
    Q_OBJECT

    engines::Postgres m_pg;
    engines::Broker m_broker;
    // Tells whether the cluster has been started. It is not started in initTestCase because the
    // first test needs it to be down; later tests start it if that has not happened yet.
    bool m_pgUp = false;

    // Makes the collector's configuration. The extra text goes after the [Batch] section, so
    // settings for another section must bring their own header, as the counter limit does. The
    // client id and the connection string are filled in by one arg() call, so a percent sign in
    // one is not taken for a placeholder.
    QString ini(const QString &clientId, const QString &extra = {}) const
    {
        return QStringLiteral("[Broker]\nHost=127.0.0.1\nPort=%1\nClientId=%2\nKeepalive=60\n"
                              "[Database]\nConnection=\"%3\"\n[Batch]\nDelayMs=100\n")
                   .arg(m_broker.port())
                   .arg(clientId, m_pg.connection()) +
               extra;
    }
    // Makes a record's JSON with a total that is always 100. The location is inserted without
    // escaping, so it must hold no quotes or backslashes.
    static QByteArray record(const QDateTime &t, qint64 increment = 1,
                             const QString &location = QStringLiteral("Hala"))
    {
        return QStringLiteral(R"({"time":"%1","total":%2,"increment":%3,"errors":"",)"
                              R"("location":"%4","period_s":60})")
            .arg(t.toString(Qt::ISODate))
            .arg(100)
            .arg(increment)
            .arg(location)
            .toUtf8();
    }
    // Counts minutes from 08:00 at +01:00 and may pass the hour: 99 gives 09:39. Records of one
    // counter need different values here, or they would be stored as one.
    static QDateTime minute(int i)
    {
        return QDateTime(QDate(2026, 12, 16), QTime(8, 0), Qt::OffsetFromUTC, 3600).addSecs(60 * i);
    }
    // Connects anew on each call, which suits polling but needs a running cluster. A result that
    // is not a number reads as 0.
    int count(const char *sql)
    {
        engines::Sql db(m_pg.connection());
        return db.value(sql).toInt();
    }

private slots:
    void initTestCase() { QVERIFY(m_broker.start()); }

    // The first start ever, PostgreSQL not there yet: the collector
    // subscribes at once, so the broker keeps what comes meanwhile.
    void firstStartWhileTheDatabaseRefuses()
    {
        engines::CollectorRun collector;
        QVERIFY(collector.start(ini(QStringLiteral("collect-first"))));
        // The failed database connection is awaited first and the broker second, so the messages
        // below are certain to be sent while the collector has no database.
        QTRY_VERIFY_WITH_TIMEOUT(collector.log().contains("cannot connect to the database"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(collector.log().contains("broker connected"), 30000);
        engines::Publisher publisher(m_broker.port(), QStringLiteral("test-first"));
        QVERIFY(publisher.isConnected());
        for (int i = 0; i < 100; ++i)
            QVERIFY(
                publisher.publish(QStringLiteral("talvik90/bldA-door1/record"), record(minute(i))));
        // The broker has taken the messages; nothing is stored yet, as the cluster is still down.
        QVERIFY(publisher.allAcknowledged());

        QVERIFY(m_pg.start());
        m_pgUp = true;
        // The long limit leaves room for the collector to try the database again by itself; it is
        // not restarted.
        QTRY_COMPARE_WITH_TIMEOUT(count("SELECT count(*) FROM records"), 100, 90000);
        QVERIFY(collector.log().contains("database connected"));
        QCOMPARE(collector.terminate(), 0);
    }

    // Messages past a bound are left out, said in one line however many
    // come; the good ones around them are stored.
    void messagesPastTheBoundsLeftOut_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("payload");
        const QDateTime t = minute(0);
        QTest::newRow("200 kB state")
            << "state" << QByteArray("{\"x\":\"") + QByteArray(200000, 'a') + "\"}";
        QTest::newRow("location of 5000 characters")
            << "record" << record(t, 1, QString(5000, u'L'));
        QTest::newRow("increment -9e15") << "record" << record(t, -9000000000000000LL);
        // 2026 - 2025 gives year 1, and the next row's 2026 + 7973 gives 9999, the two ends of
        // what a four-digit year can write.
        QTest::newRow("year 0001") << "record" << record(t.addYears(-2025));
        QTest::newRow("year 9999") << "record" << record(t.addYears(7973));
        QTest::newRow("offset +23:59")
            << "record"
            << QByteArray(R"({"time":"2026-12-16T08:00:00+23:59","total":1,"increment":1})");
        // The letter U+0105 takes two bytes in UTF-8, so 1500 of them make 3000 bytes.
        QTest::newRow("event text of 3000 bytes")
            << "event"
            << QStringLiteral(R"({"time":"2026-12-16T08:00:00+01:00","kind":"note","text":"%1"})")
                   .arg(QString(1500, QChar(0x0105)))
                   .toUtf8();
    }
    void messagesPastTheBoundsLeftOut()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, payload);
        if (!m_pgUp)
            m_pgUp = m_pg.start();
        QVERIFY(m_pgUp);
        engines::Sql sql(m_pg.connection());
        // The cluster outlives each data row, so rows left by an earlier one would spoil the
        // counts below.
        sql.rows("TRUNCATE records, events, alarms, counters CASCADE");
        engines::CollectorRun collector;
        QVERIFY(collector.start(ini(QStringLiteral("collect-bounds"))));
        QTRY_VERIFY_WITH_TIMEOUT(collector.log().contains("broker connected"), 30000);
        engines::Publisher publisher(m_broker.port(), QStringLiteral("test-bounds"));
        const QString topic = QStringLiteral("talvik90/bldA-door2/") + kind;
        // A good record goes before the five bad messages and another after them, at different
        // minutes, so both must be stored as separate rows.
        QVERIFY(publisher.publish(QStringLiteral("talvik90/bldA-door2/record"), record(minute(1))));
        for (int i = 0; i < 5; ++i)
            QVERIFY(publisher.publish(topic, payload));
        QVERIFY(publisher.publish(QStringLiteral("talvik90/bldA-door2/record"), record(minute(2))));
        QVERIFY(publisher.allAcknowledged());
        // Waits for both good records first. The checks that nothing else was stored would prove
        // little if made before the collector had got that far.
        QTRY_COMPARE_WITH_TIMEOUT(count("SELECT count(*) FROM records"), 2, 30000);
        QCOMPARE(count("SELECT count(*) FROM events"), 0);
        QCOMPARE(count("SELECT count(*) FROM counters WHERE last_state IS NOT NULL"), 0);
        QCOMPARE(count("SELECT count(*) FROM records WHERE length(location) > 200"), 0);
        QCOMPARE(collector.terminate(), 0);
        const QString log = collector.log();
        // Five refusals, one line. The log is read after the collector has ended, so a line
        // written on the way out would be counted too.
        QCOMPARE(log.count(QStringLiteral("left out")), 1);
        QVERIFY2(!log.contains("one by one"), qPrintable(log));
    }

    // Past the limit of counters, new ids are refused; known ones go on.
    void newCountersPastTheLimitRefused()
    {
        if (!m_pgUp)
            m_pgUp = m_pg.start();
        QVERIFY(m_pgUp);
        engines::Sql sql(m_pg.connection());
        sql.rows("TRUNCATE records, events, alarms, counters CASCADE");
        engines::CollectorRun collector;
        QVERIFY(collector.start(
            ini(QStringLiteral("collect-limit"), QStringLiteral("[Limits]\nCounters=3\n"))));
        QTRY_VERIFY_WITH_TIMEOUT(collector.log().contains("broker connected"), 30000);
        engines::Publisher publisher(m_broker.port(), QStringLiteral("test-limit"));
        for (int i = 0; i < 50; ++i)
            QVERIFY(publisher.publish(QStringLiteral("talvik90/flood-%1/record").arg(i),
                                      record(minute(0))));
        // flood-0 was the first id to arrive and is among the three accepted. This second record
        // comes after the limit was reached and must still be stored.
        QVERIFY(publisher.publish(QStringLiteral("talvik90/flood-0/record"), record(minute(1))));
        QVERIFY(publisher.allAcknowledged());
        QTRY_COMPARE_WITH_TIMEOUT(count("SELECT count(*) FROM records WHERE counter = 'flood-0'"),
                                  2, 30000);
        QCOMPARE(count("SELECT count(*) FROM counters"), 3);
        // One record each for three counters plus the second of flood-0 makes 4; the other 47 ids
        // leave neither a record nor a counter.
        QCOMPARE(count("SELECT count(*) FROM records"), 4);
        QCOMPARE(collector.terminate(), 0);
        QCOMPARE(collector.log().count(QStringLiteral("past the limit of 3 counters")), 1);
    }

    // One line at once, then at most one a minute with the count of the rest.
    void refusalsSaidOnceAMinute()
    {
        // The log is given the time with each call, so minutes pass here without waiting.
        const QDateTime t0(QDate(2026, 12, 16), QTime(8, 0));
        collect::RefusalLog log;
        QCOMPARE(log.refused(QStringLiteral("a"), t0), std::optional<QString>(QStringLiteral("a")));
        // The refusals come 10 ms apart, the last of them 10 seconds after the first. Each returns
        // nothing but is counted for the summary.
        for (int i = 1; i <= 1000; ++i)
            QVERIFY(!log.refused(QStringLiteral("b%1").arg(i), t0.addMSecs(i * 10)));
        QVERIFY(!log.due(t0.addSecs(59)));
        // Exactly 60 seconds after the first line the summary is due. It counts the 1000 held
        // back, not the one already said, and quotes the latest.
        QCOMPARE(log.due(t0.addSecs(60)),
                 std::optional<QString>(
                     QStringLiteral("1000 more refused in the last minute, the last: b1000")));
        // Nothing has been refused since the summary, so nothing is due however long it has been.
        QVERIFY(!log.due(t0.addSecs(200)));
        // The last line was given at 60 seconds, more than a minute ago, so this refusal is said
        // at once and in full.
        QCOMPARE(log.refused(QStringLiteral("c"), t0.addSecs(200)),
                 std::optional<QString>(QStringLiteral("c")));
        // A clock set back does not silence it for good.
        QVERIFY(!log.refused(QStringLiteral("d"), t0.addSecs(230)));
        // "d" is held back because "c" was said 30 seconds earlier. The clock then reads 100,
        // before that line's 200; waiting for 260 could take far longer than a minute, so a time
        // earlier than the last line counts as due.
        QVERIFY(log.due(t0.addSecs(100)));
    }
};

QTEST_GUILESS_MAIN(TestCollectInput)
#include "tst_collect_input.moc"
