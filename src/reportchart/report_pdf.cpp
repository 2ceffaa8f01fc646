/*
 * Lays a report out as an A4 PDF held in memory: title, figures and notes, chart, table of bins
 * and table of hours by weekday. The blocks run in that order and share one Pages object, whose
 * vertical position tells where the next piece goes. Before drawing, a piece asks Pages for its
 * height, which may end the page, and then moves the position down. Table builds its rows on this
 * and repeats its header after a page break. The writer's resolution and page layout must be set
 * before Pages is made, and finish() must come before the painter ends.
 */
#include "report_pdf.h"

#include "base/regional_format.h"
#include "report/report_table.h"
#include "reportchart/report_chart.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace reportchart
{

namespace
{

class PdfTexts
{
    Q_DECLARE_TR_FUNCTIONS(PdfTexts)
};

// Units of the page: the writer at 96 dots an inch, so the sizes below read
// as screen pixels; A4 with 15 mm margins is about 680 x 1010 of them.
constexpr int kResolution = 96;
// Kept free on all four sides of a cell's text: a row is 8 higher than its text, and text wraps 8
// short of the column's width.
constexpr qreal kCellPadding = 4;
const QColor kRule(0xbb, 0xbb, 0xbb);
const QColor kHeader(0xee, 0xf1, 0xf5);
const QColor kMarked(0xf0, 0xf0, 0xf0);

QFont sized(qreal points, bool bold = false, bool italic = false)
{
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// One cell of a table row.
struct Cell {
    // The defaults let a row be written as nested braces, and give Table::row an empty cell for a
    // column that has none.
    Cell(QString t = {}, Qt::Alignment a = Qt::AlignLeft, QColor b = {}, QColor i = Qt::black)
        : text(std::move(t)), align(a), background(b), ink(i)
    {
    }
    QString text;
    Qt::Alignment align;
    QColor background; // none when invalid
    QColor ink;
};

// Draws from the top of the page down and starts a new page when the next
// piece would not fit; every page gets the title and its number at its foot.
class Pages
{
public:
    Pages(QPdfWriter &writer, QPainter &painter, QString footer)
        : m_writer(writer), m_painter(painter), m_footer(std::move(footer)),
          m_area(QPointF(0, 0), QSizeF(writer.pageLayout().paintRectPixels(kResolution).size()))
    {
        // The content ends above a strip of one 8-point line and a gap of 8; footer() draws in
        // that strip, so both must use the same font size and gap.
        m_bottom = m_area.bottom() - QFontMetricsF(sized(8)).height() - 8;
    }

    QPainter &painter() { return m_painter; }
    qreal width() const { return m_area.width(); }
    qreal y() const { return m_y; }
    void down(qreal height) { m_y += height; }
    qreal room() const { return m_bottom - m_y; }
    bool atTop() const { return m_y <= m_area.top(); }

    // A new page unless `height` still fits on this one (or nothing is on it).
    bool ensure(qreal height)
    {
        // At the top of a page the answer is no even if the piece is too high, since a new page
        // would offer no more room and only leave an empty one behind. Such a piece runs past the
        // bottom. True tells the caller that the position has jumped to a new page.
        if (height <= room() || atTop())
            return false;
        newPage();
        return true;
    }
    void newPage()
    {
        // The footer goes on first, because the painter cannot return to a page once the writer
        // has begun the next.
        footer();
        m_writer.newPage();
        ++m_page;
        m_y = m_area.top();
    }
    // newPage() gives a footer only to the page it leaves, so the last page gets its own here.
    void finish() { footer(); }

    // Text wrapped to the width, from the current line down.
    void paragraph(const QString &text, const QFont &font, qreal spaceAfter = 4)
    {
        m_painter.setFont(font);
        // The height is only a generous limit for measuring; boundingRect returns what the wrapped
        // text takes. A paragraph is not split: it moves to the next page as a whole.
        const QRectF box(0, 0, width(), 10000);
        const QRectF needed = m_painter.boundingRect(box, Qt::TextWordWrap, text);
        ensure(needed.height());
        m_painter.setPen(Qt::black);
        m_painter.drawText(QRectF(0, m_y, width(), needed.height()), Qt::TextWordWrap, text);
        m_y += needed.height() + spaceAfter;
    }

private:
    void footer()
    {
        // paragraph() sets its font before ensure(), which may come here; without save and restore
        // its text would go on in the footer's small font.
        m_painter.save();
        m_painter.setFont(sized(8));
        m_painter.setPen(QColor(0x55, 0x55, 0x55));
        const QRectF foot(0, m_bottom + 8, width(), m_area.bottom() - m_bottom - 8);
        m_painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, m_footer);
        m_painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter,
                           PdfTexts::tr("strona %1").arg(m_page));
        m_painter.restore();
    }

    QPdfWriter &m_writer;
    QPainter &m_painter;
    QString m_footer;
    QRectF m_area;
    qreal m_bottom = 0;
    qreal m_y = 0;
    int m_page = 1;
};

// A table of rows of cells in columns of the given widths (parts of the
// page's width); the header row comes again at the top of every page it
// goes on to. A cell's text wraps; the row is as high as its highest cell.
class Table
{
public:
    Table(Pages &pages, QList<qreal> widths, QList<Cell> header, qreal points = 8.5)
        : m_pages(pages), m_header(std::move(header)), m_font(sized(points)),
          m_bold(sized(points, true))
    {
        // The widths are shares, not lengths: 2.6 out of a sum of 9 on a page 680 wide becomes
        // about 196. Their sum must not be zero.
        qreal sum = 0;
        for (const qreal w : widths)
            sum += w;
        for (const qreal w : widths)
            m_widths.append(w / sum * pages.width());
        row(m_header, true);
    }

    void row(const QList<Cell> &cells, bool bold = false, bool italic = false)
    {
        QFont font = bold ? m_bold : m_font;
        font.setItalic(italic);
        QPainter &p = m_pages.painter();
        p.setFont(font);
        qreal height = QFontMetricsF(font).height();
        // Each text is measured at the width it will be drawn in, the column less the padding on
        // both sides, so the wrapped lines match those drawn below.
        for (qsizetype i = 0; i < cells.size() && i < m_widths.size(); ++i) {
            const QRectF box(0, 0, m_widths[i] - 2 * kCellPadding, 10000);
            height =
                std::max(height, p.boundingRect(box, Qt::TextWordWrap, cells[i].text).height());
        }
        height += 2 * kCellPadding;
        // The header is recognised by its address, so row() must get m_header itself and not a
        // copy. Without this test a header that moves to a new page would be drawn twice there.
        // The repeated header finds itself at the top of the page, so the recursion ends after one
        // step.
        if (m_pages.ensure(height) && &cells != &m_header)
            row(m_header, true); // the header again on the new page
        // Set again, because a repeated header has left the bold font in the painter.
        p.setFont(font);
        qreal x = 0;
        // Runs over the columns, not the cells: a short row is filled up with empty bordered
        // cells, and surplus cells are dropped.
        for (qsizetype i = 0; i < m_widths.size(); ++i) {
            const Cell cell = cells.value(i);
            const QRectF r(x, m_pages.y(), m_widths[i], height);
            p.setPen(QPen(kRule, 0.7));
            p.setBrush(cell.background.isValid() ? QBrush(cell.background) : QBrush(Qt::NoBrush));
            p.drawRect(r);
            p.setPen(cell.ink);
            p.drawText(r.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding),
                       int(cell.align | Qt::AlignVCenter) | Qt::TextWordWrap, cell.text);
            x += m_widths[i];
        }
        m_pages.down(height);
    }

private:
    Pages &m_pages;
    QList<Cell> m_header;
    QList<qreal> m_widths;
    QFont m_font;
    QFont m_bold;
};

