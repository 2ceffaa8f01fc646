// Zeroing the counter through the monitor, over a real pseudo-terminal with
// the simulated counter: the outcomes, the time it takes, and records around
// it that must not count the old total twice.
#include "support/counter_fixture.h"
#include "support/test_support.h"

#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

const QString kNoLink = QStringLiteral("Brak połączenia!");

// A clock that moves on by `stepMs` at every reading, so that each use of
// the time shows which reading it came from.
class SteppingClock : public Clock
{
public:
    QDateTime now() const override
    {
        const QDateTime t = m_now;
        m_now = m_now.addMSecs(stepMs);
        return t;
    }
    void set(const QDateTime &t) { m_now = t; }
    qint64 stepMs = 0;

private:
    mutable QDateTime m_now{QDate(2007, 5, 14), QTime(13, 40)};
};

QDateTime at(const char *time)
{
    return QDateTime(QDate(2007, 5, 14),
                     QTime::fromString(QLatin1String(time), QStringLiteral("HH:mm:ss.zzz")));
}

// A monitor on the simulated counter, recording into "out" (every 15 minutes
// unless settings are given) on a stepping clock at 13:40. Its ticks
// are stopped: only what a test calls happens.
struct ZeroingFixture : MonitorFixture, CounterFixture {
    SteppingClock steppingClock;

    // Starts the counter at `total` and the monitor on it; nothing when the
    // port did not open.
    Monitor *startOnCounter(int total, const QStringList &settings = {})
    {
        if (!startCounter() || !tell(QStringLiteral("total %1").arg(total)))
            return nullptr;
        QStringList lines{QStringLiteral("COM=") + devicePath()};
        lines += settings.isEmpty()
                     ? QStringList{QStringLiteral("Okres=15"), QStringLiteral("OkresJedn=1")}
                     : settings;
        start(lines, &steppingClock);
        stopTicks();
        return monitor->portStatus().open ? monitor.get() : nullptr;
    }

    // Polls until the count is `total` read from the counter (a jump is
    // confirmed by a second request inside the poll).
    bool readTotal(int total)
    {
        return pollUntil(
            [&] { return monitor->totals().hasReading() && monitor->totals().count() == total; });
    }

    // One poll that the counter leaves unanswered, for the letter "C".
    bool pollWithoutAnswer()
    {
        if (!tell(QStringLiteral("skip")))
            return false;
        pollOnce();
        return monitor->totals().errorLetters() == QStringLiteral("C");
    }

    // Polls until the counter answers again, so that any later poll without
    // answer shows in the log.
    bool linkBack()
    {
        return pollUntil([&] { return monitor->linkUp(); });
    }

    // The count 1200 from the base 1000, the last reading 1200 and the letter
    // "C": the state the zeroing tests start from.
    bool readTwelveHundred()
    {
        return readTotal(1000) && tell(QStringLiteral("total 1200")) && readTotal(1200) &&
               pollWithoutAnswer();
    }

    QStringList dayRows() const { return readLines(monitor->files().dayFile()).mid(1); }
    // The letters of a record when polls since the log line `mark` went
    // unanswered: a busy machine can make one time out, which the log shows.
    QString lettersSince(qsizetype mark) const
    {
        return view.texts().mid(mark).contains(kNoLink) ? QStringLiteral("C") : QString();
    }
};

} // namespace

class TestMonitorZeroing : public QObject
{
    Q_OBJECT
private slots:
    void outcomes_data();
    void outcomes();
    void firstReadingAfterARecordWithoutOne();
    void eightBytesAreNoConfirmation();
    void oneTimeForRecordSlotAndZeroLine();
    void onChangeModeCountsTheOldTotalOnce();
    void slotBeforeTheNewTotalWaitsForIt_data();
    void slotBeforeTheNewTotalWaitsForIt();
};

