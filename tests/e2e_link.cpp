// The built program against the simulated counter: a copy of the binary with
// its settings file next to it, a record every second, stopped with SIGTERM,
// judged by the event log and the daily rows it wrote.

#include "core/cp1250.h"
#include "counter_sim.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{

struct Run {
    QTemporaryDir dir;
    QString link = dir.filePath(QStringLiteral("counter"));
    talvik90sim::CounterSim sim{{0, 1000, link.toStdString(), 8333}};
    QProcess program;

    QString out() const { return dir.filePath(QStringLiteral("out")); }

    // `counterFirst`: a command for the counter before the program starts.
    bool start(const std::string &counterFirst = {})
    {
        std::string error;
        if (!sim.start(&error)) {
            qWarning("counter: %s", error.c_str());
            return false;
        }
        if (!counterFirst.empty() && !sim.command(counterFirst).empty())
            return false;
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        const QString binary = dir.filePath(QStringLiteral("bin/talvik90"));
        if (!QFile::copy(QStringLiteral(TALVIK90_BINARY), binary))
            return false;
        QFile ini(dir.filePath(QStringLiteral("bin/talvik90.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        const QString text = QStringLiteral("[Params]\r\nCOM=%1\r\nFolder=%2\r\nOkres=1\r\n"
                                            "OkresJedn=0\r\nLokalizacja=Wejście\r\n")
                                 .arg(link, out());
        ini.write(cp1250::encode(text));
        ini.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(binary, {});
        return program.waitForStarted();
    }

    // Polls the program sent from now on.
    bool seesPolls(long more)
    {
        const long target = sim.polls() + more;
        return QTest::qWaitFor([&] { return sim.polls() >= target; }, 30000);
    }

    bool stop()
    {
        program.terminate(); // SIGTERM
        return program.waitForFinished(30000) && program.exitStatus() == QProcess::NormalExit;
    }

    // Every line of every event log file the program wrote.
    QStringList logLines() const
    {
        QStringList lines;
        const QDir folder(out());
        for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
            QFile f(folder.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                lines += cp1250::decode(f.readAll()).split(QStringLiteral("\r\n"));
        }
        return lines;
    }
    // The daily rows written so far: date, time, total, increment, letters.
    QList<QStringList> dayRows() const
    {
        QList<QStringList> rows;
        const QDir folder(out());
        for (const QString &name : folder.entryList({QStringLiteral("*.csv")}, QDir::Files)) {
            QFile f(folder.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QString &line : cp1250::decode(f.readAll()).split(QStringLiteral("\r\n"))) {
                const QStringList fields = line.split(u',');
                if (fields.size() == 5 && fields[1].contains(u':'))
                    rows.append(fields);
            }
        }
        return rows;
    }
    bool recorded(int total) const
    {
        for (const QStringList &row : dayRows())
            if (row[2] == QString::number(total))
                return true;
        return false;
    }
    bool waitForRecord(int total)
    {
        return QTest::qWaitFor([&] { return recorded(total); }, 30000);
    }

    int count(const QString &text) const
    {
        int n = 0;
        for (const QString &line : logLines())
            n += line == text || line.endsWith(QStringLiteral(" - ") + text) ? 1 : 0;
        return n;
    }
};

} // namespace

class E2eLink : public QObject
{
    Q_OBJECT
private slots:
    void countsAgainstTheCounter()
    {
        Run run;
        QVERIFY(run.start());
        QVERIFY(run.waitForRecord(1000));
        QVERIFY(run.sim.command("pass 5").empty());
        QVERIFY(run.waitForRecord(1005));
        QVERIFY(run.stop());

        // Every person who passed is in the increments, and no more.
        int sum = 0;
        for (const QStringList &row : run.dayRows())
            sum += row[3].toInt();
        QCOMPARE(sum, 5);

        QCOMPARE(run.count("Port otwarty - " + run.link), 1);
        QCOMPARE(run.count("Brak połączenia!"), 0);
        QCOMPARE(run.count("Połączenie przywrócone"), 0);
        QCOMPARE(run.count("Close"), 1);
    }

    // A counter switched on after the monitor's first record: the records
    // before hold 0, and its total at the first reading is no person of this
    // run.
    void counterSwitchedOnLater()
    {
        Run run;
        QVERIFY(run.start("silent"));
        QVERIFY(run.waitForRecord(0));
        QVERIFY(run.sim.command("speak").empty());
        QVERIFY(run.waitForRecord(1000));
        QVERIFY(run.sim.command("pass 5").empty());
        QVERIFY(run.waitForRecord(1005));
        QVERIFY(run.stop());

        int sum = 0;
        for (const QStringList &row : run.dayRows()) {
            QVERIFY2(QStringList({"0", "1000", "1005"}).contains(row[2]),
                     qPrintable(row.join(',')));
            sum += row[3].toInt();
        }
        QCOMPARE(sum, 5);
    }

    void counterPulledOutAndBack()
    {
        Run run;
        QVERIFY(run.start());
        QVERIFY(run.seesPolls(2));
        // Away for longer than a silent poll interval, then back at the link.
        QVERIFY(run.sim.command("hangup 2500").empty());
        QVERIFY(run.seesPolls(3));
        QVERIFY(run.stop());

        QCOMPARE(run.count("Port otwarty - " + run.link), 2);
        QCOMPARE(run.count("Brak połączenia!"), 1);
        QCOMPARE(run.count("Połączenie przywrócone"), 1);
        QCOMPARE(run.count("Błąd portu - " + run.link), 0);
    }
};

QTEST_GUILESS_MAIN(E2eLink)
#include "e2e_link.moc"
