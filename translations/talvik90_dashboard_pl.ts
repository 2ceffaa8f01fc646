<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>Pages</name>
    <message>
        <source>Wrong user or password.</source>
        <translation>Błędny użytkownik lub hasło.</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Odmowa</translation>
    </message>
    <message>
        <source>The form is out of date; load the page again.</source>
        <translation>Formularz jest nieaktualny; wczytaj stronę ponownie.</translation>
    </message>
    <message>
        <source>This user may only look.</source>
        <translation>Ten użytkownik może tylko przeglądać.</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nie znaleziono</translation>
    </message>
    <message>
        <source>Not done</source>
        <translation>Nie wykonano</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Baza danych</translation>
    </message>
    <message>
        <source>No counter %1.</source>
        <translation>Brak licznika %1.</translation>
    </message>
    <message>
        <source>Sites</source>
        <translation>Obiekty</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Alarmy</translation>
    </message>
    <message>
        <source>Live updates</source>
        <translation>Aktualizacje na żywo</translation>
    </message>
    <message>
        <source>administrator</source>
        <translation>administrator</translation>
    </message>
    <message>
        <source>read only</source>
        <translation>tylko odczyt</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Wyloguj</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>Zaloguj</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Użytkownik</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Hasło</translation>
    </message>
    <message>
        <source>Today until %1; a week ago: the same weekday up to the same time.</source>
        <translation>Dziś do %1; tydzień temu: ten sam dzień tygodnia do tej samej godziny.</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtr</translation>
    </message>
    <message>
        <source>Site</source>
        <translation>Obiekt</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Dziś</translation>
    </message>
    <message>
        <source>A week ago</source>
        <translation>Tydzień temu</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Zmiana</translation>
    </message>
    <message>
        <source>This hour</source>
        <translation>Ta godzina</translation>
    </message>
    <message>
        <source>Today&apos;s hours</source>
        <translation>Godziny dziś</translation>
    </message>
    <message>
        <source>Counters online</source>
        <translation>Liczniki w sieci</translation>
    </message>
    <message>
        <source>Open alarms</source>
        <translation>Otwarte alarmy</translation>
    </message>
    <message>
        <source>No counter has reported yet.</source>
        <translation>Żaden licznik jeszcze się nie zgłosił.</translation>
    </message>
    <message>
        <source>All sites</source>
        <translation>Wszystkie obiekty</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Godzina</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Dzień</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Suma</translation>
    </message>
    <message>
        <source>Earlier</source>
        <translation>Wcześniej</translation>
    </message>
    <message>
        <source>a week before (%1)</source>
        <translation>tydzień wcześniej (%1)</translation>
    </message>
    <message>
        <source>Week %1 to %2</source>
        <translation>Tydzień od %1 do %2</translation>
    </message>
    <message>
        <source>the week before</source>
        <translation>poprzedni tydzień</translation>
    </message>
    <message>
        <source>the month before</source>
        <translation>poprzedni miesiąc</translation>
    </message>
    <message>
        <source>Persons per hour or day, and the earlier span as a line</source>
        <translation>Osoby na godzinę lub dzień, a wcześniejszy okres jako linia</translation>
    </message>
    <message>
        <source>Busiest hour: %1, %2 persons</source>
        <translation>Najbardziej ruchliwa godzina: %1, osób: %2</translation>
    </message>
    <message>
        <source>Busiest day: %1, %2 persons</source>
        <translation>Najbardziej ruchliwy dzień: %1, osób: %2</translation>
    </message>
    <message>
        <source>No persons in this span.</source>
        <translation>Brak osób w tym okresie.</translation>
    </message>
    <message>
        <source>online</source>
        <translation>w sieci</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>poza siecią</translation>
    </message>
    <message>
        <source>up</source>
        <translation>jest</translation>
    </message>
    <message>
        <source>down</source>
        <translation>brak</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Tydzień</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Miesiąc</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Później</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Pokaż</translation>
    </message>
    <message>
        <source>Counters</source>
        <translation>Liczniki</translation>
    </message>
    <message>
        <source>Counter</source>
        <translation>Licznik</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Lokalizacja</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Łącze</translation>
    </message>
    <message>
        <source>Last record</source>
        <translation>Ostatni zapis</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Tabela</translation>
    </message>
    <message>
        <source>Link to the counter</source>
        <translation>Łącze z licznikiem</translation>
    </message>
    <message>
        <source>Retired</source>
        <translation>Wycofany</translation>
    </message>
    <message>
        <source>Return to service</source>
        <translation>Przywróć do pracy</translation>
    </message>
    <message>
        <source>Retire this counter</source>
        <translation>Wycofaj ten licznik</translation>
    </message>
    <message>
        <source>It leaves the lists and raises no alarm; its records stay.</source>
        <translation>Zniknie z list i nie będzie zgłaszał alarmów; jego zapisy zostaną.</translation>
    </message>
    <message>
        <source>Persons per hour today</source>
        <translation>Osoby na godzinę dziś</translation>
    </message>
    <message>
        <source>open</source>
        <translation>otwarty</translation>
    </message>
    <message>
        <source>None.</source>
        <translation>Brak.</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Zdarzenia</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Czas</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Zdarzenie</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Opis</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Raised</source>
        <translation>Zgłoszony</translation>
    </message>
    <message>
        <source>Cleared</source>
        <translation>Zakończony</translation>
    </message>
    <message>
        <source>Acknowledged</source>
        <translation>Potwierdzony</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Acknowledge</source>
        <translation>Potwierdź</translation>
    </message>
    <message>
        <source>not yet</source>
        <translation>jeszcze nie</translation>
    </message>
    <message>
        <source>Retire counter</source>
        <translation>Wycofaj licznik</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Otwarte</translation>
    </message>
    <message>
        <source>No open alarm.</source>
        <translation>Brak otwartych alarmów.</translation>
    </message>
    <message>
        <source>Cleared in the last 7 days</source>
        <translation>Zakończone w ostatnich 7 dniach</translation>
    </message>
</context>
</TS>
