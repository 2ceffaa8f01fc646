// The whole chain with the built program: three simulated counters, three
// headless monitors recording every second and publishing to the building's
// broker, bridged to the central broker, the collector, PostgreSQL. The
// central broker goes away for 20 s and the collector is killed once; in
// the end every counter's rows in the database equal its daily CSV rows one
// for one. Stopping the monitors raises their "offline" alarms. A monitor with
// a 65-character location under a prefix of three levels reaches the
// database with its id cut to 64 characters.

#include "collect_engines.h"
#include "support/program_run.h"

#include <QTest>

class TestCollectMonitors : public QObject
{
    Q_OBJECT

    engines::Postgres m_pg;
    engines::Broker m_central;
    std::unique_ptr<engines::Broker> m_building;
    const QStringList m_ids{"bldA-door1", "bldA-door2", "bldB-door1"};

    QString ini() const
    {
        return QStringLiteral("[Broker]\nHost=127.0.0.1\nPort=%1\nClientId=collect-monitors\n"
                              "[Database]\nConnection=\"%2\"\n[Batch]\nSize=20\nDelayMs=300\n")
            .arg(m_central.port())
            .arg(m_pg.connection());
    }
    static int rows(const engines::Sql &sql, const QString &id)
    {
        const QByteArray q = "SELECT count(*) FROM records WHERE counter = '" + id.toLatin1() + "'";
        return sql.value(q.constData()).toInt();
    }
    bool allGrewBy(const engines::Sql &sql, int more)
    {
        QList<int> start;
        for (const QString &id : m_ids)
            start.append(rows(sql, id));
        return QTest::qWaitFor(
            [&] {
                for (int i = 0; i < m_ids.size(); ++i) {
                    if (rows(sql, m_ids[i]) < start[i] + more)
                        return false;
                }
                return true;
            },
            60000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_pg.start());
        QVERIFY(m_central.start());
        m_building = std::make_unique<engines::Broker>(engines::bridgeTo(m_central, "bldA"));
        QVERIFY(m_building->start());
    }

    void dailyRowsEqualDatabaseRows()
    {
        auto collector = std::make_unique<engines::CollectorRun>();
        QVERIFY(collector->start(ini()));
        std::vector<std::unique_ptr<ProgramRun>> monitors;
        for (const QString &id : m_ids) {
            auto run = std::make_unique<ProgramRun>();
            QVERIFY(run->startCounter({2, 100, {}, 0}));
            QVERIFY(run->writeSettings({QStringLiteral("COM=") + run->counterLink(),
                                        QStringLiteral("Okres=1"), QStringLiteral("OkresJedn=0"),
                                        QStringLiteral("Lokalizacja=Wejście ") + id,
                                        QStringLiteral("Folder=") + run->outFolder(),
                                        QStringLiteral("[Mqtt]"), QStringLiteral("Host=127.0.0.1"),
                                        QStringLiteral("Port=%1").arg(m_building->port()),
                                        QStringLiteral("Counter=") + id}));
            QVERIFY(run->start({QStringLiteral("--headless")}));
            monitors.push_back(std::move(run));
        }
        engines::Sql sql(m_pg.connection());
        QTRY_VERIFY_WITH_TIMEOUT(sql.ok() && collector->log().contains("broker connected"), 30000);
        QVERIFY(allGrewBy(sql, 3));
        qInfo("running");

        collector->kill(); // SIGKILL, whatever it held
        collector = std::make_unique<engines::CollectorRun>();
        QVERIFY(collector->start(ini()));
        QVERIFY(allGrewBy(sql, 3));

        qInfo("collector back");
        m_central.stop();
        QTest::qWait(20000); // the outage itself; the monitors go on recording
        QVERIFY(m_central.start());
        QVERIFY(allGrewBy(sql, 3));

        qInfo("central back");
        for (auto &run : monitors)
            QCOMPARE(run->terminate(), 0);
        qInfo("monitors stopped");
        // Every daily row, once, with its time, total, increment and letters
        // (also the first, which may carry the second the monitor started in).
        for (size_t i = 0; i < monitors.size(); ++i) {
            const QByteArray where =
                " FROM records WHERE counter = '" + m_ids[int(i)].toLatin1() + "'";
            QStringList expected;
            for (const QStringList &row : monitors[i]->dayRows())
                expected.append(row.mid(0, 2).join(u' ') + u'|' + row.mid(2).join(u'|'));
            QVERIFY(expected.size() >= 9);
            const QByteArray q = "SELECT to_char(local_time, 'YYYY-MM-DD HH24:MI:SS'), total, "
                                 "increment, errors" +
                                 where + " ORDER BY time";
            if (!QTest::qWaitFor([&] { return sql.rows(q.constData()) == expected; }, 90000))
                qInfo("%s\n%s", qPrintable(collector->log()), qPrintable(m_central.logText()));
            QCOMPARE(sql.rows(q.constData()), expected);
        }
        // The monitors said "offline" on their way out. (The outage of the
        // central broker silenced them too: those alarms are cleared.)
        QTRY_COMPARE_WITH_TIMEOUT(sql.rows("SELECT counter FROM alarms WHERE kind = 'offline' "
                                           "AND cleared_at IS NULL ORDER BY 1"),
                                  m_ids, 30000);
    }

