#include "collect_engines.h"

#include <QRegularExpression>
#include <QTest>

// The chain from the building's broker to PostgreSQL with real engines:
// a building broker bridged to a central one, the collector program, and a
// publisher standing in for the monitors.
class TestCollectChain : public QObject
{
    Q_OBJECT

    engines::Postgres m_pg;
    engines::Broker m_central;
    std::unique_ptr<engines::Broker> m_building;
    const QStringList m_counters{"bldA-door1", "bldA-door2", "bldB-door1"};

    QString ini(int batchDelayMs) const
    {
        return QStringLiteral("[Broker]\nHost=127.0.0.1\nPort=%1\nClientId=collect-test\n"
                              "Keepalive=60\n[Database]\nConnection=\"%2\"\n[Batch]\nSize=250\n"
                              "DelayMs=%3\n[Alarms]\nOfflinePeriods=3\n")
            .arg(m_central.port())
            .arg(m_pg.connection())
            .arg(batchDelayMs);
    }
    // Record number i of a counter: one a minute from 2026-12-16 08:00 +01:00.
    static QByteArray record(int i)
    {
        const QDateTime t =
            QDateTime(QDate(2026, 12, 16), QTime(8, 0), Qt::OffsetFromUTC, 3600).addSecs(60 * i);
        return QStringLiteral(R"({"time":"%1","total":%2,"increment":%3,"errors":"%4",)"
                              R"("location":"Wejście %5","period_s":60})")
            .arg(t.toString(Qt::ISODate))
            .arg(i * 3 + 3)
            .arg(3)
            .arg(i % 7 == 0 ? QStringLiteral("C") : QString())
            .arg(i % 3)
            .toUtf8();
    }
    // What the database must hold for records [0, n) of each counter.
    QStringList expected(int n) const
    {
        QStringList rows;
        for (const QString &c : m_counters) {
            for (int i = 0; i < n; ++i) {
                const QDateTime utc =
                    QDateTime(QDate(2026, 12, 16), QTime(7, 0), Qt::UTC).addSecs(60 * i);
                rows.append(QStringLiteral("%1|%2|%3|3|%4")
                                .arg(c, utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                .arg(i * 3 + 3)
                                .arg(i % 7 == 0 ? QStringLiteral("C") : QString()));
            }
        }
        rows.sort();
        return rows;
    }
    void publishRange(engines::Publisher &publisher, int from, int to)
    {
        for (int i = from; i < to; ++i) {
            for (const QString &c : m_counters)
                QVERIFY(publisher.publish(QStringLiteral("talvik90/%1/record").arg(c), record(i)));
        }
        QVERIFY(publisher.allAcknowledged());
    }
    int count(const engines::Sql &sql) const
    {
        return sql.value("SELECT count(*) FROM records").toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_pg.start());
        QVERIFY(m_central.start());
        m_building = std::make_unique<engines::Broker>(engines::bridgeTo(m_central, "bldA"));
        QVERIFY(m_building->start());
    }

