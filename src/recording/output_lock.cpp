#include "output_lock.h"

#include "base/text_file.h"
#include "recording/file_names.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

constexpr char kLockName[] = "talvik90.lock";

int openLockFile(const QByteArray &path)
{
    int fd = -1;
    do {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    } while (fd < 0 && errno == EINTR);
    // Another user's lock file, or one on a read-only mount: flock needs no
    // write access, only the pid cannot be written then.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        do {
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        } while (fd < 0 && errno == EINTR);
    }
    return fd;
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
    : m_state(other.m_state), m_fd(other.m_fd), m_file(std::move(other.m_file)),
      m_holderPid(other.m_holderPid), m_reason(std::move(other.m_reason))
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
           filenames::prefix(location) + QLatin1String(kLockName);
}

OutputLock OutputLock::take(const QString &folder, const QString &location)
{
    OutputLock lock;
    textfile::ensureFolder(textfile::withDelimiter(folder));
    lock.m_file = fileFor(folder, location);
    lock.m_fd = openLockFile(QFile::encodeName(lock.m_file));
    if (lock.m_fd < 0) {
        lock.m_state = State::Unavailable;
        lock.m_reason = QString::fromLocal8Bit(std::strerror(errno));
        return lock;
    }
    int result = 0;
    do {
        result = ::flock(lock.m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        lock.m_state = State::Held;
        writePid(lock.m_fd);
        return lock;
    }
    const int error = errno;
    lock.m_state = error == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
    if (lock.m_state == State::HeldElsewhere)
        lock.m_holderPid = readPid(lock.m_fd);
    else
        lock.m_reason = QString::fromLocal8Bit(std::strerror(error));
    ::close(lock.m_fd);
    lock.m_fd = -1;
    return lock;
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
