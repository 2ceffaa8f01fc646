// The built program killed (SIGKILL) again and again while it records every
// second against the simulated counter: each time, the monthly file must be
// whole and readable, with one row for today whose month total never falls.

#include "recording/month_rows.h"
#include "support/program_run.h"

#include <QRandomGenerator>
#include <QtTest>

namespace
{

const QRegularExpression monthFileName(QStringLiteral("^Wejście_\\d{6}\\.csv$"));
const QRegularExpression dayFileName(QStringLiteral("^Wejście_\\d{8}\\.csv$"));

// The daily rows so far: the lines after the location and the header.
qsizetype dayRows(const ProgramRun &run)
{
    const QString path = run.outFile(dayFileName);
    return path.isEmpty() ? 0 : ProgramRun::bytes(path).count("\r\n") - 2;
}

} // namespace

class TestE2eMonthlyKill : public QObject
{
    Q_OBJECT
private slots:
    void monthlyFileSurvivesKills();
};

void TestE2eMonthlyKill::monthlyFileSurvivesKills()
{
    ProgramRun run;
    QVERIFY(run.startCounter());
    QVERIFY(run.counter().tell(QStringLiteral("rate 20")));
    QVERIFY(
        run.writeSettings({QStringLiteral("COM=") + run.counterLink(), QStringLiteral("Okres=1"),
                           QStringLiteral("OkresJedn=0"), QStringLiteral("Lokalizacja=Wejście"),
                           QStringLiteral("WstawLokal=1")}));
    qint64 lastMonth = 0;
    QString lastPath;
    for (int start = 0; start < 12; ++start) {
        QVERIFY(run.start());
        const qsizetype rows = dayRows(run);
        QVERIFY(QTest::qWaitFor([&] { return dayRows(run) > rows; }, 30000));
        // A random moment within the next record period, so that some kills
        // fall while a file is being written; no condition marks that moment.
        QTest::qWait(QRandomGenerator::global()->bounded(1500));
        QVERIFY(run.kill());

        const QString path = run.outFile(monthFileName);
        QVERIFY(!path.isEmpty());
        const QByteArray bytes = ProgramRun::bytes(path);
        QVERIFY2(bytes.endsWith("\r\n"), bytes.constData());
        const QStringList lines = ProgramRun::lines(path);
        QCOMPARE(lines.value(0), QStringLiteral("Wejście"));
        QCOMPARE(lines.value(1), QStringLiteral("Data, Odczyt, Dziś, Miesiąc, Błędy"));
        // One row a day (a run across midnight makes two), each of five
        // fields: a location and header written again would not pass.
        QVERIFY(lines.size() >= 3);
        QStringList dates;
        for (const QString &line : lines.mid(2)) {
            const QStringList fields = monthrows::split(line);
            QVERIFY2(fields.size() == 5, qPrintable(line));
            QVERIFY2(!dates.contains(fields[0]), qPrintable(line));
            dates.append(fields[0]);
        }
        bool ok = false;
        const qint64 month = monthrows::split(lines.last()).value(3).toLongLong(&ok);
        QVERIFY(ok);
        if (path != lastPath)
            lastMonth = 0; // a new month began
        QVERIFY2(month >= lastMonth, qPrintable(lines.last()));
        lastMonth = month;
        lastPath = path;
    }
    // The daily file, continued by every start, has its location and header
    // once, at the top.
    const QStringList dayFiles = run.outFiles(QStringLiteral("Wejście_????????.csv"));
    QVERIFY(!dayFiles.isEmpty());
    for (const QString &name : dayFiles) {
        const QStringList lines = ProgramRun::lines(run.outFolder() + u'/' + name);
        QCOMPARE(lines.count(QStringLiteral("Wejście")), 1);
        QCOMPARE(lines.indexOf(QStringLiteral("Data, Godzina, Suma, Przyrost, Błędy")), 1);
        QCOMPARE(lines.count(QStringLiteral("Data, Godzina, Suma, Przyrost, Błędy")), 1);
    }
}

QTEST_GUILESS_MAIN(TestE2eMonthlyKill)
#include "tst_e2e_monthly_kill.moc"