Cell headerCell(const QString &text, Qt::Alignment align = Qt::AlignLeft)
{
    return {text, align, kHeader, Qt::black};
}

Cell number(qint64 n, const QLocale &locale, QColor ink = Qt::black)
{
    return {locale.toString(n), Qt::AlignRight, QColor(), ink};
}

void figuresBlock(Pages &pages, const report::Report &report, const RegionalFormat &format)
{
    Table table(pages, {2, 3}, {headerCell(PdfTexts::tr("Podsumowanie")), headerCell(QString())},
                9);
    for (const report::Figure &f : report::figures(report, format))
        table.row({{f.name}, {f.text}});
    pages.down(8);
    for (const QString &note : report::reportNotes(report))
        pages.paragraph(note, sized(8.5, false, true), 2);
    pages.down(6);
}

void chartBlock(Pages &pages, const report::Report &report)
{
    // The chart as the window lays it out, scaled to the page's width.
    const QSize size(960, 560);
    // On a page 680 wide the chart is about 397 high.
    const qreal height = pages.width() * size.height() / size.width();
    // Must come before pages.y() is read, or the chart would be placed by the position on the page
    // just left.
    pages.ensure(height);
    draw(report, pages.painter(), QRectF(0, pages.y(), pages.width(), height), size);
    pages.down(height + 10);
}

