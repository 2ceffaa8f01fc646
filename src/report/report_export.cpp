/*
 * Turns one finished Report into CSV bytes, an HTML page or an XLSX workbook. The three writers
 * take titles, rows, figures and notes from the report_table functions, so the same wording and
 * order reach every format; the hour by weekday grid comes straight from the Report. csv and html
 * build their bytes in memory, while writeXlsx creates the file itself and reports failure through
 * its return value and `error`. The helpers at the top handle field quoting, column sums, serial
 * dates and the numeric locale that must be in force while the workbook is written.
 */
#include "report_export.h"

#include "base/regional_format.h"
#include "report/report_table.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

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
    // Numbers pass isText false, so that a value such as -5 keeps its sign and stays a number,
    // while a text "=A1" becomes "'=A1". The empty test comes first because front() needs at least
    // one character.
    if (isText && !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()))
        text.prepend(u'\'');
    // Runs after the apostrophe is added, so that it ends up inside the quotes. With ";" as
    // separator the text a;"b" becomes "a;""b""": inner quotes are doubled, then the whole is
    // wrapped.
    if (text.contains(separator) || text.contains(u'"') || text.contains(u'\n') ||
        text.contains(u'\r'))
        return u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return text;
}

// Gives the free functions below a tr(), with the class name as translation context. Renaming the
// class detaches the existing translations of these texts.
class ExportTexts
{
    Q_DECLARE_TR_FUNCTIONS(ExportTexts)
};

// The totals row of the bins table.
qint64 sumOf(const QList<TableRow> &rows, qint64 TableRow::*field)
{
    // The member pointer picks the column, so one loop serves both persons and earlier. The sum
    // covers the rows shown: earlier bins without a match in the report's bins count in
    // earlierTotal but not here, so the two can differ.
    qint64 sum = 0;
    for (const TableRow &row : rows)
        sum += row.*field;
    return sum;
}

// Numbers written by libxlsxwriter go through printf, which follows the
// process's LC_NUMERIC: under a Polish locale it would write "636,6" into the
// sheet, which no reader takes as a number. The C locale while it writes,
// for this thread only.
class CNumericLocale
{
public:
    // uselocale returns the locale that was active, which is kept for the destructor. If newlocale
    // fails, both members stay null and the thread keeps the locale it had.
    CNumericLocale()
        : m_c(newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr))),
          m_previous(m_c ? uselocale(m_c) : locale_t(nullptr))
    {
    }
    ~CNumericLocale()
    {
        // The old locale goes back before the C locale is freed, since freeing a locale still in
        // use is undefined. This has to happen on the thread that ran the constructor, because
        // uselocale acts per thread.
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    // A copy would free the same locale twice.
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    // Declared before m_previous on purpose: members are initialised in this order, and m_previous
    // is set by switching to m_c.
    locale_t m_c;
    locale_t m_previous;
};

// Days since the spreadsheets' day 0, and the part of a day.
double serialDate(const QDate &date)
{
    // 1 January 1900 gives 2 and 1 January 2024 gives 45292. The value is a whole number, as a
    // time of day would be its fraction.
    return double(QDate(1899, 12, 30).daysTo(date));
}

} // namespace

