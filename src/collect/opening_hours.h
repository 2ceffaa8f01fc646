#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// When a counter's entrance is open, as written in the collector's settings:
// entries separated by ';', each "[days] HH:MM-HH:MM", days as "mon-fri",
// "sat", "mon,wed,fri" (none: every day). "mon-fri 08:00-18:00; sat 09:00-13:00".
class OpeningHours
{
public:
    // nullopt when the text does not follow the form.
    static std::optional<OpeningHours> parse(const QString &text);

    bool isOpen(const QDateTime &localTime) const;
    // The start of the opening span that `localTime` lies in (itself when closed).
    QDateTime openedAt(const QDateTime &localTime) const;

private:
    struct Span {
        quint8 days = 0x7f; // bit 0 = Monday
        QTime from;
        QTime to;
    };
    const Span *spanAt(const QDateTime &localTime) const;
    QList<Span> m_spans;
};
