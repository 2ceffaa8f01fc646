// The monitor as a whole: its start and close, the count on the screen, the
// file error box, the change of day and month, on-change records, and new
// settings taken while it runs. Readings come from the simulated counter.
#include "settings/settings_file.h"
#include "support/counter_fixture.h"
#include "support/test_support.h"

#include <QtTest>

namespace
{

const QString kNoLink = QStringLiteral("Brak połączenia!");

QDateTime at(const QDate &day, const char *time)
{
    return QDateTime(day, QTime::fromString(QLatin1String(time), QStringLiteral("HH:mm:ss.zzz")));
}

// A monitor whose port is the simulated counter. Its ticks are stopped, so
// only what a test calls happens.
struct CounterMonitor : MonitorFixture, CounterFixture {
    // Starts the counter, tells it `commands`, then starts the monitor with
    // the counter's device as its port; nothing when the port did not open.
    Monitor *startOnCounter(const QString &commands, QStringList settings = {})
    {
        if (!startCounter() || !tell(commands))
            return nullptr;
        settings.prepend(QStringLiteral("COM=") + devicePath());
        start(settings);
        stopTicks();
        return monitor->portStatus().open ? monitor.get() : nullptr;
    }
};

// The record tick at every `stepMs` from `from` to `to`, both included.
void tick(MonitorFixture &f, const QDateTime &from, const QDateTime &to, int stepMs)
{
    for (QDateTime t = from; t <= to; t = t.addMSecs(stepMs)) {
        f.clock.set(t);
        f.monitor->recordTick();
    }
}

// The rows of the day's CSV file, its header left out.
QStringList dayRows(const Monitor &m)
{
    return TempFolder::readLines(m.files().dayFile()).mid(1);
}

// The letters a record carries when polls since the log line `mark` went
// unanswered: a busy machine can make one time out, which the log shows.
QString lettersSince(const RecordingView &view, qsizetype mark)
{
    return view.texts().mid(mark).contains(kNoLink) ? QStringLiteral("C") : QString();
}

} // namespace

class TestMonitor : public QObject
{
    Q_OBJECT
private slots:
    void startWritesLocationAndStartLines_data();
    void startWritesLocationAndStartLines();
    void firstPollCountsFromTheProgramStart_data();
    void firstPollCountsFromTheProgramStart();
    void startLogsThePortState_data();
    void startLogsThePortState();
    void furtherStartsTheSameDayGetLetters();
    void closeQuestion_data();
    void closeQuestion();
    void nothingAfterTheCloseLine_data();
    void nothingAfterTheCloseLine();
    void failedFlushKeepsLinesForTheNext();
    void fileErrorsDoNotHoldOffThePoll();
    void showCountWritesOnlyChanges();
    void dayChangeStartsTheNewDayFile();
    void onChangeMode();
    void firstRecordOfTheMonthRollsOver();
    void newLocation_data();
    void newLocation();
    void newPort_data();
    void newPort();
};

void TestMonitor::startWritesLocationAndStartLines_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QByteArray>("logBytes");
    QTest::newRow("location with blanks")
        << QStringList{"Lokalizacja=\" Wejście A \""} << "TALVIK90 v2.2.9 :  Wejście A "
        << "Wejście A_20070514.txt"
        << QByteArray(" Wej\x9c"
                      "cie A \r\n2007-05-14 08:03:12 - Start\r\n");
    QTest::newRow("no location") << QStringList{} << "TALVIK90 v2.2.9 : "
                                 << "20070514.txt"
                                 << QByteArray("\r\n2007-05-14 08:03:12 - Start\r\n");
}

