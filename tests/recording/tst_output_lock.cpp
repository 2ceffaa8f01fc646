// The lock on a monitor's output files, held by a real second process (this
// test program started again with "--hold"): refused while held, with the
// holder's pid; free again once the holder is killed; other locations of the
// same folder side by side; one folder however it is spelled; a folder that
// cannot hold a lock file; a path that holds no lockable file (links, a
// folder, a pipe, another user's unreadable file) refused; the held file
// told from one that replaced it.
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
#include <sys/stat.h>
#include <sys/wait.h>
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
    void pathHoldingNoLockableFile_data();
    void pathHoldingNoLockableFile();
    void heldFileToldFromItsReplacement();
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

void TestOutputLock::pathHoldingNoLockableFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a file") << "link";
    QTest::newRow("link to the lock of another location") << "link to lock";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("link loop") << "loop";
    QTest::newRow("folder") << "folder";
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("another user's mode-000 file") << "mode 000";
}

void TestOutputLock::pathHoldingNoLockableFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString lockFile = out + QStringLiteral("/Hala_talvik90.lock");
    const QString target = dir.filePath(QStringLiteral("target"));
    const QByteArray path = QFile::encodeName(lockFile);
    if (kind == QLatin1String("link") || kind == QLatin1String("dangling")) {
        if (kind == QLatin1String("link")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(target, lockFile));
    } else if (kind == QLatin1String("link to lock")) {
        // The lock another location's monitor holds: two monitors of one
        // location must not hold locks on different files either.
        QVERIFY(QFile::link(out + QStringLiteral("/Brama_talvik90.lock"), lockFile));
    } else if (kind == QLatin1String("loop")) {
        QVERIFY(QFile::link(lockFile, lockFile));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(lockFile));
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(path.constData(), 0644), 0);
    } else {
        QFile file(lockFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(::chmod(path.constData(), 0), 0);
    }

    if (kind == QLatin1String("mode 000") && ::geteuid() == 0) {
        // Root opens any file: the lock is tried by another user, in a child.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(out).constData(), 0777), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(100);
            const OutputLock lock = OutputLock::take(out, QStringLiteral("Hala"));
            ::_exit(int(lock.state()) + 10 * int(!lock.reason().isEmpty()));
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), int(OutputLock::State::Unusable) + 10);
        return;
    }
    const OutputLock lock = OutputLock::take(out, QStringLiteral("Hala"));
    QCOMPARE(lock.state(), OutputLock::State::Unusable);
    QVERIFY(!lock.reason().isEmpty());
    // Nothing created or written through a link.
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/Brama_talvik90.lock")));
    QVERIFY(!QFileInfo::exists(target) || QFileInfo(target).size() == 0);
}

void TestOutputLock::heldFileToldFromItsReplacement()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    OutputLock lock = OutputLock::take(out, QStringLiteral("Hala"));
    QVERIFY(lock.held());
    QVERIFY(lock.stillAtItsPath());
    // A rename over it, as an editor or a clean-up script would.
    const QString other = out + QStringLiteral("/other");
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(
        ::rename(QFile::encodeName(other).constData(), QFile::encodeName(lock.file()).constData()),
        0);
    QVERIFY(!lock.stillAtItsPath());
    // A newcomer locks the new file; this holder sees it held when it tries again.
    {
        const OutputLock newcomer = OutputLock::take(out, QStringLiteral("Hala"));
        QVERIFY(newcomer.held());
        QCOMPARE(lock.again().state(), OutputLock::State::HeldElsewhere);
    }
    lock = lock.again();
    QVERIFY(lock.held());
    QVERIFY(lock.stillAtItsPath());
    QVERIFY(QFile::remove(lock.file()));
    QVERIFY(!lock.stillAtItsPath());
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
