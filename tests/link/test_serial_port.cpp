/*
 * Tests the port functions below the monitor, with a simulated counter answering on a
 * pseudo-terminal. The handle is the state they share: OpenPort() fills it, while ClosePort() and
 * a hang-up met by a read or write set it back to kInvalidHandle. After that, reads and writes on
 * it yield nothing. The tests therefore check the handle as well as the bytes, to tell a time-out,
 * which keeps the port open, from a lost device.
 */
#include "counter_sim.h"
#include "link/serial_port.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <termios.h>

namespace
{

// The counter at the far end of a real pseudo-terminal.
struct Counter {
    talvik90sim::CounterSim sim;
    // A failed start only gives a warning here; the tests check the opening of the port that
    // follows.
    explicit Counter(int total = 0) : sim(talvik90sim::Options{0, total, {}, 8333})
    {
        std::string error;
        if (!sim.start(&error))
            qWarning("counter: %s", error.c_str());
    }
    QString path() const { return QString::fromStdString(sim.devicePath()); }
};

// Closes what a test opened, also when it fails half-way.
struct Port {
    // Tests declare the Counter before the Port, so the port is closed first and the counter ends
    // after it.
    PortHandle handle = kInvalidHandle;
    ~Port() { ClosePort(handle); }
};

} // namespace

