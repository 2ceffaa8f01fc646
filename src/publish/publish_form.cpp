/*
 * Moves the publishing keys between the settings file and a form of plain text fields, and checks
 * a form before it is used. Reading and writing trim every field, so stray spaces typed by a
 * person do not last. The check writes the form to a temporary file and reads it back with
 * loadPublishSettings().
 */
#include "publish_form.h"

#include "publish/publish_keys.h"
#include "settings/profile_file.h"
#include "wire/topics.h"

#include <QTemporaryDir>

PublishForm readPublishForm(const QString &path, const QString &location)
{
    using namespace profile;
    using namespace publishkeys;
    PublishForm f;
    // The form's own initial values serve as fallbacks, so a missing key shows its default.
    auto read = [&](const QString &section, const QString &key, const QString &fallback) {
        return readString(path, section, key, fallback).trimmed();
    };
    f.host = read(kMqttSection, kHost, QString());
    f.port = read(kMqttSection, kPort, f.port);
    f.topic = read(kMqttSection, kTopic, f.topic);
    // The same conversion runs over a kept Counter and over the location that stands in for a
    // missing one.
    f.counter = wire::counterIdFromLocation(read(kMqttSection, kCounter, location));
    f.user = read(kMqttSection, kUser, QString());
    f.passwordFile = read(kMqttSection, kPasswordFile, QString());
    f.caFile = read(kMqttSection, kCaFile, QString());
    f.httpListen = read(kHttpSection, kListen, f.httpListen);
    f.httpPort = read(kHttpSection, kPort, QString());
    return f;
}

// Writes key by key, so a WriteError part way leaves the later keys unwritten. KeepAlive is not in
// the form and is not touched.
void writePublishForm(const QString &path, const PublishForm &f)
{
    using namespace profile;
    using namespace publishkeys;
    writeString(path, kMqttSection, kHost, f.host.trimmed());
    writeString(path, kMqttSection, kPort, f.port.trimmed());
    writeString(path, kMqttSection, kTopic, f.topic.trimmed());
    writeString(path, kMqttSection, kCounter, f.counter.trimmed());
    writeString(path, kMqttSection, kUser, f.user.trimmed());
    writeString(path, kMqttSection, kPasswordFile, f.passwordFile.trimmed());
    writeString(path, kMqttSection, kCaFile, f.caFile.trimmed());
    writeString(path, kHttpSection, kListen, f.httpListen.trimmed());
    writeString(path, kHttpSection, kPort, f.httpPort.trimmed());
}

PublishSettings publishSettingsOf(const PublishForm &form)
{
    // The one reader of the keys decides: the form goes through a file of
    // its own.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("form.ini"));
    try {
        writePublishForm(path, form);
    } catch (const profile::WriteError &) {
        PublishSettings none;
        none.mqttProblem = QStringLiteral("cannot check the settings");
        return none;
    }
    // The form's counter stands in for the location, so the real location is not consulted.
    // KeepAlive is not in the temporary file and takes its default.
    return loadPublishSettings(path, form.counter);
}
