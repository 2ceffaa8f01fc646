#include "link/counter_protocol.h"
#include "monitor/counter_poller.h"
#include "monitor/event_log.h"
#include "monitor/monitor_texts.h"
#include "monitor/totals.h"
#include "recording/output_files.h"
#include "support/counter_fixture.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

namespace
{

const QString kNoLink = QStringLiteral("Brak połączenia!");
const QString kRestored = QStringLiteral("Połączenie przywrócone");
const QString kPhotocell = QStringLiteral("Fotokomórka zasłonięta!");

// A poller on the monitor's real parts, its log shown on a view and its files
// in a temporary folder, with the simulated counter.
struct PollerRig : CounterFixture {
    TempFolder folder;
    ManualClock clock;
    RecordingView view;
    RecordedFileErrors fileErrors;
    RegionalFormat format = isoFormat();
    OutputFiles files{format};
    EventLog log{clock, format, view, files, fileErrors};
    MonitorTexts texts;
    Totals totals;
    CounterPoller poller{totals, log, texts};

    explicit PollerRig(talvik90sim::Options options = inBursts())
        : CounterFixture(std::move(options))
    {
        files.prepare(folder.outPath(), QStringLiteral("Wejście"), clock.now().date());
        totals.start();
    }

    // Starts the counter and opens it as the configured port.
    bool connect()
    {
        if (!startCounter())
            return false;
        poller.setPortName(devicePath());
        return poller.openPort();
    }

    // One poll, waited for on the event loop: what the timers are to do
    // (interval -1 when it never ended).
    PollOutcome pollOnce()
    {
        QSignalSpy done(&poller, &CounterPoller::pollFinished);
        poller.startPoll();
        if (!done.wait(10000))
            return PollOutcome{-1, false};
        return done.takeFirst().at(0).value<PollOutcome>();
    }

    // A zeroing's exchanges with the monitor's part between them (the
    // reading recorded before the zero command); its result.
    CounterPoller::ZeroingResult zeroOnce()
    {
        const QMetaObject::Connection recording =
            QObject::connect(&poller, &CounterPoller::totalRead, [&](const QByteArray &reply) {
                const std::optional<qint32> reading =
                    counter::usableReading(reply, totals.hasReading(), totals.base());
                if (reading)
                    totals.takeZeroingReading(*reading);
                totals.recorded();
                totals.zeroed();
            });
        QSignalSpy done(&poller, &CounterPoller::zeroingFinished);
        poller.startZeroing();
        const bool ended = done.wait(10000);
        QObject::disconnect(recording);
        return ended ? done.takeFirst().at(0).value<CounterPoller::ZeroingResult>()
                     : CounterPoller::ZeroingResult::Cancelled;
    }

    QList<int> countBaseLast() const
    {
        return {totals.count(), totals.base(), totals.lastReading()};
    }

