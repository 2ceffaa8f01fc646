#pragma once

#include "base/text_encoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The one INI rule of both programs (the monitor's settings file and the
// collector's): sections and keys without regard to letter case; the first
// section of a name counts; a line whose first character other than a blank
// is ";" or "#" is a comment; in a value, a ";" after a blank begins a
// comment to the end of the line (so "Topic=talvik90 ; the prefix" is
// "talvik90", and "mon-fri 08:00-18:00; sat 09:00-13:00" and "host=/a,/b"
// stay whole); the value's blanks at either end go, and one pair of
// enclosing quotes, which keep everything inside ("\"a ; b\"" is "a ; b").
// The bytes are UTF-8 or Windows-1250, as textencoding::detect tells.
namespace ini
{

// One line of a file with the line end it had, so that unchanged lines are
// written back byte for byte.
struct Line {
    QByteArray text;
    QByteArray end;
};
// Lines end at CR LF, CR or LF.
QList<Line> splitLines(const QByteArray &content);

bool isComment(const QString &line);
// The section named by a "[name]" line, or nothing for other lines.
std::optional<QString> sectionName(const QString &line);
// The key of a "key=value" line, or nothing (a comment has none).
std::optional<QString> keyName(const QString &line);
// The value of a "key=value" line by the rule above.
QString valueOf(const QString &line);
// The value as written after "key=", quoted when it would not read back as
// itself otherwise.
QString written(const QString &value);

// A whole file, read once.
class Document
{
public:
    explicit Document(const QByteArray &bytes);

    textencoding::Encoding encoding() const { return m_encoding; }
    std::optional<QString> value(const QString &section, const QString &key) const;
    // The keys of the section in their order and as written, each once.
    QStringList keys(const QString &section) const;

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    QList<Entry> m_entries;
    textencoding::Encoding m_encoding;
};

} // namespace ini
