#include "profile_file.h"

#include "base/ini_text.h"
#include "base/regular_file.h"

#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace profile
{

namespace
{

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
    // Plain character tests rather than a regular expression: this runs at
    // every start, and compiling one maps the expression engine's code.
    // Decimal: [+-]?[0-9]+. Hexadecimal: [+-]?(0x|0X|$) and one to eight digits.
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        i = 1;
    const auto allOf = [&](qsizetype from, auto pass) {
        if (from >= text.size())
            return false;
        for (qsizetype k = from; k < text.size(); ++k) {
            if (!pass(text.at(k).unicode()))
                return false;
        }
        return true;
    };
    const auto decimal = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto hex = [&](char16_t c) {
        return decimal(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    if (allOf(i, decimal)) {
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return qint32(v);
    }
    qsizetype digits = -1;
    if (text.mid(i, 2).compare(u"0x", Qt::CaseInsensitive) == 0)
        digits = i + 2;
    else if (text.mid(i, 1) == u"$")
        digits = i + 1;
    if (digits < 0 || text.size() - digits > 8 || !allOf(digits, hex))
        return std::nullopt;
    // Eight hexadecimal digits fill the 32 bits: $FFFFFFFF reads as -1.
    const quint32 bits = text.mid(digits).toUInt(nullptr, 16);
    return negative ? qint32(0u - bits) : qint32(bits);
}

std::optional<QString> valueIn(const QByteArray &content, const QString &section,
                               const QString &key)
{
    const std::optional<QString> value = ini::Document(content).value(section, key);
    if (!value)
        return std::nullopt;
    // The value ends at its first NUL, as the C string it always was.
    const qsizetype nul = value->indexOf(QChar(0));
    return value->left(nul < 0 ? kMaxValueLength : std::min<qsizetype>(nul, kMaxValueLength));
}

QByteArray withValue(const QByteArray &content, const QString &section, const QString &key,
                     const QString &value)
{
    static const QByteArray crlf("\r\n");
    QList<ini::Line> lines = ini::splitLines(content);
    // A file saved as UTF-8 stays UTF-8; any other stays Windows-1250.
    const textencoding::Encoding encoding = textencoding::detect(content);
    const QByteArray newLine = textencoding::encode(key + u'=' + ini::written(value), encoding);

    qsizetype sectionAt = -1;
    qsizetype lastContent = -1; // last non-blank line of the section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = textencoding::decode(lines[i].text, encoding);
        if (const auto name = ini::sectionName(text)) {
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
        if (!text.trimmed().isEmpty())
            lastContent = i;
        const auto name = ini::keyName(text);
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
        lines.append({textencoding::encode(u'[' + section + u']', encoding), crlf});
        lines.append({newLine, crlf});
    } else if (lastContent >= 0) {
        if (lines[lastContent].end.isEmpty())
            lines[lastContent].end = crlf;
        lines.insert(lastContent + 1, {newLine, crlf});
    }

    QByteArray out;
    for (const ini::Line &line : lines)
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