    // Brings the totals and the link into a state the way the program gets
    // there. Steps, ";" between them: "read N" a poll answered with the total
    // N; "nondigit" a poll answered with a total that is no number; "lost" a
    // poll the counter does not answer; "photocell" a poll with a photocell
    // frame waiting; "record" a record written; "zeroing N" a zeroing that
    // reads N, as the monitor does it.
    bool reach(const QString &steps)
    {
        for (const QString &step : steps.split(u';', Qt::SkipEmptyParts)) {
            const QStringList w = step.split(u' ', Qt::SkipEmptyParts);
            if (w[0] == "read" || w[0] == "nondigit") {
                if (!tell(w[0] == "read" ? "total " + w[1] : w[0]) ||
                    pollOnce().pollIntervalMs != 300)
                    return false;
            } else if (w[0] == "lost") {
                if (!tell("silent") || pollOnce().pollIntervalMs != 2000 || !tell("speak"))
                    return false;
            } else if (w[0] == "photocell") {
                if (!tell("photocell") ||
                    !QTest::qWaitFor([&] { return poller.bytesWaiting() == 3; }, 10000))
                    return false;
                pollOnce();
            } else if (w[0] == "record") {
                totals.recorded();
            } else if (w[0] == "zeroing") {
                if (!tell("total " + w[1]) || zeroOnce() != CounterPoller::ZeroingResult::Confirmed)
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }
};

} // namespace

class TestCounterPoller : public QObject
{
    Q_OBJECT
private slots:
    // One poll from a given state, against a counter told how to answer.
    void poll_data()
    {
        QTest::addColumn<QString>("steps");     // how the state is reached
        QTest::addColumn<QList<int>>("before"); // count, base, last reading
        QTest::addColumn<bool>("linkUpBefore");
        QTest::addColumn<QString>("counter"); // commands, ";" between them
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("recordTickOn");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QStringList>("lines");

        using L = QList<int>;
        const QStringList none;

        QTest::newRow("first reading") << "" << L{0, -1, -1} << true << "total 1234"
                                       << L{1234, 1234, 1234} << true << 300 << "" << none;
        // A reply that is no number is answered but read as nothing while
        // there is no reading: the next real one is still the first.
        QTest::newRow("first reply not a number") << "" << L{0, -1, -1} << true << "nondigit"
                                                  << L{0, -1, -1} << true << 300 << "" << none;
        QTest::newRow("reply not a number after a lost link, no reading yet")
            << "lost; record" << L{0, 0, -1} << false << "nondigit" << L{0, 0, -1} << true << 300
            << "" << QStringList{kRestored};
        QTest::newRow("first reading after a record and a reply not a number")
            << "lost; record; nondigit" << L{0, 0, -1} << true << "total 5000"
            << L{5000, 5000, 5000} << true << 300 << "" << none;
        // Once read, it stands for the base.
        QTest::newRow("reply not a number after a reading")
            << "read 100; record; read 105" << L{105, 100, 105} << true << "nondigit"
            << L{100, 100, 100} << true << 300 << "" << none;
        QTest::newRow("small step up") << "read 100" << L{100, 100, 100} << true << "total 110"
                                       << L{110, 100, 110} << true << 300 << "" << none;
        QTest::newRow("drop of 10 taken at once")
            << "read 450; record; read 500" << L{500, 450, 500} << true << "total 490"
            << L{490, 450, 490} << true << 300 << "" << none;
        QTest::newRow("jump not confirmed")
            << "read 100" << L{100, 100, 100} << true << "spike 111; spike 117" << L{100, 100, 100}
            << true << 300 << "" << none;
        QTest::newRow("rise confirmed")
            << "read 100" << L{100, 100, 100} << true << "spike 111; spike 116" << L{116, 100, 116}
            << true << 300 << "" << none;
        QTest::newRow("drop confirmed")
            << "read 450; record; read 500" << L{500, 450, 500} << true << "total 489"
            << L{489, 0, 489} << true << 300 << "" << none;
        QTest::newRow("past 999999")
            << "read 999990; record; read 999995" << L{999995, 999990, 999995} << true << "total 3"
            << L{3, 0, 3} << true << 300 << "" << none;
        QTest::newRow("jump, no second answer")
            << "read 100" << L{100, 100, 100} << true << "spike 111; skip" << L{100, 100, 100}
            << true << 300 << "" << none;
        QTest::newRow("jump, second reply CR first")
            << "read 100" << L{100, 100, 100} << true << "spike 111; badstart" << L{100, 100, 100}
            << false << 300 << "" << none;
        // After a zeroing the count (the old total, held) and the last reading
        // differ until a poll that used a reply.
        QTest::newRow("after zeroing, jump not confirmed")
            << "read 100; zeroing 104" << L{104, 0, 100} << true << "spike 2; spike 50"
            << L{104, 0, 104} << true << 300 << "" << none;
        QTest::newRow("no answer")
            << "read 100" << L{100, 100, 100} << true << "silent" << L{100, 100, 100} << true
            << 2000 << "C" << QStringList{kNoLink};
        QTest::newRow("seven bytes")
            << "read 100" << L{100, 100, 100} << true << "short 7" << L{100, 100, 100} << true
            << 2000 << "C" << QStringList{kNoLink};
        QTest::newRow("gap inside the reply")
            << "read 100" << L{100, 100, 100} << true << "slow 300" << L{100, 100, 100} << true
            << 2000 << "C" << QStringList{kNoLink};
        QTest::newRow("CR first after a lost link")
            << "read 100; lost; record" << L{100, 100, 100} << false << "badstart"
            << L{100, 100, 100} << false << 300 << "" << QStringList{kRestored};
        // The counter came on after a record without a reading: its total
        // becomes the base, it is not counted as persons.
        QTest::newRow("first reading after a record without one")
            << "lost; record" << L{0, 0, -1} << false << "total 5000" << L{5000, 5000, 5000} << true
            << 300 << "" << QStringList{kRestored};
        QTest::newRow("answer after a lost link")
            << "read 100; lost; record" << L{100, 100, 100} << false << "total 105"
            << L{105, 100, 105} << true << 300 << "" << QStringList{kRestored};
    }
    void poll()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, before);
        QFETCH(bool, linkUpBefore);
        QFETCH(QString, counter);
        QFETCH(QList<int>, after);
        QFETCH(bool, recordTickOn);
        QFETCH(int, interval);
        QFETCH(QString, letters);
        QFETCH(QStringList, lines);

        PollerRig r;
        QVERIFY(r.connect());
        QVERIFY(r.reach(steps));
        QCOMPARE(r.countBaseLast(), before);
        QCOMPARE(r.poller.linkUp(), linkUpBefore);
        QCOMPARE(r.totals.errorLetters(), QString());
        const qsizetype shown = r.view.log.size();
        QVERIFY(r.tell(counter));