void TestMonitor::startWritesLocationAndStartLines()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, logName);
    MonitorFixture f;
    const Monitor &m = f.start(settings);

    QTEST(f.view.caption, "caption");
    QCOMPARE(f.view.count, QStringLiteral("0"));
    QCOMPARE(m.totals().count(), 0);
    QCOMPARE(m.totals().base(), -1);
    QCOMPARE(m.totals().lastReading(), -1);
    QVERIFY(m.totals().errorLetters().isEmpty());
    QVERIFY(m.linkUp());
    QVERIFY(m.isPolling());
    QVERIFY(!m.isRecording()); // the first poll turns it on
    QCOMPARE(m.pollIntervalMs(), 300);
    QCOMPARE(m.findChild<QTimer *>(QStringLiteral("recordTimer"))->interval(), 100);

    QCOMPARE(m.files().logFile(), f.outPath(logName));
    QTEST(TempFolder::readBytes(m.files().logFile()), "logBytes");
    // The port's line comes after the flush and waits for the next.
    QCOMPARE(m.eventLog().pendingLines(), QStringList{"Port nie jest wybrany"});
    QCOMPARE(f.view.texts().mid(1), (QStringList{"Start", "Port nie jest wybrany"}));
}

void TestMonitor::startLogsThePortState_data()
{
    QTest::addColumn<QString>("port"); // "counter": the simulated counter's device
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("open");
    QTest::newRow("none chosen") << ""
                                 << "Port nie jest wybrany" << false;
    QTest::newRow("the counter") << "counter"
                                 << "Port otwarty - counter" << true;
    QTest::newRow("a missing device") << "/nonexistent/ttyT9"
                                      << "Błąd portu - /nonexistent/ttyT9" << false;
}

void TestMonitor::startLogsThePortState()
{
    QFETCH(QString, port);
    QFETCH(QString, line);
    QFETCH(bool, open);
    CounterMonitor f;
    QVERIFY(f.startCounter());
    port.replace(QStringLiteral("counter"), f.devicePath());
    line.replace(QStringLiteral("counter"), f.devicePath());
    const Monitor &m =
        f.start(port.isEmpty() ? QStringList{} : QStringList{QStringLiteral("COM=") + port});
    f.stopTicks();

    QCOMPARE(f.view.log.last(), line);
    QCOMPARE(m.portStatus().name, port);
    QCOMPARE(m.portStatus().open, open);
    QCOMPARE(m.portStatus().openError.isEmpty(), open || port.isEmpty());
}

void TestMonitor::furtherStartsTheSameDayGetLetters()
{
    MonitorFixture f;
    QStringList names;
    for (int run = 0; run < 3; ++run) {
        const Monitor &m = f.start({QStringLiteral("Lokalizacja=Hala")});
        names << QFileInfo(m.files().logFile()).fileName();
        QCOMPARE(TempFolder::readLines(m.files().logFile()).size(), 2);
    }
    QCOMPARE(names, (QStringList{"Hala_20070514.txt", "Hala_20070514A.txt", "Hala_20070514B.txt"}));
}

void TestMonitor::closeQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps running") << false;
    QTest::newRow("Yes writes the close line") << true;
}

void TestMonitor::closeQuestion()
{
    QFETCH(bool, yes);
    MonitorFixture f;
    Monitor &m = f.start();
    m.pollTick(); // no port: no answer, and the record tick runs from now on
    QVERIFY(f.waitUntilIdle());
    const QStringList pending = m.eventLog().pendingLines();
    QCOMPARE(pending, (QStringList{"Port nie jest wybrany", "2007-05-14 08:03:12 - " + kNoLink}));
    f.clock.set(QDateTime(QDate(2007, 5, 14), QTime(9, 0, 1)));
    f.prompts.answers = {yes};

    const bool mayClose = m.confirmClose();
    QCOMPARE(mayClose, yes);
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("question"));
    QCOMPARE(f.prompts.shown[0].caption, QStringLiteral("TALVIK90 Ostrzeżenie"));
    QCOMPARE(f.prompts.shown[0].text, QStringLiteral("Przerwać rejestrację?"));
    if (!mayClose) {
        QVERIFY(m.isPolling() && m.isRecording());
        QCOMPARE(m.eventLog().pendingLines(), pending);
        return;
    }
    m.close();
    m.close(); // once only
    QVERIFY(m.eventLog().pendingLines().isEmpty());
    QCOMPARE(TempFolder::readLines(m.files().logFile()),
             (QStringList{"", "2007-05-14 08:03:12 - Start", "Port nie jest wybrany",
                          "2007-05-14 08:03:12 - " + kNoLink, "2007-05-14 09:00:01 - Close"}));
}

