#pragma once

#include "publish/publish_settings.h"

#include <QString>

// The [Mqtt] and [Http] keys as the settings page shows and edits them: the
// text of each, as a person types it. Plain functions over the settings file.
struct PublishForm {
    QString host;
    QString port = QStringLiteral("1883");
    QString topic = QStringLiteral("talvik90");
    QString counter; // the id in force (the location made topic-safe when none is kept)
    QString user;
    QString passwordFile;
    QString caFile;
    QString httpListen = QStringLiteral("127.0.0.1");
    QString httpPort; // empty: no listener

    bool operator==(const PublishForm &) const = default;
};

PublishForm readPublishForm(const QString &settingsPath, const QString &location);
// Writes every key of the form (by the profile rules: every other line stays);
// throws profile::WriteError.
void writePublishForm(const QString &settingsPath, const PublishForm &form);
// The settings the form stands for, with loadPublishSettings's checks.
PublishSettings publishSettingsOf(const PublishForm &form);
