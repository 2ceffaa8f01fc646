#pragma once

#include <QString>

// The settings file's sections and keys of publishing, named in one place.
// They live in the same file as the monitor's own [Params].
namespace publishkeys
{
inline const QString kMqttSection = QStringLiteral("Mqtt");
inline const QString kHost = QStringLiteral("Host");
inline const QString kPort = QStringLiteral("Port");
inline const QString kTopic = QStringLiteral("Topic");
inline const QString kCounter = QStringLiteral("Counter");
inline const QString kUser = QStringLiteral("User");
inline const QString kPasswordFile = QStringLiteral("PasswordFile");
inline const QString kCaFile = QStringLiteral("CaFile");
inline const QString kKeepAlive = QStringLiteral("KeepAlive");

inline const QString kHttpSection = QStringLiteral("Http");
inline const QString kListen = QStringLiteral("Listen");
// kPort again, in [Http].
} // namespace publishkeys
