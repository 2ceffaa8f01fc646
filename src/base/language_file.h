#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <span>

// "lang.dat": Windows-1250 (or UTF-8, when saved so: textencoding::detect)
// text whose line n replaces the built-in text of line n of the table below.
// Read once at start; every window takes its texts from what was read.
namespace language
{

// What each line of the file sets. Lines 0, 10, 11 and 14 feed two windows.
enum class Line : int {
    Settings = 0,          // main window's settings button, settings dialog's caption
    About = 1,             // main window's about button
    ZeroButton = 2,        // settings dialog
    OkButton = 3,          // settings dialog
    CancelButton = 4,      // settings dialog
    PeriodBox = 5,         // settings dialog: the period group's title
    Seconds = 6,           // settings dialog
    Minutes = 7,           // settings dialog
    Hours = 8,             // settings dialog
    CountFont = 9,         // settings dialog: the display font's label
    PortError = 10,        // monitor and settings dialog
    PortOpen = 11,         // monitor and settings dialog
    SelectPort = 12,       // settings dialog
    ZeroQuestion = 13,     // settings dialog
    Warning = 14,          // monitor and settings dialog
    AboutCaption = 15,     // about window's caption
    StopRecording = 16,    // monitor
    Error = 17,            // monitor
    NoPortSelected = 18,   // monitor
    ZeroNotConfirmed = 19, // monitor
    CounterNotZeroed = 20, // monitor
    Start = 21,            // monitor: event log
    Zero = 22,             // monitor: event log
    DayHeader = 23,        // monitor: daily file's header
    MonthHeader = 24,      // monitor: monthly file's header
    Location = 25,         // settings dialog: the location's label
    InsertLocation = 26,   // settings dialog: the check box
    LinkRestored = 27,     // monitor
    NoLink = 28,           // monitor
    PhotocellBlocked = 29, // monitor
    Folder = 30,           // settings dialog: the destination folder's label
    FileError = 31,        // monitor
    // After all the older lines, so an older file keeps "Raport".
    Report = 32, // main window's report button
};
inline constexpr int kLineCount = 33;

struct LineEntry {
    Line line;
    const char *meaning;
    const char16_t *builtIn; // the default Polish text
};

// Every line in order of its number.
const std::array<LineEntry, kLineCount> &lineTable();
QString builtInText(Line line);

// The order in which each window takes its lines. A window stops taking lines
// at the first one the file does not have: that one and all later ones in its
// order keep the built-in text. The dialog's order is not ascending, so a file
// that ends before line 25 leaves its messages 10 to 14 built in.
inline constexpr Line kMainWindowOrder[] = {Line::Settings,
                                            Line::About,
                                            Line::PortError,
                                            Line::PortOpen,
                                            Line::Warning,
                                            Line::StopRecording,
                                            Line::Error,
                                            Line::NoPortSelected,
                                            Line::ZeroNotConfirmed,
                                            Line::CounterNotZeroed,
                                            Line::Start,
                                            Line::Zero,
                                            Line::DayHeader,
                                            Line::MonthHeader,
                                            Line::LinkRestored,
                                            Line::NoLink,
                                            Line::PhotocellBlocked,
                                            Line::FileError,
                                            Line::Report};
inline constexpr Line kSettingsDialogOrder[] = {
    Line::Settings,       Line::ZeroButton, Line::OkButton,  Line::CancelButton, Line::PeriodBox,
    Line::Seconds,        Line::Minutes,    Line::Hours,     Line::CountFont,    Line::Location,
    Line::InsertLocation, Line::Folder,     Line::PortError, Line::PortOpen,     Line::SelectPort,
    Line::ZeroQuestion,   Line::Warning};
inline constexpr Line kAboutWindowOrder[] = {Line::AboutCaption};

// The texts one window takes.
class WindowTexts
{
public:
    QString operator[](Line line) const { return m_texts.at(static_cast<size_t>(line)); }

private:
    friend class Texts;
    std::array<QString, kLineCount> m_texts;
};

// The file's lines as read once, or none.
class Texts
{
public:
    // No file: every text built in.
    Texts() = default;
    explicit Texts(QStringList lines) : m_lines(std::move(lines)) {}

    // "lang.dat" in the current directory; built-in texts when it is missing
    // or cannot be read.
    static Texts load(const QString &path = QStringLiteral("lang.dat"));

    // Whether a language file was read (its texts may still be the built-in ones).
    bool fromFile() const { return m_lines.has_value(); }
    // The texts of a window that takes its lines in `order`; lines outside
    // the order keep the built-in text.
    WindowTexts forWindow(std::span<const Line> order) const;

private:
    std::optional<QStringList> m_lines;
};

// Lines of the text: ended by CR LF, LF or CR (the last needs none); a zero
// byte ends the text. A UTF-8 byte-order mark is dropped.
QStringList splitLines(const QByteArray &bytes);

// The lines of the file; nothing when it is missing or cannot be read.
std::optional<QStringList> readFile(const QString &path = QStringLiteral("lang.dat"));

} // namespace language
