/*
 * Finds the serial ports to offer, labels them, and maps between list entries, typed text and
 * stored port names. Names come from the device folder plus a fixed COM range, and entryFor turns
 * a name into its label. Lookups go by the stored name, except portForText, which starts from the
 * label. Nothing is cached, so each call to names reads the folders again.
 */
#include "port_list.h"

#include "link/serial_line.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // System is what lets device nodes through, as they are not regular files; an empty pattern
    // list matches every name.
    QStringList names = dir.entryList(patterns, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    // Numeric mode needs a real collation: the C locale compares code points.
    QCollator natural(QLocale(QLocale::English, QLocale::UnitedStates));
    natural.setNumericMode(true);
    // Numeric order puts ttyUSB2 before ttyUSB10.
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return natural.compare(a, b) < 0; });
    QStringList paths;
    for (const QString &name : names)
        paths.append(dir.filePath(name));
    return paths;
}

// "COMn", whatever the letter case: a name the serial line maps to a device.
bool isComName(const QString &name)
{
    // Absolute paths come back unchanged from devicePathForPortName, so without the slash test
    // each would pass as a COM name.
    return !name.startsWith(u'/') && !devicePathForPortName(name).isEmpty();
}

QString owningGroup(const QString &path)
{
    struct stat st {
    };
    // stat follows links, so a by-id link gives the group of the device itself.
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    if (const group *g = getgrgid(st.st_gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(st.st_gid);
}

} // namespace

QString deviceFolder()
{
    const QString folder = qEnvironmentVariable("TALVIK90_DEV_DIR");
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QStringLiteral("/dev");
}

QStringList names(const QString &devRoot)
{
    const QDir dev(devRoot);
    QStringList list = sortedPaths(QDir(dev.filePath(QStringLiteral("serial/by-id"))), {});
    // One call per pattern keeps the groups in this order; a single call would sort them all
    // together.
    for (const char *group : {"ttyUSB*", "ttyACM*", "ttyAMA*", "rfcomm*"})
        list += sortedPaths(dev, {QString::fromLatin1(group)});
    for (int n = 1; n <= 40; ++n)
        list.append(QStringLiteral("COM") + QString::number(n));
    return list;
}

Entry entryFor(const QString &name)
{
    QString target;
    if (isComName(name))
        target = devicePathForPortName(name);
    else if (const QFileInfo link(name); link.isSymLink())
        target = link.symLinkTarget();
    if (target.isEmpty())
        return {name, name};
    return {name + QStringLiteral(" (") + target + u')', name};
}

qsizetype indexOf(const QList<Entry> &entries, const QString &name)
{
    const Qt::CaseSensitivity cs = isComName(name) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).name.compare(name, cs) == 0)
            return i;
    }
    return -1;
}

// Matching goes through indexOf, so com1 is not added beside COM1; an empty name is ignored.
QList<Entry> withEntry(QList<Entry> entries, const Entry &entry)
{
    if (!entry.name.isEmpty() && indexOf(entries, entry.name) < 0)
        entries.append(entry);
    return entries;
}

QString portForText(const QList<Entry> &entries, const QString &text)
{
    for (const Entry &e : entries) {
        if (e.shown == text)
            return e.name;
    }
    return text.trimmed();
}

QString openFailureHint(const QString &devicePath, const QString &reason)
{
    // Only the error text arrives here, so it is compared with the system's own text for EACCES; a
    // reason worded otherwise is returned unchanged.
    if (reason != QString::fromLocal8Bit(strerror(EACCES)) || devicePath.isEmpty())
        return reason;
    const QString group = owningGroup(devicePath);
    if (group.isEmpty())
        return reason;
    // The two-argument arg fills both places in one pass, so a % in the path is not taken for a
    // placeholder.
    return reason + u'\n' +
           QStringLiteral("Użytkownik musi należeć do grupy %1, do której należy %2 "
                          "(np. sudo usermod -aG %1 $USER, potem ponowne zalogowanie).")
               .arg(group, devicePath);
}

} // namespace portlist
