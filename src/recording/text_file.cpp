/*
 * Reads, appends to and replaces text files by whole lines, with cp1250 turning text into bytes
 * and back. Written lines end with CR LF, while readLines() takes CR, LF or the pair.
 * appendLines() adds to the file in place and syncs it; replaceLines() fills a temporary file and
 * renames it over the old one, so a failure before the rename leaves the old content whole.
 * Failures come back as false.
 */
#include "text_file.h"

#include "core/cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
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

// The bytes needed to end a torn last line, or nothing.
QByteArray missingLineEnd(int fd)
{
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size <= 0)
        return QByteArray();
    char last = 0;
    if (::pread(fd, &last, 1, size - 1) != 1)
        return QByteArray();
    if (last == '\n')
        return QByteArray();
    // A lone CR is half a line end: LF completes it, where CR LF would start a second one and so
    // add an empty line.
    if (last == '\r')
        return QByteArrayLiteral("\n");
    return QByteArrayLiteral("\r\n");
}

// Makes a rename in the folder durable.
bool syncFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A file system that cannot sync a folder (EINVAL) has nothing to make durable.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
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
    const QByteArray name = QFile::encodeName(path);
    // Opened for reading as well because missingLineEnd() reads the last byte; O_APPEND puts each
    // write at the end.
    const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray bytes = missingLineEnd(fd) + encodeLines(lines);
    bool ok = writeAll(fd, bytes);
    // The calls stand left of && so that the sync and the close run even after a failed write;
    // otherwise the descriptor would leak.
    ok = (::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    return ok;
}

bool readLines(const QString &path, QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const QString text = cp1250::decode(bytes);
    // Cleared only once the file has been read, so a failure leaves the caller's list as it was.
    lines.clear();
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
    // Only a last line without a line end is left here: "a\r\nb" gives two lines, "a\r\n" just
    // one.
    if (begin < text.size())
        lines.append(text.mid(begin));
    return true;
}

bool replaceLines(const QString &path, const QStringList &lines)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = encodeLines(lines);
    // A short write can pass for a success: check the count, and sync the
    // temporary file before it takes the old one's place. The destructor
    // discards it when anything failed.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return false;
    if (!file.commit())
        return false;
    // The new file is already in place by now: false means only that the rename may not survive a
    // crash.
    return syncFolder(QFileInfo(path).absolutePath());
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
