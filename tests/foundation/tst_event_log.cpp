// The event log on screen and in its file, the output file names and the
// change of day.
#include "recording/file_names.h"
#include "support/test_support.h"

#include <QtTest>

// Drives the monitor's event log through a fixture with a recorded view, recorded prompts and a
// settable clock. AddLogLine feeds two lists, the lines on screen and the pending ones, and
// FlushLog moves the pending ones into the file named by FLogFileName. A flush that fails must
// leave its lines pending for the next one. The name tests call the filenames functions directly,
// while the day change test checks that the monitor switches its names, its screen and its pending
// list together. Each test that needs a monitor builds its own fixture, so no state passes between
// them.
class TestEventLog : public QObject
{
    Q_OBJECT
private slots:
    void screenKeeps201Lines();
    void flushAppendsAndEmptiesPending();
    void failedFlushKeepsLinesForTheNext();
    void flushWithoutNameKeepsLines();
    void tornLastLineGetsItsEnd();
    // Qt Test pairs this slot with names() by the _data suffix and runs names() once for each row,
    // so the two must be renamed together.
    void names_data();
    void names();
    void letterRule_data();
    void letterRule();
    void dayChangeStartsTheNewDayFile();
};

namespace
{
// A destination folder below a plain file: it cannot be created, whoever runs
// the test.
QString unwritableFolder(MonitorFixture &f)
{
    // With a plain file in the parent's place, creating the folder fails even for root, which
    // permission bits would not ensure.
    f.writeBytes(QStringLiteral("blocker"), "x");
    return f.path(QStringLiteral("blocker/out"));
}
} // namespace

void TestEventLog::screenKeeps201Lines()
{
    MonitorFixture f;
    for (int i = 1; i <= 200; ++i)
        f.monitor->AddLogLine(QString::number(i));
    QCOMPARE(f.view.log.size(), 200);
    f.monitor->AddLogLine(QStringLiteral("201"));
    QCOMPARE(f.view.log.size(), 201);
    QCOMPARE(f.view.log.first(), QStringLiteral("1"));
    f.monitor->AddLogLine(QStringLiteral("202"));
    QCOMPARE(f.view.log.size(), 201);
    QCOMPARE(f.view.log.first(), QStringLiteral("2"));
    QCOMPARE(f.view.log.last(), QStringLiteral("202"));
    // Dropping a line from the screen must not drop it from the file, so all 202 lines still wait
    // for a flush.
    QCOMPARE(f.monitor->FPendingLines.size(), 202); // the pending list has no cap
}

void TestEventLog::flushAppendsAndEmptiesPending()
{
    MonitorFixture f;
    Monitor &m = *f.monitor;
    // None of these nested folders exists yet, so the first flush has to create the whole path.
    m.FFolder = f.path(QStringLiteral("new/deep/folder"));
    m.FLogFileName = m.FFolder + QStringLiteral("/log.txt");
    m.AddLogLine(QStringLiteral("Wejście A"));
    m.FlushLog();
    m.AddLogLine(QStringLiteral("Port otwarty - COM1"));
    m.FlushLog();
    QVERIFY(m.FPendingLines.isEmpty());
    // The file holds Windows-1250, where ś is the single byte 9C. The literal is split after it
    // because the c that follows is a hex digit and would be read as part of the escape.
    QCOMPARE(MonitorFixture::readBytes(m.FLogFileName),
             QByteArray("Wej\x9c"
                        "cie A\r\nPort otwarty - COM1\r\n"));
    QVERIFY(f.prompts.shown.isEmpty());
}

