#pragma once

#include "report/report.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// Where the chart puts each bin, as plain values: bin i of the span takes the
// x range [i, i + 1], whatever its length in hours (a day with a clock change
// has 23 or 25 of them). The chart draws these; tests read them.
namespace reportchart
{

struct Bar {
    qreal from = 0; // x of its left edge
    qreal to = 0;   // x of its right edge
    qint64 persons = 0;
    bool incomplete = false;
    // The part of the bin (0 to 1) without a connection to the counter: the
    // top of the bar is drawn grey by that much. A bin marked incomplete
    // without a known length counts as wholly without one.
    qreal noLinkFraction = 0;
    // Counts a period longer than one bin: drawn from where that period began.
    bool wider = false;
    // After the cut of a running span: its time has not come.
    bool later = false;
};

// One bar per bin that has persons of its own (a bin covered by a wider
// period has none), in the order of the bins. A wider bin's bar reaches back
// to its period's start, never before the first bin; `gap` is left free at
// both ends of every bar.
QList<Bar> barsOf(const QList<report::Bin> &bins, qreal gap = 0);

// The label under bin i: the hour ("7"), the weekday and day ("pn 7.12"),
// the day of the month ("7") or the month ("sty"). Unique within the list, as the axis needs.
QStringList axisLabels(report::Span span, const QList<report::Bin> &bins);

} // namespace reportchart
