/*
 * Fills the monitor's texts from the lines a language file has for the main window, one lookup for
 * each member; a text added to the struct but not here would keep its built-in wording whatever
 * the file says.
 */
#include "monitor_texts.h"

MonitorTexts MonitorTexts::from(const language::Texts &texts)
{
    using L = language::Line;
    const language::WindowTexts t = texts.forWindow(language::kMainWindowOrder);
    MonitorTexts m;
    m.stopRecording = t[L::StopRecording];
    m.warning = t[L::Warning];
    m.error = t[L::Error];
    m.noPortSelected = t[L::NoPortSelected];
    m.zeroNotConfirmed = t[L::ZeroNotConfirmed];
    m.counterNotZeroed = t[L::CounterNotZeroed];
    m.portError = t[L::PortError];
    m.portOpen = t[L::PortOpen];
    m.start = t[L::Start];
    m.zero = t[L::Zero];
    m.dayHeader = t[L::DayHeader];
    m.monthHeader = t[L::MonthHeader];
    m.linkRestored = t[L::LinkRestored];
    m.noLink = t[L::NoLink];
    m.photocellBlocked = t[L::PhotocellBlocked];
    m.fileError = t[L::FileError];
    return m;
}