void TestMonitorZeroing::outcomes_data()
{
    QTest::addColumn<bool>("readFirst");  // the count 1200 from the base 1000, or no reading
    QTest::addColumn<QString>("counter"); // commands for the counter before the zeroing
    QTest::addColumn<QString>("box");     // the error box's text, or none
    QTest::addColumn<QString>("record");  // the record line after its time stamp, or none
    QTest::addColumn<bool>("zeroLine");
    QTest::addColumn<qint32>("count");
    QTest::addColumn<qint32>("lastReading");
    QTest::addColumn<int>("totalAfter"); // the counter's total afterwards; -1 not looked at

    const QString notZeroed = QStringLiteral("Licznik nie został wyzerowany!");
    const QString notConfirmed = QStringLiteral("Brak potwierdzenia wyzerowania!");

    // The adapter pulled out: the next poll finds the port gone and closes it.
    QTest::newRow("port closed") << true << "hangup" << notZeroed << "" << false << 1200 << 1200
                                 << -1;
    QTest::newRow("counter silent")
        << true << "total 1234; silent" << notZeroed << "" << false << 1200 << 1200 << 1234;
    QTest::newRow("7-byte reply") << true << "total 1234; short 7" << notZeroed << "" << false
                                  << 1200 << 1200 << 1234;
    QTest::newRow("confirmed") << true << "total 1234"
                               << ""
                               << "1234 - 234" << true << 1234 << 1200 << 0;
    QTest::newRow("reply with wrong start bytes") << true << "total 1234; badstart"
                                                  << ""
                                                  << "1234 - 234" << true << 1234 << 1200 << 0;
    QTest::newRow("no confirmation") << true << "total 1234; nozero" << notConfirmed << "1234 - 234"
                                     << false << 1234 << 1200 << 1234;
    // The six characters go back unchanged; a counter zeroes all on a quote
    // that is no total of its own.
    QTest::newRow("reply not a number") << true << "total 1234; nondigit"
                                        << ""
                                        << "1000 - 0" << true << 1000 << 1200 << 0;
    QTest::newRow("before any reading") << false << "total 1234"
                                        << ""
                                        << "1234 - 0" << true << 1234 << 1234 << 0;
    // No reading: the record and the zero go ahead with the count 0, and the
    // next reading is still the first.
    QTest::newRow("before any reading, reply not a number") << false << "total 1234; nondigit"
                                                            << ""
                                                            << "0 - 0" << true << 0 << -1 << 0;
}

void TestMonitorZeroing::outcomes()
{
    QFETCH(bool, readFirst);
    QFETCH(QString, counter);
    QFETCH(QString, box);
    QFETCH(QString, record);
    QFETCH(bool, zeroLine);
    QFETCH(int, totalAfter);

    ZeroingFixture f;
    Monitor *m = f.startOnCounter(1000);
    QVERIFY(m);
    if (readFirst)
        QVERIFY(f.readTwelveHundred());
    else
        QVERIFY(f.pollWithoutAnswer());
    const qint32 baseBefore = m->totals().base();
    if (counter == u"hangup") {
        QVERIFY(f.tell(counter));
        f.pollOnce();
        QVERIFY(!m->portStatus().open);
    } else {
        QVERIFY(f.tell(counter));
    }
    const qsizetype mark = f.view.log.size();
    f.steppingClock.set(at("13:45:00.000"));

    QVERIFY(f.zeroOnce());

    if (box.isEmpty()) {
        QVERIFY(f.prompts.shown.isEmpty());
    } else {
        QCOMPARE(f.prompts.shown.size(), 1);
        QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(f.prompts.shown[0].caption, QStringLiteral("TALVIK90 Błąd"));
        QCOMPARE(f.prompts.shown[0].text, box);
    }
    QStringList expectedLog;
    if (!record.isEmpty())
        expectedLog << record;
    if (zeroLine)
        expectedLog << QStringLiteral("Zero");
    QCOMPARE(f.view.texts().mid(mark), expectedLog);
    QTEST(m->totals().count(), "count");
    QTEST(m->totals().lastReading(), "lastReading");
    QCOMPARE(m->totals().base(), record.isEmpty() ? baseBefore : 0);
    QCOMPARE(m->totals().holdsOldTotal(), !record.isEmpty());
    // A record writes its rows and clears the letters; without one nothing moves.
    QCOMPARE(QFileInfo::exists(m->files().dayFile()), !record.isEmpty());
    QCOMPARE(m->totals().errorLetters(), record.isEmpty() ? QStringLiteral("C") : QString());
    if (totalAfter >= 0)
        QTRY_COMPARE(f.sim.total(), totalAfter);

    // The record took the slot of its second; without a record the slot is
    // still free and the tick records it.
    m->recordTick();
    QCOMPARE(f.dayRows().size(), 1);
    QVERIFY(!m->schedule().holdsSlot());
}

