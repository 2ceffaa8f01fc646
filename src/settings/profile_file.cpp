#include "profile_file.h"

#include "base/cp1250.h"
#include "base/regular_file.h"

#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace profile
{

namespace
{

// One line of the file with the line end it had, so that unchanged lines are
// written back byte for byte.
struct Line {
    QByteArray text;
    QByteArray end;
};

QList<Line> splitLines(const QByteArray &content)
{
    QList<Line> lines;
    qsizetype start = 0;
    const qsizetype n = content.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = content.at(i);
        if (c != '\r' && c != '\n')
            continue;
        qsizetype endLen = (c == '\r' && i + 1 < n && content.at(i + 1) == '\n') ? 2 : 1;
        lines.append({content.mid(start, i - start), content.mid(i, endLen)});
        i += endLen - 1;
        start = i + 1;
    }
    if (start < n)
        lines.append({content.mid(start), QByteArray()});
    return lines;
}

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

// The section named by a "[name]" line, or nothing for other lines.
std::optional<QString> sectionName(const QString &line)
{
    const QString t = trimmedBlanks(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    return trimmedBlanks(t.mid(1, close < 0 ? -1 : close - 1));
}

// The key of a "key=value" line, or nothing.
std::optional<QString> keyName(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return trimmedBlanks(line.left(eq));
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file's bytes; anything but a readable regular file within the size
// cap reads as a missing file, and `ok` is true only when it is one or
// really missing.
QByteArray readAll(const QString &path, bool *ok = nullptr)
{
    bool missing = false;
    const std::optional<QByteArray> bytes = readRegularFile(path, kMaxTextFileBytes, &missing);
    if (ok)
        *ok = bytes || missing;
    return bytes.value_or(QByteArray());
}

} // namespace

WriteError::WriteError(const QString &path)
    : std::runtime_error(QStringLiteral("Unable to write to %1").arg(path).toStdString())
{
}

std::optional<qint32> parseInteger(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression hex(QStringLiteral("^([+-]?)(0[xX]|\\$)([0-9a-fA-F]{1,8})$"));
    if (decimal.match(text).hasMatch()) {
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return qint32(v);
    }
    const QRegularExpressionMatch m = hex.match(text);
    if (m.hasMatch()) {
        // Eight hexadecimal digits fill the 32 bits: $FFFFFFFF reads as -1.
        const quint32 bits = m.captured(3).toUInt(nullptr, 16);
        const qint32 v = qint32(bits);
        return m.captured(1) == u"-" ? qint32(0u - bits) : v;
    }
    return std::nullopt;
}

std::optional<QString> valueIn(const QByteArray &content, const QString &section,
                               const QString &key)
{
    bool inSection = false;
    for (const Line &line : splitLines(content)) {
        const QString text = cp1250::decode(line.text);
        if (const auto name = sectionName(text)) {
            if (inSection)
                return std::nullopt; // only the first section of that name counts
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        const auto name = keyName(text);
        if (!name || !sameName(*name, key))
            continue;
        QString value = trimmedBlanks(text.mid(text.indexOf(u'=') + 1));
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // The value ends at its first NUL, as the C string it always was.
        const qsizetype nul = value.indexOf(QChar(0));
        return value.left(nul < 0 ? kMaxValueLength : std::min<qsizetype>(nul, kMaxValueLength));
    }
    return std::nullopt;
}

QByteArray withValue(const QByteArray &content, const QString &section, const QString &key,
                     const QString &value)
{
    static const QByteArray crlf("\r\n");
    QList<Line> lines = splitLines(content);
    const QByteArray newLine = cp1250::encode(key + u'=' + value);

    qsizetype sectionAt = -1;
    qsizetype lastContent = -1; // last non-blank line of the section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = cp1250::decode(lines[i].text);
        if (const auto name = sectionName(text)) {
            if (sectionAt >= 0)
                break;
            if (sameName(*name, section)) {
                sectionAt = i;
                lastContent = i;
            }
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (!trimmedBlanks(text).isEmpty())
            lastContent = i;
        const auto name = keyName(text);
        if (name && sameName(*name, key)) {
            lines[i].text = newLine;
            if (lines[i].end.isEmpty())
                lines[i].end = crlf;
            lastContent = -2; // replaced
            break;
        }
    }

    if (sectionAt < 0) {
        if (!lines.isEmpty() && lines.last().end.isEmpty())
            lines.last().end = crlf;
        lines.append({cp1250::encode(u'[' + section + u']'), crlf});
        lines.append({newLine, crlf});
    } else if (lastContent >= 0) {
        if (lines[lastContent].end.isEmpty())
            lines[lastContent].end = crlf;
        lines.insert(lastContent + 1, {newLine, crlf});
    }

    QByteArray out;
    for (const Line &line : lines)
        out += line.text + line.end;
    return out;
}

QString readString(const QString &path, const QString &section, const QString &key,
                   const QString &fallback)
{
    return valueIn(readAll(path), section, key).value_or(fallback);
}

qint32 readInteger(const QString &path, const QString &section, const QString &key, qint32 fallback)
{
    const auto text = valueIn(readAll(path), section, key);
    if (!text)
        return fallback;
    return parseInteger(*text).value_or(fallback);
}

bool readBool(const QString &path, const QString &section, const QString &key, bool fallback)
{
    return readInteger(path, section, key, fallback ? 1 : 0) != 0;
}

void writeString(const QString &path, const QString &section, const QString &key,
                 const QString &value)
{
    bool readOk = false;
    const QByteArray content = readAll(path, &readOk);
    const QFileInfo info(path);
    if (!readOk || (info.exists() && !info.isWritable()))
        throw WriteError(path);
    // Replaced whole through a temporary file, so that a crash never leaves
    // half a settings file.
    QSaveFile file(path);
    const QByteArray bytes = withValue(content, section, key, value);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw WriteError(path);
}

void writeInteger(const QString &path, const QString &section, const QString &key, qint32 value)
{
    writeString(path, section, key, QString::number(value));
}

void writeBool(const QString &path, const QString &section, const QString &key, bool value)
{
    writeString(path, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace profile
