#pragma once

// Daily files written by hand for the report tests: exactly the bytes the
// monitor writes (Windows-1250, CR LF, location line, header, rows).

#include "base/cp1250.h"
#include "recording/file_names.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QStringList>

namespace dayfiles
{

inline const QString kPolishHeader = QStringLiteral("Data, Godzina, Suma, Przyrost, Błędy");

// The bytes of lines ended by CR LF.
inline QByteArray bytesOf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += cp1250::encode(line) + "\r\n";
    return out;
}

// Rows "HH:mm:ss,increment[,letters]" of `date` (written in `dateFormat`),
// the totals running on from `total`.
inline QStringList rowsOf(const QDate &date, const QStringList &rows, qint32 total = 0,
                          const QString &dateFormat = QStringLiteral("yyyy-MM-dd"))
{
    QStringList out;
    for (const QString &row : rows) {
        const QStringList parts = row.split(u',');
        total += parts.at(1).toInt();
        out.append(date.toString(dateFormat) + u',' + parts.at(0) + u',' + QString::number(total) +
                   u',' + parts.at(1) + u',' + parts.value(2));
    }
    return out;
}

// Writes the daily file of `location` and `date` into `folder`.
inline bool write(const QString &folder, const QString &location, const QDate &date,
                  const QStringList &rows, const QString &header = kPolishHeader,
                  const QString &dateFormat = QStringLiteral("yyyy-MM-dd"))
{
    QStringList lines;
    if (!filenames::trimmedLocation(location).isEmpty())
        lines.append(filenames::trimmedLocation(location));
    lines.append(header);
    lines += rowsOf(date, rows, 0, dateFormat);
    QFile file(filenames::make(folder, location, date).day);
    return file.open(QIODevice::WriteOnly) && file.write(bytesOf(lines)) > 0;
}

} // namespace dayfiles
