/*
 * Feeds records, availability, link states and events to an AlarmBook and compares the changes
 * that evaluate() returns, written as text such as "a offline raised". Time moves only when a test
 * moves the clock, so each limit can be tried exactly at its edge. A change is reported by one
 * evaluate() and not by the next, so the order of feeding, moving the clock and evaluating is part
 * of each test. The opening hours are also tested alone, from a table of texts.
 */
#include "base/clock.h"
#include "collect/alarm_book.h"
#include "collect/opening_hours.h"

#include <QTest>

using namespace collect;

// Every alarm raised and cleared on a manual clock. Wednesday 16 Dec 2026.
class TestAlarmBook : public QObject
{
    Q_OBJECT

    static QDateTime at(int h, int m) { return QDateTime(QDate(2026, 12, 16), QTime(h, m)); }
    // Keeps the order and number of changes, so a comparison also fails on an unexpected extra
    // alarm.
    static QStringList names(const QList<AlarmChange> &changes)
    {
        QStringList out;
        for (const AlarmChange &c : changes)
            out.append(QStringLiteral("%1 %2 %3")
                           .arg(c.counter, alarmKindName(c.kind),
                                c.raised ? QStringLiteral("raised") : QStringLiteral("cleared")));
        return out;
    }

private slots:
    void offlineByAvailabilityAndSilence()
    {
        ManualClock clock(at(10, 0));
        AlarmBook book(clock, AlarmThresholds{});
        // The last argument is the period in seconds, from which the allowed silence follows: 3 x
        // 60 s = 180 s.
        book.onRecord(QStringLiteral("a"), 1, QString(), 60);
        book.onRecord(QStringLiteral("b"), 1, QString(), 60);
        QVERIFY(book.evaluate().isEmpty());

        // The last will.
        book.onAvailability(QStringLiteral("a"), false);
        QCOMPARE(names(book.evaluate()), QStringList{"a offline raised"});
        QVERIFY(book.evaluate().isEmpty()); // raised once
        book.onAvailability(QStringLiteral("a"), true);
        QCOMPARE(names(book.evaluate()), QStringList{"a offline cleared"});

        // Silence: three periods are allowed, a moment more is not.
        clock.advanceMs(180000);
        // At 10:03:00 only "a" reports again, so "b" is exactly 180 s silent and still within the
        // limit. One second later "b" stands at 181 s and "a" at 1 s.
        book.onRecord(QStringLiteral("a"), 1, QString(), 60);
        QVERIFY(book.evaluate().isEmpty());
        clock.advanceMs(1000);
        QCOMPARE(names(book.evaluate()), QStringList{"b offline raised"});
        // A record that counted nobody ends the silence as well; its arrival is what matters.
        book.onRecord(QStringLiteral("b"), 0, QString(), 60);
        QCOMPARE(names(book.evaluate()), QStringList{"b offline cleared"});
    }

    void linkDown()
    {
        ManualClock clock(at(10, 0));
        AlarmBook book(clock, AlarmThresholds{});
        book.onEvent(QStringLiteral("a"), QStringLiteral("link_lost"));
        clock.advanceMs(4 * 60000);
        // A state that repeats "down" does not restart the time.
        book.onLinkState(QStringLiteral("a"), false);
        QVERIFY(book.evaluate().isEmpty());
        // Now 10:05, five minutes after link_lost but only one after the repeated "down". Had the
        // repeat restarted the time, nothing would be raised here.
        clock.advanceMs(60000);
        QCOMPARE(names(book.evaluate()), QStringList{"a link_down raised"});
        book.onLinkState(QStringLiteral("a"), true);
        QCOMPARE(names(book.evaluate()), QStringList{"a link_down cleared"});
        // Back within the time: nothing at all.
        book.onEvent(QStringLiteral("a"), QStringLiteral("link_lost"));
        clock.advanceMs(60000);
        book.onEvent(QStringLiteral("a"), QStringLiteral("link_restored"));
        // Goes well past the five minutes, to show that link_restored ended the count and did not
        // merely delay it.
        clock.advanceMs(10 * 60000);
        QVERIFY(book.evaluate().isEmpty());
    }

