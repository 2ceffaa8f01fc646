// One record: the record line in the event log and its flush, the daily and
// monthly rows, then the totals move on to the next period.
#include "monitor/event_log.h"
#include "monitor/monitor_texts.h"
#include "monitor/recorder.h"
#include "monitor/totals.h"
#include "recording/output_files.h"
#include "settings/settings.h"
#include "support/test_support.h"

#include <QtTest>

class TestRecorder : public QObject
{
    Q_OBJECT
private slots:
    void oneRecordInOrder();
    void fileErrors_data();
    void fileErrors();
    void failedRowSurvivesTheZeroing();
};

namespace
{

// A record at 2007-05-14 13:45:00.250 with the total 130 against the base
// 100, the letters FC, and the line "Port otwarty - COM1" not yet flushed.
struct RecorderFixture : TempFolder {
    ManualClock clock{QDateTime(QDate(2007, 5, 14), QTime(13, 45, 0, 250))};
    RegionalFormat format = isoFormat();
    RecordingView view;
    RecordedFileErrors errors;
    OutputFiles files{format};
    EventLog log{clock, format, view, files, errors};
    Totals totals;
    Settings settings;
    MonitorTexts texts;
    Recorder recorder{totals, log, files, errors, settings, texts};

    RecorderFixture()
    {
        settings.folder = outPath();
        files.prepare(settings.folder, settings.location, clock.now().date());
        totals.start();
        totals.takeReading(100);
        totals.pollEnded();
        totals.takeReading(130);
        totals.pollEnded();
        totals.notePhotocellBlocked();
        totals.noteNoAnswer();
        log.add(QStringLiteral("Port otwarty - COM1"));
    }

    void record() { recorder.record(clock.now(), clock.now().date()); }
};

} // namespace

void TestRecorder::oneRecordInOrder()
{
    RecorderFixture f;
    QCOMPARE(f.totals.errorLetters(), QStringLiteral("FC"));

    f.record();

    QCOMPARE(TempFolder::readLines(f.files.logFile()),
             (QStringList{"Port otwarty - COM1", "2007-05-14 13:45:00 - 130 - 30"}));
    QCOMPARE(TempFolder::readLines(f.files.dayFile()).last(),
             QStringLiteral("2007-05-14,13:45:00,130,30,FC"));
    QCOMPARE(TempFolder::readLines(f.files.monthFile()).last(),
             QStringLiteral("2007-05-14,130,30,30,FC"));
    QVERIFY(f.log.pendingLines().isEmpty());
    QCOMPARE(f.totals.base(), 130);
    QCOMPARE(f.totals.increment(), 0);
    QVERIFY(f.totals.errorLetters().isEmpty());
    QVERIFY(f.errors.paths.isEmpty());
}

void TestRecorder::fileErrors_data()
{
    QTest::addColumn<QString>("broken"); // the file made a folder: "log", "day" or "month"
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QStringList>("dayRows"); // the daily rows in the end
    QTest::addColumn<QString>("monthRow");    // the monthly row in the end

    const QString first = QStringLiteral("2007-05-14,13:45:00,130,30,FC");
    // The log's own flush names the log; the box names the daily file for both
    // CSV files.
    QTest::newRow("event log") << "log"
                               << "log" << QStringList{first, "2007-05-14,13:45:00,150,20,"}
                               << "2007-05-14,150,50,50,FC";
    // The period of the lost row, its letters too, is counted by the next.
    QTest::newRow("daily file") << "day"
                                << "day" << QStringList{"2007-05-14,13:45:00,150,50,FC"}
                                << "2007-05-14,150,50,50,FC";
    // The missed monthly update goes into the next one.
    QTest::newRow("monthly file") << "month"
                                  << "day" << QStringList{first, "2007-05-14,13:45:00,150,20,"}
                                  << "2007-05-14,150,50,50,FC";
}

// The record goes on after a file error, and no person is lost: once the
// file can be written again, the daily increments and the month's total hold
// every person since the base.
void TestRecorder::fileErrors()
{
    QFETCH(QString, broken);
    QFETCH(QString, reported);
    QFETCH(QStringList, dayRows);
    QFETCH(QString, monthRow);

    RecorderFixture f;
    const auto file = [&](const QString &which) {
        return which == "log"   ? f.files.logFile()
               : which == "day" ? f.files.dayFile()
                                : f.files.monthFile();
    };
    QVERIFY(QDir().mkpath(file(broken)));
    f.record();
    QCOMPARE(f.errors.paths, QStringList{file(reported)});

    QVERIFY(QDir().rmdir(file(broken)));
    f.totals.takeReading(150);
    f.totals.pollEnded();
    f.record();

    QCOMPARE(f.errors.paths.size(), 1);
    QCOMPARE(TempFolder::readLines(f.files.dayFile()).mid(1), dayRows);
    QCOMPARE(TempFolder::readLines(f.files.monthFile()).last(), monthRow);
    QCOMPARE(f.totals.base(), 150);
    QVERIFY(f.totals.errorLetters().isEmpty());
}

// The persons of a failed row do not hang on the base: a zeroing right
// after it (the base becomes 0) still leaves them to the next row.
void TestRecorder::failedRowSurvivesTheZeroing()
{
    RecorderFixture f;
    QVERIFY(QDir().mkpath(f.files.dayFile()));
    f.record();
    f.totals.zeroed();
    QVERIFY(QDir().rmdir(f.files.dayFile()));
    f.totals.takeReading(5); // the counter counts from 0 again
    f.totals.pollEnded();
    f.record();

    QCOMPARE(TempFolder::readLines(f.files.dayFile()).mid(1),
             QStringList{"2007-05-14,13:45:00,5,35,FC"});
}

QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"
