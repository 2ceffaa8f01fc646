#pragma once

#include "base/clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// Who is logged in, and how long a failed login has to wait. Plain logic on
// a clock; the server keeps the sessions in memory (a restart logs everybody out).
namespace dashboard
{

enum class Role { Viewer, Admin };
QString roleName(Role role); // "viewer", "admin"
std::optional<Role> roleFromName(const QString &name);

struct Session {
    QByteArray id;   // the cookie's value, random
    QByteArray csrf; // sent back with every change, random
    QString user;
    Role role = Role::Viewer;
    QDateTime expires;
};

class SessionBook
{
public:
    SessionBook(const Clock &clock, int hours) : m_clock(clock), m_hours(hours) {}

    Session open(const QString &user, Role role);
    // The live session with this cookie value (its time extended), or none.
    std::optional<Session> find(const QByteArray &id);
    // The session whose CSRF token this is (the live updates' socket carries it).
    std::optional<Session> findByCsrf(const QByteArray &csrf);
    void close(const QByteArray &id);

    // Failed logins of a name or an address: each one makes the next answer
    // wait longer (1 s, 2 s, 4 s, up to 8 s); a success forgets them.
    int delayMs(const QString &key);
    void failed(const QString &key);
    void succeeded(const QString &key);

private:
    const Clock &m_clock;
    int m_hours;
    QHash<QByteArray, Session> m_sessions;
    struct Failures {
        int count = 0;
        QDateTime last;
    };
    QHash<QString, Failures> m_failures;
};

// 32 random bytes from the system's generator, as hex.
QByteArray randomToken();

} // namespace dashboard
