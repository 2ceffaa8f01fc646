// The lock on a monitor's output files, held by a real second process (this
// test program started again with "--hold"): refused while held, with the
// holder's pid; free again once the holder is killed; other locations of the
// same folder side by side; one folder however it is spelled; a folder that
// cannot hold a lock file.
#include "recording/output_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace
{

// The helper process: takes the lock, says "held" (or the state it got) and
// keeps it until its standard input closes or it is killed.
int holdLock(const char *folder, const char *location)
{
    const OutputLock lock =
        OutputLock::take(QString::fromLocal8Bit(folder), QString::fromLocal8Bit(location));
    std::printf("%s\n", lock.held() ? "held" : "refused");
    std::fflush(stdout);
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

// A second process holding the lock of `location` in `folder`.
class Holder
{
public:
    Holder(const QString &folder, const QString &location)
    {
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--hold"), folder, location});
    }
    ~Holder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }
    // True once the process says it holds the lock.
    bool holds()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return false;
        }
        return m_process.readLine().trimmed() == "held";
    }
    qint64 pid() const { return m_process.processId(); }
    // SIGKILL, as a crash would end it.
    bool kill()
    {
        m_process.kill();
        return m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
};

} // namespace

class TestOutputLock : public QObject
{
    Q_OBJECT
private slots:
    void heldByAnotherProcess_data();
    void heldByAnotherProcess();
    void freeAgainWhenTheHolderIsKilled();
    void otherLocationsSideBySide();
    void oneHolderInOneProcess();
    void folderThatCannotHoldALockFile();
};

void TestOutputLock::heldByAnotherProcess_data()
{
    QTest::addColumn<QString>("holderLocation");
    QTest::addColumn<QString>("spelling"); // the folder as the second one names it
    QTest::addColumn<QString>("location");
    QTest::newRow("same spelling") << "Hala"
                                   << "out"
                                   << "Hala";
    QTest::newRow("trailing delimiter") << "Hala"
                                        << "out/"
                                        << "Hala";
    QTest::newRow("dot and dot-dot") << "Hala"
                                     << "out/./../out"
                                     << "Hala";
    QTest::newRow("through a symbolic link") << "Hala"
                                             << "link"
                                             << "Hala";
    QTest::newRow("location with blanks around") << "Hala"
                                                 << "out"
                                                 << "  Hala ";
    QTest::newRow("no location") << ""
                                 << "out"
                                 << "";
}

void TestOutputLock::heldByAnotherProcess()
{
    QFETCH(QString, holderLocation);
    QFETCH(QString, spelling);
    QFETCH(QString, location);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    QVERIFY(QFile::link(out, dir.filePath(QStringLiteral("link"))));
    Holder holder(out, holderLocation);
    QVERIFY(holder.holds());

    const OutputLock refused = OutputLock::take(dir.filePath(spelling), location);
    QCOMPARE(refused.state(), OutputLock::State::HeldElsewhere);
    QCOMPARE(refused.holderPid(), holder.pid());
    // The holder's file, in the real folder, named after the location.
    const QString name = holderLocation.isEmpty() ? QStringLiteral("talvik90.lock")
                                                  : QStringLiteral("Hala_talvik90.lock");
    QCOMPARE(refused.file(), QDir(out).canonicalPath() + u'/' + name);
    QFile file(refused.file());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray::number(holder.pid()) + '\n');
}

void TestOutputLock::freeAgainWhenTheHolderIsKilled()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    Holder holder(out, QStringLiteral("Hala"));
    QVERIFY(holder.holds());
    QCOMPARE(OutputLock::take(out, QStringLiteral("Hala")).state(),
             OutputLock::State::HeldElsewhere);
    QVERIFY(holder.kill());

    // The file stays, with the dead holder's pid: neither stops a new start.
    const OutputLock lock = OutputLock::take(out, QStringLiteral("Hala"));
    QCOMPARE(lock.state(), OutputLock::State::Held);
    QFile file(lock.file());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray::number(qint64(::getpid())) + '\n');
}

void TestOutputLock::otherLocationsSideBySide()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    Holder holder(out, QStringLiteral("Hala"));
    QVERIFY(holder.holds());
    // Prefixes that begin alike or would hide a "/" name other files.
    for (const QString &location :
         {QStringLiteral("Brama"), QString(), QStringLiteral("Hala_"), QStringLiteral("Hal"),
          QStringLiteral("Ha/la2"), QStringLiteral("hala")}) {
        const OutputLock lock = OutputLock::take(out, location);
        QVERIFY2(lock.held(), qPrintable(location));
        QCOMPARE(QFileInfo(lock.file()).path(), QDir(out).canonicalPath());
    }
    QCOMPARE(OutputLock::take(out, QStringLiteral("Hala")).state(),
             OutputLock::State::HeldElsewhere);
}

void TestOutputLock::oneHolderInOneProcess()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    auto first = std::make_unique<OutputLock>(OutputLock::take(out, QStringLiteral("Hala")));
    QVERIFY(first->held());
    // A second monitor of the same process is refused too.
    QCOMPARE(OutputLock::take(out, QStringLiteral("Hala")).state(),
             OutputLock::State::HeldElsewhere);
    // Moved, it still holds; gone, it frees the files for another process.
    OutputLock moved = std::move(*first);
    first.reset();
    QVERIFY(moved.held());
    QCOMPARE(OutputLock::take(out, QStringLiteral("Hala")).state(),
             OutputLock::State::HeldElsewhere);
    moved = OutputLock();
    Holder holder(out, QStringLiteral("Hala"));
    QVERIFY(holder.holds());
}

void TestOutputLock::folderThatCannotHoldALockFile()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const OutputLock lock =
        OutputLock::take(dir.filePath(QStringLiteral("blocker/out")), QStringLiteral("Hala"));
    QCOMPARE(lock.state(), OutputLock::State::Unavailable);
    QVERIFY(!lock.reason().isEmpty());
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--hold") == 0)
        return holdLock(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    TestOutputLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_output_lock.moc"
