#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class RegionalFormat;

// The rows of the monthly summary file: date, reading, today, month, letters.
namespace monthrows
{

// Splits a row into its fields. Comma-delimited with double quotes; blanks
// and control characters (codes 1 to 32) end an unquoted field like a comma,
// blanks around a comma make no empty field, and a comma that ends the line
// gives a final empty field. A NUL character ends the text.
QStringList split(const QString &line);

// One record's contribution to the month.
struct Record {
    QString date;   // the record's date in the short date format
    qint32 reading; // the total at the record
    qint32 increment;
    QString letters; // the error letters of the record's period
};

// The monthly file's lines with the record applied. The rows from
// `firstRow` on are scanned for today's: the first row of 4 or 5 fields whose
// date reads back as `today` is replaced with its totals grown by the
// increment and its letters merged. Without one, a row is appended whose month
// field continues from the last row of 4 or 5 fields. Every other line is
// kept as it is.
QStringList withRecord(QStringList lines, qsizetype firstRow, const QDate &today,
                       const RegionalFormat &format, const Record &record);

} // namespace monthrows
