/*
 * Sets the monitor's messages and the main window's two button captions. LoadTexts first restores
 * the built-in Polish messages, then lays the lines of the language file over them, each sent by
 * its line number to a message or, through the view, to a button. A missing or short file thus
 * leaves built-in messages, not those of an earlier load.
 */
#include "core/monitor.h"
#include "core/monitor_view.h"
#include "ui/language_file.h"

void Monitor::SetDefaultTexts()
{
    MsgStopRecording = QStringLiteral("Przerwać rejestrację?");
    MsgWarning = QStringLiteral("Ostrzeżenie");
    MsgError = QStringLiteral("Błąd");
    MsgNoPortSelected = QStringLiteral("Port nie jest wybrany");
    MsgZeroNotConfirmed = QStringLiteral("Brak potwierdzenia wyzerowania!");
    MsgCounterNotZeroed = QStringLiteral("Licznik nie został wyzerowany!");
    MsgPortError = QStringLiteral("Błąd portu");
    MsgPortOpen = QStringLiteral("Port otwarty");
    MsgStart = QStringLiteral("Start");
    MsgZero = QStringLiteral("Zero");
    // The column names form one string, so a line from the language file replaces the whole
    // header, commas included.
    MsgDayHeader = QStringLiteral("Data, Godzina, Suma, Przyrost, Błędy");
    MsgMonthHeader = QStringLiteral("Data, Odczyt, Dziś, Miesiąc, Błędy");
    MsgLinkRestored = QStringLiteral("Połączenie przywrócone");
    MsgNoLink = QStringLiteral("Brak połączenia!");
    MsgPhotocellBlocked = QStringLiteral("Fotokomórka zasłonięta!");
    MsgFileError = QStringLiteral("Błąd pliku");
}

void Monitor::LoadTexts()
{
    SetDefaultTexts();
    const std::optional<QStringList> lines = language::readFile();
    if (!lines)
        return;
    // The numbers ascend and the walk stops at the first one the file lacks. A file of 15 lines, 0
    // to 14, sets slots 0, 1, 10, 11 and 14; everything from 16 on keeps its default.
    language::applyLines(*lines, language::kMainWindowOrder, [this](int slot, const QString &t) {
        switch (slot) {
        case 0:
        case 1:
            // The slot doubles as the button number, 0 or 1. Captions have no default here, so
            // without a line the button keeps the one it has.
            m_view.setButtonCaption(slot, t);
            break;
        case 10:
            MsgPortError = t;
            break;
        case 11:
            MsgPortOpen = t;
            break;
        case 14:
            MsgWarning = t;
            break;
        case 16:
            MsgStopRecording = t;
            break;
        case 17:
            MsgError = t;
            break;
        case 18:
            MsgNoPortSelected = t;
            break;
        case 19:
            MsgZeroNotConfirmed = t;
            break;
        case 20:
            MsgCounterNotZeroed = t;
            break;
        case 21:
            MsgStart = t;
            break;
        case 22:
            MsgZero = t;
            break;
        case 23:
            MsgDayHeader = t;
            break;
        case 24:
            MsgMonthHeader = t;
            break;
        case 27:
            MsgLinkRestored = t;
            break;
        case 28:
            MsgNoLink = t;
            break;
        case 29:
            MsgPhotocellBlocked = t;
            break;
        case 31:
            MsgFileError = t;
            break;
        default:
            // A number added to the order without a case of its own ends here, and its line is
            // dropped.
            break;
        }
    });
}
