#pragma once

#include "report/report.h"

#include <QList>
#include <QString>

#include <optional>

class RegionalFormat;

// The report's words and figures, written once for the window, the chart
// and every export, in the program's language.
namespace report
{

// The names of the days and months, Monday = 1 and January = 1.
QString weekdayName(int dayOfWeek);
QString monthName(int month);
// The short names of the days for narrow columns: "pon.", "wt.", ...
QString weekdayShortName(int dayOfWeek);

// "14.12.2026 (poniedziałek)", "07.12.2026 – 13.12.2026", "grudzień 2026",
// the dates in the regional short format.
QString spanText(Span span, const QDate &first, const QDate &last, const RegionalFormat &format);

// Where a running span is cut: "do 14:00" for a day, "do 16.12.2026 14:00"
// for a longer span; empty when `until` is invalid.
QString cutText(Span span, const QDateTime &until, const RegionalFormat &format);
// "bez połączenia 15 min", "bez połączenia 1 h", "bez połączenia 1 h 30 min".
QString noLinkText(qint64 seconds);

// A bin's period as the table shows it: "09:00–10:00", or the date and
// weekday.
QString periodText(const Report &report, const Bin &bin, const RegionalFormat &format);
// What is particular about a bin: a longer period (and since when), counted
// in a later period, no connection, photocell, no records.
QString binNotes(const Bin &bin, const RegionalFormat &format);
// The notes on the whole report: no records, incomplete, photocell, longer
// periods, unreadable files, skipped lines.
QStringList reportNotes(const Report &report);

struct TableRow {
    QDate date;
    QString time;       // "HH:mm" of the bin's start for hourly bins, else empty
    QString period;     // the bin's period as the table shows it
    qint64 persons = 0; // persons of the bin
    qint64 earlier = 0; // persons of the aligned earlier bin
    bool hasRecords = false;
    bool covered = false; // no persons of its own: counted in a later bin
    bool marked = false;  // incomplete data or photocell
    bool later = false;   // after the cut of a running span: no zero traffic
    QString notes;
};

// The column titles, matching TableRow's fields date, time, persons,
// earlier, notes.
QStringList tableTitles(const Report &report, const RegionalFormat &format);
QList<TableRow> tableRows(const Report &report, const RegionalFormat &format);

enum class FigureId {
    Location,
    Span,
    Total,
    DailyAverage,
    DaysWithRecords,
    Today,
    EarlierSpan,
    EarlierTotal,
    Change,
    LocationTotal, // one for each location when all are added up
    BusiestHour,
    BusiestDay,
};

struct Figure {
    FigureId id;
    QString name;
    QString text;                 // the value as shown, numbers in the locale's form
    std::optional<double> number; // the value when it is a number (a change as a fraction)
};
// Location, span, total, daily average, days with records, today so far
// (when the span holds today), earlier span and total, change, busiest hour
// and day. A running span and its earlier one carry their cut ("do 14:00").
QList<Figure> figures(const Report &report, const RegionalFormat &format);
// One of them; an empty text when the report has none.
Figure figure(const QList<Figure> &figures, FigureId id);

// Sheet and section titles shared by the exports.
QString reportTitle(const Report &report, const RegionalFormat &format);
QString hourByWeekdayTitle();
// The heat scale of the hour x weekday tables, as 0xRRGGBB: white for no
// persons, then from a light step for the fewest to dark blue for `most`.
quint32 heatColour(qint64 persons, qint64 most);
// Whether text on that colour is better white than black.
bool darkHeat(quint32 colour);

// The title of a totals row or column ("Razem").
QString totalsText();

} // namespace report