// Numbers as the figures write them: without grouping.
QLocale numbersOf(const RegionalFormat &format)
{
    // A copy, so the caller's format keeps its own grouping.
    QLocale locale = format.locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

void binsBlock(Pages &pages, const report::Report &report, const RegionalFormat &format)
{
    const QLocale locale = numbersOf(format);
    const QStringList titles = report::tableTitles(report, format);
    // The period in one column: the hours of a day, the date and weekday else.
    const QString first = report.span == report::Span::Day ? titles.value(1) : titles.value(0);
    const QList<report::TableRow> rows = report::tableRows(report, format);
    // Four line heights cover the header and one row of single lines with their padding, so the
    // header does not stand alone at the foot of a page.
    pages.ensure(QFontMetricsF(sized(8.5)).height() * 4);
    Table table(pages, {2.6, 1.2, 1.8, 3.4},
                {headerCell(first), headerCell(titles.value(2), Qt::AlignRight),
                 headerCell(titles.value(3), Qt::AlignRight), headerCell(titles.value(4))});
    qint64 persons = 0, earlier = 0;
    for (const report::TableRow &row : rows) {
        // Grey marks a bin that has no records and is not counted in a later one either; a covered
        // bin stays black, as its persons appear elsewhere.
        const QColor ink =
            row.hasRecords || row.covered ? QColor(Qt::black) : QColor(0x88, 0x88, 0x88);
        Cell period{row.period, Qt::AlignLeft, row.marked ? kMarked : QColor(), ink};
        Cell p = number(row.persons, locale, ink);
        Cell e = number(row.earlier, locale, ink);
        Cell notes{row.notes, Qt::AlignLeft, period.background, ink};
        // number() leaves the background unset, so the marking is carried over to make the whole
        // row one colour.
        p.background = e.background = period.background;
        table.row({period, p, e, notes}, false, row.marked);
        persons += row.persons;
        earlier += row.earlier;
    }
    table.row({headerCell(report::totalsText()),
               {locale.toString(persons), Qt::AlignRight, kHeader},
               {locale.toString(earlier), Qt::AlignRight, kHeader},
               headerCell(QString())},
              true);
    pages.down(12);
}

void hourByWeekdayBlock(Pages &pages, const report::Report &report, const RegionalFormat &format)
{
    const QLocale locale = numbersOf(format);
    const QFont titleFont = sized(11, true);
    // Kept whole on one page: a table of 24 hours and 7 days fits one.
    const qreal rowHeight = QFontMetricsF(sized(8)).height() + 2 * kCellPadding;
    // 26 rows are the header, 24 hours and the totals; the 8 covers the 6 left below the title.
    pages.ensure(QFontMetricsF(titleFont).height() + 8 + 26 * rowHeight);
    pages.paragraph(report::hourByWeekdayTitle(), titleFont, 6);

    qint64 most = 0;
    QList<qint64> dayTotals(7, 0);
    // A pass of its own before any cell is drawn, since every cell's colour depends on the largest
    // value in the whole table.
    for (qsizetype d = 0; d < report.hourByWeekday.size() && d < 7; ++d)
        for (const qint64 n : report.hourByWeekday[d]) {
            most = std::max(most, n);
            dayTotals[d] += n;
        }
    QList<Cell> header{headerCell(report::tableTitles(report, format).value(1))};
    for (int d = 1; d <= 7; ++d)
        header.append(headerCell(report::weekdayShortName(d), Qt::AlignRight));
    header.append(headerCell(report::totalsText(), Qt::AlignRight));
    Table table(pages, {1.3, 1, 1, 1, 1, 1, 1, 1, 1.1}, header, 8);
    for (int h = 0; h < 24; ++h) {
        // Two digits filled with zeros: hour 9 gives "09:00–10:00", and the last row ends at
        // "24:00".
        QList<Cell> cells{{QStringLiteral("%1:00–%2:00")
                               .arg(h, 2, 10, QChar(u'0'))
                               .arg(h + 1, 2, 10, QChar(u'0'))}};
        qint64 hourTotal = 0;
        for (int d = 0; d < 7; ++d) {
            // value() gives 0 for a day or hour the report does not hold, so a short list still
            // fills the table. Index 0 is Monday, one less than the number weekdayShortName takes
            // in the header.
            const qint64 n = report.hourByWeekday.value(d).value(h);
            hourTotal += n;
            const QColor fill = heatColour(n, most);
            // rgb() carries an opaque alpha in its top byte; the mask leaves the 0xRRGGBB that
            // darkHeat expects.
            Cell cell =
                number(n, locale, report::darkHeat(fill.rgb() & 0xffffff) ? Qt::white : Qt::black);
            cell.background = fill;
            cells.append(cell);
        }
        cells.append({locale.toString(hourTotal), Qt::AlignRight, kHeader});
        table.row(cells);
    }
    QList<Cell> totals{headerCell(report::totalsText())};
    qint64 all = 0;
    for (const qint64 n : dayTotals) {
        totals.append({locale.toString(n), Qt::AlignRight, kHeader});
        all += n;
    }
    totals.append({locale.toString(all), Qt::AlignRight, kHeader});
    table.row(totals, true);
}

} // namespace

QColor heatColour(qint64 persons, qint64 most)
{
    // The QRgb constructor ignores the alpha byte, which the 0xRRGGBB value leaves at zero, and
    // makes the colour opaque.
    return QColor(QRgb(report::heatColour(persons, most)));
}

QByteArray pdf(const report::Report &report, const RegionalFormat &format)
{
    // Fonts and the chart need a QApplication; a QCoreApplication alone gives an empty result,
    // which the caller must take as failure.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QString title = report::reportTitle(report, format);
    {
        // The writer lives in a scope of its own, so the document is finished before the buffer is
        // read. The painter is declared after it and is therefore destroyed first, also on the
        // early return.
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("talvik90"));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        Pages pages(writer, painter, title);
        pages.paragraph(title, sized(15, true), 8);
        figuresBlock(pages, report, format);
        chartBlock(pages, report);
        binsBlock(pages, report, format);
        hourByWeekdayBlock(pages, report, format);
        pages.finish();
        painter.end();
    }
    return buffer.data();
}

} // namespace reportchart
