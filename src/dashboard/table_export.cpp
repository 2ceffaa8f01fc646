/*
 * Turns a table into file bytes held in memory, as CSV or as an XLSX workbook. The CSV path joins
 * escaped fields straight into a buffer; the workbook path writes a temporary file by name and
 * reads it back. Both keep qint64 cells as numbers and turn other values into text.
 */
#include "dashboard/table_export.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace dashboard
{

namespace
{

QByteArray csvField(const QString &text)
{
    QByteArray f = text.toUtf8();
    // Quoted when needed; a leading =, +, - or @ is quoted and prefixed so a
    // spreadsheet never takes a counter's name for a formula.
    const bool formula = !f.isEmpty() && QByteArray("=+-@").contains(f[0]);
    if (formula)
        f.prepend('\'');
    // The apostrophe goes in before the quotes, so =A1 comes out as "'=A1"; an inner quote is
    // doubled, so a"b becomes "a""b".
    if (formula || f.contains(',') || f.contains('"') || f.contains('\n') || f.contains('\r'))
        f = '"' + f.replace("\"", "\"\"") + '"';
    return f;
}

} // namespace

QByteArray tableCsv(const Table &table)
{
    QByteArray out;
    QByteArrayList line;
    for (const QString &h : table.header)
        line.append(csvField(h));
    out += line.join(',') + "\r\n";
    for (const auto &row : table.rows) {
        line.clear();
        // Numbers skip csvField: a qint64 of -5 stays -5, while the text -5 would become "'-5".
        for (const QVariant &v : row)
            line.append(v.typeId() == QMetaType::LongLong ? QByteArray::number(v.toLongLong())
                                                          : csvField(v.toString()));
        out += line.join(',') + "\r\n";
    }
    return out;
}

QByteArray tableXlsx(const Table &table)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString path = dir.filePath(QStringLiteral("table.xlsx"));
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return {};
    const QByteArray sheetName = table.title.left(31).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    worksheet_write_string(sheet, 0, 0, sheetName.constData(), bold);
    for (int c = 0; c < table.header.size(); ++c)
        worksheet_write_string(sheet, 2, lxw_col_t(c), table.header[c].toUtf8().constData(), bold);
    // The title is in row 0 and the header in row 2, so data starts at row 3.
    for (int r = 0; r < table.rows.size(); ++r) {
        const auto &row = table.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const QVariant &v = row[c];
            if (v.typeId() == QMetaType::LongLong)
                worksheet_write_number(sheet, lxw_row_t(r + 3), lxw_col_t(c),
                                       double(v.toLongLong()), nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r + 3), lxw_col_t(c),
                                       v.toString().toUtf8().constData(), nullptr);
        }
    }
    worksheet_set_column(sheet, 0, 0, 18, nullptr);
    // Closing writes the file and frees the workbook, so it must come before the read; the folder
    // goes with dir on return, once the bytes are in memory.
    if (workbook_close(book) != LXW_NO_ERROR)
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace dashboard