    void photocell()
    {
        ManualClock clock(at(10, 0));
        AlarmBook book(clock, AlarmThresholds{});
        // Four of these five records carry an F, alone or beside another letter, but no three in a
        // row, so nothing is raised.
        book.onRecord(QStringLiteral("a"), 0, QStringLiteral("F"), 60);
        book.onRecord(QStringLiteral("a"), 0, QStringLiteral("CF"), 60);
        book.onRecord(QStringLiteral("a"), 0, QString(), 60); // the run breaks
        book.onRecord(QStringLiteral("a"), 0, QStringLiteral("F"), 60);
        book.onRecord(QStringLiteral("a"), 0, QStringLiteral("F"), 60);
        QVERIFY(book.evaluate().isEmpty());
        // The event counts for the period it falls in.
        book.onEvent(QStringLiteral("a"), QStringLiteral("photocell_blocked"));
        // Its error text is empty, yet the event before it makes it the third marked record in a
        // row.
        book.onRecord(QStringLiteral("a"), 0, QString(), 60);
        QCOMPARE(names(book.evaluate()), QStringList{"a photocell raised"});
        // One unmarked record is enough to clear the alarm.
        book.onRecord(QStringLiteral("a"), 3, QString(), 60);
        QCOMPARE(names(book.evaluate()), QStringList{"a photocell cleared"});
    }

    void noPersonsInsideOpeningHours()
    {
        const auto hours =
            OpeningHours::parse(QStringLiteral("mon-fri 08:00-18:00; sat 09:00-13:00"));
        // Must come before the optional is dereferenced below, as parse() returns an empty one for
        // text it rejects.
        QVERIFY(hours);
        ManualClock clock(at(6, 0));
        AlarmBook book(clock, AlarmThresholds{}, {{QStringLiteral("a"), *hours}});
        book.onRecord(QStringLiteral("a"), 0, QString(), 60);
        book.onRecord(QStringLiteral("b"), 0, QString(), 60); // no hours: never
        // Closed until 8:00; an hour after opening without anybody: raised.
        clock.set(at(8, 59));
        // Both counters get a record after each clock jump and before evaluate(); otherwise the 2
        // h 59 min of silence would add offline alarms to the list. Nobody has been counted since
        // 6:00, but only the 59 minutes since opening matter.
        book.onRecord(QStringLiteral("a"), 0, QString(), 60);
        book.onRecord(QStringLiteral("b"), 0, QString(), 60);
        QVERIFY(book.evaluate().isEmpty());
        clock.set(at(9, 0));
        book.onRecord(QStringLiteral("a"), 0, QString(), 60);
        book.onRecord(QStringLiteral("b"), 0, QString(), 60);
        QCOMPARE(names(book.evaluate()), QStringList{"a no_persons raised"});
        book.onRecord(QStringLiteral("a"), 2, QString(), 60);
        QCOMPARE(names(book.evaluate()), QStringList{"a no_persons cleared"});
        // Closing time clears it too.
        clock.set(at(17, 30));
        // Long after the persons seen at 9:00, so the same alarm can be raised a second time on
        // one day.
        book.onRecord(QStringLiteral("a"), 0, QString(), 60);
        book.onRecord(QStringLiteral("b"), 0, QString(), 60);
        QCOMPARE(names(book.evaluate()), QStringList{"a no_persons raised"});
        clock.set(at(18, 0));
        // Still nobody counted, so it is the closing alone that clears the alarm: 18:00 itself is
        // already outside the hours.
        book.onRecord(QStringLiteral("a"), 0, QString(), 60);
        book.onRecord(QStringLiteral("b"), 0, QString(), 60);
        QCOMPARE(names(book.evaluate()), QStringList{"a no_persons cleared"});
    }

