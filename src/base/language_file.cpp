#include "language_file.h"

#include "base/regular_file.h"
#include "base/text_encoding.h"

namespace language
{

QStringList splitLines(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    const QByteArray text = end < 0 ? bytes : bytes.left(end);
    const textencoding::Encoding encoding = textencoding::detect(text);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(textencoding::decode(text.mid(start, i - start), encoding));
        if (c == '\r' && i + 1 < n && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(textencoding::decode(text.mid(start), encoding));
    return lines;
}

std::optional<QStringList> readFile(const QString &path)
{
    // A FIFO, a device or a folder in its place gives the built-in texts.
    const std::optional<QByteArray> bytes = readRegularFile(path, kMaxTextFileBytes);
    if (!bytes)
        return std::nullopt;
    return splitLines(*bytes);
}

} // namespace language
