// Two monitors, real processes of the built program headless, on one output
// folder: a second one with the same location ends at once with an error
// naming the first one's pid and leaves the first one's files byte for byte
// as they were; one with another location runs beside it; once the first is
// killed, a new one starts on its files.
#include "support/program_run.h"

#include <QMap>
#include <QtTest>

#include <csignal>

namespace
{

// Every file of the folder with its bytes.
QMap<QString, QByteArray> snapshot(const ProgramRun &run)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : run.outFiles())
        files.insert(name, ProgramRun::bytes(run.outFolder() + u'/' + name));
    return files;
}

// True once the process is stopped (SIGSTOP has taken effect).
bool isStopped(qint64 pid)
{
    const QByteArray stat = ProgramRun::bytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype end = stat.lastIndexOf(')');
    return end > 0 && stat.mid(end + 2, 1) == "T";
}

// The lines of the event logs of `location` in the folder, file after file.
QStringList logLines(const ProgramRun &run, const QString &location)
{
    return run.outLines(location + QStringLiteral("_*.txt"));
}

} // namespace

class TestE2eOutputLock : public QObject
{
    Q_OBJECT
private slots:
    void oneMonitorPerOutput();
};

void TestE2eOutputLock::oneMonitorPerOutput()
{
    const QStringList headless{QStringLiteral("--headless")};
    ProgramRun first;
    QVERIFY(first.startCounter());
    QVERIFY(first.counter().tell(QStringLiteral("rate 5")));
    const QStringList recordEverySecond{QStringLiteral("COM=") + first.counterLink(),
                                        QStringLiteral("Okres=1"), QStringLiteral("OkresJedn=0")};
    QVERIFY(
        first.writeSettings(recordEverySecond + QStringList{QStringLiteral("Lokalizacja=Hala")}));
    QVERIFY(first.start(headless));
    QTRY_VERIFY_WITH_TIMEOUT(first.dayRows().size() >= 2, 60000);
    const QString lockFile = first.outFolder() + QStringLiteral("/Hala_talvik90.lock");
    QCOMPARE(ProgramRun::bytes(lockFile), QByteArray::number(first.pid()) + '\n');

    // The first one held still, so that its files stay what it alone wrote.
    QCOMPARE(::kill(pid_t(first.pid()), SIGSTOP), 0);
    QTRY_VERIFY_WITH_TIMEOUT(isStopped(first.pid()), 30000);
    const QMap<QString, QByteArray> before = snapshot(first);
    const long polls = first.counter().sim.polls();

    ProgramRun second;
    QVERIFY(second.writeSettings(recordEverySecond +
                                 QStringList{QStringLiteral("Lokalizacja=Hala"),
                                             QStringLiteral("Folder=") + first.outFolder()}));
    const QByteArray secondIni = ProgramRun::bytes(second.path(QStringLiteral("bin/talvik90.ini")));
    second.keepStandardError();
    QVERIFY(second.start(headless));
    QCOMPARE(second.exitCode(60000), 1);
    const QString error = QString::fromUtf8(second.standardError());
    QVERIFY2(error.contains(QStringLiteral("Inny monitor (pid %1)").arg(first.pid())),
             qPrintable(error));
    QVERIFY2(error.contains(first.outFolder()), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("„Hala”")), qPrintable(error));
    QCOMPARE(snapshot(first), before);
    QCOMPARE(first.counter().sim.polls(), polls); // the port was never opened
    QCOMPARE(ProgramRun::bytes(second.path(QStringLiteral("bin/talvik90.ini"))), secondIni);
    QCOMPARE(::kill(pid_t(first.pid()), SIGCONT), 0);

    // Another location in the same folder runs beside the first one.
    ProgramRun beside;
    QVERIFY(beside.writeSettings(
        {QStringLiteral("Lokalizacja=Brama"), QStringLiteral("Folder=") + first.outFolder()}));
    QVERIFY(beside.start(headless));
    QTRY_VERIFY_WITH_TIMEOUT(logLines(first, QStringLiteral("Brama")).size() >= 3, 60000);
    const qsizetype rows = first.dayRows().size();
    QTRY_VERIFY_WITH_TIMEOUT(first.dayRows().size() > rows + 1, 60000);
    QCOMPARE(beside.terminate(), 0);

    // Killed, the first one leaves its lock file; a new start takes it over.
    QVERIFY(first.kill());
    ProgramRun again;
    QVERIFY(again.writeSettings(recordEverySecond +
                                QStringList{QStringLiteral("Lokalizacja=Hala"),
                                            QStringLiteral("Folder=") + first.outFolder()}));
    QVERIFY(again.start(headless));
    QTRY_COMPARE_WITH_TIMEOUT(ProgramRun::bytes(lockFile), QByteArray::number(again.pid()) + '\n',
                              60000);
    QVERIFY(first.seesPolls(2));
    QCOMPARE(again.terminate(), 0);
    QVERIFY(
        logLines(first, QStringLiteral("Hala")).constLast().endsWith(QStringLiteral(" - Close")));
}

QTEST_GUILESS_MAIN(TestE2eOutputLock)
#include "tst_e2e_output_lock.moc"