        const PollOutcome outcome = r.pollOnce();

        QCOMPARE(r.countBaseLast(), after);
        QCOMPARE(outcome.recordTickOn, recordTickOn);
        QCOMPARE(outcome.pollIntervalMs, interval);
        QCOMPARE(r.poller.linkUp(), interval == 300);
        QCOMPARE(r.totals.errorLetters(), letters);
        QCOMPARE(r.view.texts().mid(shown), lines);
    }

    // The link lines come once per change, however many polls follow.
    void linkLinesOncePerChange()
    {
        PollerRig r;
        QVERIFY(r.connect());
        QVERIFY(r.tell("total 42; silent"));
        r.pollOnce();
        r.pollOnce();
        QCOMPARE(r.view.texts(), QStringList{kNoLink});
        QCOMPARE(r.totals.errorLetters(), "C");
        QVERIFY(r.tell("speak"));
        r.pollOnce();
        const PollOutcome outcome = r.pollOnce();
        QCOMPARE(r.view.texts(), (QStringList{kNoLink, kRestored}));
        QCOMPARE(r.totals.count(), 42);
        QCOMPARE(r.totals.errorLetters(), "C"); // kept until the next record
        QCOMPARE(outcome.pollIntervalMs, 300);
    }

    // Photocell frames waiting when a poll begins: the first is recognised,
    // what waits behind it is purged, and the poll goes on as usual.
    void photocell_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("lettersBefore");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("letters");
        QTest::newRow("no answer earlier in the period") << "lost; read 7"
                                                         << "C" << 1 << "FC";
        QTest::newRow("second in a period") << "photocell"
                                            << "F" << 1 << "F";
        QTest::newRow("two waiting") << ""
                                     << "" << 2 << "F";
    }
    void photocell()
    {
        QFETCH(QString, steps);
        QFETCH(QString, lettersBefore);
        QFETCH(int, frames);
        QFETCH(QString, letters);
        PollerRig r;
        QVERIFY(r.connect());
        QVERIFY(r.tell("total 7"));
        QVERIFY(r.reach(steps));
        QCOMPARE(r.totals.errorLetters(), lettersBefore);
        QVERIFY(r.poller.linkUp());
        const qsizetype shown = r.view.log.size();
        QVERIFY(r.tell(QStringLiteral("photocell %1").arg(frames)));
        QTRY_COMPARE_WITH_TIMEOUT(r.poller.bytesWaiting(), 3 * frames, 10000);
        QSignalSpy states(&r.poller, &CounterPoller::stateChanged);

        r.pollOnce();

        using S = CounterPoller::State;
        QList<S> passed;
        for (const QList<QVariant> &change : states)
            passed << change.at(0).value<S>();
        // The frame, then the reply.
        QCOMPARE(passed, (QList<S>{S::WaitingForReply, S::Processing, S::WaitingForReply,
                                   S::Processing, S::Idle}));

        QCOMPARE(r.view.texts().mid(shown), QStringList{kPhotocell});
        QVERIFY(r.view.log.at(shown).startsWith(QStringLiteral("2007-05-14 08:03:12 - ")));
        QCOMPARE(r.totals.errorLetters(), letters);
        QCOMPARE(r.totals.count(), 7);
        QCOMPARE(r.poller.bytesWaiting(), 0);
    }

    // A poll ended from outside while it waits for the reply leaves no
    // trace: no outcome, no line, no letter. A hang-up is no such end: it
    // ends the poll as one without an answer.
    void pollEndedWhileWaiting_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("another port") << "port";
        QTest::newRow("adapter pulled out") << "hangup";
    }
    void pollEndedWhileWaiting()
    {
        QFETCH(QString, how);
        PollerRig r;
        QVERIFY(r.connect());
        QVERIFY(r.tell("total 42"));
        QCOMPARE(r.pollOnce().pollIntervalMs, 300);
        QVERIFY(r.tell("silent"));
        QSignalSpy done(&r.poller, &CounterPoller::pollFinished);
        r.poller.startPoll();
        QCOMPARE(r.poller.state(), CounterPoller::State::WaitingForReply);

        if (how == "cancel")
            r.poller.cancel();
        else if (how == "port")
            r.poller.setPortName(QString());
        else
            QVERIFY(r.tell("hangup"));

        if (how == "hangup") {
            QVERIFY(done.wait(10000));
            QCOMPARE(done.first().at(0).value<PollOutcome>().pollIntervalMs, 2000);
            QVERIFY(!r.poller.portStatus().open);
            QCOMPARE(r.view.texts(), QStringList{kNoLink});
            QCOMPARE(r.totals.errorLetters(), "C");
            return;
        }
        QCOMPARE(r.poller.state(), CounterPoller::State::Idle);
        // Past the 440 ms the poll would have waited.
        QVERIFY(!done.wait(700));
        QVERIFY(r.poller.linkUp());
        QVERIFY(r.view.texts().isEmpty());
        QCOMPARE(r.totals.errorLetters(), QString());
        QCOMPARE(r.totals.count(), 42);
    }

    // A zeroing ended while its reading is handled (the program closing
    // behind a file error's box) sends no zero command, and the line serves
    // the next poll.
    void zeroingEndedWhileItsReadingIsHandled()
    {
        PollerRig r;
        QVERIFY(r.connect());
        QVERIFY(r.tell("total 300"));
        QObject::connect(&r.poller, &CounterPoller::totalRead, &r.poller,
                         [&] { r.poller.cancel(); });
        QSignalSpy done(&r.poller, &CounterPoller::zeroingFinished);
        r.poller.startZeroing();
        QTRY_COMPARE_WITH_TIMEOUT(r.poller.state(), CounterPoller::State::Idle, 10000);
        QVERIFY(!done.wait(700));
        QCOMPARE(r.sim.zeros(), 0L);
        QCOMPARE(r.pollOnce().pollIntervalMs, 300);
        QCOMPARE(r.totals.count(), 300);
    }

    // An adapter pulled out and plugged in again.
    void hangUpAndBack()
    {
        TempFolder links;
        const QString link = links.path(QStringLiteral("counter"));
        PollerRig r(CounterFixture::inBursts(500, link));
        QVERIFY(r.connect());
        r.poller.logPortState();
        r.pollOnce();
        QCOMPARE(r.totals.count(), 500);

        QVERIFY(r.tell("hangup"));
        r.pollOnce();
        QVERIFY(!r.poller.portStatus().open);
        r.pollOnce();
        r.pollOnce();
        QCOMPARE(r.totals.errorLetters(), "C");

        QVERIFY(r.tell("back; pass 4"));
        r.pollOnce();
        QVERIFY(r.poller.portStatus().open);
        QCOMPARE(r.totals.count(), 504);
        QVERIFY(r.tell("pass 3"));
        r.pollOnce();
        QCOMPARE(r.totals.count(), 507);

        const QString portLine = QStringLiteral("Port otwarty - ") + link;
        QCOMPARE(r.view.texts(), (QStringList{portLine, kNoLink, portLine, kRestored}));
    }

    // A device that opens and reads end of file at once: its port line once,
    // then it is tried again quietly at every poll.
    void endOfFileAtOnceLogsThePortOnce()
    {
        PollerRig r;
        const QString port = QStringLiteral("/dev/null");
        r.poller.setPortName(port);
        // Another test's line may hold its lock on /dev/null for a moment.
        QTRY_VERIFY_WITH_TIMEOUT(r.poller.openPort(), 10000);
        QVERIFY(r.poller.portStatus().open);
        r.poller.logPortState();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(r.pollOnce().pollIntervalMs, 2000);
        QCOMPARE(r.view.texts(), (QStringList{QStringLiteral("Port otwarty - ") + port, kNoLink}));
        QCOMPARE(r.totals.errorLetters(), "C");
    }

    // A counter whose device appears only after the port was configured.
    void deviceAppearsLater()
    {
        TempFolder links;
        const QString link = links.path(QStringLiteral("counter"));
        PollerRig r(CounterFixture::inBursts(77, link));
        r.poller.setPortName(link);
        QVERIFY(!r.poller.openPort());
        r.poller.logPortState();
        QVERIFY(!r.poller.portStatus().open);
        r.pollOnce();
        r.pollOnce();

        QVERIFY(r.startCounter());
        r.pollOnce();
        QCOMPARE(r.totals.count(), 77);
        QCOMPARE(r.totals.base(), 77);
        QCOMPARE(r.view.texts(),
                 (QStringList{QStringLiteral("Błąd portu - ") + link, kNoLink,
                              QStringLiteral("Port otwarty - ") + link, kRestored}));
    }

    // A port that another program holds is tried again, silently, until it
    // comes free.
    void portHeldElsewhere()
    {
        PollerRig r(CounterFixture::inBursts(12));
        QVERIFY(r.startCounter());
        const QString path = r.devicePath();
        SerialLine other;
        QVERIFY(other.open(path));
        r.poller.setPortName(path);
        QVERIFY(!r.poller.openPort());
        QVERIFY(!r.poller.portStatus().openError.isEmpty());
        r.pollOnce();
        r.pollOnce();
        other.close();
        r.pollOnce();
        QCOMPARE(r.totals.count(), 12);
        QCOMPARE(r.view.texts(),
                 (QStringList{kNoLink, QStringLiteral("Port otwarty - ") + path, kRestored}));
    }
};

QTEST_GUILESS_MAIN(TestCounterPoller)
#include "tst_counter_poller.moc"
