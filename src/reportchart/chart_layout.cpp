#include "chart_layout.h"

#include "base/regional_format.h"

#include <QSet>

namespace reportchart
{

namespace
{

// The x at which `t` lies: the index of its bin plus the part of that bin
// before it. Before the first bin: 0.
qreal xOf(const QList<report::Bin> &bins, const QDateTime &t)
{
    for (qsizetype i = 0; i < bins.size(); ++i) {
        const report::Bin &bin = bins.at(i);
        if (t >= bin.end)
            continue;
        if (t <= bin.start)
            return qreal(i);
        const qint64 length = bin.start.secsTo(bin.end);
        return qreal(i) + (length > 0 ? qreal(bin.start.secsTo(t)) / qreal(length) : 0);
    }
    return qreal(bins.size());
}

} // namespace

QList<Bar> barsOf(const QList<report::Bin> &bins, qreal gap)
{
    QList<Bar> bars;
    for (qsizetype i = 0; i < bins.size(); ++i) {
        const report::Bin &bin = bins.at(i);
        if (bin.covered)
            continue;
        Bar bar;
        bar.from = qreal(i);
        if (bin.wider && bin.periodStart.isValid() && bin.periodStart < bin.start)
            bar.from = std::min(bar.from, xOf(bins, bin.periodStart));
        bar.from += gap;
        bar.to = qreal(i + 1) - gap;
        bar.persons = bin.persons;
        bar.incomplete = bin.incomplete;
        bar.wider = bin.wider;
        bars.append(bar);
    }
    return bars;
}

QString weekdayName(int dayOfWeek)
{
    static const char *const names[] = {"poniedziałek", "wtorek", "środa",    "czwartek",
                                        "piątek",       "sobota", "niedziela"};
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf8(names[dayOfWeek - 1]) : QString();
}

QString monthName(int month)
{
    static const char *const names[] = {"styczeń",  "luty",        "marzec",   "kwiecień",
                                        "maj",      "czerwiec",    "lipiec",   "sierpień",
                                        "wrzesień", "październik", "listopad", "grudzień"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

QStringList axisLabels(report::Span span, const QList<report::Bin> &bins)
{
    static const char *const shortDays[] = {"pn", "wt", "śr", "cz", "pt", "sb", "nd"};
    QStringList labels;
    QSet<QString> seen;
    for (const report::Bin &bin : bins) {
        const QDate day = bin.start.date();
        QString label;
        switch (span) {
        case report::Span::Day:
            label = QString::number(bin.start.time().hour());
            break;
        case report::Span::Week:
            label = QStringLiteral("%1 %2.%3")
                        .arg(QString::fromUtf8(shortDays[day.dayOfWeek() - 1]))
                        .arg(day.day())
                        .arg(day.month());
            break;
        case report::Span::Month:
            label = QString::number(day.day());
            break;
        }
        // The hour a clock change repeats: the axis keeps one category per
        // label, so the second pass gets an invisible mark.
        while (seen.contains(label))
            label += QChar(0x200B);
        seen.insert(label);
        labels.append(label);
    }
    return labels;
}

QString spanText(report::Span span, const QDate &first, const QDate &last,
                 const RegionalFormat &format)
{
    switch (span) {
    case report::Span::Day:
        return QStringLiteral("%1 (%2)").arg(format.date(first), weekdayName(first.dayOfWeek()));
    case report::Span::Week:
        return QStringLiteral("%1 – %2").arg(format.date(first), format.date(last));
    case report::Span::Month:
        return QStringLiteral("%1 %2").arg(monthName(first.month())).arg(first.year());
    }
    return {};
}

} // namespace reportchart
