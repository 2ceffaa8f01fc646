/*
 * Shows that ticks alone bring a lost, late or occupied port back: after the first
 * OpenConfiguredPort() no test asks the monitor to open it again. Each test changes what is at the
 * far end, calls Timer1Timer() and looks at the handle and the count. The event lines are compared
 * as a whole list at the end, so a line repeated by a further failed attempt would fail the test.
 */
#include "sim_fixture.h"

#include <QTest>

// A counter that goes away and comes back (an adapter pulled out and plugged
// in again), and one that appears only after the program started.
class TestPortRecovery : public QObject
{
    Q_OBJECT
private slots:
    void hangUpAndBack()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("counter"));
        LinkFixture f({0, 500, link.toStdString(), 8333});
        QVERIFY(f.connect());
        Monitor &m = *f.monitor;
        // Opening at the start shows no line by itself; this call gives the first of the two port
        // lines expected below.
        m.LogPortState();
        m.Timer1Timer();
        QCOMPARE(m.FCount, 500);

        QVERIFY(f.tell("hangup"));
        // This tick finds the port gone and closes it; the next two try to open it and fail
        // without a further line.
        m.Timer1Timer();
        QCOMPARE(m.FPort, kInvalidHandle);
        m.Timer1Timer();
        m.Timer1Timer();
        QCOMPARE(m.FErrorFlags, "C");

        QVERIFY(f.tell("back; pass 4"));
        m.Timer1Timer();
        QVERIFY(m.FPort != kInvalidHandle);
        // One tick both reopens the port and polls: 500 + 4 = 504, close enough to 500 to be taken
        // at once.
        QCOMPARE(m.FCount, 504);
        QVERIFY(f.tell("pass 3"));
        m.Timer1Timer();
        QCOMPARE(m.FCount, 507);

        const QString portLine = QStringLiteral("Port otwarty - ") + link;
        QCOMPARE(f.logTexts(),
                 (QStringList{portLine, "Brak połączenia!", portLine, "Połączenie przywrócone"}));
    }

    void deviceAppearsLater()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("counter"));
        LinkFixture f({0, 77, link.toStdString(), 8333});
        Monitor &m = *f.monitor;
        m.FPortName = link;
        // Nothing exists at the link's path until the counter is started further down, so this
        // attempt fails.
        m.OpenConfiguredPort();
        m.LogPortState();
        QCOMPARE(m.FPort, kInvalidHandle);
        m.Timer1Timer();
        m.Timer1Timer();

        std::string error;
        QVERIFY2(f.sim.start(&error), error.c_str());
        m.Timer1Timer();
        QCOMPARE(m.FCount, 77);
        QCOMPARE(m.FBaseCount, 77);
        QCOMPARE(f.logTexts(), (QStringList{"Błąd portu - " + link, "Brak połączenia!",
                                            "Port otwarty - " + link, "Połączenie przywrócone"}));
    }

    // A port that another program holds is tried again, silently, until it
    // comes free.
    void portHeldElsewhere()
    {
        LinkFixture f({0, 12, {}, 8333});
        std::string error;
        QVERIFY2(f.sim.start(&error), error.c_str());
        const QString path = QString::fromStdString(f.sim.devicePath());
        PortHandle other = kInvalidHandle;
        QVERIFY(OpenPort(other, path, 1200, 8, 0, 0));
        Monitor &m = *f.monitor;
        m.FPortName = path;
        m.OpenConfiguredPort();
        QCOMPARE(m.FPort, kInvalidHandle);
        m.Timer1Timer();
        m.Timer1Timer();
        ClosePort(other);
        m.Timer1Timer();
        QCOMPARE(m.FCount, 12);
        // LogPortState() is not called here, so the list has no port error line.
        QCOMPARE(f.logTexts(), (QStringList{"Brak połączenia!", "Port otwarty - " + path,
                                            "Połączenie przywrócone"}));
    }
};

QTEST_GUILESS_MAIN(TestPortRecovery)
#include "test_port_recovery.moc"
