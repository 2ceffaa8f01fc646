/*
 * Turns a password into a salted libcrypt hash, and checks one by hashing it again with the method
 * and salt that the stored hash itself carries, so the two functions share nothing but that
 * string.
 */
#include "dashboard/passwords.h"

#include <crypt.h>

#include <memory>

namespace dashboard
{

QByteArray hashPassword(const QByteArray &password)
{
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // Cost 0: libcrypt's default for yescrypt; random bytes from the system.
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, salt, sizeof salt))
        return {};
    auto data = std::make_unique<crypt_data>();
    const char *hash = crypt_r(password.constData(), salt, data.get());
    if (!hash || hash[0] == '*')
        return {};
    return QByteArray(hash);
}

bool passwordMatches(const QByteArray &password, const QByteArray &hash)
{
    // crypt_r reads a C string, so a password with a zero byte would count only up to that byte.
    if (hash.isEmpty() || password.contains('\0'))
        return false;
    auto data = std::make_unique<crypt_data>();
    const char *again = crypt_r(password.constData(), hash.constData(), data.get());
    if (!again || again[0] == '*')
        return false;
    const QByteArray computed(again);
    if (computed.size() != hash.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < hash.size(); ++i)
        diff |= static_cast<unsigned char>(computed[i] ^ hash[i]);
    return diff == 0;
}

} // namespace dashboard
