/*
 * Runs poll ticks of a monitor by calling Timer1Timer() directly, against a counter at the far end
 * of a pseudo-terminal that has been told how to answer. Each test connects a fresh LinkFixture,
 * gives the monitor a starting state, scripts the counter and only then ticks. The scripting has
 * to come first, because the tick sends its request and uses the answer before it returns. Results
 * are read from the monitor's fields, its two timers and the event lines.
 */
#include "sim_fixture.h"

#include <QTest>

class TestPollTick : public QObject
{
    Q_OBJECT
private slots:
    // One tick from a given state, against a counter told how to answer.
    void tick_data()
    {
        QTest::addColumn<QString>("counter");   // commands, ";" between them
        QTest::addColumn<QList<int>>("before"); // FCount, FBaseCount, FLastReading
        QTest::addColumn<bool>("linkUpBefore");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("timer2");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("lines");

        using L = QList<int>;
        const QStringList none;
        const QString noLink = QStringLiteral("Brak połączenia!");
        const QString restored = QStringLiteral("Połączenie przywrócone");

        QTest::newRow("first reading") << "total 1234" << L{0, -1, -1} << true
                                       << L{1234, 1234, 1234} << true << 300 << "" << none;
        // An unreadable first reply puts -1 in the count too, although it stood at 0. The counter
        // did answer, so the link stays up.
        QTest::newRow("first reply not a number")
            << "nondigit" << L{0, -1, -1} << true << L{-1, -1, -1} << true << 300 << "" << none;
        QTest::newRow("small step up") << "total 110" << L{100, 100, 100} << true
                                       << L{110, 100, 110} << true << 300 << "" << none;
        QTest::newRow("drop of 10 taken at once") << "total 490" << L{500, 450, 500} << true
                                                  << L{490, 450, 490} << true << 300 << "" << none;
        // 111 is 11 away from the last reading 100, more than the 10 taken at once, so the tick
        // asks again. 117 is 6 away from 111, more than the 5 allowed between the two answers, and
        // nothing is taken.
        QTest::newRow("jump not confirmed") << "spike 111; spike 117" << L{100, 100, 100} << true
                                            << L{100, 100, 100} << true << 300 << "" << none;
        // 116 is 5 away from 111 and confirms it; the count becomes the second answer, not the
        // first.
        QTest::newRow("rise confirmed") << "spike 111; spike 116" << L{100, 100, 100} << true
                                        << L{116, 100, 116} << true << 300 << "" << none;
        // From 500 to 489 is a drop of 11, and the second answer is 489 again. A confirmed drop
        // also sets the base to 0, so count less base is 489 and not 39.
        QTest::newRow("drop confirmed") << "total 489" << L{500, 450, 500} << true << L{489, 0, 489}
                                        << true << 300 << "" << none;
        QTest::newRow("past 999999") << "total 3" << L{999995, 999990, 999995} << true << L{3, 0, 3}
                                     << true << 300 << "" << none;
        // Losing only the second answer is not a lost link: no flag, no line, and the interval
        // stays at 300.
        QTest::newRow("jump, no second answer") << "spike 111; skip" << L{100, 100, 100} << true
                                                << L{100, 100, 100} << true << 300 << "" << none;
        QTest::newRow("jump, second reply CR first")
            << "spike 111; badstart" << L{100, 100, 100} << true << L{100, 100, 100} << false << 300
            << "" << none;
        // After a zeroing the count and the last reading differ until a tick
        // that used a reply.
        QTest::newRow("after zeroing, jump not confirmed")
            << "spike 2; spike 50" << L{0, 0, 100} << true << L{0, 0, 0} << true << 300 << ""
            << none;
        QTest::newRow("no answer") << "silent" << L{100, 100, 100} << true << L{100, 100, 100}
                                   << true << 2000 << "C" << QStringList{noLink};
        // One byte short of a full reply counts the same as silence.
        QTest::newRow("seven bytes") << "short 7" << L{100, 100, 100} << true << L{100, 100, 100}
                                     << true << 2000 << "C" << QStringList{noLink};
        QTest::newRow("gap inside the reply")
            << "slow" << L{100, 100, 100} << true << L{100, 100, 100} << true << 2000 << "C"
            << QStringList{noLink};
        // Eight bytes came, so the link is restored, but the swapped start bytes leave the three
        // values alone and Timer2 stopped.
        QTest::newRow("CR first after a lost link")
            << "badstart" << L{100, 100, 100} << false << L{100, 100, 100} << false << 300 << ""
            << QStringList{restored};
        // The counter came on after a record without a reading: its total
        // becomes the base, it is not counted as persons.
        QTest::newRow("first reading after a record without one")
            << "total 5000" << L{0, 0, -1} << false << L{5000, 5000, 5000} << true << 300 << ""
            << QStringList{restored};
        QTest::newRow("answer after a lost link")
            << "total 105" << L{100, 100, 100} << false << L{105, 100, 105} << true << 300 << ""
            << QStringList{restored};
    }
    void tick()
    {
        QFETCH(QString, counter);
        QFETCH(QList<int>, before);
        QFETCH(bool, linkUpBefore);
        QFETCH(QList<int>, after);
        QFETCH(bool, timer2);
        QFETCH(int, interval);
        QFETCH(QString, flags);
        QFETCH(QStringList, lines);

        LinkFixture f;
        QVERIFY(f.connect());
        Monitor &m = *f.monitor;
        m.FCount = before[0];
        m.FBaseCount = before[1];
        m.FLastReading = before[2];
        m.FLinkUp = linkUpBefore;
        m.Timer1.setInterval(linkUpBefore ? 300 : 2000);
        QVERIFY(f.tell(counter));

        m.Timer1Timer();

        // The inner parentheses keep the commas of the braced list from splitting it into several
        // macro arguments.
        QCOMPARE((QList<int>{m.FCount, m.FBaseCount, m.FLastReading}), after);
        QCOMPARE(m.Timer2.isActive(), timer2);
        QCOMPARE(m.Timer1.interval(), interval);
        QCOMPARE(m.FLinkUp, interval == 300);
        QCOMPARE(m.FErrorFlags, flags);
        QCOMPARE(f.logTexts(), lines);
    }

