/*
 * Moves a selection by whole spans, leaving folder and location as they are.
 */
#include "report_selection.h"

ReportSelection ReportSelection::stepped(int steps) const
{
    ReportSelection next = *this;
    switch (span) {
    case report::Span::Day:
        next.date = date.addDays(steps);
        break;
    case report::Span::Week:
        next.date = date.addDays(7 * qint64(steps));
        break;
    case report::Span::Month:
        next.date = date.addMonths(steps);
        break;
    case report::Span::Year:
        next.date = date.addYears(steps);
        break;
    case report::Span::Range: {
        // Both ends count: 10 to 14 May is 5 days, so one step gives 15 to 19 May, with no gap.
        const qint64 length = first().daysTo(last()) + 1;
        next.date = date.addDays(length * steps);
        next.to = last().addDays(length * steps);
        break;
    }
    }
    return next;
}
