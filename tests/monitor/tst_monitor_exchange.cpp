// The monitor while it waits for the counter: what comes meanwhile (a poll
// tick, a record tick, a zeroing) runs right after the exchange, in the order
// a blocking exchange gave them; closing or another port ends the exchange
// without a trace of it.
#include "support/counter_fixture.h"
#include "support/test_support.h"

#include <QtTest>

namespace
{

const QString kNoLink = QStringLiteral("Brak połączenia!");
const QString kRestored = QStringLiteral("Połączenie przywrócone");

// A monitor on the simulated counter (replies in bursts) at `total`,
// recording every second; its ticks stopped, so that only what a test calls
// happens.
struct ExchangeFixture : MonitorFixture, CounterFixture {
    ExchangeFixture() : CounterFixture(inBursts(500)) {}

    Monitor *startOnCounter()
    {
        if (!startCounter())
            return nullptr;
        start({QStringLiteral("COM=") + devicePath(), QStringLiteral("Okres=1"),
               QStringLiteral("OkresJedn=0")});
        stopTicks();
        return monitor->portStatus().open ? monitor.get() : nullptr;
    }
    QStringList dayRows() const { return readLines(monitor->files().dayFile()).mid(1); }
    bool waiting() const
    {
        return monitor->exchangeState() == CounterPoller::State::WaitingForReply;
    }
};

using Result = CounterPoller::ZeroingResult;

} // namespace

class TestMonitorExchange : public QObject
{
    Q_OBJECT
private slots:
    void pollTickWhileWaiting_data();
    void pollTickWhileWaiting();
    void recordTickAfterThePoll();
    void zeroingAfterThePoll();
    void pollAfterTheZeroing();
    void exchangeEndedFromOutside_data();
    void exchangeEndedFromOutside();
};

void TestMonitorExchange::pollTickWhileWaiting_data()
{
    QTest::addColumn<QString>("counter");
    QTest::addColumn<long>("polls");
    QTest::newRow("answered: runs once right after") << "total 500" << 2L;
    // The interval changes to 2 s and its countdown starts again: the tick
    // that fell due meanwhile is gone.
    QTest::newRow("unanswered: the new interval drops it") << "silent" << 1L;
}

// Poll ticks that come while a poll waits for the counter make one more poll
// right after it, unless the poll set another interval.
void TestMonitorExchange::pollTickWhileWaiting()
{
    QFETCH(QString, counter);
    QFETCH(long, polls);
    ExchangeFixture f;
    Monitor *m = f.startOnCounter();
    QVERIFY(m);
    QVERIFY(f.tell(counter));
    m->pollTick();
    QVERIFY(f.waiting());
    m->pollTick();
    m->pollTick();
    QVERIFY(f.waitUntilIdle());
    QCOMPARE(f.sim.polls(), polls);
}

// A record tick while a poll waits runs right after it, with its reading.
void TestMonitorExchange::recordTickAfterThePoll()
{
    ExchangeFixture f;
    Monitor *m = f.startOnCounter();
    QVERIFY(m);
    m->pollTick();
    QVERIFY(f.waiting());
    f.clock.set(f.clock.now().addSecs(1));
    m->recordTick();
    QVERIFY(!QFileInfo::exists(m->files().dayFile()));
    QVERIFY(f.waitUntilIdle());
    QCOMPARE(f.dayRows(), QStringList{"2007-05-14,08:03:13,500,0,"});
}

// A zeroing asked for while a poll waits starts right after that poll; a
// second request while it runs is ignored.
void TestMonitorExchange::zeroingAfterThePoll()
{
    ExchangeFixture f;
    Monitor *m = f.startOnCounter();
    QVERIFY(m);
    QVERIFY(f.tell(QStringLiteral("skip")));
    f.pollOnce();
    QVERIFY(!m->linkUp());
    const qsizetype mark = f.view.log.size();
    QSignalSpy ended(m, &Monitor::zeroingFinished);

    m->pollTick();
    QVERIFY(f.waiting());
    m->zeroCounter();
    QVERIFY(m->isZeroing());
    m->zeroCounter();
    QVERIFY(ended.wait(10000));
    m->zeroCounter(); // once it has ended, a request starts one again
    QVERIFY(ended.wait(10000));

    QCOMPARE(ended.size(), 2);
    QCOMPARE(ended.at(0).at(0).value<Result>(), Result::Confirmed);
    QCOMPARE(f.sim.zeros(), 2L);
    QCOMPARE(f.view.texts().mid(mark),
             (QStringList{kRestored, "500 - 0", "Zero", "0 - 0", "Zero"}));
    QVERIFY(f.prompts.shown.isEmpty());
}

