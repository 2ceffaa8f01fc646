#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What a page shows as a table, as a file: CSV (UTF-8, RFC 4180) or XLSX.
namespace dashboard
{

struct Table {
    QString title;
    QStringList header;
    QList<QList<QVariant>> rows; // text, or whole numbers (qint64) kept as numbers
};

QByteArray tableCsv(const Table &table);
// Empty when the workbook cannot be written.
QByteArray tableXlsx(const Table &table);

} // namespace dashboard
