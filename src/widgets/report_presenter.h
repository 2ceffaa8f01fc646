#pragma once

#include "base/regional_format.h"
#include "report/report.h"
#include "widgets/report_selection.h"
#include "widgets/report_table_model.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

class Clock;

// The report window's logic without a window: which report to make, making
// it again when the span or location changes, following new records, and the
// table of its bins. The window shows what it holds and forwards choices.
class ReportPresenter : public QObject
{
    Q_OBJECT
public:
    ReportPresenter(const Clock &clock, const RegionalFormat &format, QObject *parent = nullptr);

    // Today's span of the chosen kind in `folder`, for `location` (the
    // configured one); the folder's locations read again.
    void open(const QString &folder, const QString &location);
    void setSpan(report::Span span);
    // A range's last day (its first is the date); not after today.
    void setRangeEnd(const QDate &to);
    void setDate(const QDate &date);
    // -1 the previous, +1 the next span; never past the span that holds
    // today, which has no later one yet.
    void step(int spans);
    bool canStepForward() const;
    QDate today() const;
    void goToToday();
    void setLocation(const QString &location);
    // Every location of the folder added up, or the chosen one again.
    void setAllLocations(bool all);
    // How the monitor records: its record period and the word of its event
    // log's start line, by which a record after a stop counts from the start.
    void setRecording(int periodSeconds, const QString &startWord);
    // Makes the report again from the files.
    void refresh();
    // The same, with the folder's locations read again.
    void reopen();

    // Whether records written now are followed (the window is shown).
    void setFollowing(bool following);
    // A record was written at `time`: when the span shown holds its day, the
    // report is made again, at most once per follow interval; a record within
    // the interval is taken in at its end.
    void recordWritten(const QDateTime &time);
    void setFollowIntervalMs(int ms) { m_followIntervalMs = ms; }
    bool followPending() const { return m_followTimer.isActive(); }

    const ReportSelection &selection() const { return m_selection; }
    const report::Report &report() const { return m_report; }
    // The folder's locations, the chosen one always among them.
    QStringList locations() const { return m_locations; }
    ReportTableModel *table() { return &m_table; }
    const RegionalFormat &format() const { return m_format; }
    // How many reports were made; tests follow the remaking with it.
    int reportsMade() const { return m_made; }

signals:
    // A new report was made (also the locations may have changed).
    void reportChanged();

private:
    void readLocations();

    const Clock &m_clock;
    RegionalFormat m_format;
    int m_periodSeconds = 0;
    QStringList m_startWords{QStringLiteral("Start")};
    ReportSelection m_selection;
    report::Report m_report;
    ReportTableModel m_table;
    QStringList m_locations;
    bool m_following = false;
    int m_followIntervalMs = 5000;
    QTimer m_followTimer;
    QElapsedTimer m_sinceMade;
    int m_made = 0;
};