// The destination folder lies below a plain file: it cannot be created,
// whoever runs the test, until the file goes.
void TestMonitor::nothingAfterTheCloseLine_data()
{
    QTest::addColumn<bool>("fileError");
    QTest::newRow("close line written") << false;
    // The box of a failed flush pauses the ticks and would start them again.
    QTest::newRow("close line not written") << true;
}

// An overdue record tick after the close line would write a record the
// event log shows after Close: closing stops both ticks for good.
void TestMonitor::nothingAfterTheCloseLine()
{
    QFETCH(bool, fileError);
    MonitorFixture f;
    Monitor &m = f.start({QStringLiteral("Okres=1"), QStringLiteral("OkresJedn=0")});
    m.pollTick(); // no port: no answer, and the record tick runs from now on
    QVERIFY(f.waitUntilIdle());
    QVERIFY(m.isPolling() && m.isRecording());
    if (fileError) {
        QVERIFY(QDir(f.outPath()).removeRecursively());
        f.writeBytes(f.outPath(), "not a folder");
    }

    m.close();

    QCOMPARE(f.prompts.shown.size(), fileError ? 1 : 0);
    QVERIFY(!m.isPolling());
    QVERIFY(!m.isRecording());
}

void TestMonitor::failedFlushKeepsLinesForTheNext()
{
    MonitorFixture f;
    f.writeBytes(QStringLiteral("blocker"), "x");
    QList<bool> ticksOffWhileShown;
    f.prompts.whileShown = [&] {
        ticksOffWhileShown << (!f.monitor->isPolling() && !f.monitor->isRecording());
    };
    Monitor &m = f.start({QStringLiteral("Folder=") + f.path(QStringLiteral("blocker/out"))});
    const QString box = QStringLiteral("Błąd pliku: ");

    // The first flush fails: both ticks run afterwards, the record tick too,
    // and the lines wait.
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("fileError"));
    QCOMPARE(f.prompts.shown[0].caption, QStringLiteral("TALVIK90 v2.2.9"));
    QCOMPARE(f.prompts.shown[0].text, box + m.files().logFile());
    QCOMPARE(f.view.broughtToFront, 1);
    QVERIFY(m.isPolling() && m.isRecording());
    QCOMPARE(m.eventLog().pendingLines().size(), 3); // location, start, port

    // A record while both ticks run: the log and the daily file fail, and
    // each box pauses the ticks while it shows.
    f.clock.set(QDateTime(QDate(2007, 5, 14), QTime(8, 4)));
    m.recordTick();
    QCOMPARE(f.prompts.shown.size(), 3);
    QCOMPARE(f.prompts.shown[1].text, box + m.files().logFile());
    QCOMPARE(f.prompts.shown[2].text, box + m.files().dayFile());
    QCOMPARE(ticksOffWhileShown, (QList<bool>{true, true, true}));
    QVERIFY(m.isPolling() && m.isRecording());
    QCOMPARE(f.view.broughtToFront, 3);
    QCOMPARE(m.eventLog().pendingLines().size(), 4);

    // The folder can be made now: the next flush writes every line.
    QVERIFY(QFile::remove(f.path(QStringLiteral("blocker"))));
    f.clock.set(QDateTime(QDate(2007, 5, 14), QTime(8, 5)));
    m.recordTick();
    QCOMPARE(f.prompts.shown.size(), 3);
    QVERIFY(m.eventLog().pendingLines().isEmpty());
    QCOMPARE(TempFolder::readLines(m.files().logFile()),
             (QStringList{"", "2007-05-14 08:03:12 - Start", "Port nie jest wybrany",
                          "2007-05-14 08:04:00 - 0 - 0", "2007-05-14 08:05:00 - 0 - 0"}));
}

// Loading the window takes part of the first poll's 300 ms, never more.
void TestMonitor::firstPollCountsFromTheProgramStart_data()
{
    QTest::addColumn<qint64>("sinceStartMs");
    QTest::addColumn<int>("firstIntervalMs");
    QTest::newRow("at once") << qint64(0) << 300;
    QTest::newRow("a window that took 120 ms") << qint64(120) << 180;
    QTest::newRow("slower than the interval") << qint64(450) << 0;
}

