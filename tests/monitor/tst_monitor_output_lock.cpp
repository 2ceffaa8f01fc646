// The monitor and the lock on its output files: refused at start while
// another holder has them (nothing written, no port opened, the error box),
// beside a monitor of another location, and the lock following the settings:
// a held folder or location refused with the old settings kept, a free one
// taken, a new folder's lock taken at once but the old one kept until the
// files move there with the next day. A lock path that holds no lockable
// file refuses the start; a lock file removed or replaced while running is
// noticed at the next record: taken again, or no row written while another
// monitor holds the new one.
#include "support/test_support.h"

#include <QtTest>

#include <unistd.h>

namespace
{

// `time` must match "HH:mm:ss" to the letter: QTime::fromString gives an invalid time for anything
// else, and QDateTime then falls back to midnight without complaint.
QDateTime at(const QDate &day, const char *time)
{
    return QDateTime(day, QTime::fromString(QString::fromLatin1(time), QStringLiteral("HH:mm:ss")));
}

// Whether another holder could take the files of `location` in `folder` now.
bool takeable(const QString &folder, const QString &location)
{
    // The probe's own lock is a temporary that ends with this statement, so a true answer leaves
    // the files free for the next step. It runs in the same process as the monitor, so the tests
    // need two holders within one process to exclude each other.
    return OutputLock::take(folder, location).held();
}

// The pid is this process's own, because the other holder in these tests is an OutputLock object
// living here. `consequence` is the closing sentence, which differs between a refused start and
// refused settings.
QString heldText(const QString &folder, const QString &where, const QString &consequence)
{
    // The single arg() call with four strings fills the places in one pass, so a "%" in a folder's
    // path is not taken for a place of its own.
    return QStringLiteral("Inny monitor (pid %1) zapisuje już pliki w folderze %2, %3. %4")
        .arg(QString::number(::getpid()), folder, where, consequence);
}

} // namespace

// Qt Test runs each slot once for every row of the slot with the same name plus "_data". Each run
// builds its own MonitorFixture, so no lock or file is meant to carry over from one row to the
// next.
class TestMonitorOutputLock : public QObject
{
    Q_OBJECT
private slots:
    void startRefusedWhileTheFilesAreHeld_data();
    void startRefusedWhileTheFilesAreHeld();
    void otherLocationRunsBeside();
    void settingsRefusedWhileTheirFilesAreHeld_data();
    void settingsRefusedWhileTheirFilesAreHeld();
    void newLocationTakesItsLockAtOnce();
    void newFolderKeepsTheOldLockUntilTheFilesMove();
    void startRefusedWhenThePathHoldsNoLockableFile_data();
    void startRefusedWhenThePathHoldsNoLockableFile();
    void lockFileRemovedOrReplacedWhileRunning_data();
    void lockFileRemovedOrReplacedWhileRunning();
};

void TestMonitorOutputLock::startRefusedWhileTheFilesAreHeld_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("where");
    QTest::newRow("location") << "Hala" << QStringLiteral("lokalizacja „Hala”");
    // An empty location has a lock too, and the message words it without quotation marks.
    QTest::newRow("no location") << ""
                                 << "bez lokalizacji";
}

void TestMonitorOutputLock::startRefusedWhileTheFilesAreHeld()
{
    QFETCH(QString, location);
    QFETCH(QString, where);
    MonitorFixture f;
    // Taken before the monitor exists and kept in a named variable, so that it holds through
    // start() and close() to the end of the test.
    const OutputLock holder = OutputLock::take(f.outPath(), location);
    QVERIFY(holder.held());
    f.writeSettings({QStringLiteral("Lokalizacja=") + location, QStringLiteral("COM=/dev/null"),
                     QStringLiteral("Okres=1"), QStringLiteral("OkresJedn=0")});
    // Compared as raw bytes at the end, so that rewriting the settings with equal values in
    // another layout would show too.
    const QByteArray ini = TempFolder::readBytes(f.iniPath());

    Monitor &m = f.make();
    QVERIFY(!m.start());
    QVERIFY(!m.isStarted());
    // The size comes first: a failed QCOMPARE leaves the test, so shown[0] is not read from an
    // empty list.
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("error"));
    QCOMPARE(f.prompts.shown[0].caption, QStringLiteral("TALVIK90 Błąd"));
    QCOMPARE(f.prompts.shown[0].text,
             heldText(f.outPath(), where, QStringLiteral("Ten program zostanie zamknięty.")));
    QVERIFY(!m.portStatus().open);
    QVERIFY(!m.isPolling());
    // A close as the program's end would make: still nothing written.
    m.close();
    QVERIFY(f.view.log.isEmpty());
    // The holder's lock file must be the one file in the folder: a log or day file made by the
    // refused start or by close() would add an entry.
    QCOMPARE(QDir(f.outPath()).entryList(QDir::Files),
             QStringList{QFileInfo(holder.file()).fileName()});
    QCOMPARE(TempFolder::readBytes(f.iniPath()), ini);
}

