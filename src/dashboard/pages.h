#pragma once

#include "dashboard/sessions.h"
#include "dashboard/store.h"
#include "dashboard/table_export.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

// The dashboard's pages as HTML, charts included (SVG). Texts through tr():
// the server installs the browser's language before a page is made.
namespace dashboard
{

// What every page needs besides its data.
struct PageContext {
    QLocale locale;
    std::optional<Session> session; // none on the login page
    QDateTime now;
};

class Pages
{
    Q_DECLARE_TR_FUNCTIONS(Pages)
public:
    static QString login(const PageContext &c, const QString &error, const QString &name);
    static QString sites(const PageContext &c, const QList<SiteSummary> &sites);
    static QString site(const PageContext &c, const QString &site,
                        const QList<CounterSummary> &counters, const SpanCounts &counts);
    static QString counter(const PageContext &c, const CounterSummary &counter,
                           const QList<qint64> &hours, const QList<EventRow> &events,
                           const QList<AlarmRow> &alarms);
    static QString alarms(const PageContext &c, const QList<AlarmRow> &open,
                          const QList<AlarmRow> &recent);
    static QString message(const PageContext &c, const QString &title, const QString &text);

    // The site's table as shown on its page, for the exports too.
    static Table siteTable(const PageContext &c, const QString &site, const SpanCounts &counts);

    static QString spanName(Span span); // "day", "week", "month" (URLs)
    static std::optional<Span> spanFromName(const QString &name);

private:
    static QString layout(const PageContext &c, const QString &title, const QString &body,
                          const QString &current);
};

// "pl" or "en", from an Accept-Language header.
QString preferredLanguage(const QByteArray &acceptLanguage);

} // namespace dashboard
