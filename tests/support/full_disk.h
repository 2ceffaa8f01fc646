#pragma once

// A real full file system: a small tmpfs mounted on a temporary folder (needs
// root or CAP_SYS_ADMIN; a test skips without it), filled up by a filler file
// so that a write fails with ENOSPC as on a full disk.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class FullDisk
{
public:
    explicit FullDisk(const char *size = "size=64k")
    {
        if (!m_dir.isValid())
            return;
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                    MS_NOSUID | MS_NODEV, size) != 0) {
            m_why = QStringLiteral("cannot mount a tmpfs (%1): run as root to test a full disk")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path(const QString &name = {}) const
    {
        return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    }

    // Fills the file system up to `roomLeft` bytes (whole pages) with the file
    // ".filler"; true when a write then failed with ENOSPC.
    bool fill(qint64 roomLeft = 0)
    {
        const QByteArray name = QFile::encodeName(path(QStringLiteral(".filler")));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray page(4096, 'f');
        qint64 size = 0;
        ssize_t n = 0;
        while ((n = ::write(fd, page.constData(), size_t(page.size()))) > 0)
            size += n;
        const bool full = n < 0 && errno == ENOSPC;
        const bool cut = ::ftruncate(fd, std::max<qint64>(0, size - roomLeft)) == 0;
        ::close(fd);
        return full && cut;
    }

    // The folder's entries but the filler, hidden ones included.
    QStringList entries() const
    {
        QStringList out = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        out.removeAll(QStringLiteral(".filler"));
        return out;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why = QStringLiteral("no temporary folder");
};