void TestMonitorOutputLock::otherLocationRunsBeside()
{
    MonitorFixture f;
    const OutputLock holder = OutputLock::take(f.outPath(), QStringLiteral("Hala"));
    QVERIFY(holder.held());
    Monitor &m = f.start({QStringLiteral("Lokalizacja=Brama")});
    QVERIFY(m.isStarted());
    QVERIFY(f.prompts.shown.isEmpty());
    // The log's first line names the location. value(0) gives an empty string for an empty log, so
    // that case fails the comparison instead of reading out of range.
    QCOMPARE(TempFolder::readLines(m.files().logFile()).value(0), QStringLiteral("Brama"));
    QVERIFY(!takeable(f.outPath(), QStringLiteral("Brama")));
}

void TestMonitorOutputLock::settingsRefusedWhileTheirFilesAreHeld_data()
{
    QTest::addColumn<QString>("folder"); // relative to the temporary folder
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("where");
    // The monitor runs with "Hala" in "out". The rows change the location alone, the folder alone,
    // then both, so each part of the lock's identity is tried by itself.
    QTest::newRow("another location") << "out"
                                      << "Brama" << QStringLiteral("lokalizacja „Brama”");
    QTest::newRow("another folder") << "other"
                                    << "Hala" << QStringLiteral("lokalizacja „Hala”");
    QTest::newRow("both") << "other"
                          << ""
                          << "bez lokalizacji";
}

void TestMonitorOutputLock::settingsRefusedWhileTheirFilesAreHeld()
{
    QFETCH(QString, folder);
    QFETCH(QString, location);
    QFETCH(QString, where);
    MonitorFixture f;
    Monitor &m = f.start({QStringLiteral("Lokalizacja=Hala")});
    QVERIFY(m.isStarted());
    // This works beside the running monitor because each row differs from its "Hala" in "out" in
    // at least one part; the same pair would be refused here.
    const OutputLock holder = OutputLock::take(f.path(folder), location);
    QVERIFY(holder.held());
    // A copy by value, like the log below, so that it still shows the old state after
    // applySettings.
    const Settings before = m.settings();
    const QString logFile = m.files().logFile();
    const QByteArray ini = TempFolder::readBytes(f.iniPath());
    const QStringList shown = f.view.log;

    Settings wanted = before;
    wanted.folder = f.path(folder);
    wanted.location = location;
    // The port and the period have nothing to do with the lock, but are changed as well: a refusal
    // must drop the whole set, not just the folder and the location.
    wanted.port = QStringLiteral("/dev/null");
    wanted.period = 5;
    m.applySettings(wanted);

    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("error"));
    QCOMPARE(f.prompts.shown[0].text,
             heldText(f.path(folder), where, QStringLiteral("Ustawienia pozostają bez zmian.")));
    QVERIFY(m.settings() == before);
    QCOMPARE(m.files().logFile(), logFile);
    QVERIFY(!m.portStatus().open);
    QCOMPARE(TempFolder::readBytes(f.iniPath()), ini);
    QCOMPARE(f.view.log, shown);
    // Trying for the new lock must not have cost the monitor the one it had.
    QVERIFY(!takeable(f.outPath(), QStringLiteral("Hala")));
}

void TestMonitorOutputLock::newLocationTakesItsLockAtOnce()
{
    MonitorFixture f;
    Monitor &m = f.start({QStringLiteral("Lokalizacja=Hala")});
    Settings wanted = m.settings();
    wanted.location = QStringLiteral("Brama");
    m.applySettings(wanted);
    QVERIFY(f.prompts.shown.isEmpty());
    // A new location renames the files at once, so the old location's lock has nothing left to
    // guard and is given up in the same call, unlike after a change of folder.
    QVERIFY(m.files().logFile().contains(QStringLiteral("Brama_")));
    QVERIFY(!takeable(f.outPath(), QStringLiteral("Brama")));
    QVERIFY(takeable(f.outPath(), QStringLiteral("Hala")));
    // The same files under another spelling keep the lock: no refusal by itself.
    wanted.location = QStringLiteral("  Brama ");
    m.applySettings(wanted);
    QVERIFY(f.prompts.shown.isEmpty());
    QVERIFY(!takeable(f.outPath(), QStringLiteral("Brama")));
}

