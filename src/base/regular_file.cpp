/*
 * Opens a path without waiting, then lets fstat on the open descriptor decide whether it is a
 * regular file. readRegularFile builds on that and reads until the end or one byte past the cap.
 */
#include "regular_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openRegularFile(const QString &path, qint64 *size, bool *missing)
{
    if (missing)
        *missing = false;
    // A terminal in its place must not become the controlling terminal either.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // errno is read before another call can change it.
        if (missing)
            *missing = errno == ENOENT;
        return -1;
    }
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (size)
        *size = st.st_size;
    return fd;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, bool *missing)
{
    qint64 size = 0;
    const int fd = openRegularFile(path, &size, missing);
    if (fd < 0)
        return std::nullopt;
    // A file already too large is refused before memory is set aside for it.
    if (size > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.resize(qsizetype(size));
    qsizetype filled = 0;
    // The size may change while it is read: read to the end, never past the cap.
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > maxBytes)
                break;
            // The extra byte reveals growth: with a cap of 10 and 10 bytes read, the buffer
            // becomes 11; an 11th byte means refusal, end of file means success.
            bytes.resize(std::min<qsizetype>(bytes.size() + 4096, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // -1 marks a read error, so a partly read file is not returned as whole.
            if (n < 0)
                filled = -1;
            break;
        }
        filled += n;
    }
    ::close(fd);
    if (filled < 0 || filled > maxBytes)
        return std::nullopt;
    bytes.resize(filled);
    return bytes;
}