void TestMonitor::firstPollCountsFromTheProgramStart()
{
    QFETCH(qint64, sinceStartMs);
    MonitorFixture f;
    f.clock.setMsSinceProgramStart(sinceStartMs);
    Monitor &m = f.start();
    QTEST(m.pollIntervalMs(), "firstIntervalMs");
    m.pollTick(); // no port: no answer, the interval of a silent counter
    QVERIFY(f.waitUntilIdle());
    QCOMPARE(m.pollIntervalMs(), 2000);
}

// A file error at every record (a full disk) must not hold off a poll slower
// than the records: the box pauses the poll's countdown, it does not start it
// again.
void TestMonitor::fileErrorsDoNotHoldOffThePoll()
{
    MonitorFixture f;
    f.writeBytes(QStringLiteral("blocker"), "x");
    Monitor &m = f.start({QStringLiteral("Okres=1"), QStringLiteral("OkresJedn=0"),
                          QStringLiteral("Folder=") + f.path(QStringLiteral("blocker/out"))});
    m.pollTick(); // no port: no answer, the next poll in 2 s
    QVERIFY(f.waitUntilIdle());
    QCOMPARE(m.pollIntervalMs(), 2000);
    m.findChild<QTimer *>(QStringLiteral("recordTimer"))->stop();
    QTimer *poll = m.findChild<QTimer *>(QStringLiteral("pollTimer"));
    QTRY_VERIFY_WITH_TIMEOUT(poll->remainingTime() <= 1000, 30000);
    const qsizetype boxes = f.prompts.shown.size();

    f.clock.set(f.clock.now().addSecs(1));
    m.recordTick(); // the log and the daily file fail

    QCOMPARE(f.prompts.shown.size(), boxes + 2);
    QVERIFY(poll->isActive());
    // Started again it would have its whole 2 s; a coarse timer may wake up
    // to 5 % late.
    QVERIFY2(poll->remainingTime() < 1500, qPrintable(QString::number(poll->remainingTime())));
}

void TestMonitor::showCountWritesOnlyChanges()
{
    CounterMonitor f;
    Monitor *m = f.startOnCounter(QStringLiteral("raw -00042"));
    QVERIFY(m);
    QCOMPARE(f.view.count, QStringLiteral("0"));
    const int writes = f.view.countWrites;
    m->recordTick();
    QCOMPARE(f.view.countWrites, writes);

    QVERIFY(f.pollUntil([&] {
        if (m->totals().count() == -42)
            return true;
        // A poll lost to a busy machine used the answer up.
        f.tell(QStringLiteral("clear; raw -00042"));
        return false;
    }));
    m->recordTick();
    m->recordTick();
    QCOMPARE(f.view.count, QStringLiteral("-42"));
    QCOMPARE(f.view.countWrites, writes + 1);

    QVERIFY(f.tell(QStringLiteral("total 1234")));
    QVERIFY(f.pollUntil([&] { return m->totals().count() == 1234; }));
    m->recordTick();
    QCOMPARE(f.view.count, QStringLiteral("1234")); // no leading zeros, no grouping
    QCOMPARE(f.view.countWrites, writes + 2);
}

