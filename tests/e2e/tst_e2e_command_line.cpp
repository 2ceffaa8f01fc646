// The command line's helps and version, as a person types them on a box
// without a display: printed to standard output, exit 0, nothing started and
// no file touched (no lock, no log, no settings, no cache).
#include "base/version.h"
#include "support/program_run.h"

#include <QDirIterator>
#include <QtTest>

class TestE2eCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void printsAndTouchesNothing_data();
    void printsAndTouchesNothing();
};

namespace
{
// Every file and folder under `root` with its size and time of change.
QStringList tree(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries.append(info.filePath() + u' ' + QString::number(info.size()) + u' ' +
                       QString::number(info.lastModified().toMSecsSinceEpoch()));
    }
    entries.sort();
    return entries;
}
} // namespace

void TestE2eCommandLine::printsAndTouchesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");
    const QString usage = QStringLiteral("Usage: talvik90 [--headless | --report ...]");
    const QString headless = QStringLiteral("Usage: talvik90 --headless");
    const QString report = QStringLiteral("Usage: talvik90 --report day|week|month");
    const QString version = QStringLiteral("talvik90 " TALVIK90_VERSION);
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << usage;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << usage;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << version;
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << version;
    QTest::newRow("--headless --version")
        << QStringList{QStringLiteral("--headless"), QStringLiteral("--version")} << version;
    QTest::newRow("--headless --help")
        << QStringList{QStringLiteral("--headless"), QStringLiteral("--help")} << headless;
    QTest::newRow("--help --headless")
        << QStringList{QStringLiteral("--help"), QStringLiteral("--headless")} << headless;
    // --report takes a value: --help right after it is still the help.
    QTest::newRow("--report --help")
        << QStringList{QStringLiteral("--report"), QStringLiteral("--help")} << report;
    QTest::newRow("--report week --output x.csv --help")
        << QStringList{QStringLiteral("--report"), QStringLiteral("week"),
                       QStringLiteral("--output"), QStringLiteral("x.csv"),
                       QStringLiteral("--help")}
        << report;
}

void TestE2eCommandLine::printsAndTouchesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);
    ProgramRun run;
    // A settings file that would start recording at once.
    QVERIFY(run.writeSettings({QStringLiteral("Lokalizacja=Hala"), QStringLiteral("Okres=1"),
                               QStringLiteral("COM=") + run.counterLink()}));
    const QStringList before = tree(run.path(QString()));
    run.withoutDisplay();
    run.keepStandardError();
    QVERIFY(run.start(arguments));
    QCOMPARE(run.exitCode(), 0);
    const QString out = QString::fromUtf8(run.standardOutput());
    QVERIFY2(out.startsWith(firstLine), qPrintable(out));
    QVERIFY(out.endsWith(u'\n'));
    QCOMPARE(run.standardError(), QByteArray());
    QCOMPARE(tree(run.path(QString())), before);
}

QTEST_GUILESS_MAIN(TestE2eCommandLine)
#include "tst_e2e_command_line.moc"
