#include "location_chars.h"

namespace locationchars
{

namespace
{
// The Polish letters: Windows-1250 bytes 0x8C 0x8F 0x9C 0x9F, 0xA3 0xA5 0xAF,
// 0xB3 0xB9 0xBF, 0xC6 0xCA 0xD1 0xD3, 0xE6 0xEA 0xF1 0xF3.
const QString kPolishLetters = QStringLiteral("ŚŹśźŁĄŻłążĆĘŃÓćęńó");
} // namespace

bool isAllowed(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    if (u == u' ' || u == u'(' || u == u')' || u == u'-' || u == u'_')
        return true;
    return kPolishLetters.contains(c);
}

QString filtered(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (isAllowed(c))
            result.append(c);
    }
    return result;
}

bool passesKeyFilter(QChar typed)
{
    return typed.unicode() == 8 || isAllowed(typed);
}

} // namespace locationchars
