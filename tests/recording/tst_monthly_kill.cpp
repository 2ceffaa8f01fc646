// The built program killed (SIGKILL) again and again while it records every
// second against the simulated counter: each time, the monthly file must be
// whole and readable, with one row for today whose month total never falls.

#include "core/cp1250.h"
#include "counter_sim.h"
#include "recording/month_rows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Runs a copy of the real binary in a temporary folder and checks what a sudden death leaves in
// its monthly file. prepare() is called once; then start() and kill() alternate twelve times on
// the same folder and simulated counter, so each run goes on from the files the last one left. The
// growing daily file shows that a run is recording, and only after the process has ended is the
// monthly file read and compared with the month total of the run before.
struct Program {
    // The order of the members matters: link is built from dir, and sim from link. Destruction
    // goes backwards, so after a failed check QProcess first kills a child still running, then the
    // counter and the folder go.
    QTemporaryDir dir;
    QString link = dir.filePath(QStringLiteral("counter"));
    talvik90sim::CounterSim sim{{0, 0, link.toStdString(), 8333}};
    QProcess process;

    QString out() const { return dir.filePath(QStringLiteral("out")); }

    bool prepare()
    {
        std::string error;
        if (!sim.start(&error)) {
            qWarning("counter: %s", error.c_str());
            return false;
        }
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        // QFile::copy neither makes the folder nor overwrites a file, so bin must exist first and
        // a second prepare() would fail.
        if (!QFile::copy(QStringLiteral(TALVIK90_BINARY), binary()))
            return false;
        QFile ini(dir.filePath(QStringLiteral("bin/talvik90.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        // The location named here returns in the file names that monthFile() and dayFile() look
        // for and in the first line the test expects.
        const QString text = QStringLiteral("[Params]\r\nCOM=%1\r\nFolder=%2\r\nOkres=1\r\n"
                                            "OkresJedn=0\r\nLokalizacja=Wejście\r\n"
                                            "WstawLokal=1\r\n")
                                 .arg(link, out());
        return ini.write(cp1250::encode(text)) > 0;
    }

    QString binary() const { return dir.filePath(QStringLiteral("bin/talvik90")); }

    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Home, configuration and runtime folders all point into the temporary folder, which keeps
        // the user's own settings out of the test.
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(binary(), {});
        return process.waitForStarted();
    }

    bool kill()
    {
        process.kill(); // SIGKILL
        // Waiting for the end matters: the files are read next, and the same QProcess can start
        // again only once it has finished.
        return process.waitForFinished(30000);
    }

    QString fileMatching(const char *pattern) const
    {
        const QRegularExpression re{QString::fromUtf8(pattern)};
        const QDir folder(out());
        for (const QString &name : folder.entryList(QDir::Files))
            if (re.match(name).hasMatch())
                return folder.filePath(name);
        return QString();
    }
    // The anchors and the digit count keep the two kinds apart: 200705 is a month, 20070514 a day,
    // and a name with anything added matches neither.
    QString monthFile() const { return fileMatching("^Wejście_\\d{6}\\.csv$"); }
    QString dayFile() const { return fileMatching("^Wejście_\\d{8}\\.csv$"); }

    qsizetype dayRows() const
    {
        const QString path = dayFile();
        if (path.isEmpty())
            return 0;
        QFile f(path);
        // The location line and the header are taken off: five line ends mean three rows. A last
        // row without its line end is not counted.
        return f.open(QIODevice::ReadOnly) ? f.readAll().count("\r\n") - 2 : 0;
    }
};

} // namespace

class TestMonthlyKill : public QObject
{
    Q_OBJECT
private slots:
    void monthlyFileSurvivesKills();
};

void TestMonthlyKill::monthlyFileSurvivesKills()
{
    Program p;
    QVERIFY(p.prepare());
    QVERIFY(p.sim.command("rate 20").empty());
    qint64 lastMonth = 0;
    QString lastPath;
    for (int run = 0; run < 12; ++run) {
        QVERIFY(p.start());
        const qsizetype rows = p.dayRows();
        // Waits for a row beyond those already there, so the kill cannot come before this run has
        // recorded something.
        QVERIFY(QTest::qWaitFor([&] { return p.dayRows() > rows; }, 30000));
        // A delay of 0 to 1499 ms spreads the kills over more than one whole recording interval.
        QTest::qWait(QRandomGenerator::global()->bounded(1500));
        QVERIFY(p.kill());

        const QString path = p.monthFile();
        QVERIFY(!path.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY2(bytes.endsWith("\r\n"), bytes.constData());
        QStringList lines = cp1250::decode(bytes).split(QStringLiteral("\r\n"));
        // The text ends with CR LF, so split() leaves an empty string after the last row.
        lines.removeLast();
        QCOMPARE(lines.value(0), QStringLiteral("Wejście"));
        QCOMPARE(lines.value(1), QStringLiteral("Data, Odczyt, Dziś, Miesiąc, Błędy"));
        // One row a day (a run across midnight makes two), each of five fields.
        QVERIFY(lines.size() >= 3);
        QStringList dates;
        for (const QString &line : lines.mid(2)) {
            const QStringList fields = monthrows::split(line);
            QVERIFY2(fields.size() == 5, qPrintable(line));
            // A restarted program that appended a row instead of growing today's would repeat the
            // date and fail here.
            QVERIFY2(!dates.contains(fields[0]), qPrintable(line));
            dates.append(fields[0]);
        }
        bool ok = false;
        const qint64 month = monthrows::split(lines.last()).value(3).toLongLong(&ok);
        QVERIFY(ok);
        if (path != lastPath)
            lastMonth = 0; // a new month began
        // An equal total passes, since the kill may come before the month is updated: after 240,
        // 240 is accepted and 239 is not.
        QVERIFY2(month >= lastMonth, qPrintable(lines.last()));
        lastMonth = month;
        lastPath = path;
    }
}

QTEST_GUILESS_MAIN(TestMonthlyKill)
#include "tst_monthly_kill.moc"
