/*
 * Turns the bins of a report into plain chart geometry and draws nothing itself: a list of bars
 * and a list of axis labels. Both use one scale, on which bin i takes the stretch from i to i + 1,
 * so the index alone ties a label to its place. A moment inside a bin is placed by its share of
 * that bin's length, which is how the bar of a longer period finds its left edge. The bins must
 * come in order of time.
 */
#include "chart_layout.h"

#include "report/report_table.h"

#include <QCoreApplication>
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
        // A bin's end is exclusive, so 10:00 belongs to the bin starting then. A time in a gap
        // between two bins falls to the start of the later one.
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
        // With hourly bins from 00:00, the bin 09:00–10:00 and a period from 06:30, xOf gives 6.5:
        // the bar runs from 6.5 to 10, or from 6.62 to 9.88 with a gap of 0.12.
        if (bin.wider && bin.periodStart.isValid() && bin.periodStart < bin.start)
            bar.from = std::min(bar.from, xOf(bins, bin.periodStart));
        bar.from += gap;
        bar.to = qreal(i + 1) - gap;
        bar.persons = bin.persons;
        bar.incomplete = bin.incomplete;
        if (bin.incomplete) {
            const qint64 length = bin.start.secsTo(bin.end);
            // 900 seconds in an hourly bin give 0.25; the cap holds the fraction at 1 when the
            // seconds exceed the bin's own length.
            bar.noLinkFraction = bin.noLinkSeconds > 0 && length > 0
                                     ? std::min<qreal>(1, qreal(bin.noLinkSeconds) / qreal(length))
                                     : 1;
        }
        bar.wider = bin.wider;
        bar.later = bin.later;
        bars.append(bar);
    }
    return bars;
}

QStringList axisLabels(report::Span span, const QList<report::Bin> &bins)
{
    // Monday first, to match dayOfWeek() - 1 below; an invalid date has dayOfWeek() 0 and would
    // index before the array, so each bin needs a valid start.
    static const char *const shortDays[] = {
        QT_TRANSLATE_NOOP("ChartTexts", "pn"), QT_TRANSLATE_NOOP("ChartTexts", "wt"),
        QT_TRANSLATE_NOOP("ChartTexts", "śr"), QT_TRANSLATE_NOOP("ChartTexts", "cz"),
        QT_TRANSLATE_NOOP("ChartTexts", "pt"), QT_TRANSLATE_NOOP("ChartTexts", "sb"),
        QT_TRANSLATE_NOOP("ChartTexts", "nd")};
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
            label =
                QStringLiteral("%1 %2.%3")
                    .arg(QCoreApplication::translate("ChartTexts", shortDays[day.dayOfWeek() - 1]))
                    .arg(day.day())
                    .arg(day.month());
            break;
        case report::Span::Month:
            label = QString::number(day.day());
            break;
        case report::Span::Year:
            label = report::monthName(day.month()).left(3);
            break;
        case report::Span::Range:
            // A range may have hourly or daily bins; two first bins on the same date mean hours.
            label = bins.size() > 1 && bins.at(0).start.date() == bins.at(1).start.date()
                        ? QString::number(bin.start.time().hour())
                        : QStringLiteral("%1.%2").arg(day.day()).arg(day.month());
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

} // namespace reportchart
