// How long the monitor holds the event loop while it polls the simulated
// counter at the line's real speed (8.3 ms a byte): answering, answering
// slowly, and silent. Two figures, both printed: the longest time between two
// ticks of a 5 ms timer (what a window or a socket waits at worst; on a busy
// machine it also holds the time the process waits for a processor), and the
// longest time one event took to handle (what the program itself holds).
#include "support/counter_fixture.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QtTest>

namespace
{

// Times the handling of every event that the event loop hands out.
class TimingApplication : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QCoreApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        // Named before: a single-shot timer deletes itself in its event.
        const QMetaObject *kind = receiver->metaObject();
        QElapsedTimer took;
        took.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        --m_depth;
        if (took.nsecsElapsed() > longestNs) {
            longestNs = took.nsecsElapsed();
            longestOf = QString::fromLatin1(kind->className());
        }
        return handled;
    }

    qint64 longestNs = 0;
    QString longestOf;

private:
    int m_depth = 0;
};

} // namespace

class TestMonitorStall : public QObject
{
    Q_OBJECT
private slots:
    void longestStall_data();
    void longestStall();
};

void TestMonitorStall::longestStall_data()
{
    QTest::addColumn<QString>("counter"); // commands before the run, ";" between them
    QTest::addColumn<int>("runMs");
    QTest::addColumn<bool>("answers");

    QStringList slow;
    for (int i = 0; i < 40; ++i)
        slow << QStringLiteral("slow 40");
    QTest::newRow("answering") << "" << 3000 << true;
    // A pause of 40 ms after the fourth byte of every reply: the read waits
    // for the rest byte by byte.
    QTest::newRow("slow") << slow.join(u';') << 3000 << true;
    // Every poll waits its whole 440 ms for nothing, one every 2 s.
    QTest::newRow("silent") << "silent" << 4800 << false;
}

void TestMonitorStall::longestStall()
{
    QFETCH(QString, counter);
    QFETCH(int, runMs);
    QFETCH(bool, answers);
    talvik90sim::Options options; // the line's real speed
    options.total = 500;
    CounterFixture sim(options);
    QVERIFY(sim.startCounter());
    QVERIFY(sim.tell(counter));
    MonitorFixture f;
    Monitor &m = f.start({QStringLiteral("COM=") + sim.devicePath()});
    QVERIFY(m.portStatus().open);

    qint64 longestMs = 0;
    QElapsedTimer sinceTick;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    connect(&probe, &QTimer::timeout, [&] { longestMs = qMax(longestMs, sinceTick.restart()); });
    // A plain event loop: QTest's waits sleep between their passes.
    QEventLoop run;
    QTimer::singleShot(runMs, &run, &QEventLoop::quit);
    auto *app = static_cast<TimingApplication *>(QCoreApplication::instance());
    app->longestNs = 0;
    sinceTick.start();
    probe.start();
    run.exec();
    probe.stop();
    f.stopTicks();

    const double longestEventMs = app->longestNs / 1e6;
    qInfo("longest gap between ticks %lld ms, longest event %.2f ms (%s), %ld polls", longestMs,
          longestEventMs, qPrintable(app->longestOf), sim.sim.polls());
    // The monitor did poll, and heard what the counter said.
    QVERIFY(sim.sim.polls() >= 2);
    if (answers)
        QCOMPARE(m.totals().count(), 500);
    else
        QVERIFY(!m.linkUp());
    // Generous bounds for a busy machine; the link alone holds the loop well
    // under 20 ms, while a read that waits for the counter in a blocking
    // call holds it 440 ms.
    QVERIFY2(longestEventMs < 100, qPrintable(QString::number(longestEventMs)));
    QVERIFY2(longestMs < 250, qPrintable(QString::number(longestMs)));
}

int main(int argc, char **argv)
{
    TimingApplication app(argc, argv);
    TestMonitorStall test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_monitor_stall.moc"
