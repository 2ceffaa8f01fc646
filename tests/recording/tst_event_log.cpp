// The event log: the lines on the screen, and the lines waiting for the next
// flush to the day's log file.
#include "recording/event_log.h"
#include "recording/output_files.h"
#include "support/test_support.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

class TestEventLog : public QObject
{
    Q_OBJECT
private slots:
    void screenKeeps201Lines();
    void datedLinesCarryTheStamp();
    void flushAppendsAndEmptiesPending();
    void failedFlushKeepsLinesForTheNext();
    void tornLastLineGetsItsEnd();
    void newDayDropsTheUnflushedLines();
};

namespace
{

// An event log on the files of 2007-05-14 in a temporary folder.
struct LogFixture : TempFolder {
    ManualClock clock;
    RegionalFormat format = isoFormat();
    RecordingView view;
    RecordedFileErrors errors;
    OutputFiles files{format};
    EventLog log{clock, format, view, files, errors};

    explicit LogFixture(const QString &folder = QStringLiteral("out"))
    {
        files.prepare(path(folder), QString(), QDate(2007, 5, 14));
    }
};

} // namespace

void TestEventLog::screenKeeps201Lines()
{
    LogFixture f;
    for (int i = 1; i <= 200; ++i)
        f.log.add(QString::number(i));
    QCOMPARE(f.view.log.size(), 200);
    f.log.add(QStringLiteral("201"));
    QCOMPARE(f.view.log.size(), 201);
    QCOMPARE(f.view.log.first(), QStringLiteral("1"));
    f.log.add(QStringLiteral("202"));
    QCOMPARE(f.view.log.size(), 201);
    QCOMPARE(f.view.log.first(), QStringLiteral("2"));
    QCOMPARE(f.view.log.last(), QStringLiteral("202"));
    QCOMPARE(f.log.pendingLines().size(), 202); // the pending list has no cap
}

void TestEventLog::datedLinesCarryTheStamp()
{
    LogFixture f;
    f.log.addDated(QStringLiteral("Start"));
    f.log.addAt(QDateTime(QDate(2007, 5, 14), QTime(13, 45)), QStringLiteral("130 - 30"));
    const QStringList expected{"2007-05-14 08:03:12 - Start", "2007-05-14 13:45:00 - 130 - 30"};
    QCOMPARE(f.view.log, expected);
    QCOMPARE(f.log.pendingLines(), expected);
}

void TestEventLog::flushAppendsAndEmptiesPending()
{
    LogFixture f(QStringLiteral("new/deep/folder"));
    // A folder removed while the monitor runs is made again.
    QVERIFY(QDir(f.path(QStringLiteral("new"))).removeRecursively());
    f.log.add(QStringLiteral("Wejście A"));
    QVERIFY(f.log.flush());
    f.log.add(QStringLiteral("Port otwarty - COM1"));
    QVERIFY(f.log.flush());
    QVERIFY(f.log.pendingLines().isEmpty());
    QCOMPARE(f.files.logFile(), f.path(QStringLiteral("new/deep/folder/20070514.txt")));
    QCOMPARE(TempFolder::readBytes(f.files.logFile()),
             QByteArray("Wej\x9c"
                        "cie A\r\nPort otwarty - COM1\r\n"));
    QVERIFY(f.errors.paths.isEmpty());
}

void TestEventLog::failedFlushKeepsLinesForTheNext()
{
    // A destination below a plain file cannot be made, whoever runs the test.
    LogFixture f;
    f.writeBytes(QStringLiteral("blocker"), "x");
    f.files.prepare(f.path(QStringLiteral("blocker/out")), QString(), QDate(2007, 5, 14));
    f.log.add(QStringLiteral("first"));
    QVERIFY(!f.log.flush());
    QCOMPARE(f.errors.paths, QStringList{f.files.logFile()});
    QCOMPARE(f.log.pendingLines(), QStringList{"first"});

    // The folder becomes writable: the next flush writes both lines.
    QVERIFY(QFile::remove(f.path(QStringLiteral("blocker"))));
    f.log.add(QStringLiteral("second"));
    QVERIFY(f.log.flush());
    QCOMPARE(f.errors.paths.size(), 1);
    QCOMPARE(TempFolder::readLines(f.files.logFile()), (QStringList{"first", "second"}));
    QVERIFY(f.log.pendingLines().isEmpty());
}

// A disk that fills up in the middle of a line (the file size limit cuts the
// write short) leaves a torn line; the next flush ends it before the lines
// that waited, so they stay whole.
void TestEventLog::tornLastLineGetsItsEnd()
{
    LogFixture f;
    f.log.add(QStringLiteral("whole"));
    QVERIFY(f.log.flush());

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = rlim_t(QFileInfo(f.files.logFile()).size() + 4);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    f.log.add(QStringLiteral("torn line"));
    const bool flushed = f.log.flush();
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
    QVERIFY(!flushed);
    QCOMPARE(TempFolder::readBytes(f.files.logFile()), QByteArray("whole\r\ntorn"));
    QCOMPARE(f.errors.paths, QStringList{f.files.logFile()});

    f.log.add(QStringLiteral("next"));
    QVERIFY(f.log.flush());
    QCOMPARE(TempFolder::readBytes(f.files.logFile()),
             QByteArray("whole\r\ntorn\r\ntorn line\r\nnext\r\n"));
}

// The old day's file is closed for good: what it did not get is dropped.
void TestEventLog::newDayDropsTheUnflushedLines()
{
    LogFixture f;
    f.log.add(QStringLiteral("flushed"));
    QVERIFY(f.log.flush());
    f.log.add(QStringLiteral("unflushed"));
    f.log.clearForNewDay();
    QVERIFY(f.view.log.isEmpty());
    QVERIFY(f.log.pendingLines().isEmpty());
    f.files.prepare(f.path(QStringLiteral("out")), QString(), QDate(2007, 5, 15));
    f.log.add(QStringLiteral("new day"));
    QVERIFY(f.log.flush());
    QCOMPARE(TempFolder::readLines(f.outPath(QStringLiteral("20070514.txt"))),
             QStringList{"flushed"});
    QCOMPARE(TempFolder::readLines(f.files.logFile()), QStringList{"new day"});
}

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_event_log.moc"
