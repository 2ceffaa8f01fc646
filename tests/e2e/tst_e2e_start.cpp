// The built program started, left running and closed by SIGTERM, as a service
// manager or a logout would.
#include "support/program_run.h"

#include <QRegularExpression>
#include <QtTest>

class TestE2eStart : public QObject
{
    Q_OBJECT
private slots:
    void startAndCloseWriteTheDayLog_data();
    void startAndCloseWriteTheDayLog();
};

void TestE2eStart::startAndCloseWriteTheDayLog_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("windowed") << QStringList{};
    QTest::newRow("headless") << QStringList{QStringLiteral("--headless")};
}

void TestE2eStart::startAndCloseWriteTheDayLog()
{
    QFETCH(QStringList, arguments);
    ProgramRun run;
    QVERIFY(run.writeSettings(
        {QStringLiteral("Lokalizacja=\"  Wejście Ż \""), QStringLiteral("Okres=1")}));
    const QString stamp = QStringLiteral("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}");
    QStringList names;
    for (int start = 0; start < 3; ++start) {
        const QStringList before = run.outFiles(QStringLiteral("*.txt"));
        QVERIFY(run.start(arguments));
        // The location and start lines are written at once.
        QTRY_COMPARE_WITH_TIMEOUT(run.outFiles(QStringLiteral("*.txt")).size(), before.size() + 1,
                                  30000);
        QString name;
        for (const QString &n : run.outFiles(QStringLiteral("*.txt")))
            if (!before.contains(n))
                name = n;
        const QString file = run.outFolder() + u'/' + name;
        QTRY_COMPARE_WITH_TIMEOUT(ProgramRun::lines(file).size(), 2, 30000);
        QCOMPARE(run.terminate(), 0);
        const QStringList lines = ProgramRun::lines(file);
        QVERIFY2(lines.size() >= 4, qPrintable(lines.join(QStringLiteral(" | "))));
        QCOMPARE(lines[0], QStringLiteral("  Wejście Ż "));
        QVERIFY2(QRegularExpression(u'^' + stamp + QStringLiteral(" - Start$"))
                     .match(lines[1])
                     .hasMatch(),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("Port nie jest wybrany"));
        // On a busy machine the window may come up after the first poll was
        // due (300 ms after the start), and that poll may run before the
        // signal is taken: it finds no port, and the records it lets start
        // may follow. Nothing else comes before the close line.
        const QRegularExpression pollLine(u'^' + stamp +
                                          QStringLiteral(" - (Brak połączenia!|\\d+ - \\d+)$"));
        for (qsizetype i = 3; i + 1 < lines.size(); ++i)
            QVERIFY2(pollLine.match(lines[i]).hasMatch(), qPrintable(lines[i]));
        QVERIFY2(QRegularExpression(u'^' + stamp + QStringLiteral(" - Close$"))
                     .match(lines.last())
                     .hasMatch(),
                 qPrintable(lines.last()));
        names << name;
    }
    // Named after the trimmed location and the day; further starts get letters.
    // (A run across midnight would name its files after two days.)
    const QString day = names[0].mid(QStringLiteral("Wejście Ż_").size(), 8);
    QCOMPARE(names, (QStringList{QStringLiteral("Wejście Ż_") + day + QStringLiteral(".txt"),
                                 QStringLiteral("Wejście Ż_") + day + QStringLiteral("A.txt"),
                                 QStringLiteral("Wejście Ż_") + day + QStringLiteral("B.txt")}));
    // The file holds Windows-1250 bytes with CR LF.
    QVERIFY(ProgramRun::bytes(run.outFolder() + u'/' + names[0])
                .startsWith("  Wej\x9c"
                            "cie \xaf \r\n"));
}

QTEST_GUILESS_MAIN(TestE2eStart)
#include "tst_e2e_start.moc"
