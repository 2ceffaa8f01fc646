// The event log: the lines on the screen, and the lines waiting for the next
// flush to the day's log file.
#include "monitor/event_log.h"
#include "recording/output_files.h"
#include "support/odd_files.h"
#include "support/test_support.h"

#include <QtTest>

#include <optional>

class TestEventLog : public QObject
{
    Q_OBJECT
private slots:
    void screenKeeps201Lines();
    void datedLinesCarryTheStamp();
    void flushAppendsAndEmptiesPending();
    void failedFlushKeepsLinesForTheNext();
    void fullDiskLeavesTheFileAsItWas_data();
    void fullDiskLeavesTheFileAsItWas();
    void onlyARegularFileIsWritten_data();
    void onlyARegularFileIsWritten();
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

void TestEventLog::fullDiskLeavesTheFileAsItWas_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no file yet
    QTest::addColumn<QByteArray>("after");  // after the next flush that succeeds

    QTest::newRow("existing file")
        << QByteArray("whole\r\n") << QByteArray("whole\r\ncut line\r\nnext\r\n");
    QTest::newRow("line torn by a crash before")
        << QByteArray("whole\r\ntor") << QByteArray("whole\r\ntor\r\ncut line\r\nnext\r\n");
    QTest::newRow("new file") << QByteArray() << QByteArray("cut line\r\nnext\r\n");
}

// A disk that fills up in the middle of a line (the file size limit cuts the
// write short) leaves the file exactly as it was, or no file when the flush
// made it: no fragment stays to become a line of its own once the next flush
// ends it. The lines wait and go out whole with the next flush.
void TestEventLog::fullDiskLeavesTheFileAsItWas()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    LogFixture f;
    if (!before.isEmpty())
        f.writeBytes(f.files.logFile(), before);

    f.log.add(QStringLiteral("cut line"));
    FileSizeLimit limit(before.size() + 4);
    QVERIFY(limit.isSet());
    const bool flushed = f.log.flush();
    limit.lift();
    QVERIFY(!flushed);
    QCOMPARE(QFileInfo::exists(f.files.logFile()), !before.isEmpty());
    QCOMPARE(TempFolder::readBytes(f.files.logFile()), before);
    QCOMPARE(f.errors.paths, QStringList{f.files.logFile()});
    QCOMPARE(f.log.pendingLines(), QStringList{"cut line"});

    f.log.add(QStringLiteral("next"));
    QVERIFY(f.log.flush());
    QCOMPARE(TempFolder::readBytes(f.files.logFile()), after);
}

void TestEventLog::onlyARegularFileIsWritten_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : oddFileKinds().mid(0, 3))
        QTest::newRow(qPrintable(kind)) << kind;
}

// Something else where the log file belongs is a file error: nothing is fed
// into a FIFO (whose buffer would fill and block the program) or a device.
void TestEventLog::onlyARegularFileIsWritten()
{
    QFETCH(QString, kind);
    LogFixture f;
    QVERIFY(makeOddFile(f.files.logFile(), kind));
    std::optional<FifoReader> reader;
    if (kind == QStringLiteral("FIFO"))
        reader.emplace(f.files.logFile());
    f.log.add(QStringLiteral("line"));
    QVERIFY(!f.log.flush());
    QCOMPARE(f.errors.paths, QStringList{f.files.logFile()});
    QCOMPARE(f.log.pendingLines(), QStringList{"line"});
    if (reader) {
        QVERIFY(reader->isOpen());
        QCOMPARE(reader->received(), QByteArray());
    }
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