class TestSerialPort : public QObject
{
    Q_OBJECT
private slots:
    void portNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("device");
        // COMn means ttyS(n - 1), so COM1 is ttyS0 and COM40 is ttyS39.
        QTest::newRow("COM1") << "COM1"
                              << "/dev/ttyS0";
        QTest::newRow("COM40") << "COM40"
                               << "/dev/ttyS39";
        QTest::newRow("small letters") << "com3"
                                       << "/dev/ttyS2";
        QTest::newRow("device path") << "/dev/ttyUSB0"
                                     << "/dev/ttyUSB0";
        // There is no device before ttyS0, so COM0 gives an empty path, the result for every name
        // that is not understood.
        QTest::newRow("COM0") << "COM0"
                              << "";
        QTest::newRow("COM alone") << "COM"
                                   << "";
        // Only digits may follow COM; with a sign the name is refused, although COM1 is a good
        // one.
        QTest::newRow("COM and a sign") << "COM+1"
                                        << "";
        QTest::newRow("bare device name") << "ttyUSB0"
                                          << "";
    }
    void portNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, device);
        QCOMPARE(DevicePathForPortName(name), device);
    }

    void lineIsSetUp()
    {
        Counter counter;
        Port port;
        QVERIFY(OpenPort(port.handle, counter.path(), 1200, 8, 0, 0));
        // Reads the settings back from the terminal itself, so they are checked as they took
        // effect and not as they were requested.
        termios tio{};
        QCOMPARE(tcgetattr(port.handle, &tio), 0);
        QCOMPARE(cfgetospeed(&tio), speed_t(B1200));
        QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(tio.c_cflag & (CSTOPB | PARENB | CRTSCTS), tcflag_t(0));
        // CLOCAL makes the line ignore the modem signals, and CREAD lets it receive at all.
        QCOMPARE(tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
        // Replies begin with LF CR. With ICRNL or INLCR on, one of these bytes would be turned
        // into the other and the start bytes would no longer match.
        QCOMPARE(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP), tcflag_t(0));
        // With ICANON a read would wait for a line end, which does not close a reply; with ECHO
        // the counter would get its own bytes back.
        QCOMPARE(tio.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));
        QCOMPARE(tio.c_oflag & OPOST, tcflag_t(0));
    }

    // What a read of 8 bytes yields after a poll request, by the time-out rule.
    void readAfterPoll_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("notBeforeMs");
        QTest::newRow("answers") << "" << QByteArray("\n\r004321") << 0;
        // For 8 bytes the wait is 30 x 8 + 200 = 440 ms. Only this row sets a lower bound; the
        // others have 0, which any duration meets.
        QTest::newRow("silent: 30 x 8 + 200 ms") << "silent" << QByteArray() << 440;
        QTest::newRow("stops after 5 bytes") << "short 5" << QByteArray("\n\r004") << 0;
        // A pause of 150 ms inside the reply ends the read with the four bytes received so far.
        QTest::newRow("gap of 150 ms after 4 bytes") << "slow 150" << QByteArray("\n\r00") << 0;
        // The read passes swapped start bytes on as they are; judging them is left to the caller.
        QTest::newRow("CR first") << "badstart" << QByteArray("\r\n004321") << 0;
    }
    void readAfterPoll()
    {
        QFETCH(QString, behaviour);
        QFETCH(QByteArray, expected);
        QFETCH(int, notBeforeMs);
        Counter counter(4321);
        Port port;
        QVERIFY(OpenPort(port.handle, counter.path(), 1200, 8, 0, 0));
        if (!behaviour.isEmpty())
            QCOMPARE(counter.sim.command(behaviour.toStdString()), std::string());
        QCOMPARE(WritePort(port.handle, "r"), 1);
        QElapsedTimer t;
        t.start();
        QCOMPARE(ReadPort(port.handle, 8), expected);
        QVERIFY2(t.elapsed() >= notBeforeMs, qPrintable(QString::number(t.elapsed())));
        // A time-out, even with no byte at all, must not close the port.
        QVERIFY(port.handle != kInvalidHandle);
    }

    void bytesWaitingCountsBeforeRead()
    {
        Counter counter;
        Port port;
        QCOMPARE(BytesWaiting(port.handle), 0); // closed: nothing, no call
        QVERIFY(OpenPort(port.handle, counter.path(), 1200, 8, 0, 0));
        QCOMPARE(BytesWaiting(port.handle), 0);
        QCOMPARE(counter.sim.command("photocell 2"), std::string());
        // Two frames of three bytes each. The read below asks for exactly one frame, so that the
        // second is left for the purge.
        QTRY_COMPARE(BytesWaiting(port.handle), 6);
        QCOMPARE(ReadPort(port.handle, 3), QByteArray("\n\rF"));
        QCOMPARE(BytesWaiting(port.handle), 3);
        PurgePort(port.handle);
        QCOMPARE(BytesWaiting(port.handle), 0);
    }

    void openOnOpenHandleOpensNothing()
    {
        Counter first(111), second(222);
        Port port, other;
        QVERIFY(OpenPort(port.handle, first.path(), 1200, 8, 0, 0));
        const PortHandle before = port.handle;
        // The call succeeds without looking at the second path, because the handle is already
        // open.
        QVERIFY(OpenPort(port.handle, second.path(), 1200, 8, 0, 0));
        QCOMPARE(port.handle, before);
        WritePort(port.handle, "r");
        // 111 is the first counter's total, so the request went to the old device.
        QCOMPARE(ReadPort(port.handle, 8), QByteArray("\n\r000111"));
        QCOMPARE(second.sim.polls(), 0L);
        // The second counter was left free.
        QVERIFY(OpenPort(other.handle, second.path(), 1200, 8, 0, 0));
    }

    void portInUseCannotBeOpenedTwice()
    {
        Counter counter;
        Port first, second;
        QVERIFY(OpenPort(first.handle, counter.path(), 1200, 8, 0, 0));
        // The port is held exclusively, even against a second opening by the same program.
        QVERIFY(!OpenPort(second.handle, counter.path(), 1200, 8, 0, 0));
        QCOMPARE(second.handle, kInvalidHandle);
        QVERIFY(!LastOpenError().isEmpty());
        // Once closed, the port is free again for anybody.
        ClosePort(first.handle);
        QCOMPARE(first.handle, kInvalidHandle);
        QVERIFY(OpenPort(second.handle, counter.path(), 1200, 8, 0, 0));
        ClosePort(first.handle); // a closed handle is left alone
        QCOMPARE(first.handle, kInvalidHandle);
    }

    void onlyTerminalsOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no such device") << "/nonexistent/ttyX";
        QTest::newRow("regular file") << "file";
        QTest::newRow("unknown name") << "LPT1";
    }
    void onlyTerminalsOpen()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("file"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Port port;
        // The word "file" stands for the real path, which is not known until the temporary folder
        // exists.
        QVERIFY(!OpenPort(port.handle, name == "file" ? file : name, 1200, 8, 0, 0));
        QCOMPARE(port.handle, kInvalidHandle);
        // The refused file must still be empty: nothing may be written to it before it is found
        // not to be a terminal.
        QCOMPARE(QFile(file).size(), 0);
    }

    // A pulled adapter ends a read at once and closes the port; so does a
    // write to it.
    void hangUpClosesThePort_data()
    {
        QTest::addColumn<bool>("byWrite");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }
    void hangUpClosesThePort()
    {
        QFETCH(bool, byWrite);
        Counter counter;
        Port port;
        QVERIFY(OpenPort(port.handle, counter.path(), 1200, 8, 0, 0));
        QVERIFY(!PortHungUp(port.handle));
        QCOMPARE(counter.sim.command("hangup"), std::string());
        // The hang-up is reported before a read or write has run into it.
        QVERIFY(PortHungUp(port.handle));
        if (byWrite)
            WritePort(port.handle, "r");
        else
            QCOMPARE(ReadPort(port.handle, 8), QByteArray());
        QCOMPARE(port.handle, kInvalidHandle);
        // Further calls on the closed handle return at once with nothing read and 0 bytes written.
        QCOMPARE(ReadPort(port.handle, 8), QByteArray());
        QCOMPARE(WritePort(port.handle, "r"), 0);
    }
};

QTEST_GUILESS_MAIN(TestSerialPort)
#include "test_serial_port.moc"