    void longLocationUnderLevelledPrefix()
    {
        const QString prefix = QStringLiteral("north/bldC/talvik90");
        const QString location = QStringLiteral("Wejście boczne ") + QString(50, u'ą');
        QCOMPARE(location.size(), 65);
        const QString id = QStringLiteral("Wejscie_boczne_") + QString(49, u'a');
        engines::CollectorRun collector;
        // The same engines, another collector on that prefix.
        QVERIFY(collector.start(
            ini().replace(QStringLiteral("ClientId=collect-monitors"),
                          QStringLiteral("ClientId=collect-levels\nPrefix=") + prefix)));
        ProgramRun run;
        QVERIFY(run.startCounter({2, 100, {}, 0}));
        QVERIFY(run.writeSettings(
            {QStringLiteral("COM=") + run.counterLink(), QStringLiteral("Okres=1"),
             QStringLiteral("OkresJedn=0"), QStringLiteral("Lokalizacja=") + location,
             QStringLiteral("Folder=") + run.outFolder(), QStringLiteral("[Mqtt]"),
             QStringLiteral("Host=127.0.0.1"), QStringLiteral("Port=%1").arg(m_central.port()),
             QStringLiteral("Topic=") + prefix}));
        QVERIFY(run.start({QStringLiteral("--headless")}));
        engines::Sql sql(m_pg.connection());
        QTRY_VERIFY_WITH_TIMEOUT(rows(sql, id) >= 3, 60000);
        QCOMPARE(run.terminate(), 0);

        QStringList expected;
        for (const QStringList &row : run.dayRows())
            expected.append(row.mid(0, 2).join(u' ') + u'|' + row.mid(2).join(u'|'));
        const QByteArray q = "SELECT to_char(local_time, 'YYYY-MM-DD HH24:MI:SS'), total, "
                             "increment, errors FROM records WHERE counter = '" +
                             id.toLatin1() + "' ORDER BY time";
        if (!QTest::qWaitFor([&] { return sql.rows(q.constData()) == expected; }, 60000))
            qInfo("%s", qPrintable(collector.log()));
        QCOMPARE(sql.rows(q.constData()), expected);
        const QByteArray counter =
            "SELECT location FROM counters WHERE id = '" + id.toLatin1() + "'";
        QCOMPARE(sql.rows(counter.constData()), QStringList{location});
        QVERIFY2(!collector.log().contains(QStringLiteral("left out")),
                 qPrintable(collector.log()));
    }
};

QTEST_GUILESS_MAIN(TestCollectMonitors)
#include "tst_collect_monitors.moc"
