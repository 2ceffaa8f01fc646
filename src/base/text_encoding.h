#pragma once

#include <QByteArray>
#include <QString>

// Text files a person may have edited (the settings, the language and about
// files, the collector's settings): Windows-1250 as they always were, or
// UTF-8 as today's editors save them. The bytes tell which.
namespace textencoding
{

enum class Encoding { Windows1250, Utf8 };

// UTF-8 when the bytes are valid UTF-8 and hold a character beyond ASCII (a
// byte-order mark counts); Windows-1250 otherwise. Windows-1250 text with
// Polish letters is never valid UTF-8 in practice: "ł" alone is the byte B3,
// which UTF-8 only allows after a lead byte.
Encoding detect(const QByteArray &bytes);

// A leading byte-order mark is dropped in UTF-8.
QString decode(const QByteArray &bytes, Encoding encoding);
// Characters that Windows-1250 cannot hold become '?'.
QByteArray encode(const QString &text, Encoding encoding);

} // namespace textencoding
