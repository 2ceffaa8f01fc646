#pragma once

#include <QString>
#include <QStringList>

// The texts the monitor writes into the event log and its files and shows in
// its boxes: built-in Polish, replaced line by line from "lang.dat".
struct MonitorTexts {
    QString stopRecording = QStringLiteral("Przerwać rejestrację?");
    QString warning = QStringLiteral("Ostrzeżenie");
    QString error = QStringLiteral("Błąd");
    QString noPortSelected = QStringLiteral("Port nie jest wybrany");
    QString zeroNotConfirmed = QStringLiteral("Brak potwierdzenia wyzerowania!");
    QString counterNotZeroed = QStringLiteral("Licznik nie został wyzerowany!");
    QString portError = QStringLiteral("Błąd portu");
    QString portOpen = QStringLiteral("Port otwarty");
    QString start = QStringLiteral("Start");
    QString zero = QStringLiteral("Zero");
    QString dayHeader = QStringLiteral("Data, Godzina, Suma, Przyrost, Błędy");
    QString monthHeader = QStringLiteral("Data, Odczyt, Dziś, Miesiąc, Błędy");
    QString linkRestored = QStringLiteral("Połączenie przywrócone");
    QString noLink = QStringLiteral("Brak połączenia!");
    QString photocellBlocked = QStringLiteral("Fotokomórka zasłonięta!");
    QString fileError = QStringLiteral("Błąd pliku");

    // The built-in texts with those of the language file's lines applied.
    static MonitorTexts fromLines(const QStringList &languageLines);
    // The same from "lang.dat" in the current directory, when there is one.
    static MonitorTexts load();
};
