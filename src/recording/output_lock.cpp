#include "output_lock.h"

#include "base/text_file.h"
#include "recording/file_names.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

int openLockFile(const QByteArray &path, bool exists)
{
    // O_NOFOLLOW: a link put in the file's place is never followed;
    // O_NONBLOCK: a pipe there does not hang the start.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = -1;
    do {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | flags, 0644);
    } while (fd < 0 && errno == EINTR);
    // Another user's lock file, or one on a read-only mount: flock needs no
    // write access, only the pid cannot be written then.
    if (fd < 0 && exists && (errno == EACCES || errno == EROFS)) {
        do {
            fd = ::open(path.constData(), O_RDONLY | flags);
        } while (fd < 0 && errno == EINTR);
    }
    return fd;
}

// What stands at the path when it is no regular file, in words; empty for a
// regular file or nothing.
QString notAFile(const struct stat &st)
{
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("to dowiązanie symboliczne");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("to folder");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("to nie jest zwykły plik");
    return QString();
}

QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

qint64 readPid(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    bool ok = false;
    const qint64 pid = QByteArray(text, n).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

void writePid(int fd)
{
    const QByteArray text = QByteArray::number(qint64(::getpid())) + '\n';
    // Only for the message of a monitor refused: a failure changes nothing.
    if (::ftruncate(fd, 0) != 0)
        return;
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.constData(), text.size(), 0);
}

} // namespace

OutputLock::~OutputLock()
{
    release();
}

OutputLock::OutputLock(OutputLock &&other) noexcept
    : m_state(other.m_state), m_fd(other.m_fd), m_device(other.m_device), m_inode(other.m_inode),
      m_file(std::move(other.m_file)), m_holderPid(other.m_holderPid),
      m_reason(std::move(other.m_reason))
{
    other.m_fd = -1;
    other.m_state = State::None;
}

OutputLock &OutputLock::operator=(OutputLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_state = other.m_state;
        m_fd = other.m_fd;
        m_device = other.m_device;
        m_inode = other.m_inode;
        m_file = std::move(other.m_file);
        m_holderPid = other.m_holderPid;
        m_reason = std::move(other.m_reason);
        other.m_fd = -1;
        other.m_state = State::None;
    }
    return *this;
}

QString OutputLock::fileFor(const QString &folder, const QString &location)
{
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    return textfile::withDelimiter(resolved.isEmpty() ? folder : resolved) +
           filenames::prefix(location) + filenames::lockName();
}

OutputLock OutputLock::take(const QString &folder, const QString &location)
{
    textfile::ensureFolder(textfile::withDelimiter(folder));
    return takeFile(fileFor(folder, location));
}

OutputLock OutputLock::takeFile(const QString &file)
{
    OutputLock lock;
    lock.m_file = file;
    const QByteArray path = QFile::encodeName(lock.m_file);
    const auto unusable = [&lock](const QString &reason) {
        if (lock.m_fd >= 0)
            ::close(lock.m_fd);
        lock.m_fd = -1;
        lock.m_state = State::Unusable;
        lock.m_reason = reason;
        return std::move(lock);
    };
    struct stat st = {};
    const bool exists = ::lstat(path.constData(), &st) == 0;
    if (exists && !notAFile(st).isEmpty())
        return unusable(notAFile(st));
    lock.m_fd = openLockFile(path, exists);
    if (lock.m_fd < 0) {
        const int error = errno;
        // Something stands there that cannot be opened as a file (or a link
        // slipped in since the look): refused. A folder that cannot take a
        // new file cannot take the output files either: Unavailable.
        if (exists || error == ELOOP || error == EISDIR)
            return unusable(systemWords(error));
        lock.m_state = State::Unavailable;
        lock.m_reason = systemWords(error);
        return lock;
    }
    if (::fstat(lock.m_fd, &st) != 0)
        return unusable(systemWords(errno));
    if (!notAFile(st).isEmpty())
        return unusable(notAFile(st));
    int result = 0;
    do {
        result = ::flock(lock.m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        lock.m_state = State::Held;
        lock.m_device = quint64(st.st_dev);
        lock.m_inode = quint64(st.st_ino);
        writePid(lock.m_fd);
        return lock;
    }
    const int error = errno;
    if (error != EWOULDBLOCK)
        return unusable(systemWords(error));
    lock.m_state = State::HeldElsewhere;
    lock.m_holderPid = readPid(lock.m_fd);
    ::close(lock.m_fd);
    lock.m_fd = -1;
    return lock;
}

bool OutputLock::stillAtItsPath() const
{
    if (m_state != State::Held)
        return false;
    struct stat st = {};
    if (::lstat(QFile::encodeName(m_file).constData(), &st) != 0)
        return false;
    return quint64(st.st_dev) == m_device && quint64(st.st_ino) == m_inode;
}

void OutputLock::release()
{
    // Closing the only descriptor of the open file drops the lock.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_state == State::Held)
        m_state = State::None;
}
