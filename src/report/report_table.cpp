#include "report_table.h"

#include "base/regional_format.h"

namespace report
{

namespace
{

QString hourText(const QDateTime &t, const RegionalFormat &format)
{
    return format.locale().toString(t.time(), u"HH:mm");
}

} // namespace

QString spanText(const Report &report, const RegionalFormat &format)
{
    switch (report.span) {
    case Span::Day:
        return QStringLiteral("day %1").arg(format.date(report.first));
    case Span::Week:
        return QStringLiteral("week %1 to %2 (Monday to Sunday)")
            .arg(format.date(report.first), format.date(report.last));
    case Span::Month:
        return QStringLiteral("month %1").arg(report.first.toString(QStringLiteral("yyyy-MM")));
    }
    return {};
}

QStringList tableTitles(const Report &report, const RegionalFormat &format)
{
    return {QStringLiteral("Date"), QStringLiteral("Hour"), QStringLiteral("Persons"),
            QStringLiteral("Earlier (from %1)").arg(format.date(report.earlierFirst)),
            QStringLiteral("Notes")};
}

QList<TableRow> tableRows(const Report &report, const RegionalFormat &format)
{
    QList<TableRow> rows;
    for (qsizetype i = 0; i < report.bins.size(); ++i) {
        const Bin &bin = report.bins[i];
        TableRow row;
        row.date = format.date(bin.start.date());
        if (report.span == Span::Day)
            row.time = bin.label;
        row.label = bin.label;
        row.persons = bin.persons;
        row.earlier = i < report.earlier.size() ? report.earlier[i].persons : 0;
        row.hasRecords = bin.rows > 0;
        QStringList notes;
        if (bin.wider) {
            notes.append(QStringLiteral("longer period since %1")
                             .arg(bin.periodStart.date() == bin.start.date()
                                      ? hourText(bin.periodStart, format)
                                      : format.date(bin.periodStart.date()) + u' ' +
                                            hourText(bin.periodStart, format)));
        }
        if (bin.covered)
            notes.append(QStringLiteral("counted in a later longer period"));
        if (bin.incomplete)
            notes.append(QStringLiteral("no connection (incomplete)"));
        if (bin.photocell)
            notes.append(QStringLiteral("photocell obstructed"));
        if (bin.rows == 0 && !bin.covered)
            notes.append(QStringLiteral("no records"));
        row.notes = notes.join(QStringLiteral("; "));
        rows.append(row);
    }
    return rows;
}

QList<Figure> figures(const Report &report, const RegionalFormat &format)
{
    // Digits without grouping: the text goes into spreadsheets too.
    QLocale locale = format.locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QList<Figure> out;
    out.append({QStringLiteral("Location"), report.location, std::nullopt});
    out.append({QStringLiteral("Span"), spanText(report, format), std::nullopt});
    out.append({QStringLiteral("Total"), locale.toString(report.total), double(report.total)});
    out.append({QStringLiteral("Daily average"), locale.toString(report.dailyAverage, 'f', 1),
                report.dailyAverage});
    out.append({QStringLiteral("Days with records"), locale.toString(report.daysWithRecords),
                double(report.daysWithRecords)});
    out.append({QStringLiteral("Earlier span"),
                format.date(report.earlierFirst) +
                    (report.earlierLast != report.earlierFirst
                         ? QStringLiteral(" to ") + format.date(report.earlierLast)
                         : QString()),
                std::nullopt});
    out.append({QStringLiteral("Earlier total"), locale.toString(report.earlierTotal),
                double(report.earlierTotal)});
    if (report.changePercent)
        out.append({QStringLiteral("Change %"), locale.toString(*report.changePercent, 'f', 1),
                    *report.changePercent});
    else
        out.append({QStringLiteral("Change %"), QStringLiteral("none (no earlier persons)"),
                    std::nullopt});
    if (report.busiestHour)
        out.append({QStringLiteral("Busiest hour"),
                    QStringLiteral("%1:00 (%2)")
                        .arg(*report.busiestHour, 2, 10, QChar(u'0'))
                        .arg(locale.toString(report.busiestHourPersons)),
                    std::nullopt});
    if (report.busiestDay.isValid())
        out.append({QStringLiteral("Busiest day"),
                    QStringLiteral("%1 (%2)").arg(format.date(report.busiestDay),
                                                  locale.toString(report.busiestDayPersons)),
                    std::nullopt});
    if (report.hasWider)
        out.append({QStringLiteral("Note"),
                    QStringLiteral("Some periods are longer than a bin: each is counted whole "
                                   "in the bin where it ends."),
                    std::nullopt});
    if (report.hasIncomplete)
        out.append({QStringLiteral("Note"),
                    QStringLiteral("Some periods had no connection to the counter: their "
                                   "bins are incomplete."),
                    std::nullopt});
    if (report.skippedLines > 0)
        out.append({QStringLiteral("Lines skipped"), locale.toString(report.skippedLines),
                    double(report.skippedLines)});
    return out;
}

} // namespace report