    // The link lines come once per change, however many ticks follow.
    void linkLinesOncePerChange()
    {
        LinkFixture f;
        QVERIFY(f.connect());
        Monitor &m = *f.monitor;
        // The fixture starts with the link up, so the first silent tick is a change and the second
        // is not.
        QVERIFY(f.tell("total 42; silent"));
        m.Timer1Timer();
        m.Timer1Timer();
        QCOMPARE(f.logTexts(), QStringList{"Brak połączenia!"});
        QCOMPARE(m.FErrorFlags, "C");
        QVERIFY(f.tell("speak"));
        m.Timer1Timer();
        m.Timer1Timer();
        QCOMPARE(f.logTexts(), (QStringList{"Brak połączenia!", "Połączenie przywrócone"}));
        QCOMPARE(m.FCount, 42);
        QCOMPARE(m.FErrorFlags, "C"); // kept until the next record
        QCOMPARE(m.Timer1.interval(), 300);
    }

    // Photocell frames waiting when a tick begins: the first is recognised,
    // what waits behind it is purged, and the poll goes on as usual.
    void photocell_data()
    {
        QTest::addColumn<QString>("flagsBefore");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("flags");
        // F goes in front of the C that is already there.
        QTest::newRow("no link before") << "C" << 1 << "FC";
        QTest::newRow("second in a period") << "F" << 1 << "F";
        QTest::newRow("two waiting") << "" << 2 << "F";
    }
    void photocell()
    {
        QFETCH(QString, flagsBefore);
        QFETCH(int, frames);
        QFETCH(QString, flags);
        LinkFixture f;
        QVERIFY(f.connect());
        Monitor &m = *f.monitor;
        m.FErrorFlags = flagsBefore;
        QVERIFY(f.tell(QStringLiteral("total 7; photocell %1").arg(frames)));
        // Waits until all frames, three bytes each, have arrived; a tick begun earlier could meet
        // them in the middle of its poll.
        QTRY_COMPARE(BytesWaiting(m.FPort), 3 * frames);

        m.Timer1Timer();

        QCOMPARE(f.logTexts(), QStringList{"Fotokomórka zasłonięta!"});
        // logTexts() cuts the time stamp off, so the raw line is looked at for it.
        QVERIFY(f.view.log.first().startsWith(QStringLiteral("2007-05-14 08:03:12 - ")));
        QCOMPARE(m.FErrorFlags, flags);
        // The total arrives in the same tick, so the purge did not cost the poll its reply.
        QCOMPARE(m.FCount, 7);
        QCOMPARE(BytesWaiting(m.FPort), 0);
    }
};

QTEST_GUILESS_MAIN(TestPollTick)
#include "test_poll_tick.moc"
