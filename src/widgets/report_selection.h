#pragma once

#include "report/report.h"

#include <QDate>
#include <QString>

// What the report window shows: a span, a day inside it, and the files of a
// location in a folder. A plain value.
struct ReportSelection {
    report::Span span = report::Span::Day;
    QDate date; // any day of the span
    QString folder;
    QString location;

    QDate first() const { return report::spanFirst(span, date); }
    QDate last() const { return report::spanLast(span, date); }
    bool includes(const QDate &day) const { return day >= first() && day <= last(); }
    // The span `steps` spans later (earlier when negative): the next or the
    // previous day, week, month or year. A month keeps the day where it can
    // (31 March one month back is 28 or 29 February).
    ReportSelection stepped(int steps) const;
    report::ReportRequest request() const { return {folder, location, span, date}; }

    bool operator==(const ReportSelection &) const = default;
};
