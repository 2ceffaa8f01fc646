#pragma once

#include <QByteArray>

// Dashboard passwords: salted yescrypt hashes made and checked by libcrypt
// (libxcrypt), never a hash of our own.
namespace dashboard
{

// "$y$..." for `password`; empty when libcrypt refuses.
QByteArray hashPassword(const QByteArray &password);
// True when `password` gives `hash` again (compared in constant time).
bool passwordMatches(const QByteArray &password, const QByteArray &hash);

} // namespace dashboard