    void nothingLostNothingTwice()
    {
        engines::Publisher publisher(m_building->port(), QStringLiteral("test-monitors"));
        QVERIFY(publisher.isConnected());
        // The batch delay is long: only full batches of 250 are committed.
        auto collector = std::make_unique<engines::CollectorRun>();
        QVERIFY(collector->start(ini(60000)));
        QTRY_VERIFY_WITH_TIMEOUT(collector->log().contains("broker connected"), 30000);
        engines::Sql sql(m_pg.connection());
        QVERIFY(sql.ok());

        // 600 records: two batches committed, 100 read but not committed.
        publishRange(publisher, 0, 200);
        if (!QTest::qWaitFor([&] { return count(sql) == 500; }, 60000))
            qInfo("%s\n%s", qPrintable(collector->log()), qPrintable(m_central.logText()));
        QCOMPARE(count(sql), 500);
        // Killed with those 100 in hand: the broker never had their
        // acknowledgements, so it sends them again to the next collector.
        collector->kill();
        collector = std::make_unique<engines::CollectorRun>();
        QVERIFY(collector->start(ini(100)));
        QTRY_COMPARE_WITH_TIMEOUT(count(sql), 600, 60000);

        // The central broker away: the building's bridge keeps the records.
        m_central.stop();
        QTRY_VERIFY_WITH_TIMEOUT(collector->log().contains("broker connection lost"), 30000);
        publishRange(publisher, 200, 300);
        QTest::qWait(8000); // the outage itself
        QVERIFY(m_central.start());

        // Records sent twice (a monitor that lost its acknowledgements) and new ones.
        publishRange(publisher, 0, 50);
        publishRange(publisher, 300, 350);
        QTRY_COMPARE_WITH_TIMEOUT(count(sql), 1050, 90000);
        QStringList rows =
            sql.rows("SELECT counter, to_char(time AT TIME ZONE 'UTC', "
                     "'YYYY-MM-DD HH24:MI:SS'), total, increment, errors FROM records");
        rows.sort();
        QCOMPARE(rows, expected(350));
        QCOMPARE(sql.rows("SELECT id, site, location FROM counters ORDER BY id"),
                 QStringList({"bldA-door1|bldA|Wejście 1", "bldA-door2|bldA|Wejście 1",
                              "bldB-door1|bldB|Wejście 1"}));
        // The roll-ups counted each record once, through the kill and the redeliveries.
        const char *rollupsVersusRecords =
            "SELECT (SELECT count(*) FROM (SELECT counter, date_trunc('hour', local_time) AS "
            "hour, sum(increment) AS persons, count(*) AS records, max(total) AS last_total FROM "
            "records GROUP BY 1, 2) r FULL JOIN hourly_rollup h USING (counter, hour) WHERE "
            "(r.persons, r.records, r.last_total) IS DISTINCT FROM (h.persons, h.records, "
            "h.last_total)) || '|' || (SELECT count(*) FROM (SELECT counter, local_time::date AS "
            "day, sum(increment) AS persons, count(*) AS records FROM records GROUP BY 1, 2) r "
            "FULL JOIN daily_rollup d USING (counter, day) WHERE (r.persons, r.records) IS "
            "DISTINCT FROM (d.persons, d.records)) || '|' || (SELECT sum(persons) FROM "
            "daily_rollup)";
        QCOMPARE(sql.value(rollupsVersusRecords), QStringLiteral("0|0|3150"));
        // Said once each way.
        const QString log = collector->log();
        QCOMPARE(log.count(QStringLiteral("talvik90-collect: broker connection lost")), 1);
        QCOMPARE(log.count(QStringLiteral("talvik90-collect: broker connected")), 2);
    }

    // A monitor's last will raises "offline": a row, a retained alarm on the
    // central broker and a journal line; "online" clears all three.
    void offlineAlarmEndToEnd()
    {
        engines::CollectorRun collector;
        QVERIFY(collector.start(ini(100)));
        QTRY_VERIFY_WITH_TIMEOUT(collector.log().contains("broker (alarms) connected"), 30000);
        engines::Publisher publisher(m_building->port(), QStringLiteral("test-will"));
        QVERIFY(publisher.isConnected());
        const QString availability = QStringLiteral("talvik90/bldB-door1/availability");
        QVERIFY(publisher.publish(availability, "offline", true));
        engines::Sql sql(m_pg.connection());
        const char *open = "SELECT kind FROM alarms WHERE counter = 'bldB-door1' AND cleared_at "
                           "IS NULL";
        QTRY_COMPARE_WITH_TIMEOUT(sql.rows(open), QStringList{"offline"}, 30000);
        const QString alarmTopic = QStringLiteral("talvik90/bldB-door1/alarm/offline");
        QTRY_VERIFY_WITH_TIMEOUT(
            engines::retained(m_central.port(), alarmTopic).contains("\"kind\":\"offline\""),
            30000);
        QVERIFY(collector.log().contains("alarm bldB-door1 offline: monitor offline"));

        QVERIFY(publisher.publish(availability, "online", true));
        QTRY_VERIFY_WITH_TIMEOUT(sql.rows(open).isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(engines::retained(m_central.port(), alarmTopic), QString(),
                                  30000);
        QCOMPARE(sql.value("SELECT count(*) FROM alarms WHERE cleared_at IS NOT NULL"),
                 QStringLiteral("1"));
        QCOMPARE(sql.value("SELECT online FROM counters WHERE id = 'bldB-door1'"),
                 QStringLiteral("t"));
        QCOMPARE(collector.terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCollectChain)
#include "tst_collect_chain.moc"