void TestEventLog::failedFlushKeepsLinesForTheNext()
{
    MonitorFixture f;
    Monitor &m = *f.monitor;
    m.FFolder = unwritableFolder(f);
    m.FLogFileName = m.FFolder + QStringLiteral("/20070514.txt");
    m.Timer1.start();
    bool timersOffWhileShown = false;
    // Runs while the prompt is up, the only time the stopped timers can be seen, since both must
    // be running again once FlushLog returns.
    f.prompts.whileShown = [&] {
        timersOffWhileShown = !m.Timer1.isActive() && !m.Timer2.isActive();
    };
    m.AddLogLine(QStringLiteral("first"));
    m.FlushLog();
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("fileError"));
    QCOMPARE(f.prompts.shown[0].caption, QStringLiteral("TALVIK90 v2.2.9"));
    QCOMPARE(f.prompts.shown[0].text, QStringLiteral("Błąd pliku: ") + m.FLogFileName);
    QVERIFY(timersOffWhileShown);
    QVERIFY(m.Timer1.isActive() && m.Timer2.isActive()); // both on afterwards
    QCOMPARE(f.view.broughtToFront, 1);
    QCOMPARE(m.FPendingLines, QStringList{"first"});

    // The folder becomes writable: the next flush writes both lines.
    QFile::remove(f.path(QStringLiteral("blocker")));
    // Added after the failure, so the file read below proves the order too: the line kept from the
    // failed flush comes before the newer one.
    m.AddLogLine(QStringLiteral("second"));
    m.FlushLog();
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(MonitorFixture::readLines(m.FLogFileName), (QStringList{"first", "second"}));
}

void TestEventLog::flushWithoutNameKeepsLines()
{
    MonitorFixture f;
    Monitor &m = *f.monitor;
    m.FFolder = f.path(QStringLiteral("out"));
    m.FLogFileName.clear();
    m.AddLogLine(QStringLiteral("kept"));
    m.FlushLog();
    QCOMPARE(f.prompts.shown.size(), 1);
    // With no file name to report, the message falls back to the folder and a slash.
    QCOMPARE(f.prompts.shown[0].text, QStringLiteral("Błąd pliku: ") + m.FFolder + u'/');
    QCOMPARE(m.FPendingLines, QStringList{"kept"});
}

void TestEventLog::tornLastLineGetsItsEnd()
{
    MonitorFixture f;
    Monitor &m = *f.monitor;
    m.FFolder = f.path(QStringLiteral("out"));
    m.FLogFileName = f.path(QStringLiteral("out/log.txt"));
    // The last line has no CR LF, as after a write that was cut short. The flush must end it
    // first, or the new line would run on as "tornnext".
    f.writeBytes(m.FLogFileName, "whole\r\ntorn");
    m.AddLogLine(QStringLiteral("next"));
    m.FlushLog();
    QCOMPARE(MonitorFixture::readBytes(m.FLogFileName), QByteArray("whole\r\ntorn\r\nnext\r\n"));
}

void TestEventLog::names_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("month");
    QTest::newRow("with location") << "/p"
                                   << "Wejście A"
                                   << "/p/Wejście A_20070514.txt"
                                   << "/p/Wejście A_20070514.csv"
                                   << "/p/Wejście A_200705.csv";
    QTest::newRow("trailing delimiter") << "/p/"
                                        << "Wejście A"
                                        << "/p/Wejście A_20070514.txt"
                                        << "/p/Wejście A_20070514.csv"
                                        << "/p/Wejście A_200705.csv";
    QTest::newRow("no location") << "/p"
                                 << ""
                                 << "/p/20070514.txt"
                                 << "/p/20070514.csv"
                                 << "/p/200705.csv";
    // A location that trims to nothing counts as none, so the name starts with the date and has no
    // leading underscore.
    QTest::newRow("blanks only") << "/p"
                                 << "  \t "
                                 << "/p/20070514.txt"
                                 << "/p/20070514.csv"
                                 << "/p/200705.csv";
    QTest::newRow("surrounding blanks trimmed") << "/p"
                                                << "  Hala 2 "
                                                << "/p/Hala 2_20070514.txt"
                                                << "/p/Hala 2_20070514.csv"
                                                << "/p/Hala 2_200705.csv";
    QTest::newRow("empty folder is the delimiter") << ""
                                                   << ""
                                                   << "/20070514.txt"
                                                   << "/20070514.csv"
                                                   << "/200705.csv";
    // Only the slashes are removed and the dots stay, so "../../etc/x" becomes "....etcx", a plain
    // name inside the folder.
    QTest::newRow("slash never leaves the folder") << "/p"
                                                   << "../../etc/x"
                                                   << "/p/....etcx_20070514.txt"
                                                   << "/p/....etcx_20070514.csv"
                                                   << "/p/....etcx_200705.csv";
}

