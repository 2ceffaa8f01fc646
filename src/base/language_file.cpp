/*
 * Turns a language file into the texts a window shows, with the built-in table behind it.
 * Texts::load reads and splits the file, and forWindow lays its lines over the built-in texts in
 * the order the caller gives. A line's position in the file is its Line value, so splitting must
 * keep empty lines and count every line end once.
 */
#include "language_file.h"

#include "base/regular_file.h"
#include "base/text_encoding.h"

namespace language
{

const std::array<LineEntry, kLineCount> &lineTable()
{
    using L = Line;
    // Rows must stand in the order of the Line values: builtInText takes the row at that index
    // without looking at its line member, while forWindow goes by the member.
    static const std::array<LineEntry, kLineCount> table = {{
        {L::Settings, "settings button; settings dialog caption", u"Ustawienia"},
        {L::About, "about button", u"Info"},
        {L::ZeroButton, "zeroing button", u"Zerowanie"},
        {L::OkButton, "OK button", u"OK"},
        {L::CancelButton, "cancel button", u"Anuluj"},
        {L::PeriodBox, "reading period group", u" Okres odczytu "},
        {L::Seconds, "period in seconds", u"sek"},
        {L::Minutes, "period in minutes", u"min"},
        {L::Hours, "period in hours", u"godz"},
        {L::CountFont, "display font label", u"Czcionka Cyfr Wyświetlacza"},
        {L::PortError, "port error", u"Błąd portu"},
        {L::PortOpen, "port open", u"Port otwarty"},
        {L::SelectPort, "select a port", u"Wybierz port"},
        {L::ZeroQuestion, "zeroing question", u"Wyzerować licznik?"},
        {L::Warning, "warning caption", u"Ostrzeżenie"},
        {L::AboutCaption, "about window caption", u"TALVIK90 Counter - Informacje"},
        {L::StopRecording, "stop recording question", u"Przerwać rejestrację?"},
        {L::Error, "error caption", u"Błąd"},
        {L::NoPortSelected, "no port selected", u"Port nie jest wybrany"},
        {L::ZeroNotConfirmed, "zeroing not confirmed", u"Brak potwierdzenia wyzerowania!"},
        {L::CounterNotZeroed, "counter not zeroed", u"Licznik nie został wyzerowany!"},
        {L::Start, "start line of the event log", u"Start"},
        {L::Zero, "zeroing line of the event log", u"Zero"},
        {L::DayHeader, "daily file header", u"Data, Godzina, Suma, Przyrost, Błędy"},
        {L::MonthHeader, "monthly file header", u"Data, Odczyt, Dziś, Miesiąc, Błędy"},
        {L::Location, "location label", u"Opis Lokalizacji Licznika"},
        {L::InsertLocation, "location in the files check box", u"Umieść w treści pliku"},
        {L::LinkRestored, "link restored", u"Połączenie przywrócone"},
        {L::NoLink, "no link", u"Brak połączenia!"},
        {L::PhotocellBlocked, "photocell blocked", u"Fotokomórka zasłonięta!"},
        {L::Folder, "destination folder label", u"Folder Zapisu Pomiarów"},
        {L::FileError, "file error", u"Błąd pliku"},
        {L::Report, "report button", u"Raport"},
    }};
    return table;
}

QString builtInText(Line line)
{
    return QString::fromUtf16(lineTable().at(static_cast<size_t>(line)).builtIn);
}

Texts Texts::load(const QString &path)
{
    const std::optional<QStringList> lines = readFile(path);
    return lines ? Texts(*lines) : Texts();
}

WindowTexts Texts::forWindow(std::span<const Line> order) const
{
    WindowTexts texts;
    // Every text is set first, since the loop below can stop early and may not be given every
    // line.
    for (const LineEntry &entry : lineTable())
        texts.m_texts.at(static_cast<size_t>(entry.line)) = QString::fromUtf16(entry.builtIn);
    if (!m_lines)
        return texts;
    for (const Line line : order) {
        const int n = static_cast<int>(line);
        // The first line the file lacks ends the whole pass: with 10 lines in the file and the
        // order 3, 12, 5, text 3 comes from the file, while 5 stays built in though the file has
        // it.
        if (n >= m_lines->size())
            break;
        texts.m_texts.at(static_cast<size_t>(n)) = m_lines->at(n);
    }
    return texts;
}

QStringList splitLines(const QByteArray &bytes)
{
    // Cut before the encoding is detected, so bytes after the first NUL have no say in it.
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
    // "A\nB\n" gives two lines: a closing line end adds no empty one.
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
    // An empty file gives an empty list, not nothing; forWindow then stops at its first line and
    // keeps the built-in texts.
    return splitLines(*bytes);
}

} // namespace language
