#pragma once

#include "wire/topics.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The broker and the status endpoint, as the settings file's [Mqtt] and
// [Http] sections give them. A plain value.
struct MqttSettings {
    QString host; // empty: nothing is published
    int port = 1883;
    QString topicPrefix = QStringLiteral("talvik90");
    QString counterId; // [Mqtt] Counter as written, else made from the location
    QString user;
    QString passwordFile;
    QString caFile; // set: TLS, the broker's certificate and host name verified
    int keepAliveSeconds = 60;

    bool enabled() const { return !host.isEmpty(); }
    // "<prefix>/<counter>/<leaf>"
    QString topic(wire::Leaf leaf) const;
    // What names this counter under this prefix to Home Assistant (unique
    // ids, the device) and to the broker (the client id), so that two sites
    // whose locations share a name never meet: "talvik90_<counter>" under
    // the default prefix (the ids of earlier versions), else
    // "talvik90_<prefix>_<counter>" with the prefix made
    // one id level (wire::counterIdFromLocation).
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
    // when it can: a port, a topic prefix or a counter id against the rules.
    QString mqttProblem;
    // Why [Http] Port cannot be used (no listener), empty when it can.
    QString httpProblem;
};

// Reads [Mqtt] and [Http] from the settings file by the profile rules.
// Without [Mqtt] Counter the counter id is made from `location`
// (wire::counterIdFromLocation); a Counter that is no counter id is a problem,
// never changed into another id.
PublishSettings loadPublishSettings(const QString &settingsPath, const QString &location);
