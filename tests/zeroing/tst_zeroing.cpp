// Zeroing the counter over a real pseudo-terminal with the simulated counter.
#include "link/sim_fixture.h"

#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>

class TestZeroing : public QObject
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

namespace
{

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
    mutable QDateTime m_now{QDate(2007, 5, 14), QTime(13, 45)};
};

// A monitor on the counter's port, recording every 15 minutes into "out",
// with the given totals.
struct ZeroFixture : LinkFixture {
    SteppingClock steppingClock;

    ZeroFixture(qint32 count, qint32 base, qint32 lastReading)
    {
        monitor = std::make_unique<Monitor>(
            steppingClock, view, prompts, monitor->environment(),
            RegionalFormat(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")));
        Monitor &m = *monitor;
        m.SetDefaultTexts();
        m.FFolder = path(QStringLiteral("out"));
        m.FLinkUp = true;
        m.FPeriod = 15;
        m.FPeriodUnit = 1;
        m.UpdatePeriodSeconds();
        m.FLastSlot = -1;
        m.PrepareFileNames();
        m.FCount = count;
        m.FBaseCount = base;
        m.FLastReading = lastReading;
        m.FErrorFlags = QStringLiteral("C");
    }
};

} // namespace

void TestZeroing::outcomes_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("counter"); // commands for the simulated counter
    QTest::addColumn<qint32>("base");     // the base before; the count is 1200
    QTest::addColumn<QString>("box");     // the error box's text, or none
    QTest::addColumn<QString>("record");  // the record line after its time stamp, or none
    QTest::addColumn<bool>("zeroLine");
    QTest::addColumn<qint32>("count");
    QTest::addColumn<qint32>("lastReading");
    QTest::addColumn<int>("totalAfter"); // the counter's total afterwards

    const QString notZeroed = QStringLiteral("Licznik nie został wyzerowany!");
    const QString notConfirmed = QStringLiteral("Brak potwierdzenia wyzerowania!");

    QTest::newRow("port closed") << false << "" << 1000 << notZeroed << "" << false << 1200 << 1200
                                 << -1;
    QTest::newRow("counter silent")
        << true << "total 1234; silent" << 1000 << notZeroed << "" << false << 1200 << 1200 << 1234;
    QTest::newRow("7-byte reply") << true << "total 1234; short 7" << 1000 << notZeroed << ""
                                  << false << 1200 << 1200 << 1234;
    QTest::newRow("confirmed") << true << "total 1234" << 1000 << ""
                               << "1234 - 234" << true << 1234 << 1200 << 0;
    QTest::newRow("reply with wrong start bytes") << true << "total 1234; badstart" << 1000 << ""
                                                  << "1234 - 234" << true << 1234 << 1200 << 0;
    QTest::newRow("no confirmation") << true << "total 1234; nozero" << 1000 << notConfirmed
                                     << "1234 - 234" << false << 1234 << 1200 << 1234;
    // The six characters go back unchanged; a counter zeroes all on a quote
    // that is no total of its own.
    QTest::newRow("reply not a number") << true << "total 1234; nondigit" << 1000 << ""
                                        << "1000 - 0" << true << 1000 << 1200 << 0;
    QTest::newRow("before any reading") << true << "total 1234" << -1 << ""
                                        << "1234 - 0" << true << 1234 << 1234 << 0;
}

void TestZeroing::outcomes()
{
    QFETCH(bool, connected);
    QFETCH(QString, counter);
    QFETCH(qint32, base);
    QFETCH(QString, box);
    QFETCH(QString, record);
    QFETCH(bool, zeroLine);
    QFETCH(qint32, count);
    QFETCH(qint32, lastReading);
    QFETCH(int, totalAfter);

    ZeroFixture f(1200, base, base < 0 ? -1 : 1200);
    if (connected)
        QVERIFY(f.connect());
    QVERIFY(f.tell(counter));
    Monitor &m = *f.monitor;

    m.ZeroCounter();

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
    QCOMPARE(f.logTexts(), expectedLog);
    QCOMPARE(m.FCount, count);
    QCOMPARE(m.FLastReading, lastReading);
    QCOMPARE(m.FBaseCount, record.isEmpty() ? base : 0);
    QCOMPARE(m.FLastSlot, record.isEmpty() ? -1 : 13 * 3600 + 45 * 60);
    // A record writes its rows and clears the letters; without one nothing moves.
    QCOMPARE(QFileInfo::exists(m.FDayFileName), !record.isEmpty());
    QCOMPARE(m.FErrorFlags, record.isEmpty() ? QStringLiteral("C") : QString());
    if (totalAfter >= 0)
        QTRY_COMPARE(f.sim.total(), totalAfter);
}

