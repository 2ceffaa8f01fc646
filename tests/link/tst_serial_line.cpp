#include "link/serial_line.h"
#include "support/counter_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <termios.h>

namespace
{

// The counter at the far end of a real pseudo-terminal; its messages in one
// burst each, or byte by byte at the line's speed.
struct Counter : CounterFixture {
    explicit Counter(int total = 0, bool atLineSpeed = false)
        : CounterFixture(atLineSpeed ? lineSpeed(total) : inBursts(total))
    {
        startCounter();
    }
    static talvik90sim::Options lineSpeed(int total)
    {
        talvik90sim::Options options;
        options.total = total;
        return options;
    }
};

// A read of up to `count` bytes, waited for on the event loop. Its end never
// comes from inside the call that starts it.
QByteArray readFrom(SerialLine &line, int count)
{
    QSignalSpy done(&line, &SerialLine::readFinished);
    line.startRead(count);
    if (!done.isEmpty())
        return QByteArrayLiteral("<ended inside startRead>");
    if (!done.wait(10000))
        return QByteArrayLiteral("<no end>");
    return done.takeFirst().at(0).toByteArray();
}

// The settings of the terminal at `device`. They belong to the terminal, not
// to a descriptor, so any descriptor of this process that names it will do.
bool terminalSettings(const QString &device, termios *tio)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == target && tcgetattr(fd.toInt(), tio) == 0)
            return true;
    }
    return false;
}

} // namespace

