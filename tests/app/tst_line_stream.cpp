// Lines for standard output or error over a real pipe whose reader keeps up
// or stalls: writing never waits, what does not fit is dropped and
// counted, and the descriptor's flags are given back.

#include "app/line_stream.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace
{

// A pipe of one page; the test reads its end without waiting.
struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;

    Pipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        readEnd = fds[0];
        writeEnd = fds[1];
        ::fcntl(readEnd, F_SETFL, O_NONBLOCK);
        ::fcntl(writeEnd, F_SETPIPE_SZ, 4096);
    }
    ~Pipe()
    {
        if (readEnd >= 0)
            ::close(readEnd);
        if (writeEnd >= 0)
            ::close(writeEnd);
    }
    // Fills the pipe to its last byte, as a reader that stopped long ago
    // leaves it; the bytes written.
    qsizetype fill() const
    {
        const int flags = ::fcntl(writeEnd, F_GETFL);
        ::fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
        qsizetype filled = 0;
        while (::write(writeEnd, "\n", 1) == 1)
            ++filled;
        ::fcntl(writeEnd, F_SETFL, flags);
        return filled;
    }
    QByteArray read() const
    {
        QByteArray all;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(readEnd, buffer, sizeof buffer)) > 0)
            all.append(buffer, n);
        return all;
    }
};

bool nonBlocking(int fd)
{
    return ::fcntl(fd, F_GETFL) & O_NONBLOCK;
}

QByteArray numbered(int i)
{
    return "line " + QByteArray::number(i);
}

} // namespace

class TestLineStream : public QObject
{
    Q_OBJECT
private slots:
    void stalledReaderLosesLinesWithOneNotice();
    void lineLongerThanTheQueueGoesWhole();
    void drainWaitsBoundedForAStalledReader();
    void flagsAreGivenBack_data();
    void flagsAreGivenBack();
};

void TestLineStream::stalledReaderLosesLinesWithOneNotice()
{
    Pipe pipe;
    QVERIFY(pipe.readEnd >= 0);
    const qsizetype filler = pipe.fill();
    LineStream stream(pipe.writeEnd, 64);
    // Nothing waits for the reader: 8 bytes a line, 8 fit the queue.
    for (int i = 0; i < 20; ++i)
        stream.writeLine(numbered(10 + i));
    QVERIFY(stream.queuedBytes() <= 64);
    QCOMPARE(stream.droppedLines(), 12);

    // The reader takes lines again: the notice follows the lines that were
    // kept, without waiting for another line, and then the lines go on.
    QByteArray got = pipe.read();
    QTRY_VERIFY(
        (got += pipe.read()).endsWith("talvik90: 12 lines dropped: the reader did not keep up\n"));
    stream.writeLine(numbered(30));
    QTRY_VERIFY((got += pipe.read()).endsWith("line 30\n"));
    QByteArrayList expected;
    for (int i = 0; i < 8; ++i)
        expected << numbered(10 + i);
    expected << "talvik90: 12 lines dropped: the reader did not keep up" << numbered(30) << "";
    QCOMPARE(got.mid(filler).split('\n'), expected);
}

// A line that fits no queue (a long file path in a box) still goes out
// whole once nothing waits before it.
void TestLineStream::lineLongerThanTheQueueGoesWhole()
{
    Pipe pipe;
    LineStream stream(pipe.writeEnd, 16);
    const QByteArray line(100, 'x');
    stream.writeLine(line);
    QCOMPARE(stream.droppedLines(), 0);
    QCOMPARE(pipe.read(), line + '\n');
}

void TestLineStream::drainWaitsBoundedForAStalledReader()
{
    Pipe pipe;
    const qsizetype filler = pipe.fill();
    LineStream stream(pipe.writeEnd);
    stream.writeLine("Close");
    // Stalled: the drain gives up at its deadline.
    QVERIFY(!stream.drain(QDeadlineTimer(200)));
    QCOMPARE(stream.queuedBytes(), 6);
    // A reader that takes lines gets the last one.
    QCOMPARE(pipe.read().size(), filler);
    QVERIFY(stream.drain(QDeadlineTimer(30000)));
    QCOMPARE(pipe.read(), QByteArray("Close\n"));
}

// Standard output and error often share one open file (a terminal, the
// journal's socket) with the shell that started the program: after the
// streams, its flags are as they were, whichever stream ends first.
void TestLineStream::flagsAreGivenBack_data()
{
    QTest::addColumn<bool>("nonBlockingBefore");
    QTest::addColumn<bool>("secondEndsFirst");
    QTest::newRow("blocking, second stream ends first") << false << true;
    QTest::newRow("blocking, first stream ends first") << false << false;
    QTest::newRow("non-blocking before") << true << false;
}

void TestLineStream::flagsAreGivenBack()
{
    QFETCH(bool, nonBlockingBefore);
    QFETCH(bool, secondEndsFirst);
    Pipe pipe;
    if (nonBlockingBefore)
        ::fcntl(pipe.writeEnd, F_SETFL, O_NONBLOCK);
    const int shared = ::fcntl(pipe.writeEnd, F_DUPFD_CLOEXEC, 0); // as 2>&1 makes it
    auto out = std::make_unique<LineStream>(pipe.writeEnd);
    auto err = std::make_unique<LineStream>(shared);
    QVERIFY(nonBlocking(pipe.writeEnd));
    if (secondEndsFirst)
        err.reset();
    out.reset();
    err.reset();
    QCOMPARE(nonBlocking(pipe.writeEnd), nonBlockingBefore);
    ::close(shared);
}

QTEST_GUILESS_MAIN(TestLineStream)
#include "tst_line_stream.moc"