    void restoredAlarmIsClearedNotRaisedAgain()
    {
        ManualClock clock(at(10, 0));
        AlarmBook book(clock, AlarmThresholds{});
        // Marks the alarm as already raised, as a restart would find it, so the "offline" that
        // follows brings no second report.
        book.restoreActive(QStringLiteral("a"), AlarmKind::Offline);
        book.onAvailability(QStringLiteral("a"), false);
        QVERIFY(book.evaluate().isEmpty());
        book.onAvailability(QStringLiteral("a"), true);
        QCOMPARE(names(book.evaluate()), QStringList{"a offline cleared"});
    }

    // After a restart the open offline alarm keeps its silence from the
    // last stored record: it is not cleared by the restart, an old retained
    // "online" or the passing of time, only by a record.
    void restoredOfflineAlarmStaysUntilARecord_data()
    {
        QTest::addColumn<QDateTime>("lastRecord");
        QTest::addColumn<int>("periodS");
        // At the 10:00 start of the clock this record is an hour old, far beyond 3 x 60 s. The
        // other rows lack the period, or both values, so there is no limit to measure the silence
        // against.
        QTest::newRow("stored record and period") << at(9, 0) << 60;
        QTest::newRow("stored record, one only") << at(9, 0) << 0;
        QTest::newRow("nothing stored") << QDateTime() << 0;
    }
    void restoredOfflineAlarmStaysUntilARecord()
    {
        QFETCH(QDateTime, lastRecord);
        QFETCH(int, periodS);
        ManualClock clock(at(10, 0));
        AlarmBook book(clock, AlarmThresholds{});
        book.restoreActive(QStringLiteral("a"), AlarmKind::Offline, lastRecord, periodS);
        QVERIFY(book.evaluate().isEmpty());
        clock.set(at(12, 0));
        QVERIFY(book.evaluate().isEmpty());
        // An empty evaluate() would also fit an alarm that was dropped without a report, so the
        // state is asked for directly.
        QVERIFY(book.isActive(QStringLiteral("a"), AlarmKind::Offline));
        // That a mere "online" leaves the alarm open is checked only where both the last record
        // and its period are known.
        if (lastRecord.isValid() && periodS > 0) {
            book.onAvailability(QStringLiteral("a"), true);
            QVERIFY(book.evaluate().isEmpty());
        }
        book.onRecord(QStringLiteral("a"), 1, QString(), 60);
        QCOMPARE(names(book.evaluate()), QStringList{"a offline cleared"});
        // Raised again by silence as any other counter.
        clock.set(at(12, 4));
        QCOMPARE(names(book.evaluate()), QStringList{"a offline raised"});
    }

    void openingHours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Compared only when the text parses; in the invalid rows it is just a filler.
        QTest::addColumn<bool>("openWednesday1000");
        QTest::newRow("every day") << "08:00-18:00" << true << true;
        QTest::newRow("weekend only") << "sat-sun 08:00-18:00" << true << false;
        QTest::newRow("list of days") << "mon,wed,fri 09:30-10:30" << true << true;
        // The question is put for exactly 10:00, which tells an excluded end from an included one.
        QTest::newRow("end excluded") << "wed 07:00-10:00" << true << false;
        QTest::newRow("empty") << "" << false << false;
        // A range over midnight is rejected rather than wrapped, and so is a range of days over
        // the weekend further down.
        QTest::newRow("reversed") << "18:00-08:00" << false << false;
        QTest::newRow("unknown day") << "fun 08:00-18:00" << false << false;
        QTest::newRow("backward days") << "fri-mon 08:00-18:00" << false << false;
        QTest::newRow("no minutes") << "8-18" << false << false;
    }
    void openingHours()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, openWednesday1000);
        const auto hours = OpeningHours::parse(text);
        // A mismatch leaves the function here, so the opening state is checked only for a text
        // that was rightly accepted.
        QCOMPARE(hours.has_value(), valid);
        if (hours)
            QCOMPARE(hours->isOpen(at(10, 0)), openWednesday1000);
    }
};

// Needs no display. The include after it brings in the moc output, required because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAlarmBook)
#include "tst_alarm_book.moc"