void TestEventLog::names()
{
    QFETCH(QString, folder);
    QFETCH(QString, location);
    const filenames::DayFiles files = filenames::make(folder, location, QDate(2007, 5, 14));
    QTEST(files.log, "log");
    QTEST(files.day, "day");
    QTEST(files.month, "month");
}

void TestEventLog::letterRule_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    // Ends up with 27 names, d.txt and then dA.txt to dZ.txt, so mid(0, 26) below leaves out just
    // dZ.txt.
    QStringList upToZ{"d.txt"};
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        upToZ << QStringLiteral("d") + QChar(c) + QStringLiteral(".txt");
    QTest::newRow("first start") << QStringList{} << "d.txt";
    QTest::newRow("second start") << QStringList{"d.txt"} << "dA.txt";
    QTest::newRow("third start") << QStringList{"d.txt", "dA.txt"} << "dB.txt";
    QTest::newRow("gap is filled") << QStringList{"d.txt", "dB.txt"} << "dA.txt";
    QTest::newRow("Y exists") << upToZ.mid(0, 26) << "dZ.txt";
    // Z is the last letter, so with every name taken the rule returns dZ.txt although it exists.
    QTest::newRow("all up to Z exist") << upToZ << "dZ.txt";
}

void TestEventLog::letterRule()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    // The existence check is passed in as a function, so the rule runs against a list and needs no
    // files on disk.
    QCOMPARE(filenames::withLetter(QStringLiteral("d.txt"),
                                   [&](const QString &name) { return existing.contains(name); }),
             expected);
}

void TestEventLog::dayChangeStartsTheNewDayFile()
{
    MonitorFixture f;
    Monitor &m = *f.monitor;
    m.FFolder = f.path(QStringLiteral("out"));
    m.FLocation = QStringLiteral(" Wejście A ");
    // Ten seconds before midnight on the last day of a month, so one step of the clock changes
    // both the day and the month names.
    f.clock.set(QDateTime(QDate(2007, 5, 31), QTime(23, 59, 50)));
    m.PrepareFileNames();
    QCOMPARE(m.FMonthFileName, m.FFolder + QStringLiteral("/Wejście A_200705.csv"));
    m.AddLogLine(QStringLiteral("unflushed"));

    // Still the same day: nothing happens.
    m.CheckDayChange();
    QCOMPARE(m.FPendingLines, QStringList{"unflushed"});

    f.clock.set(QDateTime(QDate(2007, 6, 1), QTime(0, 0, 0)));
    m.CheckDayChange();
    QVERIFY(m.Timer1.isActive() && m.Timer2.isActive());
    // The new day's log opens with the location as it was set, blanks included, while the file
    // names use it trimmed.
    QCOMPARE(f.view.log, QStringList{" Wejście A "});
    QCOMPARE(m.FPendingLines, QStringList{" Wejście A "});
    QCOMPARE(m.FFileDay, QDate(2007, 6, 1));
    QCOMPARE(m.FLogFileName, m.FFolder + QStringLiteral("/Wejście A_20070601.txt"));
    QCOMPARE(m.FDayFileName, m.FFolder + QStringLiteral("/Wejście A_20070601.csv"));
    QCOMPARE(m.FMonthFileName, m.FFolder + QStringLiteral("/Wejście A_200706.csv"));
    m.AddLogLine(QStringLiteral("2007-06-01 00:00:00 - 5 - 5"));
    m.FlushLog();
    QCOMPARE(MonitorFixture::readLines(m.FLogFileName),
             (QStringList{" Wejście A ", "2007-06-01 00:00:00 - 5 - 5"}));
    // The line left pending from 31 May is neither written to the old day's file nor carried into
    // the new one.
    QVERIFY(!QFileInfo::exists(m.FFolder + QStringLiteral("/Wejście A_20070531.txt")));

    // A clock set back across midnight rolls over to the earlier date too.
    f.clock.set(QDateTime(QDate(2007, 5, 31), QTime(23, 59, 59)));
    // The date only has to differ from FFileDay; it need not be later.
    m.CheckDayChange();
    QCOMPARE(m.FFileDay, QDate(2007, 5, 31));
}

// Runs under a QCoreApplication, which gives the monitor's timers an event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_event_log.moc"