// A record made while the counter had never answered left the base at 0:
// the zeroing's reading is still the first one and counts nobody.
void TestMonitorZeroing::firstReadingAfterARecordWithoutOne()
{
    ZeroingFixture f;
    Monitor *m = f.startOnCounter(1234);
    QVERIFY(m);
    f.steppingClock.set(at("13:45:00.000"));
    m->recordTick();
    QCOMPARE(f.view.texts().last(), QStringLiteral("0 - 0"));
    QCOMPARE(m->totals().base(), 0);
    const qsizetype mark = f.view.log.size();
    f.steppingClock.set(at("13:46:00.000"));

    QVERIFY(f.zeroOnce());

    QCOMPARE(f.view.texts().mid(mark), (QStringList{"1234 - 0", "Zero"}));
    QCOMPARE(m->totals().lastReading(), 1234);
    QCOMPARE(m->totals().base(), 0);
    QTRY_COMPARE(f.sim.total(), 0);
}

// A counter whose confirmation is one byte short, played over a pseudo-
// terminal of its own: the simulated counter always confirms with 9 bytes.
void TestMonitorZeroing::eightBytesAreNoConfirmation()
{
    int master = -1;
    int slave = -1;
    QVERIFY(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    MonitorFixture f;
    Monitor &m = f.start({QStringLiteral("COM=") + QString::fromLocal8Bit(::ptsname(master))});
    f.stopTicks();
    ::close(slave);
    QVERIFY(m.portStatus().open);
    const qsizetype mark = f.view.log.size();

    // Answers the poll request with its total, then the 7-byte zero command
    // with 8 bytes.
    std::string received;
    std::thread counter([&] {
        const std::pair<size_t, const char *> answers[] = {{1, "\n\r001234"}, {8, "\n\rc00000"}};
        for (const auto &[after, answer] : answers) {
            while (received.size() < after) {
                pollfd p{master, POLLIN, 0};
                char c = 0;
                if (::poll(&p, 1, 10000) <= 0 || ::read(master, &c, 1) != 1)
                    return;
                received.push_back(c);
            }
            if (::write(master, answer, 8) != 8)
                return;
        }
    });
    const bool ended = f.zeroOnce();
    counter.join();
    QVERIFY(ended);
    ::close(master);

    QCOMPARE(received, std::string("rc001234"));
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].text, QStringLiteral("Brak potwierdzenia wyzerowania!"));
    QCOMPARE(f.view.texts().mid(mark), QStringList{"1234 - 0"});
    QCOMPARE(m.totals().base(), 0);
}

// The zeroing takes the time once, right after the reply: the record, the
// slot and the zero line all carry it, however long the rest takes.
void TestMonitorZeroing::oneTimeForRecordSlotAndZeroLine()
{
    ZeroingFixture f;
    Monitor *m = f.startOnCounter(1000, {QStringLiteral("Okres=1"), QStringLiteral("OkresJedn=0")});
    QVERIFY(m);
    QVERIFY(f.readTwelveHundred());
    QVERIFY(f.tell(QStringLiteral("total 1234")));
    f.steppingClock.set(at("13:44:58.000"));
    f.steppingClock.stepMs = 1000;

    QVERIFY(f.zeroOnce());

    const QString t = QStringLiteral("2007-05-14 13:44:58");
    QCOMPARE(f.view.log.mid(f.view.log.size() - 2),
             (QStringList{t + " - 1234 - 234", t + " - Zero"}));
    QCOMPARE(f.dayRows(), QStringList{"2007-05-14,13:44:58,1234,234,C"});
    // The zero line waits for the next flush, after the record line's.
    QCOMPARE(TempFolder::readLines(m->files().logFile()).last(), t + " - 1234 - 234");
    QCOMPARE(m->eventLog().pendingLines(), QStringList{t + " - Zero"});

    // A slot in the zeroing's second is neither recorded again nor held.
    f.steppingClock.set(at("13:44:58.500"));
    f.steppingClock.stepMs = 0;
    m->recordTick();
    QCOMPARE(f.dayRows().size(), 1);
    QVERIFY(!m->schedule().holdsSlot());
}