void TestMonitor::dayChangeStartsTheNewDayFile()
{
    MonitorFixture f;
    const QDate may31(2007, 5, 31);
    const QDate june1(2007, 6, 1);
    f.clock.set(at(may31, "23:58:50.000"));
    Monitor &m = f.start({QStringLiteral("Lokalizacja=\" Wejście A \"")});
    const QString mayLog = m.files().logFile();
    QCOMPARE(m.files().monthFile(), f.outPath(QStringLiteral("Wejście A_200705.csv")));

    // A record on the same day stays in its files.
    f.clock.set(at(may31, "23:59:00.000"));
    m.recordTick();
    QCOMPARE(m.files().day(), may31);
    QCOMPARE(f.view.log.size(), 4);

    // A line that waits for a flush when the day ends is dropped with it.
    f.clock.set(at(may31, "23:59:30.000"));
    f.pollOnce();
    QVERIFY(f.view.texts().contains(kNoLink));
    QVERIFY(!m.isPolling() && !m.isRecording());

    f.clock.set(at(june1, "00:00:00.000"));
    m.recordTick();
    QVERIFY(m.isPolling() && m.isRecording());
    QCOMPARE(m.files().day(), june1);
    QCOMPARE(m.files().logFile(), f.outPath(QStringLiteral("Wejście A_20070601.txt")));
    QCOMPARE(m.files().dayFile(), f.outPath(QStringLiteral("Wejście A_20070601.csv")));
    QCOMPARE(m.files().monthFile(), f.outPath(QStringLiteral("Wejście A_200706.csv")));
    QCOMPARE(TempFolder::readLines(m.files().logFile()),
             (QStringList{" Wejście A ", "2007-06-01 00:00:00 - 0 - 0"}));
    QCOMPARE(TempFolder::readLines(mayLog),
             (QStringList{" Wejście A ", "2007-05-31 23:58:50 - Start", "Port nie jest wybrany",
                          "2007-05-31 23:59:00 - 0 - 0"}));

    // A clock set back across midnight rolls over to the earlier day too; its
    // event log exists, so a further one gets a letter.
    f.clock.set(at(may31, "23:59:00.000"));
    m.recordTick();
    QCOMPARE(m.files().day(), may31);
    QCOMPARE(m.files().logFile(), f.outPath(QStringLiteral("Wejście A_20070531A.txt")));
    QCOMPARE(m.files().dayFile(), f.outPath(QStringLiteral("Wejście A_20070531.csv")));
}

void TestMonitor::onChangeMode()
{
    const QDate day(2007, 5, 14);
    CounterMonitor f;
    f.clock.set(at(day, "12:00:00.000"));
    Monitor *m = f.startOnCounter(QString(), {QStringLiteral("Okres=0")});
    QVERIFY(m);

    // No reading yet: the base -1 differs from the total 0, so the first
    // tick records, and only the first.
    m->recordTick();
    QCOMPARE(dayRows(*m), QStringList{"2007-05-14,12:00:00,0,0,"});
    tick(f, at(day, "12:00:00.100"), at(day, "12:00:01.000"), 100);
    QCOMPARE(dayRows(*m).size(), 1);

    // That record left no reading: the first one counts nobody.
    const qsizetype mark = f.view.log.size();
    QVERIFY(f.tell(QStringLiteral("total 7")));
    QVERIFY(f.pollUntil([&] { return m->totals().count() == 7; }));
    m->recordTick();
    QCOMPARE(dayRows(*m).size(), 1);

    QVERIFY(f.tell(QStringLiteral("pass 3")));
    QVERIFY(f.pollUntil([&] { return m->totals().count() == 10; }));
    f.clock.set(at(day, "12:00:01.100"));
    m->recordTick();
    m->recordTick();
    QCOMPARE(dayRows(*m), (QStringList{"2007-05-14,12:00:00,0,0,",
                                       "2007-05-14,12:00:01,10,3," + lettersSince(f.view, mark)}));
    QCOMPARE(f.view.count, QStringLiteral("10"));
}

void TestMonitor::firstRecordOfTheMonthRollsOver()
{
    const QDate may31(2007, 5, 31);
    CounterMonitor f;
    f.clock.set(at(may31, "23:44:00.000"));
    Monitor *m = f.startOnCounter(QStringLiteral("total 100"),
                                  {QStringLiteral("Lokalizacja=\" Wejście A \""),
                                   QStringLiteral("Okres=15"), QStringLiteral("OkresJedn=1")});
    QVERIFY(m);
    QVERIFY(f.pollUntil([&] { return m->totals().count() == 100; }));
    f.clock.set(at(may31, "23:45:00.000"));
    m->recordTick();
    const QByteArray may = TempFolder::readBytes(m->files().monthFile());
    QVERIFY(!may.isEmpty());

    // 30 persons, then a poll without answer: its line waits for a flush.
    QVERIFY(f.tell(QStringLiteral("total 130")));
    QVERIFY(f.pollUntil([&] { return m->totals().count() == 130; }));
    QVERIFY(f.tell(QStringLiteral("skip")));
    f.pollOnce();
    QCOMPARE(m->totals().errorLetters(), QStringLiteral("C"));
    QVERIFY(!m->eventLog().pendingLines().isEmpty());

    tick(f, at(may31, "23:59:59.900"), at(QDate(2007, 6, 1), "00:00:00.200"), 100);

    const QString data = qEnvironmentVariable("TALVIK90_TEST_DATA") + "/recording/";
    QCOMPARE(TempFolder::readBytes(f.outPath(QStringLiteral("Wejście A_20070601.txt"))),
             TempFolder::readBytes(data + "new-day.txt"));
    QCOMPARE(TempFolder::readBytes(f.outPath(QStringLiteral("Wejście A_20070601.csv"))),
             TempFolder::readBytes(data + "new-day.csv"));
    QCOMPARE(TempFolder::readBytes(f.outPath(QStringLiteral("Wejście A_200706.csv"))),
             TempFolder::readBytes(data + "new-month.csv"));
    QCOMPARE(TempFolder::readBytes(f.outPath(QStringLiteral("Wejście A_200705.csv"))), may);
    QCOMPARE(m->files().monthFile(), f.outPath(QStringLiteral("Wejście A_200706.csv")));
    QCOMPARE(f.view.log, (QStringList{" Wejście A ", "2007-06-01 00:00:00 - 130 - 30"}));
}