// A record made while the counter had never answered left the base at 0:
// the zeroing's reading is still the first one and counts nobody.
void TestZeroing::firstReadingAfterARecordWithoutOne()
{
    ZeroFixture f(0, 0, -1);
    QVERIFY(f.connect());
    QVERIFY(f.tell(QStringLiteral("total 1234")));
    Monitor &m = *f.monitor;

    m.ZeroCounter();

    QCOMPARE(f.logTexts(), (QStringList{"1234 - 0", "Zero"}));
    QCOMPARE(m.FLastReading, 1234);
    QCOMPARE(m.FBaseCount, 0);
    QTRY_COMPARE(f.sim.total(), 0);
}

// A counter whose confirmation is one byte short, played over a pseudo-
// terminal of its own: the simulated counter always confirms with 9 bytes.
void TestZeroing::eightBytesAreNoConfirmation()
{
    int master = -1;
    int slave = -1;
    QVERIFY(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    ZeroFixture f(1200, 1000, 1200);
    Monitor &m = *f.monitor;
    m.FPortName = QString::fromLocal8Bit(::ptsname(master));
    m.OpenConfiguredPort();
    ::close(slave);
    QVERIFY(m.FPort != kInvalidHandle);

    // Answers the poll with its total, then the 7-byte zero command with 8 bytes.
    std::string received;
    std::thread counter([&] {
        const std::pair<size_t, const char *> answers[] = {{1, "\n\r001234"}, {8, "\n\rc00000"}};
        for (const auto &[after, answer] : answers) {
            while (received.size() < after) {
                pollfd p{master, POLLIN, 0};
                char c = 0;
                if (::poll(&p, 1, 5000) <= 0 || ::read(master, &c, 1) != 1)
                    return;
                received.push_back(c);
            }
            if (::write(master, answer, 8) != 8)
                return;
        }
    });
    m.ZeroCounter();
    counter.join();
    ::close(master);

    QCOMPARE(received, std::string("rc001234"));
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].text, QStringLiteral("Brak potwierdzenia wyzerowania!"));
    QCOMPARE(f.logTexts(), QStringList{"1234 - 234"});
    QCOMPARE(m.FBaseCount, 0);
    ClosePort(m.FPort);
}

// The zeroing takes the time once, right after the reply: the record, the
// slot and the zero line all carry it, however long the rest takes.
void TestZeroing::oneTimeForRecordSlotAndZeroLine()
{
    ZeroFixture f(1200, 1000, 1200);
    QVERIFY(f.connect());
    QVERIFY(f.tell(QStringLiteral("total 1234")));
    Monitor &m = *f.monitor;
    f.steppingClock.set(QDateTime(QDate(2007, 5, 14), QTime(13, 44, 58)));
    f.steppingClock.stepMs = 1000;

    m.ZeroCounter();

    const QString t = QStringLiteral("2007-05-14 13:44:58");
    QCOMPARE(f.view.log.mid(f.view.log.size() - 2),
             (QStringList{t + " - 1234 - 234", t + " - Zero"}));
    QCOMPARE(m.FLastSlot, 13 * 3600 + 44 * 60 + 58);
    QCOMPARE(m.FLastSlotDay, QDate(2007, 5, 14));
    QCOMPARE(MonitorFixture::readLines(m.FDayFileName).last(),
             QStringLiteral("2007-05-14,13:44:58,1234,234,C"));
    // The zero line waits for the next flush, after the record line's.
    QCOMPARE(MonitorFixture::readLines(m.FLogFileName).last(), t + " - 1234 - 234");
    QCOMPARE(m.FPendingLines, QStringList{t + " - Zero"});

    // A slot in the zeroing's second is not recorded again.
    f.steppingClock.set(QDateTime(QDate(2007, 5, 14), QTime(13, 44, 58, 500)));
    f.steppingClock.stepMs = 0;
    m.FPeriodSeconds = 1;
    m.Timer2Timer();
    QCOMPARE(MonitorFixture::readLines(m.FDayFileName).size(), 2);
}

