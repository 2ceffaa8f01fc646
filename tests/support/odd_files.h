#pragma once

// What a test puts where the program expects a plain file (a FIFO, a link to
// /dev/zero, a folder, a file past a size cap), and a file size limit that
// cuts writes short as a full disk does.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The kinds, as the rows of a test table name them.
inline QStringList oddFileKinds()
{
    return {QStringLiteral("FIFO"), QStringLiteral("link to /dev/zero"), QStringLiteral("folder"),
            QStringLiteral("over the cap")};
}

// Puts `kind` at `path`. "over the cap" is a file that begins with `head`
// and is one byte longer than `capBytes` (sparse: it costs no disk).
inline bool makeOddFile(const QString &path, const QString &kind, qint64 capBytes = 0,
                        const QByteArray &head = QByteArray())
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == QStringLiteral("FIFO"))
        return ::mkfifo(name.constData(), 0644) == 0;
    if (kind == QStringLiteral("link to /dev/zero"))
        return ::symlink("/dev/zero", name.constData()) == 0;
    if (kind == QStringLiteral("folder"))
        return QDir().mkpath(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() &&
           file.resize(capBytes + 1);
}

// The other end of a FIFO, held open without blocking: whatever is written
// into the FIFO while it is open can be read back here.
class FifoReader
{
public:
    explicit FifoReader(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~FifoReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FifoReader(const FifoReader &) = delete;
    FifoReader &operator=(const FifoReader &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The bytes that reached the FIFO so far.
    QByteArray received()
    {
        QByteArray all;
        char buf[4096];
        ssize_t n = 0;
        while ((n = ::read(m_fd, buf, sizeof buf)) > 0)
            all.append(buf, n);
        return all;
    }

private:
    int m_fd;
};

// While it lives, no file of this process grows past `bytes`: a write that
// would cross the limit is cut short (SIGXFSZ is ignored), as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        rlimit limited = m_saved;
        limited.rlim_cur = rlim_t(bytes);
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return m_ok; }
    void lift()
    {
        if (m_ok)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        m_ok = false;
    }

private:
    rlimit m_saved{};
    bool m_ok = false;
};
