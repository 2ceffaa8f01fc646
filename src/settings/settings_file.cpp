/*
 * Works out where the settings file and the counters folder are, and moves the settings between
 * that file and a Settings value. path() is asked again at each load and save, so a file that
 * appears beside the program takes over from the next call on. The folder helpers create what they
 * return when it is missing, so even a read can leave a new folder behind.
 */
#include "settings_file.h"

#include "base/text_file.h"
#include "settings/profile_file.h"
#include "settings/settings_keys.h"

#include <QFileInfo>

#include <algorithm>

namespace
{

// The program's file name with its extension replaced by ".ini", or ".ini"
// appended when it has none.
QString iniName(const QString &programPath)
{
    const qsizetype slash = programPath.lastIndexOf(u'/');
    // A dot counts only after the last slash. In "/opt/app.d/talvik" the slash is at 10 and the
    // dot at 8, so the name is kept whole and becomes "/opt/app.d/talvik.ini".
    const qsizetype dot = programPath.lastIndexOf(u'.');
    const QString stem = dot > slash ? programPath.left(dot) : programPath;
    return stem + QStringLiteral(".ini");
}

} // namespace

QString SettingsFile::path() const
{
    const QString beside = iniName(m_env.programPath);
    if (QFileInfo(beside).isFile())
        return beside;
    return sharedDataFolder() + QFileInfo(beside).fileName();
}

QString SettingsFile::sharedDataFolder() const
{
    // The folder constant ends in "/", which path() needs to append the file name directly.
    const QString folder = textfile::withDelimiter(m_env.configBase) + kVendorFolder;
    textfile::ensureFolder(folder);
    return folder;
}

QString SettingsFile::defaultFolder() const
{
    const QString programFolder = textfile::withDelimiter(QFileInfo(m_env.programPath).path());
    if (QFileInfo(programFolder + QStringLiteral("Counters")).isDir())
        return programFolder + QStringLiteral("Counters/");
    const QString folder =
        textfile::withDelimiter(m_env.documentsBase) + kVendorFolder + QStringLiteral("Counters/");
    textfile::ensureFolder(folder);
    return folder;
}

Settings SettingsFile::load() const
{
    using namespace profile;
    const QString file = path();
    Settings s;
    s.port = readString(file, keys::kSection, keys::kPort, QString());
    // A stored -5 becomes 0, so neither number is negative after a load.
    s.period = std::max(0, readInteger(file, keys::kSection, keys::kPeriod, 1));
    s.periodUnit = std::max(0, readInteger(file, keys::kSection, keys::kPeriodUnit, 1));
    s.font = readString(file, keys::kSection, keys::kFont, QStringLiteral("Arial"));
    s.location = readString(file, keys::kSection, keys::kLocation, QString());
    s.insertLocation = readBool(file, keys::kSection, keys::kInsertLocation, true);
    // The fallback is worked out before the key is read, so defaultFolder() runs, and may create
    // its folder, even when the file names one.
    s.folder = readString(file, keys::kSection, keys::kFolder, defaultFolder());
    return s;
}

void SettingsFile::savePort(const QString &port) const
{
    profile::writeString(path(), keys::kSection, keys::kPort, port);
}

void SettingsFile::save(const Settings &s) const
{
    using namespace profile;
    const QString file = path();
    // One write per key: if one throws, the keys before it are already stored and the later ones
    // keep their old values.
    writeString(file, keys::kSection, keys::kFont, s.font);
    writeInteger(file, keys::kSection, keys::kPeriod, s.period);
    writeInteger(file, keys::kSection, keys::kPeriodUnit, s.periodUnit);
    writeString(file, keys::kSection, keys::kLocation, s.location);
    writeBool(file, keys::kSection, keys::kInsertLocation, s.insertLocation);
    writeString(file, keys::kSection, keys::kFolder, s.folder);
}
