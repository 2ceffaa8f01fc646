#pragma once

#include "base/language_file.h"

#include <QString>

// The texts the monitor writes into the event log and its files and shows in
// its boxes: the main window's lines of the language file.
struct MonitorTexts {
    using L = language::Line;
    QString stopRecording = language::builtInText(L::StopRecording);
    QString warning = language::builtInText(L::Warning);
    QString error = language::builtInText(L::Error);
    QString noPortSelected = language::builtInText(L::NoPortSelected);
    QString zeroNotConfirmed = language::builtInText(L::ZeroNotConfirmed);
    QString counterNotZeroed = language::builtInText(L::CounterNotZeroed);
    QString portError = language::builtInText(L::PortError);
    QString portOpen = language::builtInText(L::PortOpen);
    QString start = language::builtInText(L::Start);
    QString zero = language::builtInText(L::Zero);
    QString dayHeader = language::builtInText(L::DayHeader);
    QString monthHeader = language::builtInText(L::MonthHeader);
    QString linkRestored = language::builtInText(L::LinkRestored);
    QString noLink = language::builtInText(L::NoLink);
    QString photocellBlocked = language::builtInText(L::PhotocellBlocked);
    QString fileError = language::builtInText(L::FileError);

    // The texts as the main window takes them from the language file.
    static MonitorTexts from(const language::Texts &texts);
    // The same from "lang.dat" in the current directory, when there is one.
    static MonitorTexts load() { return from(language::Texts::load()); }
};
