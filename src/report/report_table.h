#pragma once

#include "report/report.h"

#include <QList>
#include <QString>

#include <optional>

class RegionalFormat;

// The report as a table and a list of figures: what the CSV, XLSX and HTML
// exports show, each in its own form.
namespace report
{

struct TableRow {
    QString date;       // regional short date
    QString time;       // "HH:mm" of the bin's start for hourly bins, else empty
    QString label;      // the bin's label
    qint64 persons = 0; // persons of the bin
    qint64 earlier = 0; // persons of the aligned earlier bin
    bool hasRecords = false;
    QString notes; // wider, covered, no connection, photocell, no records
};

// The column titles, matching TableRow's fields date, time, persons,
// earlier, notes (the earlier column names the earlier span).
QStringList tableTitles(const Report &report, const RegionalFormat &format);
QList<TableRow> tableRows(const Report &report, const RegionalFormat &format);

struct Figure {
    QString name;
    QString text;                 // the value as shown, numbers in the locale's form
    std::optional<double> number; // the value when it is a number
};
// Location, span, total, daily average, earlier total, change, busiest hour
// and day, and the notes on wider or incomplete bins.
QList<Figure> figures(const Report &report, const RegionalFormat &format);

// The span in words: "day 2024-03-05", "week 2024-03-04 to 2024-03-10 (Monday
// to Sunday)", "month 2024-03".
QString spanText(const Report &report, const RegionalFormat &format);

} // namespace report