void TestMonitor::newLocation_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("renewed");
    QTest::newRow("another location") << "Hala B" << true;
    QTest::newRow("letter case counts") << "hala" << true;
    QTest::newRow("the same location") << "Hala" << false;
}

void TestMonitor::newLocation()
{
    QFETCH(QString, location);
    QFETCH(bool, renewed);
    MonitorFixture f;
    Monitor &m = f.start({QStringLiteral("Lokalizacja=Hala")});
    f.stopTicks();
    Settings s = m.settings();
    s.location = location;
    s.period = 5;
    m.applySettings(s);

    QCOMPARE(f.view.caption, QStringLiteral("TALVIK90 v2.2.9 : ") + location);
    // Names made anew for the same location would give the event log a
    // letter, as its file exists.
    const QString prefix = renewed ? location : QStringLiteral("Hala");
    QCOMPARE(m.files().logFile(), f.outPath(prefix + "_20070514.txt"));
    QCOMPARE(m.files().dayFile(), f.outPath(prefix + "_20070514.csv"));
    QCOMPARE(m.files().monthFile(), f.outPath(prefix + "_200705.csv"));
    QCOMPARE(m.settings(), s);
    QCOMPARE(SettingsFile(f.environment()).load(), s);
}

void TestMonitor::newPort_data()
{
    QTest::addColumn<QString>("before"); // "counter": the simulated counter's device
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("line"); // the new log line, or none
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("saved"); // the port in the settings file
    const QString missing = QStringLiteral("/nonexistent/ttyT9");
    QTest::newRow("none to the counter") << ""
                                         << "counter"
                                         << "Port otwarty - counter" << true << "counter";
    QTest::newRow("none to a missing device")
        << "" << missing << "Błąd portu - " + missing << false << "";
    QTest::newRow("the counter to a missing device")
        << "counter" << missing << "Błąd portu - " + missing << false << "counter";
    QTest::newRow("the same port is not opened again") << "counter"
                                                       << "counter"
                                                       << "" << true << "counter";
}

void TestMonitor::newPort()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, line);
    QFETCH(bool, open);
    QFETCH(QString, saved);
    CounterMonitor f;
    QVERIFY(f.startCounter());
    for (QString *s : {&before, &after, &line, &saved})
        s->replace(QStringLiteral("counter"), f.devicePath());
    Monitor &m =
        f.start(before.isEmpty() ? QStringList{} : QStringList{QStringLiteral("COM=") + before});
    f.stopTicks();
    const qsizetype mark = f.view.log.size();

    Settings s = m.settings();
    s.port = after;
    m.applySettings(s);

    QCOMPARE(f.view.log.mid(mark), line.isEmpty() ? QStringList() : QStringList{line});
    QCOMPARE(m.portStatus().name, after);
    QCOMPARE(m.portStatus().open, open);
    QCOMPARE(SettingsFile(f.environment()).load().port, saved);
    if (!line.isEmpty()) {
        QCOMPARE(TempFolder::readLines(m.files().logFile()).last(), line);
        QVERIFY(m.eventLog().pendingLines().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestMonitor)
#include "tst_monitor.moc"
