/*
 * Checks the permissions on the descriptor from openRegularFile, reads once and cuts the result to
 * its first line; a failure at any step sets `error` and returns nothing.
 */
#include "password_file.h"

#include "base/regular_file.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr qint64 kMaxPasswordFileBytes = 4096;
} // namespace

std::optional<QByteArray> readPasswordFile(const QString &path, QString *error)
{
    const QString unreadable = QStringLiteral("the password file %1 cannot be read").arg(path);
    qint64 size = 0;
    const int fd = openRegularFile(path, &size);
    if (fd < 0) {
        *error = unreadable;
        return std::nullopt;
    }
    // The mode of the file opened, not of whatever the name points to later.
    struct stat st {
    };
    // A failed fstat counts as shared: unknown permissions refuse the file.
    const bool shared =
        ::fstat(fd, &st) != 0 || (st.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0;
    QByteArray bytes(qsizetype(std::min(size, kMaxPasswordFileBytes)), Qt::Uninitialized);
    // -1 without a read sends a refused file down the same path as a failed read, after the one
    // close.
    const ssize_t n = shared || size > kMaxPasswordFileBytes
                          ? -1
                          : ::read(fd, bytes.data(), size_t(bytes.size()));
    ::close(fd);
    if (shared) {
        *error = QStringLiteral("the password file %1 may be read by others than its owner "
                                "(chmod 600 %1)")
                     .arg(path);
        return std::nullopt;
    }
    if (n < 0) {
        *error = unreadable;
        return std::nullopt;
    }
    // The buffer starts uninitialized, so bytes the read did not fill must go.
    bytes.truncate(n);
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd >= 0)
        bytes.truncate(lineEnd);
    // "abc\r\n" is "abc\r" after the cut at '\n' and "abc" here.
    while (bytes.endsWith('\r'))
        bytes.chop(1);
    return bytes;
}
