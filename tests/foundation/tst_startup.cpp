// The monitor's start-up and close, under a set clock and scripted boxes.
#include "support/test_support.h"

#include <QtTest>

// Each test builds its own fixture and drives the monitor by calling its form handlers directly.
// The clock stands still unless a test sets it, so the times in the expected log lines are exact.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void startWritesLocationAndStartLines();
    void furtherStartsTheSameDayGetLetters();
    void emptyLocation();
    void closeQuestion_data();
    void closeQuestion();
    void failedFirstFlushEnablesBothTimers();
};

void TestStartup::startWritesLocationAndStartLines()
{
    MonitorFixture f;
    // The quotes keep the blanks around the location. They show up in the caption, where two
    // blanks follow the colon, and in the log's first line, while the file name is built without
    // them.
    f.writeSettings({QStringLiteral("Lokalizacja=\" Wejście A \"")});
    Monitor &m = *f.monitor;
    m.FormCreate();
    QCOMPARE(f.view.caption, QStringLiteral("TALVIK90 v2.2.9 :  Wejście A "));
    QCOMPARE(f.view.count, QStringLiteral("0"));
    QCOMPARE(m.FCount, 0);
    // -1 marks a value that is not known yet. A base of 0 would be a real count to subtract from.
    QCOMPARE(m.FBaseCount, -1);
    QCOMPARE(m.FLastReading, -1);
    QCOMPARE(m.FLastSlot, -1);
    QVERIFY(m.FLinkUp);
    QVERIFY(m.FErrorFlags.isEmpty());
    QVERIFY(m.Timer1.isActive());
    QVERIFY(!m.Timer2.isActive()); // the first poll enables it
    QCOMPARE(m.Timer1.interval(), 300);
    QCOMPARE(m.Timer2.interval(), 100);
    // The two opening lines have already been flushed to disk by the time FormCreate returns, so
    // nothing is left waiting.
    QVERIFY(m.FPendingLines.isEmpty());
    QCOMPARE(m.FLogFileName, f.path(QStringLiteral("out/Wejście A_20070514.txt")));
    QCOMPARE(MonitorFixture::readBytes(m.FLogFileName),
             QByteArray(" Wej\x9c"
                        "cie A \r\n2007-05-14 08:03:12 - Start\r\n"));
}

void TestStartup::furtherStartsTheSameDayGetLetters()
{
    MonitorFixture f;
    f.writeSettings({QStringLiteral("Lokalizacja=Hala")});
    QStringList names;
    for (int run = 0; run < 3; ++run) {
        // A new monitor for each run stands for a restart of the program. The earlier logs stay on
        // disk, so the plain name is taken on the second run and the letter moves on from A to B.
        Monitor m(f.clock, f.view, f.prompts, f.monitor->environment(), f.monitor->format());
        m.FormCreate();
        names << QFileInfo(m.FLogFileName).fileName();
        // Two lines in each file show that a later start opens a log of its own and does not
        // append to the earlier one.
        QCOMPARE(MonitorFixture::readLines(m.FLogFileName).size(), 2);
    }
    QCOMPARE(names, (QStringList{"Hala_20070514.txt", "Hala_20070514A.txt", "Hala_20070514B.txt"}));
}

void TestStartup::emptyLocation()
{
    MonitorFixture f;
    f.writeSettings({});
    f.monitor->FormCreate();
    QCOMPARE(f.view.caption, QStringLiteral("TALVIK90 v2.2.9 : "));
    // An empty location still takes up the first line, so the start line is the second one in any
    // case.
    QCOMPARE(MonitorFixture::readLines(f.monitor->FLogFileName),
             (QStringList{"", "2007-05-14 08:03:12 - Start"}));
}

void TestStartup::closeQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps running") << false;
    QTest::newRow("Yes writes the close line") << true;
}

void TestStartup::closeQuestion()
{
    QFETCH(bool, yes);
    MonitorFixture f;
    f.writeSettings({});
    Monitor &m = *f.monitor;
    m.FormCreate();
    // FormCreate leaves this timer off. It is started by hand so that the answer No can be shown
    // to leave both timers running.
    m.Timer2.start();
    // This line is still pending when the question comes up. After No it has to stay pending, and
    // after Yes it has to reach the file ahead of the close line.
    m.AddLogLine(QStringLiteral("Port nie jest wybrany"));
    f.clock.set(QDateTime(QDate(2007, 5, 14), QTime(9, 0, 1)));
    f.prompts.answers = {yes};

    const bool mayClose = m.FormCloseQuery();
    QCOMPARE(mayClose, yes);
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("question"));
    QCOMPARE(f.prompts.shown[0].caption, QStringLiteral("TALVIK90 Ostrzeżenie"));
    QCOMPARE(f.prompts.shown[0].text, QStringLiteral("Przerwać rejestrację?"));
    if (!mayClose) {
        QVERIFY(m.Timer1.isActive() && m.Timer2.isActive());
        QCOMPARE(m.FPendingLines.size(), 1);
        return;
    }
    // Asking and closing are separate steps: FormCloseQuery gives the answer, and FormClose writes
    // what is pending followed by the close line, stamped with the time set above.
    m.FormClose();
    QVERIFY(m.FPendingLines.isEmpty());
    QCOMPARE(MonitorFixture::readLines(m.FLogFileName),
             (QStringList{"", "2007-05-14 08:03:12 - Start", "Port nie jest wybrany",
                          "2007-05-14 09:00:01 - Close"}));
}

void TestStartup::failedFirstFlushEnablesBothTimers()
{
    MonitorFixture f;
    f.writeBytes(QStringLiteral("blocker"), "x");
    // The output folder lies below a plain file and so cannot be created, which makes the very
    // first flush fail on any account.
    f.writeSettings({QStringLiteral("Folder=") + f.path(QStringLiteral("blocker/out"))});
    Monitor &m = *f.monitor;
    m.FormCreate();
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("fileError"));
    // After a start that succeeds Timer2 is still off. Here the failed flush has switched it on as
    // well, so the monitor goes on working after the error box.
    QVERIFY(m.Timer1.isActive() && m.Timer2.isActive());
    QCOMPARE(m.FPendingLines.size(), 2); // location and start lines wait for the next flush
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
