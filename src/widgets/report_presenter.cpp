/*
 * Holds the report's selection and makes the report again when it changes. The selection's setters
 * return when nothing changes and otherwise call refresh(), which builds the report, hands it to
 * the table model and emits reportChanged(). Written records come in through recordWritten(),
 * which refreshes at once or leaves it to a single-shot timer, and does so only after
 * setFollowing(true).
 */
#include "report_presenter.h"

#include "base/clock.h"
#include "recording/file_names.h"

// The table model keeps a reference to the format, so it gets the member, which is declared before
// it and lives as long.
ReportPresenter::ReportPresenter(const Clock &clock, const RegionalFormat &format, QObject *parent)
    : QObject(parent), m_clock(clock), m_format(format), m_table(m_format)
{
    m_selection.date = m_clock.now().date();
    m_followTimer.setSingleShot(true);
    connect(&m_followTimer, &QTimer::timeout, this, &ReportPresenter::refresh);
}

void ReportPresenter::open(const QString &folder, const QString &location)
{
    m_selection.folder = folder;
    m_selection.location = filenames::trimmedLocation(location);
    m_selection.date = m_clock.now().date();
    // Before refresh(), whose listeners read locations().
    readLocations();
    refresh();
}

void ReportPresenter::setSpan(report::Span span)
{
    if (span == m_selection.span)
        return;
    // A range starts as the span shown before it.
    if (span == report::Span::Range) {
        // first() and last() go by the span still set, so this runs before the new one is stored.
        // From May, on 15 May, the range becomes 1 to 15 May.
        const QDate first = m_selection.first();
        m_selection.to = std::min(m_selection.last(), today());
        m_selection.date = first;
    }
    m_selection.span = span;
    refresh();
}

void ReportPresenter::setRangeEnd(const QDate &to)
{
    const QDate day = std::max(std::min(to, today()), m_selection.date);
    if (!day.isValid() || day == m_selection.to)
        return;
    m_selection.to = day;
    refresh();
}

void ReportPresenter::setDate(const QDate &date)
{
    // No day after today: its span has no records yet.
    const QDate day = std::min(date, today());
    if (!day.isValid() || day == m_selection.date)
        return;
    m_selection.date = day;
    if (m_selection.to < day)
        m_selection.to = day; // a range never ends before it begins
    refresh();
}

void ReportPresenter::step(int spans)
{
    ReportSelection next = m_selection.stepped(spans);
    if (next.first() > today())
        return;
    // A range of 1 to 10 May stepped on 15 May becomes 11 to 20 May and is cut to 15 May; a step
    // back from there moves by the five days left, to 6 to 10 May.
    next.to = std::min(next.to, today());
    const bool moved = next.date != m_selection.date || next.to != m_selection.to;
    m_selection.date = next.date;
    m_selection.to = next.to;
    if (moved)
        refresh();
}

bool ReportPresenter::canStepForward() const
{
    return m_selection.stepped(1).first() <= today();
}

QDate ReportPresenter::today() const
{
    return m_clock.now().date();
}

void ReportPresenter::setRecording(int periodSeconds, const QString &startWord)
{
    m_periodSeconds = periodSeconds;
    m_startWords = QStringList{QStringLiteral("Start")};
    if (!startWord.trimmed().isEmpty() && !m_startWords.contains(startWord.trimmed()))
        m_startWords.append(startWord.trimmed());
}

void ReportPresenter::goToToday()
{
    setDate(m_clock.now().date());
}

void ReportPresenter::reopen()
{
    readLocations();
    refresh();
}

void ReportPresenter::setLocation(const QString &location)
{
    if (location == m_selection.location && !m_selection.allLocations)
        return;
    m_selection.location = location;
    m_selection.allLocations = false;
    refresh();
}

void ReportPresenter::setAllLocations(bool all)
{
    if (all == m_selection.allLocations)
        return;
    m_selection.allLocations = all;
    refresh();
}

void ReportPresenter::refresh()
{
    // This report takes in what a pending one would have.
    m_followTimer.stop();
    report::ReportRequest request = m_selection.request();
    request.now = m_clock.now();
    request.recordPeriodSeconds = m_periodSeconds;
    request.startWords = m_startWords;
    m_report = report::makeReport(request, m_format);
    m_table.setReport(m_report);
    m_sinceMade.start();
    ++m_made;
    // Last, so that listeners find report and table already in step.
    emit reportChanged();
}

void ReportPresenter::setFollowing(bool following)
{
    m_following = following;
    if (!following)
        m_followTimer.stop();
}

void ReportPresenter::recordWritten(const QDateTime &time)
{
    // A row at midnight closes the day before: its persons count there.
    if (!m_following || m_followTimer.isActive() ||
        !(m_selection.includes(time.date()) || m_selection.includes(time.addSecs(-1).date())))
        return;
    // With 5000 ms between reports, one made 2000 ms ago starts the timer for 3000 ms; records
    // until then return early, as the timer's report covers them. Before the first report the full
    // interval is assumed to have passed.
    const qint64 since = m_sinceMade.isValid() ? m_sinceMade.elapsed() : m_followIntervalMs;
    if (since >= m_followIntervalMs)
        refresh();
    else
        m_followTimer.start(int(m_followIntervalMs - since));
}

void ReportPresenter::readLocations()
{
    m_locations = report::locationsIn(m_selection.folder);
    // The configured location, even before it has a file.
    if (!m_locations.contains(m_selection.location)) {
        m_locations.append(m_selection.location);
        m_locations.sort();
    }
}
