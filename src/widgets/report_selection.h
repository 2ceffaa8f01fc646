#pragma once

#include "report/report.h"

#include <QDate>
#include <QString>

#include <algorithm>

// What the report window shows: a span, a day inside it, and the files of a
// location in a folder. A plain value.
struct ReportSelection {
    report::Span span = report::Span::Day;
    QDate date; // any day of the span; a range's first day
    QDate to;   // a range's last day
    QString folder;
    QString location;
    bool allLocations = false; // every location of the folder added up

    QDate first() const { return report::spanFirst(span, date); }
    QDate last() const
    {
        return span == report::Span::Range ? std::max(to, date) : report::spanLast(span, date);
    }
    bool includes(const QDate &day) const { return day >= first() && day <= last(); }
    // The span `steps` spans later (earlier when negative): the next or the
    // previous day, week, month or year. A month keeps the day where it can
    // (31 March one month back is 28 or 29 February); a range moves by its
    // own length.
    ReportSelection stepped(int steps) const;
    report::ReportRequest request() const
    {
        report::ReportRequest r(folder, location, span, date);
        r.to = last();
        r.allLocations = allLocations;
        return r;
    }

    bool operator==(const ReportSelection &) const = default;
};
