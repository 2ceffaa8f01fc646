// Last week's PDF by the monitor's own timer: when it falls due, once a week,
// never again over a file that is there, and a failure in the event log. The
// built program writes it, as on a box; the clock is the test's.
#include "monitor/weekly_report.h"
#include "report/day_files.h"
#include "settings/profile_file.h"
#include "support/program_run.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{

const QDate kMonday(2026, 12, 14);

QDateTime at(const QDate &day, int hour, int minute)
{
    return QDateTime(day, QTime(hour, minute));
}

// A monitor of "Hala" whose folder holds the week before kMonday, the weekly
// PDFs going to `pdfFolder`.
Monitor &startMonitor(MonitorFixture &f, const QString &pdfFolder)
{
    QDir().mkpath(f.outPath());
    for (QDate d = kMonday.addDays(-7); d < kMonday; d = d.addDays(1))
        dayfiles::write(f.outPath(), QStringLiteral("Hala"), d,
                        {QStringLiteral("10:00:00,5"), QStringLiteral("11:00:00,7")});
    f.clock.set(at(kMonday, 0, 1));
    Monitor &m =
        f.start({QStringLiteral("Lokalizacja=Hala"), QStringLiteral("Folder=") + f.outPath(),
                 QStringLiteral("[Report]"), QStringLiteral("WeeklyPdfFolder=") + pdfFolder});
    f.stopTicks();
    return m;
}

} // namespace

class TestWeeklyReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void dueWeek_data();
    void dueWeek();
    void writesOnceAWeek();
    void folderSetLaterCountsWithoutARestart();
    void failureIsLoggedAndTriedLater();
    void headlessMonitorWritesItWithoutQtGui();
};

void TestWeeklyReport::initTestCase()
{
    // The program that writes the report finds no settings of the user's.
    static QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
}

void TestWeeklyReport::dueWeek_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("week");
    QTest::newRow("Monday before 00:05") << at(kMonday, 0, 4) << QDate();
    QTest::newRow("Monday 00:05") << at(kMonday, 0, 5) << QDate(2026, 12, 7);
    QTest::newRow("Sunday night") << at(kMonday.addDays(6), 23, 59) << QDate(2026, 12, 7);
    QTest::newRow("next Monday") << at(kMonday.addDays(7), 9, 0) << QDate(2026, 12, 14);
    QTest::newRow("across a year") << at(QDate(2027, 1, 4), 0, 10) << QDate(2026, 12, 28);
}

void TestWeeklyReport::dueWeek()
{
    QFETCH(QDateTime, now);
    QFETCH(QDate, week);
    const std::optional<QDate> due = WeeklyReport::dueWeek(now);
    QCOMPARE(due.value_or(QDate()), week);
}