void TestMonitorOutputLock::newFolderKeepsTheOldLockUntilTheFilesMove()
{
    MonitorFixture f;
    const QDate day(2007, 5, 14);
    // Set before the start, so that the first files belong to 14 May and the later step to 15 May
    // is a change of day.
    f.clock.set(at(day, "08:00:00"));
    Monitor &m = f.start({QStringLiteral("Lokalizacja=Hala"), QStringLiteral("Okres=1"),
                          QStringLiteral("OkresJedn=0")});
    // From here records come from the explicit recordTick() calls, so no timer can move the files
    // between two checks.
    f.stopTicks();
    const QString other = f.path(QStringLiteral("other"));
    Settings wanted = m.settings();

    // Away and back on the same day: the own lock does not refuse itself.
    wanted.folder = other;
    m.applySettings(wanted);
    wanted.folder = f.outPath();
    m.applySettings(wanted);
    QVERIFY(f.prompts.shown.isEmpty());
    // Coming back must also release the lock taken for the short stay in the other folder.
    QVERIFY(takeable(other, QStringLiteral("Hala")));

    wanted.folder = other;
    m.applySettings(wanted);
    QVERIFY(f.prompts.shown.isEmpty());
    // Today's files stay where they are: both folders are held.
    QVERIFY(m.files().logFile().startsWith(f.outPath()));
    QVERIFY(!takeable(f.outPath(), QStringLiteral("Hala")));
    QVERIFY(!takeable(other, QStringLiteral("Hala")));

    // The next day's files are in the new folder, and the old one is free.
    f.clock.set(at(day.addDays(1), "00:00:01"));
    // Setting the clock moves nothing by itself: the first record of 15 May opens the files in the
    // new folder and lets the old lock go.
    m.recordTick();
    QVERIFY(m.files().logFile().startsWith(other));
    QVERIFY(takeable(f.outPath(), QStringLiteral("Hala")));
    QVERIFY(!takeable(other, QStringLiteral("Hala")));
}

void TestMonitorOutputLock::startRefusedWhenThePathHoldsNoLockableFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The three links share one reason, whether the target exists, is missing or is the link
    // itself: what counts is that the path is a link, not where it leads.
    QTest::newRow("link to a file") << "link" << QStringLiteral("to dowiązanie symboliczne");
    QTest::newRow("dangling link") << "dangling" << QStringLiteral("to dowiązanie symboliczne");
    QTest::newRow("link loop") << "loop" << QStringLiteral("to dowiązanie symboliczne");
    QTest::newRow("folder") << "folder" << QStringLiteral("to folder");
}

void TestMonitorOutputLock::startRefusedWhenThePathHoldsNoLockableFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    MonitorFixture f;
    // The folder must be there first, as QFile::link does not create missing parents.
    QVERIFY(QDir().mkpath(f.outPath()));
    // The name has to be the one the monitor derives from the location "Hala" set below, or the
    // obstacle would not stand in its way.
    const QString lockFile = f.outPath() + QStringLiteral("/Hala_talvik90.lock");
    const QString target = f.path(QStringLiteral("elsewhere.lock"));
    if (kind == QLatin1String("link")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(target, lockFile));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(target, lockFile));
    } else if (kind == QLatin1String("loop")) {
        // A link to its own path can be created, since the system does not check a link's target;
        // resolving it fails.
        QVERIFY(QFile::link(lockFile, lockFile));
    } else {
        QVERIFY(QDir().mkpath(lockFile));
    }
    f.writeSettings({QStringLiteral("Lokalizacja=Hala"), QStringLiteral("COM=/dev/null")});

    Monitor &m = f.make();
    QVERIFY(!m.start());
    QCOMPARE(f.prompts.shown.size(), 1);
    QCOMPARE(f.prompts.shown[0].kind, QStringLiteral("error"));
    // The folder's path is resolved but the file name is appended as it is: resolving the whole
    // path would follow the link and name its target.
    QCOMPARE(f.prompts.shown[0].text,
             QStringLiteral("Plik blokady %1 nie nadaje się do użycia: %2. Ten program zostanie "
                            "zamknięty.")
                 .arg(QDir(f.outPath()).canonicalPath() + QStringLiteral("/Hala_talvik90.lock"),
                      reason));
    QVERIFY(!m.portStatus().open);
    m.close();
    QVERIFY(f.view.log.isEmpty());
    // Nothing followed the link or went into the folder.
    QVERIFY(!QFileInfo::exists(target) || QFileInfo(target).size() == 0);
    // QDir::System is needed for the dangling link and the loop, which QDir::Files alone leaves
    // out. In the "folder" row the lock path is a directory, so no file is listed.
    QCOMPARE(QDir(f.outPath()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::System),
             kind == QLatin1String("folder") ? QStringList() : QStringList{"Hala_talvik90.lock"});
}

