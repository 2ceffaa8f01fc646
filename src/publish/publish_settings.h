#pragma once

#include "base/password_file.h" // readPasswordFile, for the [Mqtt] PasswordFile

#include <QString>
#include <QtGlobal>

#include <optional>

// The broker and the status endpoint, as the settings file's [Mqtt] and
// [Http] sections give them. A plain value.
struct MqttSettings {
    QString host; // empty: nothing is published
    int port = 1883;
    QString topicPrefix = QStringLiteral("talvik90");
    QString counterId; // topic-safe (see topicSafeId)
    QString user;
    QString passwordFile;
    QString caFile; // set: TLS, the broker's certificate and host name verified
    int keepAliveSeconds = 60;

    bool enabled() const { return !host.isEmpty(); }
    // "<prefix>/<counter>/<leaf>"
    QString topic(const QString &leaf) const;
    // What names this counter under this prefix to Home Assistant (unique
    // ids, the device) and to the broker (the client id), so that two sites
    // whose locations share a name never meet: "talvik90_<counter>" under
    // the default prefix (the ids of earlier versions), else
    // "talvik90_<prefix>_<counter>" with the prefix made topic-safe.
    QString uniqueBase() const;
    // "talvik90-<counter>", or "talvik90-<prefix>-<counter>".
    QString clientId() const;
};

struct HttpSettings {
    QString listen = QStringLiteral("127.0.0.1");
    int port = 0; // 0: no listener

    bool enabled() const { return port > 0; }
};

struct PublishSettings {
    MqttSettings mqtt;
    HttpSettings http;
    // Why the [Mqtt] section cannot be used (publishing stays off), empty
    // when it can.
    QString mqttProblem;
    // Why [Http] Port cannot be used (no listener), empty when it can.
    QString httpProblem;
};

// Reads [Mqtt] and [Http] from the settings file by the profile rules;
// `location` gives the default counter id.
PublishSettings loadPublishSettings(const QString &settingsPath, const QString &location);

// An id that is safe as one topic level and as a Home Assistant object id:
// Polish and other accented letters lose their marks ("ł" becomes "l"),
// every run of other characters than A-Z, a-z, 0-9, "_" and "-" (so "/",
// "+", "#", blanks and control characters) becomes one "_", and "_" at
// either end goes. "counter" when nothing is left.
QString topicSafeId(const QString &text);
