/*
 * Keeps the logins in one hash by session id and the failed attempts in another by key. Looking a
 * session up by id first drops the expired ones and then renews its time, while looking it up by
 * CSRF token changes nothing. Nothing here waits: delayMs only reports a time that failed() builds
 * up and succeeded() wipes out.
 */
#include "dashboard/sessions.h"

#include <QRandomGenerator>

namespace dashboard
{

QString roleName(Role role)
{
    return role == Role::Admin ? QStringLiteral("admin") : QStringLiteral("viewer");
}

std::optional<Role> roleFromName(const QString &name)
{
    if (name == QLatin1String("admin"))
        return Role::Admin;
    if (name == QLatin1String("viewer"))
        return Role::Viewer;
    return std::nullopt;
}

QByteArray randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // The generator fills whole 32-bit words: 32 bytes are 8 of them, and 64 digits as hex.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()),
                                         reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    return bytes.toHex();
}

Session SessionBook::open(const QString &user, Role role)
{
    Session s{randomToken(), randomToken(), user, role, m_clock.now().addSecs(m_hours * 3600)};
    m_sessions.insert(s.id, s);
    return s;
}

std::optional<Session> SessionBook::find(const QByteArray &id)
{
    const QDateTime now = m_clock.now();
    // Old sessions go whenever one is looked up: the book never grows without bound.
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = it->expires <= now ? m_sessions.erase(it) : std::next(it);
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return std::nullopt;
    it->expires = now.addSecs(m_hours * 3600);
    return *it;
}

std::optional<Session> SessionBook::findByCsrf(const QByteArray &csrf)
{
    const QDateTime now = m_clock.now();
    for (const Session &s : std::as_const(m_sessions)) {
        if (s.csrf == csrf && s.expires > now)
            return s;
    }
    return std::nullopt;
}

void SessionBook::close(const QByteArray &id)
{
    m_sessions.remove(id);
}

int SessionBook::delayMs(const QString &key)
{
    const auto it = m_failures.constFind(key);
    // Forgotten after a quiet quarter of an hour.
    if (it == m_failures.constEnd() || it->last.secsTo(m_clock.now()) > 15 * 60)
        return 0;
    // Entries are made by failed() alone, so count is at least 1 here. Count 1 gives 1000 << 0 =
    // 1000 ms and count 3 gives 4000; from 4 on the shift stays at 3, which gives 8000.
    return 1000 << std::min(it->count - 1, 3);
}

void SessionBook::failed(const QString &key)
{
    Failures &f = m_failures[key];
    if (f.last.isValid() && f.last.secsTo(m_clock.now()) > 15 * 60)
        f.count = 0;
    ++f.count;
    f.last = m_clock.now();
}

void SessionBook::succeeded(const QString &key)
{
    m_failures.remove(key);
}

} // namespace dashboard
