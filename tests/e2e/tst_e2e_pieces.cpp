// A running monitor maps only the libraries of what it uses: the service
// no windows, the window no charts, neither of them the network until the
// settings ask for publishing.
#include "support/program_run.h"

#include <QFile>
#include <QtTest>

namespace
{

// The shared objects of the process's address space, by file name.
QStringList mappedLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList names;
    if (!maps.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.lastIndexOf('/');
        if (slash >= 0 && line.contains(".so"))
            names.append(QString::fromUtf8(line.mid(slash + 1)));
    }
    names.removeDuplicates();
    return names;
}

bool maps(const QStringList &libraries, const QString &name)
{
    return std::any_of(libraries.begin(), libraries.end(),
                       [&](const QString &l) { return l.startsWith(name); });
}

} // namespace

class TestE2ePieces : public QObject
{
    Q_OBJECT
private slots:
    void mapsOnlyWhatItUses_data();
    void mapsOnlyWhatItUses();
};

void TestE2ePieces::mapsOnlyWhatItUses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("publishing");
    QTest::addColumn<QStringList>("mapped");
    QTest::addColumn<QStringList>("notMapped");
    const QString widgets = QStringLiteral("libQt6Widgets"), gui = QStringLiteral("libQt6Gui"),
                  charts = QStringLiteral("libQt6Charts"), svg = QStringLiteral("libQt6Svg"),
                  openGl = QStringLiteral("libQt6OpenGL"), pdf = QStringLiteral("libQt6Pdf"),
                  network = QStringLiteral("libQt6Network"),
                  mosquitto = QStringLiteral("libmosquitto");
    const QStringList headless{QStringLiteral("--headless")};
    QTest::newRow("headless") << headless << false << QStringList{}
                              << QStringList{widgets, gui, charts,  svg,
                                             openGl,  pdf, network, mosquitto};
    QTest::newRow("headless, publishing") << headless << true << QStringList{network, mosquitto}
                                          << QStringList{widgets, gui, charts, svg, openGl, pdf};
    QTest::newRow("window") << QStringList{} << false << QStringList{widgets, gui}
                            << QStringList{charts, svg, openGl, pdf, network, mosquitto};
    QTest::newRow("window, publishing")
        << QStringList{} << true << QStringList{widgets, network, mosquitto}
        << QStringList{charts, svg, openGl, pdf};
}

void TestE2ePieces::mapsOnlyWhatItUses()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, publishing);
    QFETCH(QStringList, mapped);
    QFETCH(QStringList, notMapped);
    ProgramRun run;
    QStringList settings{QStringLiteral("Okres=1")};
    // A broker that is not there: publishing runs and retries.
    if (publishing)
        settings += {QStringLiteral("Folder=") + run.outFolder(), QStringLiteral("[Mqtt]"),
                     QStringLiteral("Host=127.0.0.1"), QStringLiteral("Port=1")};
    QVERIFY(run.writeSettings(settings));
    QVERIFY(run.start(arguments));
    // Running: the day's event log holds its start and the port line.
    QTRY_VERIFY_WITH_TIMEOUT(
        run.outFiles(QStringLiteral("*.txt")).size() == 1 &&
            ProgramRun::lines(run.outFolder() + u'/' + run.outFiles(QStringLiteral("*.txt"))[0])
                    .size() >= 2,
        30000);
    // What is wanted at start is loaded right after the monitor started.
    for (const QString &name : mapped)
        QTRY_VERIFY2_WITH_TIMEOUT(maps(mappedLibraries(run.pid()), name),
                                  qPrintable(name + QStringLiteral(" is not mapped")), 30000);
    const QStringList libraries = mappedLibraries(run.pid());
    QVERIFY(!libraries.isEmpty());
    for (const QString &name : notMapped)
        QVERIFY2(!maps(libraries, name), qPrintable(name + QStringLiteral(" is mapped")));
    QCOMPARE(run.terminate(), 0);
}

QTEST_GUILESS_MAIN(TestE2ePieces)
#include "tst_e2e_pieces.moc"
