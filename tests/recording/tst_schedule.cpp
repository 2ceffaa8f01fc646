// When the record tick records, and what one record does.
#include "recording/recording_setup.h"

#include <QtTest>

// Drives the monitor's record tick by hand on a settable clock and compares the rows and log lines
// it leaves. The tests build a MonitorFixture, set f.clock, call prepareRecording and then run
// Timer2Timer themselves, often through tick(), so whole days pass without waiting. A period of 0
// records when the total changes instead of by the clock. oneRecordInOrder goes round the tick and
// calls RecordMeasurement directly, to see what a single record writes and resets.
class TestSchedule : public QObject
{
    Q_OBJECT
private slots:
    void clockAligned_data();
    void clockAligned();
    void onChangeMode();
    void oneRecordInOrder();
    void firstRecordOfTheMonthRollsOver();
};

namespace
{

// The month is fixed at May 2007. The text needs its milliseconds, as in "12:00:00.000", or it
// does not fit the format and the time is invalid.
QDateTime at(int day, const char *time)
{
    return QDateTime(QDate(2007, 5, day), QTime::fromString(QLatin1String(time), "HH:mm:ss.zzz"));
}

// Runs the record tick every `stepMs` from `from` to `to`, both included.
void tick(MonitorFixture &f, const QDateTime &from, const QDateTime &to, int stepMs)
{
    // The clock is set before the tick, which so sees t as the present. A step that does not
    // divide the range ends at the last moment not after `to`.
    for (QDateTime t = from; t <= to; t = t.addMSecs(stepMs)) {
        f.clock.set(t);
        f.monitor->Timer2Timer();
    }
}

} // namespace

void TestSchedule::clockAligned_data()
{
    QTest::addColumn<qint32>("period");
    QTest::addColumn<qint32>("unit");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<QStringList>("records");

    // Records fall on multiples of the period counted from midnight, not from the start: 10:15:00,
    // not 10:22:30. The ten ticks within the second 10:30:00 give one row.
    QTest::newRow("15 minutes started at 10:07:30")
        << 15 << 1 << at(14, "10:07:30.000") << at(14, "10:30:00.900") << 100
        << QStringList{"2007-05-14 10:15:00", "2007-05-14 10:30:00"};
    QTest::newRow("1 second: once per second")
        << 1 << 0 << at(14, "12:00:00.000") << at(14, "12:00:02.900") << 100
        << QStringList{"2007-05-14 12:00:00", "2007-05-14 12:00:01", "2007-05-14 12:00:02"};
    // A day has 86400 seconds, 12342 times 7 and 6 over, so its last multiple is 23:59:54. The
    // count starts again at midnight instead of going on to 00:00:01.
    QTest::newRow("7 seconds: the day ends short")
        << 7 << 0 << at(14, "23:59:50.000") << at(15, "00:00:07.900") << 100
        << QStringList{"2007-05-14 23:59:54", "2007-05-15 00:00:00", "2007-05-15 00:00:07"};
    QTest::newRow("unit 3 counts as seconds")
        << 2 << 3 << at(14, "12:00:01.000") << at(14, "12:00:04.900") << 100
        << QStringList{"2007-05-14 12:00:02", "2007-05-14 12:00:04"};
    QTest::newRow("unit -1 counts as seconds")
        << 2 << -1 << at(14, "12:00:01.000") << at(14, "12:00:04.900") << 100
        << QStringList{"2007-05-14 12:00:02", "2007-05-14 12:00:04"};
    // Steps of 999 ms skip no clock second: ticks land at 00:00:00.998 and, a day later, at
    // 00:00:00.512, and the rows show the whole second.
    QTest::newRow("24 hours: every midnight")
        << 24 << 2 << at(14, "23:59:59.000") << at(16, "00:00:01.000") << 999
        << QStringList{"2007-05-15 00:00:00", "2007-05-16 00:00:00"};
    QTest::newRow("25 hours: every midnight")
        << 25 << 2 << at(14, "23:59:59.000") << at(16, "00:00:01.000") << 999
        << QStringList{"2007-05-15 00:00:00", "2007-05-16 00:00:00"};
    // 600000 hours are 2160000000 seconds, above the signed 32-bit maximum of 2147483647. Like 25
    // hours, that is longer than a day, so midnight is the only multiple left.
    QTest::newRow("beyond 32 bits: every midnight")
        << 600000 << 2 << at(14, "23:59:59.000") << at(16, "00:00:01.000") << 999
        << QStringList{"2007-05-15 00:00:00", "2007-05-16 00:00:00"};
}

void TestSchedule::clockAligned()
{
    QFETCH(qint32, period);
    QFETCH(qint32, unit);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(int, stepMs);
    QFETCH(QStringList, records);

    MonitorFixture f;
    f.clock.set(from);
    prepareRecording(f, period, unit);
    tick(f, from, to, stepMs);
    QCOMPARE(dailyRowTimes(f), records);
}

