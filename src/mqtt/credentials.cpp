/*
 * Gathers user, password and CA path before any connection is made, so that an unreadable file is
 * reported at once with its reason.
 */
#include "mqtt/credentials.h"

#include "base/password_file.h"

#include <QFile>
#include <QFileInfo>

namespace mqtt
{

std::optional<Credentials> readCredentials(const QString &user, const QString &passwordFile,
                                           const QString &caFile, QString *error)
{
    Credentials credentials{user, QByteArray(), caFile};
    if (!passwordFile.isEmpty()) {
        const std::optional<QByteArray> password = readPasswordFile(passwordFile, error);
        if (!password)
            return std::nullopt;
        credentials.password = *password;
    }
    if (!caFile.isEmpty()) {
        // Opened merely to prove that it can be read: the path is handed on, not the content.
        // `error` must not be null.
        QFile file(caFile);
        if (!QFileInfo(caFile).isFile() || !file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("the CA file %1 cannot be read").arg(caFile);
            return std::nullopt;
        }
    }
    return credentials;
}

} // namespace mqtt
