#include "cp1250.h"

#include <cerrno>
#include <iconv.h>

namespace
{

// One conversion with glibc's iconv; a character it cannot convert is handed
// to `fallback`, which appends its replacement and says how many input bytes
// to skip.
template <typename Fallback>
QByteArray convert(const char *to, const char *from, const QByteArray &in, Fallback fallback)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QByteArray();
    QByteArray out;
    out.reserve(in.size() * 2 + 8);
    char buffer[512];
    char *inPtr = const_cast<char *>(in.constData());
    size_t inLeft = size_t(in.size());
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, int(sizeof buffer - outLeft));
        if (rc != size_t(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: replace the offending input.
        const size_t skip = fallback(inPtr, inLeft, out);
        inPtr += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

} // namespace

namespace cp1250
{

QByteArray encode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return convert("WINDOWS-1250", "UTF-8", utf8, [](const char *p, size_t left, QByteArray &out) {
        // Skip one whole UTF-8 sequence; keep C1 code points as their byte.
        const auto lead = static_cast<unsigned char>(*p);
        size_t len = 1;
        if (lead >= 0xF0)
            len = 4;
        else if (lead >= 0xE0)
            len = 3;
        else if (lead >= 0xC0)
            len = 2;
        len = std::min(len, left);
        const QString ch = QString::fromUtf8(p, qsizetype(len));
        if (ch.size() == 1 && ch.at(0).unicode() >= 0x80 && ch.at(0).unicode() < 0xA0)
            out.append(char(ch.at(0).unicode()));
        else
            out.append('?');
        return len;
    });
}

QString decode(const QByteArray &bytes)
{
    const QByteArray utf8 =
        convert("UTF-8", "WINDOWS-1250", bytes, [](const char *p, size_t, QByteArray &out) {
            out.append(QString(QChar(static_cast<unsigned char>(*p))).toUtf8());
            return size_t(1);
        });
    return QString::fromUtf8(utf8);
}

} // namespace cp1250
