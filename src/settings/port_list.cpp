/*
 * Builds the choices of the port list and explains a refused open. Fixed COM names come first and
 * cost no disk access; the device entries are read from the given root at every call, so adapters
 * plugged in later show up. The failure hint looks up the device's owning group only when the
 * reason is a denied access, and otherwise hands the reason back unchanged.
 */
#include "port_list.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>

namespace portlist
{

namespace
{

QStringList sortedPaths(const QDir &dir, const QStringList &patterns)
{
    // Device nodes are neither files nor folders to QDir: without the System flag ttyUSB0 would
    // not be listed.
    QStringList names = dir.entryList(patterns, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    // Numeric mode needs a real collation: the C locale compares code points.
    QCollator natural(QLocale(QLocale::English, QLocale::UnitedStates));
    natural.setNumericMode(true);
    // Numeric mode puts ttyUSB2 before ttyUSB10.
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return natural.compare(a, b) < 0; });
    QStringList paths;
    for (const QString &name : names)
        paths.append(dir.filePath(name));
    return paths;
}

QString owningGroup(const QString &path)
{
    struct stat st {
    };
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    // A group id without a name in the group database is shown as its number.
    if (const group *g = getgrgid(st.st_gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(st.st_gid);
}

} // namespace

QStringList entries(const QString &devRoot)
{
    QStringList list;
    for (int n = 1; n <= 40; ++n)
        list.append(QStringLiteral("COM") + QString::number(n));
    const QDir dev(devRoot);
    list += sortedPaths(QDir(dev.filePath(QStringLiteral("serial/by-id"))), {});
    list += sortedPaths(dev, {QStringLiteral("ttyUSB*")});
    list += sortedPaths(dev, {QStringLiteral("ttyACM*")});
    return list;
}

QString openFailureHint(const QString &devicePath, const QString &reason)
{
    // The error arrives as text only, so it is compared with the system's own wording for EACCES.
    if (reason != QString::fromLocal8Bit(strerror(EACCES)) || devicePath.isEmpty())
        return reason;
    const QString group = owningGroup(devicePath);
    if (group.isEmpty())
        return reason;
    return reason + u'\n' +
           QStringLiteral("Użytkownik musi należeć do grupy %1, do której należy %2 "
                          "(np. sudo usermod -aG %1 $USER, potem ponowne zalogowanie).")
               .arg(group, devicePath);
}

} // namespace portlist
