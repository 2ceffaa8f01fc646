#include "atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile
{

namespace
{

QString systemError(const QString &what, int code)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(code)));
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The file a link names is replaced, in that file's folder; but a link in a
// sticky, world-writable folder (/tmp) that belongs neither to the folder's
// owner nor to us is not followed, as the kernel's protected_symlinks rule
// would not follow it: another user could aim it at any file of ours.
bool targetOf(const QString &path, QString *target, QString *error)
{
    const QFileInfo info(path);
    struct stat link {
    };
    if (::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &link) != 0 ||
        !S_ISLNK(link.st_mode)) {
        *target = info.absoluteFilePath();
        return true;
    }
    struct stat folder {
    };
    if (::stat(QFile::encodeName(info.absolutePath()).constData(), &folder) == 0 &&
        (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) && link.st_uid != folder.st_uid &&
        link.st_uid != ::geteuid())
        return fail(error, QStringLiteral("a link of another user (uid %1) in a shared folder; "
                                          "it is not followed")
                               .arg(link.st_uid));
    *target = info.symLinkTarget();
    return true;
}

// A fresh name beside the target: hidden, so a folder listing does not show
// it as a report while it is being written.
QString temporaryName(const QString &target)
{
    const QFileInfo info(target);
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.tmp")
            .arg(info.fileName(), QString::number(QRandomGenerator::global()->generate(), 36)));
}

bool syncFile(const QByteArray &name, QString *error)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, systemError(QStringLiteral("cannot open the new file"), errno));
    const bool synced = ::fsync(fd) == 0;
    const int code = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed)
        return fail(error, systemError(QStringLiteral("cannot sync the new file"), code));
    return true;
}

// The rename is on the disk only once the folder is synced.
bool syncFolder(const QString &folder, QString *error)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, systemError(QStringLiteral("cannot open the folder"), errno));
    // A file system that cannot sync a folder (EINVAL) has nothing to make durable.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int code = errno;
    ::close(fd);
    return synced || fail(error, systemError(QStringLiteral("cannot sync the folder"), code));
}

// The permissions of the file replaced, which the new one keeps.
std::optional<mode_t> modeOf(const QString &target)
{
    struct stat old {
    };
    if (::stat(QFile::encodeName(target).constData(), &old) != 0)
        return std::nullopt;
    return old.st_mode & 07777;
}

// Moves a finished temporary file over the target and syncs the folder. A
// file its writer has not synced (with the target's permissions) is given
// them and synced here.
bool commit(const QString &temporary, const QString &target, bool writerSynced, QString *error)
{
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(target);
    if (!writerSynced) {
        const std::optional<mode_t> mode = modeOf(target);
        if (mode && ::chmod(from.constData(), *mode) != 0)
            return fail(error, systemError(QStringLiteral("cannot set the permissions"), errno));
        if (!syncFile(from, error))
            return false;
    }
    if (::rename(from.constData(), to.constData()) != 0)
        return fail(error, systemError(QStringLiteral("cannot replace the file"), errno));
    return syncFolder(QFileInfo(target).absolutePath(), error);
}

bool checkTarget(const QString &target, QString *error)
{
    const QFileInfo info(target);
    if (info.exists() && !info.isFile())
        return fail(error, QStringLiteral("not a regular file"));
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return fail(error, QStringLiteral("no such folder: %1")
                               .arg(QDir::toNativeSeparators(info.absolutePath())));
    return true;
}

// `write` makes the temporary file; `writerSyncs`: it also gives it the
// target's permissions (handed to it) and syncs it, so it is synced once.
using Writer =
    std::function<bool(const QString &temporary, std::optional<mode_t> targetMode, QString *error)>;
bool replaceWith(const QString &path, const Writer &write, bool writerSyncs, QString *error)
{
    if (path.isEmpty())
        return fail(error, QStringLiteral("no file name"));
    QString target;
    if (!targetOf(path, &target, error) || !checkTarget(target, error))
        return false;
    const QString temporary = temporaryName(target);
    QString why;
    bool ok = write(temporary, writerSyncs ? modeOf(target) : std::nullopt, &why);
    if (!ok && why.isEmpty())
        why = QStringLiteral("cannot write");
    if (ok && !QFileInfo(temporary).isFile()) {
        ok = false;
        why = QStringLiteral("nothing was written");
    }
    if (ok)
        ok = commit(temporary, target, writerSyncs, &why);
    if (!ok) {
        QFile::remove(temporary);
        return fail(error, why);
    }
    return true;
}

} // namespace

bool replace(const QString &path, const QByteArray &bytes, QString *error)
{
    return replaceWith(
        path,
        [&bytes](const QString &temporary, std::optional<mode_t> mode, QString *why) {
            const QByteArray name = QFile::encodeName(temporary);
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0)
                return fail(why, systemError(QStringLiteral("cannot create"), errno));
            // The mode before the sync: one sync makes both durable.
            if (mode && ::fchmod(fd, *mode) != 0) {
                const int code = errno;
                ::close(fd);
                return fail(why, systemError(QStringLiteral("cannot set the permissions"), code));
            }
            // A short write can pass for a success: every byte is checked.
            qsizetype done = 0;
            while (done < bytes.size()) {
                const ssize_t n =
                    ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    const int code = n < 0 ? errno : ENOSPC;
                    ::close(fd);
                    return fail(why, systemError(QStringLiteral("cannot write"), code));
                }
                done += n;
            }
            // Synced on the descriptor that wrote: a file system that finds
            // the disk full only when it writes back (NFS, thin volumes)
            // reports it here, or at close.
            if (::fsync(fd) != 0) {
                const int code = errno;
                ::close(fd);
                return fail(why, systemError(QStringLiteral("cannot sync the new file"), code));
            }
            if (::close(fd) != 0)
                return fail(why, systemError(QStringLiteral("cannot write"), errno));
            return true;
        },
        true, error);
}

bool replaceVia(const QString &path, const PathWriter &write, QString *error)
{
    return replaceWith(
        path,
        [&write](const QString &temporary, std::optional<mode_t>, QString *why) {
            return write(temporary, why);
        },
        false, error);
}

} // namespace atomicfile
