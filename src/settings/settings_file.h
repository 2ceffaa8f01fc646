#pragma once

#include "base/environment.h"
#include "settings/settings.h"

#include <QString>

// Where the settings live and how they are read and written. Writes follow
// the profile rules (settings/profile_file.h): every other line of the file
// stays as it was, and a failed write throws profile::WriteError.
class SettingsFile
{
public:
    explicit SettingsFile(const Environment &env) : m_env(env) {}

    // The program's own file name with ".ini" when that file exists, else
    // "talvik90.ini" in the per-user settings folder (created when missing).
    QString path() const;
    // The per-user settings folder, with a trailing "/".
    QString sharedDataFolder() const;
    // "Counters" next to the program when it exists, else the per-user
    // documents folder's (created when missing), with a trailing "/".
    QString defaultFolder() const;

    Settings load() const;
    // The port alone: written only once the chosen port has opened.
    void savePort(const QString &port) const;
    // Everything but the port.
    void save(const Settings &settings) const;

private:
    Environment m_env;
};
