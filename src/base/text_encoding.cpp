/*
 * Tells Windows-1250 from UTF-8 by a trial decoding, and converts either way with the encoding the
 * caller passes.
 */
#include "text_encoding.h"

#include "base/cp1250.h"

#include <QStringDecoder>

#include <algorithm>

namespace textencoding
{

Encoding detect(const QByteArray &bytes)
{
    const bool ascii =
        std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    if (ascii)
        return Encoding::Windows1250;
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs on this assignment, so hasError() means something only after it.
    const QString text = utf8(bytes);
    return utf8.hasError() ? Encoding::Windows1250 : Encoding::Utf8;
}

QString decode(const QByteArray &bytes, Encoding encoding)
{
    if (encoding == Encoding::Windows1250)
        return cp1250::decode(bytes);
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QByteArray encode(const QString &text, Encoding encoding)
{
    return encoding == Encoding::Utf8 ? text.toUtf8() : cp1250::encode(text);
}

} // namespace textencoding