QByteArray csv(const Report &report, const RegionalFormat &format)
{
    // Where the decimal point is a comma, a comma separator would split 12,5 into two fields,
    // hence the semicolon.
    const QChar separator = format.locale().decimalPoint() == QStringLiteral(",") ? u';' : u',';
    QStringList lines;
    // A missing isText entry counts as text, so the title line can pass an empty list and still
    // have all its fields guarded.
    const auto line = [&](const QStringList &texts, const QList<bool> &isText) {
        QStringList fields;
        for (qsizetype i = 0; i < texts.size(); ++i)
            fields.append(csvField(texts[i], separator, isText.value(i, true)));
        lines.append(fields.join(separator));
    };
    line(tableTitles(report, format), {});
    const QList<TableRow> rows = tableRows(report, format);
    for (const TableRow &row : rows)
        line({format.date(row.date), row.time, QString::number(row.persons),
              QString::number(row.earlier), row.notes},
             {true, true, false, false, true});
    line({ExportTexts::tr("Razem"), QString(), QString::number(sumOf(rows, &TableRow::persons)),
          QString::number(sumOf(rows, &TableRow::earlier)), QString()},
         {true, true, false, false, true});
    // An empty entry becomes the blank line between table and figures once the lines are joined.
    lines.append(QString());
    // The change as a plain number of percent, which a spreadsheet reads.
    QLocale locale = format.locale();
    // Otherwise 1234.5 could come out with a group separator, which stops a spreadsheet from
    // reading it as a number.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    for (const Figure &f : figures(report, format)) {
        // The figure holds a fraction: 0.125 is written as 12.5 and the unit moves into the name.
        // Without a number, when there is no earlier total, the change takes the other branch as
        // plain text.
        if (f.id == FigureId::Change && f.number)
            line({f.name + QStringLiteral(" (%)"), locale.toString(*f.number * 100, 'f', 1)},
                 {true, false});
        else
            line({f.name, f.text}, {true, !f.number.has_value()});
    }
    for (const QString &note : reportNotes(report))
        line({ExportTexts::tr("Uwaga"), note}, {true, true});
    // join puts line ends between the lines, so the last one gets its own here.
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

QByteArray html(const Report &report, const RegionalFormat &format, const QByteArray &chartSvg)
{
    // Names, notes and titles go through this before they enter the page. The chart is markup and
    // is inserted as it stands, so the caller must pass well-formed SVG.
    const auto e = [](const QString &text) { return text.toHtmlEscaped(); };
    const QString title = reportTitle(report, format);
    QString out;
    out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"") +
           e(ExportTexts::tr("pl", "the page's language code")) +
           QStringLiteral("\">\n<head>\n<meta charset=\"utf-8\">\n<title>") + e(title) +
           QStringLiteral("</title>\n");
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
    for (const QString &note : reportNotes(report))
        out += QStringLiteral("<p class=\"note\">") + e(note) + QStringLiteral("</p>\n");

    // The chart inline: without its XML declaration, which an HTML page
    // must not hold.
    QByteArray svg = chartSvg;
    // Anything before the first "<svg" is cut. At 0 there is nothing to cut, and at -1 (no such
    // tag) the bytes are kept whole.
    const qsizetype start = svg.indexOf("<svg");
    if (start > 0)
        svg = svg.mid(start);
    // The first half becomes UTF-8 here so that the chart's bytes can follow unconverted. `out` is
    // then cleared and collects the second half, which is appended at the end.
    QByteArray page = out.toUtf8();
    if (!svg.isEmpty())
        page += "<div class=\"chart\">\n" + svg + "\n</div>\n";

    out.clear();
    out += QStringLiteral("<table class=\"bins\">\n<tr>");
    for (const QString &t : tableTitles(report, format))
        out += QStringLiteral("<th>") + e(t) + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\n");
    const QList<TableRow> rows = tableRows(report, format);
    for (const TableRow &row : rows) {
        out += row.hasRecords ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"none\">");
        // The texts go in through one arg() call, which replaces all places in a single pass: a
        // "%1" inside a note stays as it is.
        out += QStringLiteral("<td>%1</td><td>%2</td><td class=\"n\">%3</td><td class=\"n\">%4</td>"
                              "<td>%5</td></tr>\n")
                   .arg(e(format.date(row.date)), e(row.time), QString::number(row.persons),
                        QString::number(row.earlier), e(row.notes));
    }
    out += QStringLiteral("<tr class=\"total\"><th>%1</th><td></td><td class=\"n\">%2</td>"
                          "<td class=\"n\">%3</td><td></td></tr>\n")
               .arg(e(ExportTexts::tr("Razem")))
               .arg(sumOf(rows, &TableRow::persons))
               .arg(sumOf(rows, &TableRow::earlier));
    out += QStringLiteral("</table>\n<h2>") + e(hourByWeekdayTitle()) +
           QStringLiteral("</h2>\n<table class=\"weekdays\">\n<tr><th></th>");
    for (int h = 0; h < 24; ++h)
        out += QStringLiteral("<th>%1</th>").arg(h, 2, 10, QChar(u'0'));
    out += QStringLiteral("</tr>\n");
    // The largest cell of the whole grid, so that colours compare across days as well as hours. It
    // stays 0 for a grid without persons, which heatColour turns into white.
    qint64 most = 0;
    for (const QList<qint64> &day : report.hourByWeekday)
        for (const qint64 n : day)
            most = std::max(most, n);
    // The grid counts Monday as 0, weekdayName as 1.
    for (qsizetype d = 0; d < report.hourByWeekday.size(); ++d) {
        out += QStringLiteral("<tr><th>") + e(weekdayName(int(d) + 1)) + QStringLiteral("</th>");
        // Coloured by the heat scale, as in the window and the PDF.
        for (const qint64 n : report.hourByWeekday[d]) {
            // The colour is padded to six hex digits, as a shorter one would be another CSS
            // colour. The busiest cell gives #1f4e8c, and darkHeat decides whether its digits turn
            // white.
            const quint32 colour = heatColour(n, most);
            out += QStringLiteral("<td class=\"n\" style=\"background:#%1%2\">%3</td>")
                       .arg(colour, 6, 16, QChar(u'0'))
                       .arg(darkHeat(colour) ? QStringLiteral(";color:#fff") : QString())
                       .arg(n);
        }
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return page + out.toUtf8();
}

