// When records fall due: clock-aligned slots, the on-change mode, the slot
// held while a zeroing's old total stands, and a record made outside the
// schedule.
#include "monitor/record_schedule.h"
#include "settings/settings.h"

#include <QtTest>

class TestRecordSchedule : public QObject
{
    Q_OBJECT
private slots:
    void clockAligned_data();
    void clockAligned();
    void onChangeMode();
    void heldSlotComesWithItsOwnTime();
    void heldSlotBeforeTheNextSlot();
    void recordOutsideTheScheduleTakesItsSlot();
    void resetForgetsTheSlotAndTheHold();
    void cheapLookFindsWhatDueFinds_data();
    void cheapLookFindsWhatDueFinds();
};

namespace
{

QDateTime at(int day, const char *time)
{
    return QDateTime(QDate(2007, 5, day), QTime::fromString(QLatin1String(time), "HH:mm:ss.zzz"));
}

QStringList stamps(const QList<QDateTime> &times)
{
    QStringList result;
    for (const QDateTime &t : times)
        result.append(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    return result;
}

} // namespace

void TestRecordSchedule::clockAligned_data()
{
    QTest::addColumn<qint32>("period");
    QTest::addColumn<qint32>("unit");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("15 minutes started at 10:07:30")
        << 15 << 1 << at(14, "10:07:30.000") << at(14, "10:30:00.900") << 100
        << QStringList{"2007-05-14 10:15:00", "2007-05-14 10:30:00"};
    QTest::newRow("1 second: once per second")
        << 1 << 0 << at(14, "12:00:00.000") << at(14, "12:00:02.900") << 100
        << QStringList{"2007-05-14 12:00:00", "2007-05-14 12:00:01", "2007-05-14 12:00:02"};
    QTest::newRow("7 seconds: the day ends short")
        << 7 << 0 << at(14, "23:59:50.000") << at(15, "00:00:07.900") << 100
        << QStringList{"2007-05-14 23:59:54", "2007-05-15 00:00:00", "2007-05-15 00:00:07"};
    QTest::newRow("unit 3 counts as seconds")
        << 2 << 3 << at(14, "12:00:01.000") << at(14, "12:00:04.900") << 100
        << QStringList{"2007-05-14 12:00:02", "2007-05-14 12:00:04"};
    QTest::newRow("unit -1 counts as seconds")
        << 2 << -1 << at(14, "12:00:01.000") << at(14, "12:00:04.900") << 100
        << QStringList{"2007-05-14 12:00:02", "2007-05-14 12:00:04"};
    QTest::newRow("24 hours: every midnight")
        << 24 << 2 << at(14, "23:59:59.000") << at(16, "00:00:01.000") << 999
        << QStringList{"2007-05-15 00:00:00", "2007-05-16 00:00:00"};
    QTest::newRow("25 hours: every midnight")
        << 25 << 2 << at(14, "23:59:59.000") << at(16, "00:00:01.000") << 999
        << QStringList{"2007-05-15 00:00:00", "2007-05-16 00:00:00"};
    QTest::newRow("beyond 32 bits: every midnight")
        << 600000 << 2 << at(14, "23:59:59.000") << at(16, "00:00:01.000") << 999
        << QStringList{"2007-05-15 00:00:00", "2007-05-16 00:00:00"};
}

// The record tick runs every `stepMs`; each slot is recorded once, at the
// first tick in its second, whether or not the total changed.
void TestRecordSchedule::clockAligned()
{
    QFETCH(qint32, period);
    QFETCH(qint32, unit);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(int, stepMs);
    QFETCH(QStringList, records);

    RecordSchedule schedule;
    schedule.setPeriodSeconds(periodSeconds(period, unit));
    QStringList due;
    for (QDateTime t = from; t <= to; t = t.addMSecs(stepMs)) {
        for (const QDateTime &slot : schedule.due(t, false, false))
            due.append(slot.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    QCOMPARE(due, records);
}

// Period 0: due at every tick whose total changed, never while the old total
// is held after a zeroing, and with no once-per-second rule.
void TestRecordSchedule::onChangeMode()
{
    RecordSchedule schedule;
    schedule.setPeriodSeconds(0);
    const QDateTime t = at(14, "12:00:00.000");

    QCOMPARE(stamps(schedule.due(t, false, true)), QStringList{"2007-05-14 12:00:00.000"});
    QVERIFY(schedule.due(t.addMSecs(100), false, false).isEmpty());
    QCOMPARE(stamps(schedule.due(t.addMSecs(200), false, true)),
             QStringList{"2007-05-14 12:00:00.200"});
    // The old total against the base 0 would be counted twice.
    QVERIFY(schedule.due(t.addMSecs(300), true, true).isEmpty());
    QVERIFY(!schedule.holdsSlot());
    QCOMPARE(stamps(schedule.due(t.addMSecs(400), false, true)),
             QStringList{"2007-05-14 12:00:00.400"});
}

// A slot that falls due while the old total is held waits, and comes with
// its own time at the first tick after the hold; it is not taken again.
void TestRecordSchedule::heldSlotComesWithItsOwnTime()
{
    RecordSchedule schedule;
    schedule.setPeriodSeconds(15 * 60);

    QVERIFY(schedule.due(at(14, "10:14:59.900"), false, false).isEmpty());
    QVERIFY(schedule.due(at(14, "10:15:00.000"), true, false).isEmpty());
    QVERIFY(schedule.holdsSlot());
    QVERIFY(schedule.due(at(14, "10:15:00.100"), true, true).isEmpty());
    QVERIFY(schedule.holdsSlot());

    QCOMPARE(stamps(schedule.due(at(14, "10:15:00.200"), false, true)),
             QStringList{"2007-05-14 10:15:00.000"});
    QVERIFY(!schedule.holdsSlot());
    QVERIFY(schedule.due(at(14, "10:15:00.300"), false, true).isEmpty());
    QCOMPARE(stamps(schedule.due(at(14, "10:30:00.000"), false, false)),
             QStringList{"2007-05-14 10:30:00.000"});
}

// The hold ends at the tick of the next slot: the held slot first, then the
// current one.
void TestRecordSchedule::heldSlotBeforeTheNextSlot()
{
    RecordSchedule schedule;
    schedule.setPeriodSeconds(1);

    QVERIFY(schedule.due(at(14, "12:00:00.000"), true, false).isEmpty());
    QVERIFY(schedule.due(at(14, "12:00:00.500"), true, false).isEmpty());
    QCOMPARE(stamps(schedule.due(at(14, "12:00:01.000"), false, true)),
             (QStringList{"2007-05-14 12:00:00.000", "2007-05-14 12:00:01.000"}));
    QVERIFY(!schedule.holdsSlot());
}

// A zeroing records at once and marks its second: a slot in that second is
// not recorded again, the next second's is, and the same second of another
// day is a new slot.
void TestRecordSchedule::recordOutsideTheScheduleTakesItsSlot()
{
    RecordSchedule schedule;
    schedule.setPeriodSeconds(1);

    schedule.markRecorded(at(14, "13:44:58.000"));
    QVERIFY(schedule.due(at(14, "13:44:58.500"), false, true).isEmpty());
    QCOMPARE(stamps(schedule.due(at(14, "13:44:59.000"), false, true)),
             QStringList{"2007-05-14 13:44:59.000"});

    schedule.markRecorded(at(14, "13:45:00.000"));
    QCOMPARE(stamps(schedule.due(at(15, "13:45:00.100"), false, false)),
             QStringList{"2007-05-15 13:45:00.100"});
}

// A new start: the slot of the last record may be recorded again, and a
// held slot of the run before is gone.
void TestRecordSchedule::resetForgetsTheSlotAndTheHold()
{
    RecordSchedule schedule;
    schedule.setPeriodSeconds(1);
    QVERIFY(schedule.due(at(14, "12:00:00.000"), true, false).isEmpty());
    schedule.reset();
    QVERIFY(!schedule.holdsSlot());
    QCOMPARE(stamps(schedule.due(at(14, "12:00:00.100"), false, false)),
             QStringList{"2007-05-14 12:00:00.100"});
}

// The record tick asks for the local time only when mayBeDue() says so. A
// schedule driven that way records exactly what one asked at every tick
// records, whatever happens between the ticks of one second. Steps: a time
// ticks (every 100 ms up to the time after "..."), "period N", "reset",
// "held"/"free" (the zeroing's hold), "changed"/"same" (the total),
// "mark T" (a zeroing's record), "back T" (a tick that read T first and the
// local time a second earlier after it: the clock was set back between its
// two readings, so T's second has not been looked at).
void TestRecordSchedule::cheapLookFindsWhatDueFinds_data()
{
    QTest::addColumn<qint32>("period");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("records");

    QTest::newRow("1 s, ten ticks a second")
        << 1 << QStringList{"12:00:00.050...12:00:03.950"} << 4;
    QTest::newRow("period shortened within a second")
        << 60 << QStringList{"12:00:07.000", "period 1", "12:00:07.100", "12:00:07.200"} << 1;
    QTest::newRow("reset within a second")
        << 1 << QStringList{"12:00:07.000", "reset", "12:00:07.100"} << 2;
    QTest::newRow("hold ends within a second")
        << 1 << QStringList{"held", "12:00:07.000", "12:00:07.100", "free", "12:00:07.200"} << 1;
    QTest::newRow("on change, total changes within a second")
        << 0 << QStringList{"12:00:07.000", "changed", "12:00:07.100", "same", "12:00:07.200"} << 1;
    QTest::newRow("clock set back by a minute")
        << 15 << QStringList{"12:00:14.900...12:00:15.300", "11:59:59.900...12:00:00.200"} << 2;
    QTest::newRow("clock set back within a second")
        << 1 << QStringList{"12:00:07.800", "12:00:07.100", "12:00:07.200"} << 1;
    QTest::newRow("clock went back between the readings")
        << 1 << QStringList{"back 12:00:07.000", "12:00:07.100"} << 2;
    QTest::newRow("zeroing's record within a second")
        << 1 << QStringList{"12:00:06.950", "mark 12:00:07.000", "12:00:07.050...12:00:08.050"}
        << 2;
}

void TestRecordSchedule::cheapLookFindsWhatDueFinds()
{
    QFETCH(qint32, period);
    QFETCH(QStringList, steps);
    QFETCH(int, records);

    RecordSchedule asked;
    RecordSchedule gated;
    asked.setPeriodSeconds(period);
    gated.setPeriodSeconds(period);
    bool held = false;
    bool changed = false;
    QStringList fromAsked;
    QStringList fromGated;
    const auto tick = [&](const QDateTime &t, bool steady) {
        const QDateTime now = steady ? t : t.addSecs(-1);
        fromAsked += stamps(asked.due(now, held, changed));
        const qint64 ms = t.toMSecsSinceEpoch();
        if (gated.mayBeDue(ms, held, changed))
            fromGated += stamps(
                gated.due(now, held, changed, steady ? std::optional<qint64>(ms) : std::nullopt));
    };
    for (const QString &step : steps) {
        const QString arg = step.section(u' ', 1);
        if (step.startsWith(QStringLiteral("period "))) {
            asked.setPeriodSeconds(arg.toInt());
            gated.setPeriodSeconds(arg.toInt());
        } else if (step == QStringLiteral("reset")) {
            asked.reset();
            gated.reset();
        } else if (step == QStringLiteral("held") || step == QStringLiteral("free")) {
            held = step == QStringLiteral("held");
        } else if (step == QStringLiteral("changed") || step == QStringLiteral("same")) {
            changed = step == QStringLiteral("changed");
        } else if (step.startsWith(QStringLiteral("mark "))) {
            asked.markRecorded(at(14, qPrintable(arg)));
            gated.markRecorded(at(14, qPrintable(arg)));
        } else if (step.startsWith(QStringLiteral("back "))) {
            tick(at(14, qPrintable(arg)), false);
        } else {
            const QString last = step.section(QStringLiteral("..."), 1);
            QDateTime t = at(14, qPrintable(step.section(QStringLiteral("..."), 0, 0)));
            const QDateTime end = last.isEmpty() ? t : at(14, qPrintable(last));
            for (; t <= end; t = t.addMSecs(100))
                tick(t, true);
        }
    }
    QCOMPARE(fromGated, fromAsked);
    QCOMPARE(fromAsked.size(), records);
}

QTEST_GUILESS_MAIN(TestRecordSchedule)
#include "tst_record_schedule.moc"