// With the period 0, the old total that the zeroing recorded is not recorded
// once more against the base 0 before a poll brings the counter's new total.
void TestMonitorZeroing::onChangeModeCountsTheOldTotalOnce()
{
    ZeroingFixture f;
    Monitor *m = f.startOnCounter(1000, {QStringLiteral("Okres=0"), QStringLiteral("OkresJedn=0")});
    QVERIFY(m);
    QVERIFY(f.readTwelveHundred());
    QVERIFY(f.linkBack());
    QVERIFY(f.tell(QStringLiteral("total 1234")));
    f.steppingClock.set(at("13:45:00.000"));

    QVERIFY(f.zeroOnce());
    QCOMPARE(f.dayRows(), QStringList{"2007-05-14,13:45:00,1234,234,C"});
    m->recordTick();
    QCOMPARE(f.dayRows().size(), 1);

    // The polls confirm the drop to 0: no persons, nothing to record.
    const qsizetype mark = f.view.log.size();
    QVERIFY(f.readTotal(0));
    QVERIFY(!m->totals().holdsOldTotal());
    m->recordTick();
    QCOMPARE(f.dayRows().size(), 1);

    // Then persons pass: they alone are recorded.
    QVERIFY(f.tell(QStringLiteral("pass 3")));
    QVERIFY(f.readTotal(3));
    m->recordTick();
    QCOMPARE(f.dayRows(), (QStringList{"2007-05-14,13:45:00,1234,234,C",
                                       "2007-05-14,13:45:00,3,3," + f.lettersSince(mark)}));
}

void TestMonitorZeroing::slotBeforeTheNewTotalWaitsForIt_data()
{
    QTest::addColumn<int>("total"); // the counter's total at the zeroing
    QTest::addColumn<int>("base");  // the total of the first reading
    QTest::addColumn<QString>("zeroRow");
    QTest::newRow("persons since the last record")
        << 1234 << 1000 << "2007-05-14,13:45:00,1234,234,C";
    // The new total equals the old one: only the poll tells them apart.
    QTest::newRow("counter at 0") << 0 << 0 << "2007-05-14,13:45:00,0,0,C";
}

// With a period, a slot that comes after the zeroing but before a poll has
// brought the counter's new total is recorded once that total is there, with
// the slot's time: never the old total a second time against the base 0.
void TestMonitorZeroing::slotBeforeTheNewTotalWaitsForIt()
{
    QFETCH(int, total);
    QFETCH(int, base);
    QFETCH(QString, zeroRow);
    ZeroingFixture f;
    Monitor *m = f.startOnCounter(base, {QStringLiteral("Okres=1"), QStringLiteral("OkresJedn=0")});
    QVERIFY(m);
    QVERIFY(f.readTotal(base));
    QVERIFY(f.pollWithoutAnswer());
    QVERIFY(f.linkBack());
    QVERIFY(f.tell(QStringLiteral("total %1").arg(total)));
    f.steppingClock.set(at("13:45:00.000"));

    QVERIFY(f.zeroOnce());
    QCOMPARE(f.dayRows(), QStringList{zeroRow});
    f.steppingClock.set(at("13:45:01.000"));
    m->recordTick();
    QCOMPARE(f.dayRows().size(), 1);
    QVERIFY(m->schedule().holdsSlot());

    qsizetype mark = f.view.log.size();
    QVERIFY(f.pollUntil([&] { return !m->totals().holdsOldTotal(); }));
    QCOMPARE(m->totals().count(), 0);
    f.steppingClock.set(at("13:45:01.500"));
    m->recordTick();
    QCOMPARE(f.dayRows(),
             (QStringList{zeroRow, "2007-05-14,13:45:01,0,0," + f.lettersSince(mark)}));

    // The next slots are recorded as usual.
    mark = f.view.log.size();
    QVERIFY(f.tell(QStringLiteral("pass 2")));
    QVERIFY(f.readTotal(2));
    f.steppingClock.set(at("13:45:02.000"));
    m->recordTick();
    m->recordTick();
    QCOMPARE(f.dayRows().mid(2), QStringList{"2007-05-14,13:45:02,2,2," + f.lettersSince(mark)});
}

QTEST_GUILESS_MAIN(TestMonitorZeroing)
#include "tst_monitor_zeroing.moc"
