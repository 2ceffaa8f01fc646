/*
 * Cuts INI bytes into lines, reads each line as a section header or a key with its value, and
 * gathers the entries that count into a Document searched in memory. The line functions see one
 * decoded line and nothing of its neighbours; the Document constructor carries the current section
 * from line to line. The encoding is detected once over all the bytes, before any line is decoded.
 * Quotes and comments matter to both reading and writing, so valueOf and written must change
 * together.
 */
#include "ini_text.h"

#include <QSet>

namespace ini
{

namespace
{

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmedBlanks(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s.at(b)))
        ++b;
    while (e > b && isBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a comment begins in a value: a ";" after a blank; -1 for none.
qsizetype commentAt(const QString &value, qsizetype from = 0)
{
    // Starts at index 1 at the earliest, because the character before is looked at: a ";" at index
    // 0 is never found here.
    for (qsizetype i = std::max<qsizetype>(from, 1); i < value.size(); ++i)
        if (value.at(i) == u';' && isBlank(value.at(i - 1)))
            return i;
    return -1;
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

} // namespace

QList<Line> splitLines(const QByteArray &content)
{
    QList<Line> lines;
    qsizetype start = 0;
    const qsizetype n = content.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = content.at(i);
        if (c != '\r' && c != '\n')
            continue;
        // CR LF is one end of two bytes, so "a\r\n\r\nb" gives "a", an empty line and "b".
        const qsizetype endLen = (c == '\r' && i + 1 < n && content.at(i + 1) == '\n') ? 2 : 1;
        lines.append({content.mid(start, i - start), content.mid(i, endLen)});
        i += endLen - 1;
        start = i + 1;
    }
    if (start < n)
        lines.append({content.mid(start), QByteArray()});
    return lines;
}

bool isComment(const QString &line)
{
    const QString t = trimmedBlanks(line);
    return t.startsWith(u';') || t.startsWith(u'#');
}

std::optional<QString> sectionName(const QString &line)
{
    const QString t = trimmedBlanks(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    // In "[Mqtt]" close is 5, and mid(1, 4) gives "Mqtt"; without a "]" the length -1 takes the
    // rest of the line.
    return trimmedBlanks(t.mid(1, close < 0 ? -1 : close - 1));
}

std::optional<QString> keyName(const QString &line)
{
    if (isComment(line))
        return std::nullopt;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return trimmedBlanks(line.left(eq));
}

QString valueOf(const QString &line)
{
    const QString raw = trimmedBlanks(line.mid(line.indexOf(u'=') + 1));
    if (raw.size() >= 2 && isQuote(raw.front())) {
        // Quoted: everything up to the last same quote that only blanks or
        // a comment follow.
        for (qsizetype close = raw.size() - 1; close > 0; --close) {
            if (raw.at(close) != raw.front())
                continue;
            const QString rest = trimmedBlanks(raw.mid(close + 1));
            if (rest.isEmpty() || rest.startsWith(u';'))
                return raw.mid(1, close - 1);
        }
    }
    // Counted on the text after "=" as written: "Key=  ; note" is empty.
    const QString after = line.mid(line.indexOf(u'=') + 1);
    const qsizetype comment = commentAt(after);
    return comment < 0 ? raw : trimmedBlanks(after.left(comment));
}

QString written(const QString &value)
{
    const bool plain =
        value == trimmedBlanks(value) && commentAt(value) < 0 &&
        !(value.size() >= 2 && isQuote(value.front()) && value.back() == value.front()) &&
        !value.startsWith(u';') && !value.startsWith(u'#');
    if (plain)
        return value;
    // A value holding both quotes keeps the one its end does not repeat.
    const QChar quote = value.endsWith(u'"') ? u'\'' : u'"';
    // Quotes inside are not escaped: valueOf looks for the closing quote from the end and so meets
    // this added one first.
    return quote + value + quote;
}

Document::Document(const QByteArray &bytes) : m_encoding(textencoding::detect(bytes))
{
    QSet<QString> seen; // sections met, lower case
    QString section;
    // Stays false until the first header, so keys above it are dropped.
    bool counts = false;
    for (const Line &line : splitLines(bytes)) {
        const QString text = textencoding::decode(line.text, m_encoding);
        if (const auto name = sectionName(text)) {
            section = *name;
            // Tested before the insert below, or every section would look like a repeat; while it
            // is false, the keys of a repeated section are dropped.
            counts = !seen.contains(name->toLower());
            seen.insert(name->toLower());
            continue;
        }
        const auto key = keyName(text);
        if (!counts || !key)
            continue;
        m_entries.append({section, *key, valueOf(text)});
    }
}

std::optional<QString> Document::value(const QString &section, const QString &key) const
{
    // Entries stay in file order, so the first of two equal keys wins, and keys() lists that one's
    // spelling.
    for (const Entry &e : m_entries)
        if (sameName(e.section, section) && sameName(e.key, key))
            return e.value;
    return std::nullopt;
}

QStringList Document::keys(const QString &section) const
{
    QStringList out;
    QSet<QString> seen;
    for (const Entry &e : m_entries) {
        if (!sameName(e.section, section) || seen.contains(e.key.toLower()))
            continue;
        seen.insert(e.key.toLower());
        out.append(e.key);
    }
    return out;
}

} // namespace ini