class TestSerialLine : public QObject
{
    Q_OBJECT
private slots:
    void portNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("device");
        QTest::newRow("COM1") << "COM1"
                              << "/dev/ttyS0";
        QTest::newRow("COM40") << "COM40"
                               << "/dev/ttyS39";
        QTest::newRow("small letters") << "com3"
                                       << "/dev/ttyS2";
        QTest::newRow("device path") << "/dev/ttyUSB0"
                                     << "/dev/ttyUSB0";
        QTest::newRow("COM0") << "COM0"
                              << "";
        QTest::newRow("COM alone") << "COM"
                                   << "";
        QTest::newRow("COM and a sign") << "COM+1"
                                        << "";
        QTest::newRow("bare device name") << "ttyUSB0"
                                          << "";
    }
    void portNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, device);
        QCOMPARE(devicePathForPortName(name), device);
    }

    void lineIsSetUp()
    {
        Counter counter;
        // The counter's own end leaves the speed as it was: what follows is
        // the line's doing.
        termios tio{};
        QVERIFY(terminalSettings(counter.devicePath(), &tio));
        QVERIFY(cfgetospeed(&tio) != speed_t(B1200));
        SerialLine line;
        QVERIFY(line.open(counter.devicePath()));
        QVERIFY(terminalSettings(counter.devicePath(), &tio));
        QCOMPARE(cfgetospeed(&tio), speed_t(B1200));
        QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(tio.c_cflag & (CSTOPB | PARENB | CRTSCTS), tcflag_t(0));
        QCOMPARE(tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
        QCOMPARE(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP), tcflag_t(0));
        QCOMPARE(tio.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));
        QCOMPARE(tio.c_oflag & OPOST, tcflag_t(0));
    }

    // What a read of 8 bytes yields after a poll request, by the time-out rule
    // that opening sets.
    void readAfterPoll_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<bool>("atLineSpeed");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("notBeforeMs");
        QTest::newRow("answers") << "" << false << QByteArray("\n\r004321") << 0;
        QTest::newRow("silent: 30 x 8 + 200 ms") << "silent" << false << QByteArray() << 440;
        QTest::newRow("stops after 5 bytes: 70 ms after the fifth")
            << "short 5" << false << QByteArray("\n\r004") << 70;
        // Ended by the 70 ms interval: without it the last byte would come
        // before the 440 ms total time-out.
        QTest::newRow("gap of 300 ms after 4 bytes")
            << "slow 300" << false << QByteArray("\n\r00") << 70;
        QTest::newRow("CR first") << "badstart" << false << QByteArray("\r\n004321") << 0;
        // Byte by byte, 8.3 ms apart: the read waits for the rest of the
        // reply once the first byte is in. (Pauses inside a reply are left to
        // the rows above: at the line's speed a busy machine that holds the
        // counter's thread for 70 ms cuts the reply as a real pause would.)
        QTest::newRow("answers at the line's speed") << "" << true << QByteArray("\n\r004321") << 0;
    }
    void readAfterPoll()
    {
        QFETCH(QString, behaviour);
        QFETCH(bool, atLineSpeed);
        QFETCH(QByteArray, expected);
        QFETCH(int, notBeforeMs);
        Counter counter(4321, atLineSpeed);
        SerialLine line;
        QVERIFY(line.open(counter.devicePath()));
        if (!behaviour.isEmpty())
            QVERIFY(counter.tell(behaviour));
        QCOMPARE(line.write("r"), 1);
        QElapsedTimer t;
        t.start();
        QCOMPARE(readFrom(line, 8), expected);
        QVERIFY2(t.elapsed() >= notBeforeMs, qPrintable(QString::number(t.elapsed())));
        QVERIFY(line.isOpen());
    }

    // A read that the line's owner gives up (cancelled, or the line closed)
    // never ends with readFinished(); the next read has only its own end.
    void abandonedReadHasNoEnd_data()
    {
        QTest::addColumn<bool>("byClose");
        QTest::newRow("cancelled") << false;
        QTest::newRow("line closed") << true;
    }
    void abandonedReadHasNoEnd()
    {
        QFETCH(bool, byClose);
        Counter counter(55);
        SerialLine line;
        QVERIFY(line.open(counter.devicePath()));
        QVERIFY(counter.tell("silent"));
        QSignalSpy done(&line, &SerialLine::readFinished);
        line.write("r");
        line.startRead(8);
        QVERIFY(line.isReading());
        if (byClose)
            line.close();
        else
            line.cancelRead();
        QVERIFY(!line.isReading());
        QCOMPARE(line.isOpen(), !byClose);
        // Past the 440 ms the abandoned read would have lasted.
        QVERIFY(!done.wait(700));

        QVERIFY(counter.tell("speak"));
        QVERIFY(line.open(counter.devicePath()));
        line.purge();
        line.write("r");
        QCOMPARE(readFrom(line, 8), QByteArray("\n\r000055"));
        QVERIFY(!done.wait(600));
        QCOMPARE(done.size(), 1);
    }

    void bytesWaitingCountsBeforeRead()
    {
        Counter counter;
        SerialLine line;
        QCOMPARE(line.bytesWaiting(), 0); // closed: nothing
        QVERIFY(line.open(counter.devicePath()));
        QCOMPARE(line.bytesWaiting(), 0);
        QVERIFY(counter.tell("photocell 2"));
        QTRY_COMPARE_WITH_TIMEOUT(line.bytesWaiting(), 6, 10000);
        QCOMPARE(readFrom(line, 3), QByteArray("\n\rF"));
        QCOMPARE(line.bytesWaiting(), 3);
        line.purge();
        QCOMPARE(line.bytesWaiting(), 0);
    }

    void openOnOpenLineOpensNothing()
    {
        Counter first(111), second(222);
        SerialLine line, other;
        QVERIFY(line.open(first.devicePath()));
        QVERIFY(line.open(second.devicePath()));
        QCOMPARE(line.write("r"), 1);
        QCOMPARE(readFrom(line, 8), QByteArray("\n\r000111"));
        QCOMPARE(second.sim.polls(), 0L);
        // The second counter was left free.
        QVERIFY(other.open(second.devicePath()));
    }

    void lineInUseCannotBeOpenedTwice()
    {
        Counter counter;
        SerialLine first, second;
        QVERIFY(first.open(counter.devicePath()));
        QVERIFY(!second.open(counter.devicePath()));
        QVERIFY(!second.isOpen());
        QVERIFY(!second.lastOpenError().isEmpty());
        // Once closed, the line is free again for anybody.
        first.close();
        QVERIFY(!first.isOpen());
        QVERIFY(second.open(counter.devicePath()));
        first.close(); // a closed line is left alone
        QVERIFY(!first.isOpen());
        QVERIFY(second.isOpen());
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
        SerialLine line;
        QVERIFY(!line.open(name == "file" ? file : name));
        QVERIFY(!line.isOpen());
        QVERIFY(!line.lastOpenError().isEmpty());
        QCOMPARE(QFile(file).size(), 0);
    }

    // A character device without terminal settings is taken as it is; one
    // that reads end of file closes the line as a hang-up does.
    void deviceWithoutTerminalSettings()
    {
        SerialLine line;
        // Another test's line may hold its lock on /dev/null for a moment.
        QTRY_VERIFY_WITH_TIMEOUT(line.open(QStringLiteral("/dev/null")), 10000);
        QVERIFY(line.isOpen());
        QCOMPARE(line.write("r"), 1);
        QCOMPARE(readFrom(line, 8), QByteArray());
        QVERIFY(!line.isOpen());
    }

    // A pulled adapter ends a read at once and closes the line; so does a
    // write to it.
    void hangUpClosesTheLine_data()
    {
        QTest::addColumn<bool>("byWrite");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }
    void hangUpClosesTheLine()
    {
        QFETCH(bool, byWrite);
        Counter counter;
        SerialLine line;
        QVERIFY(line.open(counter.devicePath()));
        QVERIFY(!line.hungUp());
        QVERIFY(counter.tell("hangup"));
        QVERIFY(line.hungUp());
        if (byWrite)
            line.write("r");
        else
            QCOMPARE(readFrom(line, 8), QByteArray());
        QVERIFY(!line.isOpen());
        QVERIFY(!line.hungUp());
        QCOMPARE(readFrom(line, 8), QByteArray());
        QCOMPARE(line.write("r"), 0);
    }
};

QTEST_GUILESS_MAIN(TestSerialLine)
#include "tst_serial_line.moc"
