#include "report_export.h"

#include "base/regional_format.h"
#include "report/report_table.h"

#include <QFile>

#include <xlsxwriter.h>

namespace report
{

namespace
{

// A field as spreadsheets read it: quoted when it holds the separator, a
// quote or a line end; a leading "=", "+", "-" or "@" of a text (the location
// is outside input) made plain text so that it never runs as a formula.
QString csvField(QString text, QChar separator, bool isText)
{
    if (isText && !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()))
        text.prepend(u'\'');
    if (text.contains(separator) || text.contains(u'"') || text.contains(u'\n') ||
        text.contains(u'\r'))
        return u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return text;
}

const char *const kWeekdays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};

} // namespace

QByteArray csv(const Report &report, const RegionalFormat &format)
{
    const QChar separator = format.locale().decimalPoint() == QStringLiteral(",") ? u';' : u',';
    QStringList lines;
    const auto line = [&](const QStringList &texts, const QList<bool> &isText) {
        QStringList fields;
        for (qsizetype i = 0; i < texts.size(); ++i)
            fields.append(csvField(texts[i], separator, isText.value(i, true)));
        lines.append(fields.join(separator));
    };
    line(tableTitles(report, format), {});
    for (const TableRow &row : tableRows(report, format))
        line({row.date, row.time, QString::number(row.persons), QString::number(row.earlier),
              row.notes},
             {true, true, false, false, true});
    lines.append(QString());
    for (const Figure &f : figures(report, format))
        line({f.name, f.text}, {true, !f.number.has_value()});
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

QByteArray html(const Report &report, const RegionalFormat &format, const QByteArray &chartSvg)
{
    const auto e = [](const QString &text) { return text.toHtmlEscaped(); };
    const QString title = QStringLiteral("Visitors: ") +
                          (report.location.isEmpty() ? QString() : report.location + u' ') +
                          spanText(report, format);
    QString out;
    out += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
           e(title) + QStringLiteral("</title>\n");
    out +=
        QStringLiteral("<style>\nbody{font-family:sans-serif;margin:2em;}\n"
                       "table{border-collapse:collapse;margin:1em 0;}\n"
                       "td,th{border:1px solid #bbb;padding:.2em .6em;}\ntd.n{text-align:right;}\n"
                       "tr.none td{color:#888;}\n</style>\n</head>\n<body>\n");
    out += QStringLiteral("<h1>") + e(title) + QStringLiteral("</h1>\n<table class=\"figures\">\n");
    for (const Figure &f : figures(report, format))
        out += QStringLiteral("<tr><th>") + e(f.name) + QStringLiteral("</th><td>") + e(f.text) +
               QStringLiteral("</td></tr>\n");
    out += QStringLiteral("</table>\n");

    // The chart inline: without its XML declaration, which an HTML page
    // must not hold.
    QByteArray svg = chartSvg;
    const qsizetype start = svg.indexOf("<svg");
    if (start > 0)
        svg = svg.mid(start);
    QByteArray page = out.toUtf8();
    if (!svg.isEmpty())
        page += "<div class=\"chart\">\n" + svg + "\n</div>\n";

    out.clear();
    out += QStringLiteral("<table class=\"bins\">\n<tr>");
    for (const QString &t : tableTitles(report, format))
        out += QStringLiteral("<th>") + e(t) + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\n");
    for (const TableRow &row : tableRows(report, format)) {
        out += row.hasRecords ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"none\">");
        out += QStringLiteral("<td>%1</td><td>%2</td><td class=\"n\">%3</td><td class=\"n\">%4</td>"
                              "<td>%5</td></tr>\n")
                   .arg(e(row.date), e(row.time), QString::number(row.persons),
                        QString::number(row.earlier), e(row.notes));
    }
    out += QStringLiteral("</table>\n<h2>Persons by hour and weekday</h2>\n"
                          "<table class=\"weekdays\">\n<tr><th></th>");
    for (int h = 0; h < 24; ++h)
        out += QStringLiteral("<th>%1</th>").arg(h, 2, 10, QChar(u'0'));
    out += QStringLiteral("</tr>\n");
    for (qsizetype d = 0; d < report.hourByWeekday.size(); ++d) {
        out += QStringLiteral("<tr><th>") + QLatin1String(kWeekdays[d]) + QStringLiteral("</th>");
        for (const qint64 n : report.hourByWeekday[d])
            out += QStringLiteral("<td class=\"n\">%1</td>").arg(n);
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return page + out.toUtf8();
}

bool writeXlsx(const Report &report, const RegionalFormat &format, const QString &path,
               QString *error)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    const auto text = [](lxw_worksheet *sheet, int row, int col, const QString &s,
                         lxw_format *f = nullptr) {
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), s.toUtf8().constData(), f);
    };

    lxw_worksheet *bins = workbook_add_worksheet(book, "Report");
    const QStringList titles = tableTitles(report, format);
    for (int c = 0; c < titles.size(); ++c)
        text(bins, 0, c, titles[c], bold);
    int r = 1;
    for (const TableRow &row : tableRows(report, format)) {
        text(bins, r, 0, row.date);
        text(bins, r, 1, row.time);
        worksheet_write_number(bins, lxw_row_t(r), 2, double(row.persons), nullptr);
        worksheet_write_number(bins, lxw_row_t(r), 3, double(row.earlier), nullptr);
        text(bins, r, 4, row.notes);
        ++r;
    }
    ++r;
    for (const Figure &f : figures(report, format)) {
        text(bins, r, 0, f.name, bold);
        if (f.number)
            worksheet_write_number(bins, lxw_row_t(r), 1, *f.number, nullptr);
        else
            text(bins, r, 1, f.text);
        ++r;
    }
    worksheet_set_column(bins, 0, 1, 14, nullptr);
    worksheet_set_column(bins, 2, 3, 12, nullptr);
    worksheet_set_column(bins, 4, 4, 40, nullptr);

    lxw_worksheet *grid = workbook_add_worksheet(book, "Hour x weekday");
    for (int h = 0; h < 24; ++h)
        text(grid, 0, h + 1, QStringLiteral("%1").arg(h, 2, 10, QChar(u'0')), bold);
    for (int d = 0; d < int(report.hourByWeekday.size()); ++d) {
        text(grid, d + 1, 0, QLatin1String(kWeekdays[d]), bold);
        for (int h = 0; h < int(report.hourByWeekday[d].size()); ++h)
            worksheet_write_number(grid, lxw_row_t(d + 1), lxw_col_t(h + 1),
                                   double(report.hourByWeekday[d][h]), nullptr);
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2")
                         .arg(path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

} // namespace report