void TestWeeklyReport::writesOnceAWeek()
{
    MonitorFixture f;
    const QString pdfs = f.path(QStringLiteral("reports"));
    QVERIFY(QDir().mkpath(pdfs));
    Monitor &m = startMonitor(f, pdfs);
    const QString path = WeeklyReport::fileName(pdfs, QStringLiteral("Hala"), QDate(2026, 12, 7));
    {
        WeeklyReport weekly(m, f.clock, QStringLiteral(TALVIK90_BINARY));
        QSignalSpy finished(&weekly, &WeeklyReport::finished);
        f.clock.set(at(kMonday, 0, 4));
        weekly.recordWritten();
        QVERIFY(!weekly.isWriting());

        f.clock.set(at(kMonday, 0, 6));
        weekly.recordWritten();
        QVERIFY(weekly.isWriting());
        weekly.recordWritten(); // a record while it writes starts nothing more
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(TempFolder::readBytes(path).startsWith("%PDF-"));
        QVERIFY(TempFolder::readLines(m.files().logFile())
                    .filter(QStringLiteral("Raport tygodniowy zapisany: ") + path)
                    .size() == 1);
        f.clock.set(at(kMonday, 7, 0));
        weekly.recordWritten();
        QVERIFY(!weekly.isWriting());
    }
    // After a restart the file is there: not written again.
    WeeklyReport again(m, f.clock, QStringLiteral(TALVIK90_BINARY));
    again.recordWritten();
    QVERIFY(!again.isWriting());
    QCOMPARE(QDir(pdfs).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Off at start, then set in the settings file while the monitor runs: the
// next record writes the week (the file is read again only once it changed).
void TestWeeklyReport::folderSetLaterCountsWithoutARestart()
{
    MonitorFixture f;
    const QString pdfs = f.path(QStringLiteral("reports"));
    QVERIFY(QDir().mkpath(pdfs));
    Monitor &m = startMonitor(f, QString());
    WeeklyReport weekly(m, f.clock, QStringLiteral(TALVIK90_BINARY));
    QSignalSpy finished(&weekly, &WeeklyReport::finished);
    f.clock.set(at(kMonday, 0, 6));
    weekly.recordWritten();
    QVERIFY(!weekly.isWriting());
    weekly.recordWritten();
    QVERIFY(!weekly.isWriting());

    profile::writeString(m.settingsPath(), QStringLiteral("Report"),
                         QStringLiteral("WeeklyPdfFolder"), pdfs);
    QFile settings(m.settingsPath());
    QVERIFY(settings.open(QIODevice::ReadWrite));
    QVERIFY(settings.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                 QFileDevice::FileModificationTime));
    settings.close();
    weekly.recordWritten();
    QVERIFY(weekly.isWriting());
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
}

void TestWeeklyReport::failureIsLoggedAndTriedLater()
{
    MonitorFixture f;
    // A file where the folder should be: nothing can be written into it.
    const QString blocker = f.path(QStringLiteral("blocker"));
    f.writeBytes(blocker, "not a folder");
    Monitor &m = startMonitor(f, blocker + QStringLiteral("/reports"));
    WeeklyReport weekly(m, f.clock, QStringLiteral(TALVIK90_BINARY));
    QSignalSpy finished(&weekly, &WeeklyReport::finished);
    f.clock.set(at(kMonday, 0, 10));
    weekly.recordWritten();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    const QStringList failures =
        TempFolder::readLines(m.files().logFile())
            .filter(QStringLiteral("Nie można zapisać raportu tygodniowego"));
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.at(0).contains(QStringLiteral("cannot write")), qPrintable(failures.at(0)));

    // Not at every record: again after an hour.
    f.clock.set(at(kMonday, 0, 40));
    weekly.recordWritten();
    QVERIFY(!weekly.isWriting());
    f.clock.set(at(kMonday, 1, 11));
    weekly.recordWritten();
    QVERIFY(weekly.isWriting());
    QVERIFY(finished.wait(60000));
}

// The headless monitor on a box whose clock says Monday 00:06 (libfaketime
// in the program only): the PDF appears, and the monitor itself never maps
// Qt Gui for it.
void TestWeeklyReport::headlessMonitorWritesItWithoutQtGui()
{
    ProgramRun run;
    QVERIFY(QDir().mkpath(run.outFolder()));
    for (QDate d = kMonday.addDays(-7); d < kMonday; d = d.addDays(1))
        QVERIFY(dayfiles::write(run.outFolder(), QStringLiteral("Hala"), d,
                                {QStringLiteral("10:00:00,5"), QStringLiteral("11:00:00,7")}));
    const QString pdfs = run.path(QStringLiteral("reports"));
    QVERIFY(QDir().mkpath(pdfs));
    QVERIFY(run.startCounter({1, 1000, {}, 0}));
    QVERIFY(
        run.writeSettings({QStringLiteral("COM=") + run.counterLink(), QStringLiteral("Okres=1"),
                           QStringLiteral("OkresJedn=0"), QStringLiteral("Lokalizacja=Hala"),
                           QStringLiteral("Folder=") + run.outFolder(), QStringLiteral("[Report]"),
                           QStringLiteral("WeeklyPdfFolder=") + pdfs}));
    const QString clockFile = run.path(QStringLiteral("faketime"));
    QFile clock(clockFile);
    QVERIFY(clock.open(QIODevice::WriteOnly));
    clock.write("@2026-12-14 00:06:00\n");
    clock.close();
    qputenv("LD_PRELOAD", "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");
    qputenv("FAKETIME_TIMESTAMP_FILE", QFile::encodeName(clockFile));
    qputenv("DONT_FAKE_MONOTONIC", "1");
    const bool started = run.start({QStringLiteral("--headless")});
    for (const char *name : {"LD_PRELOAD", "FAKETIME_TIMESTAMP_FILE", "DONT_FAKE_MONOTONIC"})
        qunsetenv(name);
    QVERIFY(started);

    const QString path = WeeklyReport::fileName(pdfs, QStringLiteral("Hala"), QDate(2026, 12, 7));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 60000);
    QVERIFY(ProgramRun::bytes(path).startsWith("%PDF-"));
    const QByteArray maps = ProgramRun::bytes(QStringLiteral("/proc/%1/maps").arg(run.pid()));
    QVERIFY(maps.contains("libQt6Core"));
    QVERIFY(!maps.contains("libQt6Gui"));
    QVERIFY(!maps.contains("libtalvik90-report"));
    QCOMPARE(run.terminate(), 0);
}

QTEST_MAIN(TestWeeklyReport)
#include "tst_weekly_report.moc"