bool writeXlsx(const Report &report, const RegionalFormat &format, const QString &path,
               QString *error)
{
    // Has to live until workbook_close has returned, since the sheets are written out there. Its
    // destructor restores the locale on every return path.
    const CNumericLocale cNumbers;
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    // The formats belong to the workbook, which frees them when it is closed. A null pattern
    // leaves the number format at its default.
    const auto numberFormat = [book](const char *pattern, bool boldFace = false) {
        lxw_format *f = workbook_add_format(book);
        if (pattern)
            format_set_num_format(f, pattern);
        if (boldFace)
            format_set_bold(f);
        return f;
    };
    lxw_format *bold = numberFormat(nullptr, true);
    // The short date of the reader's own settings (Excel's built-in 14).
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format_index(dateFormat, 14);
    lxw_format *timeFormat = numberFormat("hh:mm");
    lxw_format *wholeFormat = numberFormat("0");
    lxw_format *boldWhole = numberFormat("0", true);
    lxw_format *averageFormat = numberFormat("0.0");
    // The three parts are for positive, negative and zero values. The cell holds a fraction, so
    // 0.125 shows as +12.5%.
    lxw_format *percentFormat = numberFormat("+0.0%;-0.0%;0.0%");
    const auto text = [](lxw_worksheet *sheet, int row, int col, const QString &s,
                         lxw_format *f = nullptr) {
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), s.toUtf8().constData(), f);
    };
    const auto number = [](lxw_worksheet *sheet, int row, int col, double value, lxw_format *f) {
        worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), value, f);
    };

    lxw_worksheet *bins =
        workbook_add_worksheet(book, ExportTexts::tr("Raport").toUtf8().constData());
    const QStringList titles = tableTitles(report, format);
    for (int c = 0; c < titles.size(); ++c)
        text(bins, 0, c, titles[c], bold);
    // The next free row, carried through the bins, the total, the figures and the notes; row 0
    // holds the titles.
    int r = 1;
    const QList<TableRow> rows = tableRows(report, format);
    for (const TableRow &row : rows) {
        number(bins, r, 0, serialDate(row.date), dateFormat);
        // "14:00" becomes 0.5833, the part of the day that spreadsheets use as a time. "02:00
        // +02:00" also parses from its first five characters, so the size test sends it on as
        // text. Daily and monthly bins have an empty time and leave the cell blank.
        const QTime time = QTime::fromString(row.time.left(5), QStringLiteral("HH:mm"));
        if (time.isValid() && row.time.size() == 5)
            number(bins, r, 1, time.msecsSinceStartOfDay() / 86400000.0, timeFormat);
        else if (!row.time.isEmpty())
            text(bins, r, 1, row.time); // an hour with its UTC offset on a clock change
        number(bins, r, 2, double(row.persons), wholeFormat);
        number(bins, r, 3, double(row.earlier), wholeFormat);
        text(bins, r, 4, row.notes);
        ++r;
    }
    text(bins, r, 0, ExportTexts::tr("Razem"), bold);
    number(bins, r, 2, double(sumOf(rows, &TableRow::persons)), boldWhole);
    number(bins, r, 3, double(sumOf(rows, &TableRow::earlier)), boldWhole);
    // Steps past the total row and leaves one row empty.
    r += 2;
    for (const Figure &f : figures(report, format)) {
        text(bins, r, 0, f.name, bold);
        // A figure without a number, such as a dash for a missing average, is written as its text.
        // The others become real numbers, their format chosen by id.
        if (!f.number)
            text(bins, r, 1, f.text);
        else if (f.id == FigureId::Change)
            number(bins, r, 1, *f.number, percentFormat);
        else if (f.id == FigureId::DailyAverage)
            number(bins, r, 1, *f.number, averageFormat);
        else
            number(bins, r, 1, *f.number, wholeFormat);
        ++r;
    }
    for (const QString &note : reportNotes(report)) {
        text(bins, r, 0, ExportTexts::tr("Uwaga"), bold);
        text(bins, r, 1, note);
        ++r;
    }
    worksheet_set_column(bins, 0, 1, 14, nullptr);
    worksheet_set_column(bins, 2, 3, 14, nullptr);
    worksheet_set_column(bins, 4, 4, 40, nullptr);

    lxw_worksheet *grid =
        workbook_add_worksheet(book, ExportTexts::tr("Godziny i dni").toUtf8().constData());
    // Column 0 and row 0 hold the headings, so hour h sits in column h + 1 and weekday d in row d
    // + 1.
    for (int h = 0; h < 24; ++h)
        text(grid, 0, h + 1, QStringLiteral("%1").arg(h, 2, 10, QChar(u'0')), bold);
    for (int d = 0; d < int(report.hourByWeekday.size()); ++d) {
        text(grid, d + 1, 0, weekdayName(d + 1), bold);
        for (int h = 0; h < int(report.hourByWeekday[d].size()); ++h)
            number(grid, d + 1, h + 1, double(report.hourByWeekday[d][h]), wholeFormat);
    }
    // The heat scale of the window and the PDF, as the reader's own colour scale.
    lxw_conditional_format scale{};
    // heatColour supplies both ends, white for the lowest cell and the deepest tone for the
    // highest, so a change of its tones carries over. The range covers seven days by 24 hours
    // without the headings.
    scale.type = LXW_CONDITIONAL_2_COLOR_SCALE;
    scale.min_color = heatColour(0, 1);
    scale.max_color = heatColour(1, 1);
    worksheet_conditional_format_range(grid, 1, 1, 7, 24, &scale);
    // Cleared first because errno keeps the value of earlier failures, and read right after the
    // call before anything else can change it. workbook_close also frees the book, so neither it
    // nor its sheets and formats may be used afterwards.
    errno = 0;
    const lxw_error result = workbook_close(book);
    const int code = errno;
    if (result != LXW_NO_ERROR) {
        // A file error's own reason ("No space left on device") says more
        // than the library's "Zip generic error".
        const bool fileError =
            result == LXW_ERROR_CREATING_XLSX_FILE || result == LXW_ERROR_CREATING_TMPFILE ||
            result == LXW_ERROR_READING_TMPFILE || result == LXW_ERROR_ZIP_FILE_OPERATION ||
            result == LXW_ERROR_ZIP_FILE_ADD || result == LXW_ERROR_ZIP_CLOSE;
        // The system's reason is used for file errors that left an errno; other failures get the
        // library's own text. `error` may be null.
        if (error)
            *error = QStringLiteral("cannot write: %1")
                         .arg(fileError && code != 0 ? QString::fromLocal8Bit(std::strerror(code))
                                                     : QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

} // namespace report