// With the period 0, the old total that the zeroing recorded is not recorded
// once more against the base 0 before a poll brings the counter's new total.
void TestZeroing::onChangeModeCountsTheOldTotalOnce()
{
    ZeroFixture f(1200, 1000, 1200);
    QVERIFY(f.connect());
    QVERIFY(f.tell(QStringLiteral("total 1234")));
    Monitor &m = *f.monitor;
    m.FPeriod = 0;
    m.UpdatePeriodSeconds();
    const auto rows = [&] { return MonitorFixture::readLines(m.FDayFileName).mid(1); };

    m.ZeroCounter();
    QCOMPARE(rows(), QStringList{"2007-05-14,13:45:00,1234,234,C"});
    m.Timer2Timer();
    QCOMPARE(rows().size(), 1);

    // The poll ticks confirm the drop to 0; then persons pass.
    QTRY_COMPARE_WITH_TIMEOUT((m.Timer1Timer(), m.FCount), 0, 10000);
    m.Timer2Timer();
    QCOMPARE(rows().size(), 1);
    QVERIFY(f.tell(QStringLiteral("pass 3")));
    QTRY_COMPARE_WITH_TIMEOUT((m.Timer1Timer(), m.FCount), 3, 10000);
    m.Timer2Timer();
    QCOMPARE(rows().last(), QStringLiteral("2007-05-14,13:45:00,3,3,"));
    m.Timer1.stop();
    m.Timer2.stop();
}

void TestZeroing::slotBeforeTheNewTotalWaitsForIt_data()
{
    QTest::addColumn<qint32>("total"); // the counter's total at the zeroing
    QTest::addColumn<qint32>("base");
    QTest::addColumn<QString>("zeroRow");
    QTest::newRow("persons since the last record")
        << 1234 << 1000 << "2007-05-14,13:45:00,1234,234,C";
    // The new total equals the old one: only the poll tells them apart.
    QTest::newRow("counter at 0") << 0 << 0 << "2007-05-14,13:45:00,0,0,C";
}

// With a period, a slot that comes after the zeroing but before a poll has
// brought the counter's new total is recorded once that total is there, with
// the slot's time: never the old total a second time against the base 0.
void TestZeroing::slotBeforeTheNewTotalWaitsForIt()
{
    QFETCH(qint32, total);
    QFETCH(qint32, base);
    QFETCH(QString, zeroRow);
    ZeroFixture f(base, base, base);
    QVERIFY(f.connect());
    QVERIFY(f.tell(QStringLiteral("total ") + QString::number(total)));
    Monitor &m = *f.monitor;
    m.FPeriod = 1;
    m.FPeriodUnit = 0;
    m.UpdatePeriodSeconds();
    const auto rows = [&] { return MonitorFixture::readLines(m.FDayFileName).mid(1); };

    m.ZeroCounter();
    QCOMPARE(rows(), QStringList{zeroRow});
    f.steppingClock.set(QDateTime(QDate(2007, 5, 14), QTime(13, 45, 1)));
    m.Timer2Timer();
    QCOMPARE(rows().size(), 1);

    QTRY_VERIFY_WITH_TIMEOUT((m.Timer1Timer(), !m.FCountAtZero), 10000);
    QCOMPARE(m.FCount, 0);
    f.steppingClock.set(QDateTime(QDate(2007, 5, 14), QTime(13, 45, 1, 500)));
    m.Timer2Timer();
    QCOMPARE(rows(), (QStringList{zeroRow, "2007-05-14,13:45:01,0,0,"}));

    // The next slots are recorded as usual.
    QVERIFY(f.tell(QStringLiteral("pass 2")));
    QTRY_COMPARE_WITH_TIMEOUT((m.Timer1Timer(), m.FCount), 2, 10000);
    f.steppingClock.set(QDateTime(QDate(2007, 5, 14), QTime(13, 45, 2)));
    m.Timer2Timer();
    m.Timer2Timer();
    QCOMPARE(rows().mid(2), QStringList{"2007-05-14,13:45:02,2,2,"});
    m.Timer1.stop();
    m.Timer2.stop();
}

QTEST_GUILESS_MAIN(TestZeroing)
#include "tst_zeroing.moc"
