// The built program headless against the simulated counter, recording every
// second, with its standard output in a pipe whose reader goes away or
// stops reading: the monitor must count and record on regardless, and close
// on SIGTERM with its close line.

#include "support/program_run.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace
{

bool startWithCounter(ProgramRun &run)
{
    return run.startCounter({0, 1000, {}, 8333}) &&
           run.writeSettings({QStringLiteral("COM=") + run.counterLink(), QStringLiteral("Okres=1"),
                              QStringLiteral("OkresJedn=0"),
                              QStringLiteral("Lokalizacja=Wejście")}) &&
           run.start({QStringLiteral("--headless")});
}

// Empty when every row is one second after the row before, else the first
// gap.
QString firstGap(const QList<QStringList> &rows)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QDateTime before =
            QDateTime::fromString(rows[i - 1][0] + u' ' + rows[i - 1][1], format);
        const QDateTime t = QDateTime::fromString(rows[i][0] + u' ' + rows[i][1], format);
        if (!before.isValid() || before.secsTo(t) != 1)
            return rows[i - 1].join(u',') + QStringLiteral(" then ") + rows[i].join(u',');
    }
    return QString();
}

QStringList logLines(const ProgramRun &run)
{
    return run.outLines(QStringLiteral("*.txt"));
}

int logBytes(const ProgramRun &run)
{
    int n = 0;
    for (const QString &line : logLines(run))
        n += int(line.toUtf8().size()) + 1;
    return n;
}

bool logHasClose(const ProgramRun &run)
{
    const QStringList lines = logLines(run);
    return !lines.isEmpty() && lines.last().endsWith(QStringLiteral(" - Close"));
}

// Fills the pipe behind the reader to its last byte, as a reader that
// stopped long ago leaves it; the number of bytes written.
qsizetype fillPipe(ProgramRun &run)
{
    const int fd = ::open(QFile::encodeName(run.path(QStringLiteral("stdout.fifo"))).constData(),
                          O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    qsizetype filled = 0;
    const QByteArray block(512, '\n');
    for (qsizetype chunk : {512, 1}) {
        ssize_t n = 0;
        while ((n = ::write(fd, block.constData(), size_t(chunk))) > 0)
            filled += n;
    }
    ::close(fd);
    return filled;
}

// The complete lines in `bytes`, decoded.
QStringList completeLines(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes.left(bytes.lastIndexOf('\n'))).split(u'\n');
    return bytes.contains('\n') ? lines : QStringList();
}

} // namespace

class TestE2eHeadlessOutput : public QObject
{
    Q_OBJECT
private slots:
    void readerGoesAway();
    void readerStalls();
};

// `talvik90 --headless | head -3`: the reader takes three lines and goes
// away. The monitor goes on and closes as always.
void TestE2eHeadlessOutput::readerGoesAway()
{
    ProgramRun run;
    QVERIFY(run.pipeStandardOutput());
    QVERIFY(startWithCounter(run));
    QByteArray seen;
    QTRY_VERIFY_WITH_TIMEOUT((seen += run.readStandardOutput()).count('\n') >= 3, 30000);
    run.closeStandardOutputReader();

    // Its next lines find nobody; the log file and the daily rows go on.
    const qsizetype rows = run.dayRows().size();
    const qsizetype lines = logLines(run).size();
    QTRY_VERIFY_WITH_TIMEOUT(run.dayRows().size() >= rows + 3, 30000);
    QVERIFY(logLines(run).size() >= lines + 3);
    QCOMPARE(run.terminate(), 0);
    QVERIFY(logHasClose(run));
}

// A reader that stops reading, with its pipe full: every second keeps its
// row, lines that do not fit are dropped and counted once the reader takes
// lines again, and SIGTERM is answered while the pipe is full.
void TestE2eHeadlessOutput::readerStalls()
{
    ProgramRun run;
    QVERIFY(run.pipeStandardOutput());
    QVERIFY(::fcntl(run.standardOutputReader(), F_SETPIPE_SZ, 4096) >= 0);
    const qsizetype filler = fillPipe(run);
    QVERIFY(filler > 0);
    QVERIFY(startWithCounter(run));

    // The program holds back at most 1 KB of lines for a slow reader: once
    // half as much again went to the log file, lines were dropped.
    // (No QTRY: a failed one waits twice as long again to tell how late.)
    QVERIFY(QTest::qWaitFor([&] { return logBytes(run) > 1536; }, 120000));
    QVERIFY(run.dayRows().size() > 5);
    QVERIFY2(firstGap(run.dayRows()).isEmpty(), qPrintable(firstGap(run.dayRows())));

    // The reader drains: the lines it got, the notice with the number left
    // out, then the lines that followed.
    QByteArray out;
    const QRegularExpression notice(
        QStringLiteral("talvik90: (\\d+) lines? dropped: the reader did not keep up"));
    qsizetype at = -1;
    const auto drained = [&] {
        out += run.readStandardOutput();
        const QStringList lines = completeLines(out.mid(filler));
        at = lines.indexOf(notice); // a whole line
        return at >= 0 && lines.size() > at + 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(drained(), 30000);
    const QStringList lines = completeLines(out.mid(filler));
    const qsizetype dropped = notice.match(lines[at]).captured(1).toLongLong();
    QVERIFY(dropped > 0);
    QTRY_VERIFY_WITH_TIMEOUT(logLines(run).size() > at + dropped, 30000);
    const QStringList log = logLines(run);
    QCOMPARE(lines.mid(0, at), log.mid(0, at));
    QCOMPARE(lines[at + 1], log[at + dropped]);

    // Full again: SIGTERM is still answered, with the close line in the file.
    QVERIFY(fillPipe(run) > 0);
    const qsizetype rows = run.dayRows().size();
    QTRY_VERIFY_WITH_TIMEOUT(run.dayRows().size() >= rows + 2, 30000);
    QCOMPARE(run.terminate(), 0);
    QVERIFY(logHasClose(run));
    QVERIFY2(firstGap(run.dayRows()).isEmpty(), qPrintable(firstGap(run.dayRows())));
}

QTEST_GUILESS_MAIN(TestE2eHeadlessOutput)
#include "tst_e2e_headless_output.moc"
