// The built program against the simulated counter: a record every second,
// stopped with SIGTERM, judged by the event log and the daily rows it wrote.

#include "support/program_run.h"

#include <QtTest>

namespace
{

// The counter at a total of 1000, then the program on it. `counterFirst`:
// commands for the counter before the program starts.
bool startWithCounter(ProgramRun &run, const QString &counterFirst = {})
{
    return run.startCounter({0, 1000, {}, 8333}) && run.counter().tell(counterFirst) &&
           run.writeSettings({QStringLiteral("COM=") + run.counterLink(), QStringLiteral("Okres=1"),
                              QStringLiteral("OkresJedn=0"),
                              QStringLiteral("Lokalizacja=Wejście")}) &&
           run.start();
}

int incrementSum(const ProgramRun &run)
{
    int sum = 0;
    for (const QStringList &row : run.dayRows())
        sum += row[3].toInt();
    return sum;
}

bool waitForRecord(const ProgramRun &run, int total)
{
    return QTest::qWaitFor(
        [&] {
            for (const QStringList &row : run.dayRows())
                if (row[2] == QString::number(total))
                    return true;
            return false;
        },
        30000);
}

// How many event lines of every event log file read `text`, stamped or not.
int logCount(const ProgramRun &run, const QString &text)
{
    int n = 0;
    for (const QString &line : run.outLines(QStringLiteral("*.txt")))
        n += line == text || line.endsWith(QStringLiteral(" - ") + text) ? 1 : 0;
    return n;
}

} // namespace

class TestE2eLink : public QObject
{
    Q_OBJECT
private slots:
    void countsAgainstTheCounter();
    void counterSwitchedOnLater();
    void counterPulledOutAndBack();
};

void TestE2eLink::countsAgainstTheCounter()
{
    ProgramRun run;
    QVERIFY(startWithCounter(run));
    QVERIFY(waitForRecord(run, 1000));
    QVERIFY(run.counter().tell(QStringLiteral("pass 5")));
    QVERIFY(waitForRecord(run, 1005));
    QCOMPARE(run.terminate(), 0);

    // Every person who passed is in the increments, and no more.
    QCOMPARE(incrementSum(run), 5);

    QCOMPARE(logCount(run, QStringLiteral("Port otwarty - ") + run.counterLink()), 1);
    QCOMPARE(logCount(run, QStringLiteral("Brak połączenia!")), 0);
    QCOMPARE(logCount(run, QStringLiteral("Połączenie przywrócone")), 0);
    QCOMPARE(logCount(run, QStringLiteral("Close")), 1);
}

// A counter switched on after the monitor's first record: the records before
// hold 0, and its total at the first reading is no person of this run.
void TestE2eLink::counterSwitchedOnLater()
{
    ProgramRun run;
    QVERIFY(startWithCounter(run, QStringLiteral("silent")));
    QVERIFY(waitForRecord(run, 0));
    QVERIFY(run.counter().tell(QStringLiteral("speak")));
    QVERIFY(waitForRecord(run, 1000));
    QVERIFY(run.counter().tell(QStringLiteral("pass 5")));
    QVERIFY(waitForRecord(run, 1005));
    QCOMPARE(run.terminate(), 0);

    for (const QStringList &row : run.dayRows())
        QVERIFY2(QStringList({"0", "1000", "1005"}).contains(row[2]), qPrintable(row.join(u',')));
    QCOMPARE(incrementSum(run), 5);
}

void TestE2eLink::counterPulledOutAndBack()
{
    ProgramRun run;
    QVERIFY(startWithCounter(run));
    QVERIFY(run.seesPolls(2));
    // Away for longer than a silent poll interval, then back at the link.
    QVERIFY(run.counter().tell(QStringLiteral("hangup 2500")));
    QVERIFY(run.seesPolls(3));
    QCOMPARE(run.terminate(), 0);

    QCOMPARE(logCount(run, QStringLiteral("Port otwarty - ") + run.counterLink()), 2);
    QCOMPARE(logCount(run, QStringLiteral("Brak połączenia!")), 1);
    QCOMPARE(logCount(run, QStringLiteral("Połączenie przywrócone")), 1);
    QCOMPARE(logCount(run, QStringLiteral("Błąd portu - ") + run.counterLink()), 0);
}

QTEST_GUILESS_MAIN(TestE2eLink)
#include "tst_e2e_link.moc"