// Poll ticks while a zeroing runs make one poll right after it.
void TestMonitorExchange::pollAfterTheZeroing()
{
    ExchangeFixture f;
    Monitor *m = f.startOnCounter();
    QVERIFY(m);
    QSignalSpy ended(m, &Monitor::zeroingFinished);
    m->zeroCounter();
    QVERIFY(f.waiting());
    m->pollTick();
    m->pollTick();
    QVERIFY(ended.wait(10000));
    QVERIFY(f.waitUntilIdle());
    // The zeroing's request, then one poll, which confirms the drop to 0
    // with a second request.
    QCOMPARE(f.sim.polls(), 3L);
    QCOMPARE(f.sim.zeros(), 1L);
}

void TestMonitorExchange::exchangeEndedFromOutside_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<bool>("byClose"); // else another port
    QTest::addColumn<QString>("box");  // the zeroing's box, or none
    QTest::addColumn<int>("result");   // the zeroing's, or -1 when none ran

    const QString notZeroed = QStringLiteral("Licznik nie został wyzerowany!");
    const QString notConfirmed = QStringLiteral("Brak potwierdzenia wyzerowania!");
    const int cancelled = int(Result::Cancelled);
    QTest::newRow("poll, closed") << "poll" << true << "" << -1;
    QTest::newRow("poll, another port") << "poll" << false << "" << -1;
    QTest::newRow("zeroing before the reply, closed") << "total" << true << "" << cancelled;
    QTest::newRow("zeroing before the reply, another port")
        << "total" << false << notZeroed << int(Result::NotZeroed);
    QTest::newRow("zeroing before the confirmation, closed")
        << "confirmation" << true << "" << cancelled;
    QTest::newRow("zeroing before the confirmation, another port")
        << "confirmation" << false << notConfirmed << int(Result::NotConfirmed);
}

// Closing, or another port, while the monitor waits for the counter: the
// exchange ends there, with no line of a lost link and no late end of it;
// a zeroing ends too, and tells the person how far it came unless the
// program is closing.
void TestMonitorExchange::exchangeEndedFromOutside()
{
    QFETCH(QString, exchange);
    QFETCH(bool, byClose);
    QFETCH(QString, box);
    QFETCH(int, result);
    ExchangeFixture f;
    Monitor *m = f.startOnCounter();
    QVERIFY(m);
    f.pollOnce();
    const qsizetype mark = f.view.log.size();
    QSignalSpy ended(m, &Monitor::zeroingFinished);
    QSignalSpy states(m, &Monitor::exchangeStateChanged);

    if (exchange == u"poll") {
        QVERIFY(f.tell(QStringLiteral("silent")));
        m->pollTick();
    } else if (exchange == u"total") {
        QVERIFY(f.tell(QStringLiteral("silent")));
        m->zeroCounter();
    } else {
        QVERIFY(f.tell(QStringLiteral("nozero")));
        m->zeroCounter();
        // Recorded, and waiting for the confirmation.
        QTRY_VERIFY_WITH_TIMEOUT(m->totals().holdsOldTotal(), 10000);
    }
    QVERIFY(f.waiting());

    if (byClose) {
        m->close();
    } else {
        Settings settings = m->settings();
        settings.port.clear();
        m->applySettings(settings);
    }

    QCOMPARE(m->exchangeState(), CounterPoller::State::Idle);
    QCOMPARE(ended.size(), result < 0 ? 0 : 1);
    if (result >= 0)
        QCOMPARE(int(ended.first().at(0).value<Result>()), result);
    QCOMPARE(f.prompts.shown.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(f.prompts.shown.first().text, box);
    // Past the time the exchange would have waited: nothing more comes.
    states.clear();
    QVERIFY(!states.wait(700));
    QVERIFY(!f.view.texts().mid(mark).contains(kNoLink));
    QVERIFY(!f.view.texts().mid(mark).contains(QStringLiteral("Zero")));
    QVERIFY(m->linkUp());
    if (byClose)
        QCOMPARE(f.view.texts().last(), QStringLiteral("Close"));
    else
        QCOMPARE(f.view.texts().last(), QStringLiteral("Port nie jest wybrany"));
}

QTEST_GUILESS_MAIN(TestMonitorExchange)
#include "tst_monitor_exchange.moc"
