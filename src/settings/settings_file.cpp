#include "core/monitor.h"
#include "recording/text_file.h"
#include "settings/profile_file.h"
#include "settings/settings_keys.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// The program's file name with its extension replaced by ".ini", or ".ini"
// appended when it has none.
QString iniName(const QString &programPath)
{
    const qsizetype slash = programPath.lastIndexOf(u'/');
    const qsizetype dot = programPath.lastIndexOf(u'.');
    const QString stem = dot > slash ? programPath.left(dot) : programPath;
    return stem + QStringLiteral(".ini");
}

} // namespace

QString Monitor::GetSettingsFileName() const
{
    const QString beside = iniName(m_env.programPath);
    if (QFileInfo(beside).isFile())
        return beside;
    return GetSharedDataFolder() + QFileInfo(beside).fileName();
}

QString Monitor::GetSharedDataFolder() const
{
    const QString folder = textfile::withDelimiter(m_env.configBase) + kVendorFolder;
    textfile::ensureFolder(folder);
    return folder;
}

QString Monitor::GetDefaultFolder() const
{
    const QString programFolder = textfile::withDelimiter(QFileInfo(m_env.programPath).path());
    if (QFileInfo(programFolder + QStringLiteral("Counters")).isDir())
        return programFolder + QStringLiteral("Counters/");
    const QString folder =
        textfile::withDelimiter(m_env.documentsBase) + kVendorFolder + QStringLiteral("Counters/");
    textfile::ensureFolder(folder);
    return folder;
}

void Monitor::LoadSettings()
{
    using namespace profile;
    const QString file = GetSettingsFileName();
    FPortName = readString(file, keys::kSection, keys::kPort, QString());
    FPeriod = readInteger(file, keys::kSection, keys::kPeriod, 1);
    FPeriodUnit = readInteger(file, keys::kSection, keys::kPeriodUnit, 1);
    FFontName = readString(file, keys::kSection, keys::kFont, QStringLiteral("Arial"));
    FLocation = readString(file, keys::kSection, keys::kLocation, QString());
    FInsertLocation = readBool(file, keys::kSection, keys::kInsertLocation, true);
    FFolder = readString(file, keys::kSection, keys::kFolder, GetDefaultFolder());
    if (FPeriod < 0)
        FPeriod = 0;
    if (FPeriodUnit < 0)
        FPeriodUnit = 0;
    UpdatePeriodSeconds();
}

void Monitor::SavePortSetting()
{
    profile::writeString(GetSettingsFileName(), keys::kSection, keys::kPort, FPortName);
}

void Monitor::SaveSettings(const QString &fontListText)
{
    using namespace profile;
    FFontName = fontListText;
    const QString file = GetSettingsFileName();
    writeString(file, keys::kSection, keys::kFont, FFontName);
    writeInteger(file, keys::kSection, keys::kPeriod, FPeriod);
    writeInteger(file, keys::kSection, keys::kPeriodUnit, FPeriodUnit);
    writeString(file, keys::kSection, keys::kLocation, FLocation);
    writeBool(file, keys::kSection, keys::kInsertLocation, FInsertLocation);
    writeString(file, keys::kSection, keys::kFolder, FFolder);
}
