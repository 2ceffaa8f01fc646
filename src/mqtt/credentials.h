#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace mqtt
{

// Who the client is to the broker and whom it trusts.
struct Credentials {
    QString user;        // empty: anonymous
    QByteArray password; // only with a user
    QString caFile;      // set: TLS, the broker's certificate and host name verified
};

// Reads what a connection needs from disk, once, at the start: the password
// from the first line of `passwordFile` (a file only its owner may read; none
// when empty) and a readable CA file. nullopt with the reason otherwise
// (never the password).
std::optional<Credentials> readCredentials(const QString &user, const QString &passwordFile,
                                           const QString &caFile, QString *error);

} // namespace mqtt