void TestMonitorOutputLock::lockFileRemovedOrReplacedWhileRunning_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("newcomer");
    // `newcomer` decides the outcome; `replaced` must make no difference to it, so both ways of
    // losing the file are run with and without a newcomer.
    QTest::newRow("removed") << false << false;
    QTest::newRow("replaced") << true << false;
    QTest::newRow("removed, another monitor took it") << false << true;
    QTest::newRow("replaced, another monitor took it") << true << true;
}

void TestMonitorOutputLock::lockFileRemovedOrReplacedWhileRunning()
{
    QFETCH(bool, replaced);
    QFETCH(bool, newcomer);
    MonitorFixture f;
    const QDate day(2007, 5, 14);
    f.clock.set(at(day, "08:00:00"));
    Monitor &m = f.start({QStringLiteral("Lokalizacja=Hala"), QStringLiteral("Okres=1"),
                          QStringLiteral("OkresJedn=0")});
    f.stopTicks();
    const QString lockFile =
        QDir(f.outPath()).canonicalPath() + u'/' + QStringLiteral("Hala_talvik90.lock");
    // Counts the heading line too, so the checks below look at differences from `before`.
    const auto rows = [&] { return TempFolder::readLines(m.files().dayFile()).size(); };
    f.clock.set(at(day, "08:00:01"));
    m.recordTick();
    const qsizetype before = rows();
    QVERIFY(before > 0);

    // On Unix this takes away the name, not a file that is still open. Another holder can then
    // lock a new file under the same name without meeting the old lock.
    QVERIFY(QFile::remove(lockFile));
    if (replaced) {
        QFile file(lockFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Text in the file is no lock: without a newcomer the monitor must still take this file.
        file.write("4242\n");
    }
    // Optional so that the newcomer can leave in the middle of the test by reset().
    std::optional<OutputLock> other;
    if (newcomer) {
        other = OutputLock::take(f.outPath(), QStringLiteral("Hala"));
        QVERIFY(other->held());
    }
    const QString again =
        QStringLiteral("Plik blokady %1 został usunięty lub zastąpiony: blokada wzięta ponownie.")
            .arg(lockFile);
    f.clock.set(at(day, "08:00:02"));
    m.recordTick();
    if (!newcomer) {
        // The tick that notices the loss takes the lock back before it writes, so the row of
        // 08:00:02 is not lost.
        QCOMPARE(rows(), before + 1);
        QCOMPARE(f.prompts.shown.size(), 1);
        QCOMPARE(f.prompts.shown[0].text, again);
        QVERIFY(TempFolder::readLines(m.files().logFile()).filter(again).size() == 1);
        QVERIFY(!takeable(f.outPath(), QStringLiteral("Hala")));
        return;
    }
    // Another monitor writes the files now: said once, nothing written twice.
    QCOMPARE(rows(), before);
    QCOMPARE(f.prompts.shown.size(), 1);
    // The pid must be the newcomer's, also in the row where the file held "4242" before.
    QCOMPARE(f.prompts.shown[0].text,
             QStringLiteral("Plik blokady %1 został usunięty lub zastąpiony (inny monitor (pid "
                            "%2)): rekordy nie są zapisywane, dopóki blokady nie da się wziąć "
                            "ponownie.")
                 .arg(lockFile, QString::number(::getpid())));
    f.clock.set(at(day, "08:00:03"));
    m.recordTick();
    QCOMPARE(rows(), before);
    QCOMPARE(f.prompts.shown.size(), 1);
    // Once it is gone, the lock is taken again and the rows go on.
    other.reset();
    f.clock.set(at(day, "08:00:04"));
    m.recordTick();
    // One row more, not three: the seconds 08:00:02 and 08:00:03 passed without the lock and are
    // not made up for afterwards.
    QCOMPARE(rows(), before + 1);
    QCOMPARE(f.prompts.shown.size(), 2);
    QCOMPARE(f.prompts.shown[1].text, again);
    QVERIFY(!takeable(f.outPath(), QStringLiteral("Hala")));
}

// Makes a main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMonitorOutputLock)
#include "tst_monitor_output_lock.moc"