void TestSchedule::onChangeMode()
{
    MonitorFixture f;
    Monitor &m = *f.monitor;
    f.clock.set(at(14, "12:00:00.000"));
    prepareRecording(f, 0, 0);
    // The log can hold other lines, such as the location, so records are picked by their time
    // stamp.
    const auto records = [&] { return f.view.log.filter(QStringLiteral("2007-05-14 12:")); };

    // No reading yet: the base -1 differs from the total 0, so the first tick records.
    m.Timer2Timer();
    QCOMPARE(records(), QStringList{"2007-05-14 12:00:00 - 0 - 0"});
    tick(f, at(14, "12:00:00.100"), at(14, "12:00:01.000"), 100);
    QCOMPARE(records().size(), 1);

    m.FCount = 7;
    f.clock.set(at(14, "12:00:01.100"));
    m.Timer2Timer();
    m.Timer2Timer();
    QCOMPARE(records().last(), QStringLiteral("2007-05-14 12:00:01 - 7 - 7"));
    QCOMPARE(records().size(), 2);
    QCOMPARE(f.view.count, QStringLiteral("7"));

    // After a zeroing the total is the old one until a reading replaces it:
    // recording it against the base 0 would count it twice.
    m.FBaseCount = 0;
    // The old total 7 differs from the base 0, yet no record may come while FCount still equals
    // this mark.
    m.FCountAtZero = 7;
    m.Timer2Timer();
    QCOMPARE(records().size(), 2);
    m.FCount = 2;
    m.Timer2Timer();
    QCOMPARE(records().last(), QStringLiteral("2007-05-14 12:00:01 - 2 - 2"));
    // A mark left at 7 would hold back a later real total of 7.
    QVERIFY(!m.FCountAtZero);
}

void TestSchedule::oneRecordInOrder()
{
    MonitorFixture f;
    Monitor &m = *f.monitor;
    f.clock.set(at(14, "13:45:00.250"));
    prepareRecording(f);
    m.FCount = 130;
    m.FBaseCount = 100;
    m.FErrorFlags = QStringLiteral("FC");
    m.AddLogLine(QStringLiteral("Port otwarty - COM1"));

    m.RecordMeasurement(f.clock.now());

    QCOMPARE(MonitorFixture::readLines(m.FLogFileName),
             (QStringList{"Port otwarty - COM1", "2007-05-14 13:45:00 - 130 - 30"}));
    QCOMPARE(MonitorFixture::readLines(m.FDayFileName).last(),
             QStringLiteral("2007-05-14,13:45:00,130,30,FC"));
    // With no earlier row in the month, the day's and the month's sums both equal the increment,
    // 130 - 100 = 30.
    QCOMPARE(MonitorFixture::readLines(m.FMonthFileName).last(),
             QStringLiteral("2007-05-14,130,30,30,FC"));
    QVERIFY(m.FPendingLines.isEmpty());
    QCOMPARE(m.FBaseCount, 130);
    QVERIFY(m.FErrorFlags.isEmpty());
    QVERIFY(f.prompts.shown.isEmpty());
}

void TestSchedule::firstRecordOfTheMonthRollsOver()
{
    MonitorFixture f;
    Monitor &m = *f.monitor;
    f.clock.set(QDateTime(QDate(2007, 5, 31), QTime(23, 45)));
    // The file names below use the trimmed location, while the log view shows it with its blanks.
    prepareRecording(f, 15, 1, QStringLiteral(" Wejście A "), true);
    m.FCount = 100;
    m.Timer2Timer(); // 23:45:00 of May
    // Kept to show that the first record of June leaves May's file unchanged to the byte.
    const QByteArray may = MonitorFixture::readBytes(m.FMonthFileName);

    m.FCount = 130;
    m.FErrorFlags = QStringLiteral("C");
    m.AddLogLine(QStringLiteral("unflushed line of May"));
    // Four ticks, from 23:59:59.900 to 00:00:00.200, must give a single record, at midnight.
    tick(f, QDateTime(QDate(2007, 5, 31), QTime(23, 59, 59, 900)),
         QDateTime(QDate(2007, 6, 1), QTime(0, 0, 0, 200)), 100);

    const QDir out(f.path(QStringLiteral("out")));
    const QString data = qEnvironmentVariable("TALVIK90_TEST_DATA") + "/recording/";
    QCOMPARE(MonitorFixture::readBytes(out.filePath("Wejście A_20070601.txt")),
             MonitorFixture::readBytes(data + "new-day.txt"));
    QCOMPARE(MonitorFixture::readBytes(out.filePath("Wejście A_20070601.csv")),
             MonitorFixture::readBytes(data + "new-day.csv"));
    QCOMPARE(MonitorFixture::readBytes(out.filePath("Wejście A_200706.csv")),
             MonitorFixture::readBytes(data + "new-month.csv"));
    QCOMPARE(MonitorFixture::readBytes(out.filePath("Wejście A_200705.csv")), may);
    QCOMPARE(m.FMonthFileName, out.filePath("Wejście A_200706.csv"));
    // The view starts afresh with the new day: neither the 23:45 record nor the unflushed line is
    // left in it.
    QCOMPARE(f.view.log, (QStringList{" Wejście A ", "2007-06-01 00:00:00 - 130 - 30"}));
}

QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
