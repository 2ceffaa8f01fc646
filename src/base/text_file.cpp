#include "text_file.h"

#include "base/atomic_file.h"
#include "base/cp1250.h"
#include "base/regular_file.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textfile
{

namespace
{

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Opens the file to append to without blocking on a FIFO or taking a
// terminal; `created` tells whether this call made it.
int openForAppend(const QByteArray &name, bool *created)
{
    constexpr int flags = O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    *created = false;
    int fd = ::open(name.constData(), flags);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
        *created = true;
        return fd;
    }
    // Made meanwhile, or a link to a file still missing: written through the
    // link as before (a failed append then leaves it empty).
    return errno == EEXIST ? ::open(name.constData(), flags | O_CREAT, 0644) : -1;
}

// The bytes needed to end a torn last line, or nothing.
QByteArray missingLineEnd(int fd, off_t size)
{
    if (size <= 0)
        return QByteArray();
    char last = 0;
    if (::pread(fd, &last, 1, size - 1) != 1)
        return QByteArray();
    if (last == '\n')
        return QByteArray();
    if (last == '\r')
        return QByteArrayLiteral("\n");
    return QByteArrayLiteral("\r\n");
}

} // namespace

QByteArray encodeLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        out += cp1250::encode(line);
        out += "\r\n";
    }
    return out;
}

bool appendLines(const QString &path, const QStringList &lines)
{
    if (path.isEmpty())
        return false;
    bool created = false;
    const int fd = openForAppend(QFile::encodeName(path), &created);
    if (fd < 0)
        return false;
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const QByteArray bytes = missingLineEnd(fd, st.st_size) + encodeLines(lines);
    // fdatasync: the data and the size that reads it back; not the times.
    const bool ok = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
    if (!ok) {
        // Nothing of a failed append may stay: its fragment would become a
        // row (or a torn log line) once the next append ends it.
        if (created)
            ::unlink(QFile::encodeName(path).constData());
        else if (::ftruncate(fd, st.st_size) == 0)
            ::fdatasync(fd);
    }
    return (::close(fd) == 0) && ok;
}

std::optional<QStringList> readLines(const QString &path, qint64 maxBytes, bool *missing)
{
    const std::optional<QByteArray> bytes = readRegularFile(path, maxBytes, missing);
    if (!bytes)
        return std::nullopt;
    const QString text = cp1250::decode(*bytes);
    QStringList lines;
    qsizetype begin = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines.append(text.mid(begin, i - begin));
        ++i;
        if (c == u'\r' && i < text.size() && text.at(i) == u'\n')
            ++i;
        begin = i;
    }
    if (begin < text.size())
        lines.append(text.mid(begin));
    return lines;
}

bool replaceLines(const QString &path, const QStringList &lines)
{
    if (path.isEmpty())
        return false;
    // Only a regular file that may be written is replaced (a link is
    // followed, as atomicfile does).
    const QByteArray name = QFile::encodeName(path);
    struct stat old {
    };
    if (::stat(name.constData(), &old) == 0 &&
        (!S_ISREG(old.st_mode) || ::access(name.constData(), W_OK) != 0))
        return false;
    // The one checked way every whole file is replaced.
    return atomicfile::replace(path, encodeLines(lines));
}

bool ensureFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    return QDir().mkpath(folder);
}

QString withDelimiter(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace textfile
