#include "cp1250.h"

#include <cerrno>
#include <iconv.h>

namespace
{

// Opening a descriptor loads and sets up glibc's conversion tables, which
// cost more than the few lines a record converts; so each direction keeps
// one for the thread's life. The program converts on its main thread, where
// the files are written, so one pair is made; a descriptor holds the state of
// a conversion and is not shared between threads (hence thread_local rather
// than a lock), and its state is cleared before each use.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (isValid())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool isValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// One conversion with glibc's iconv; a character it cannot convert is handed
// to `fallback`, which appends its replacement and says how many input bytes
// to skip.
template <typename Fallback>
QByteArray convert(const Converter &converter, const QByteArray &in, Fallback fallback)
{
    if (!converter.isValid())
        return QByteArray();
    iconv_t cd = converter.get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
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
    return out;
}

} // namespace

namespace cp1250
{

QByteArray encode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    static thread_local const Converter toCp1250("WINDOWS-1250", "UTF-8");
    return convert(toCp1250, utf8, [](const char *p, size_t left, QByteArray &out) {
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
    static thread_local const Converter fromCp1250("UTF-8", "WINDOWS-1250");
    const QByteArray utf8 = convert(fromCp1250, bytes, [](const char *p, size_t, QByteArray &out) {
        out.append(QString(QChar(static_cast<unsigned char>(*p))).toUtf8());
        return size_t(1);
    });
    return QString::fromUtf8(utf8);
}

} // namespace cp1250
