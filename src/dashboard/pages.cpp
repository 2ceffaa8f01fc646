/*
 * Builds the dashboard's HTML as strings from data handed in by the caller; the store is not asked
 * here. A page function escapes plain text as it puts it into the markup, fills the pieces in with
 * QString::arg() and passes the body to layout(), which adds the head and, with a session, the
 * navigation. Cells, charts and forms are already HTML and go in as they are, so it has to be
 * clear for a string whether it is text or HTML. siteTable() returns values instead, which site()
 * turns into cells. The session's role decides which forms appear.
 */
#include "dashboard/pages.h"

#include "dashboard/charts.h"

#include <QUrlQuery>

namespace dashboard
{

namespace
{

// Turns <, >, & and the double quote into entities, but not the single quote: a value in an
// attribute needs double quotes around it, as the markup here has.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// For a value in a query string: "A&B 1" becomes "A%26B%201", so the & cannot start another
// parameter. The result holds no character that HTML treats specially and needs no esc()
// afterwards.
QString urlPart(const QString &text)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(text));
}

// Goes into the logout, retire and acknowledge forms, since a change is taken only with the
// session's token. A new form that posts a change needs it too. Without a session it is empty.
QString csrfField(const PageContext &c)
{
    return c.session ? QStringLiteral("<input type=\"hidden\" name=\"csrf\" value=\"%1\">")
                           .arg(QString::fromLatin1(c.session->csrf))
                     : QString();
}

// Decides only which forms are drawn. A POST can be sent without the form, so the role has to be
// checked again where the request is handled.
bool isAdmin(const PageContext &c)
{
    return c.session && c.session->role == Role::Admin;
}

QString num(const PageContext &c, qint64 v)
{
    return c.locale.toString(v);
}

// A time of today shows as 14:05:09, one of another day with its date and without seconds, and an
// invalid one, where nothing has happened yet, as a dash.
QString when(const PageContext &c, const QDateTime &t)
{
    if (!t.isValid())
        return QStringLiteral("–");
    // Converted before the dates are compared: 23:30 UTC is already tomorrow at UTC+2. For the
    // same reason c.now has to be in local time.
    const QDateTime local = t.toLocalTime();
    return local.date() == c.now.date()
               ? local.toString(QStringLiteral("HH:mm:ss"))
               : c.locale.toString(local, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// A cell with the value a script sorts by.
QString cell(const QString &shown, const QString &sortKey, const QString &cls = QString())
{
    // The sort key is escaped here, but shown goes in as HTML so that a cell can hold a link or a
    // chart; the caller escapes any text in it.
    return QStringLiteral("<td data-sort=\"%1\"%2>%3</td>")
        .arg(esc(sortKey), cls.isEmpty() ? QString() : QStringLiteral(" class=\"%1\"").arg(cls),
             shown);
}

// Shown with the locale's group separators, such as 12,345 in English, but sorted by the plain
// 12345, which a script can read as a number.
QString numberCell(const PageContext &c, qint64 v)
{
    return cell(num(c, v), QString::number(v), QStringLiteral("n"));
}

// The colour depends on the index alone, so the legend and the counter table of site() agree only
// while index i means the same counter in both.
QString swatch(int i)
{
    return QStringLiteral("<svg width=\"12\" height=\"12\" aria-hidden=\"true\"><rect width=\"12\" "
                          "height=\"12\" fill=\"%1\"/></svg>")
        .arg(seriesColor(i));
}

} // namespace

// Picks Polish or English from an Accept-Language header by the highest q; other languages are
// passed over, and with neither of the two the answer is "en". For "de,pl;q=0.8,en;q=0.6", de is
// skipped, pl is taken with 0.8, and en with 0.6 does not displace it: "pl".
QString preferredLanguage(const QByteArray &acceptLanguage)
{
    QString best = QStringLiteral("en");
    double bestQ = -1;
    for (const QByteArray &part : acceptLanguage.split(',')) {
        const QList<QByteArray> fields = part.trimmed().split(';');
        const QString tag = QString::fromLatin1(fields.value(0).trimmed()).toLower();
        // Only the part before the first hyphen counts, so "pl-PL" and "pl" are the same.
        const QString primary = tag.section(u'-', 0, 0);
        // An entry without a q parameter has the full weight 1, as HTTP defines it.
        double q = 1;
        for (int i = 1; i < fields.size(); ++i) {
            const QByteArray f = fields[i].trimmed();
            if (f.startsWith("q="))
                q = f.mid(2).toDouble();
        }
        // Strictly greater, so that of two equal weights the one named first stays: "pl,en" gives
        // "pl".
        if ((primary == QLatin1String("pl") || primary == QLatin1String("en")) && q > bestQ) {
            best = primary;
            bestQ = q;
        }
    }
    return best;
}

// These names are the span parameter in the page's links, so changing one breaks links that were
// saved. The switch has no default, which lets the compiler warn when a new Span is not handled;
// the empty return is for a value outside the enumeration.
QString Pages::spanName(Span span)
{
    switch (span) {
    case Span::Day:
        return QStringLiteral("day");
    case Span::Week:
        return QStringLiteral("week");
    case Span::Month:
        return QStringLiteral("month");
    }
    return {};
}

// Goes through spanName() instead of keeping a second list of names, so the two directions cannot
// drift apart. A new Span must be added to the list in the loop, or its name is not recognised.
// The comparison is case-sensitive, and an unknown or empty name gives nullopt, which leaves the
// fallback to the caller.
std::optional<Span> Pages::spanFromName(const QString &name)
{
    for (Span s : {Span::Day, Span::Week, Span::Month}) {
        if (spanName(s) == name)
            return s;
    }
    return std::nullopt;
}

// The frame around each page. title is plain text and escaped here, whereas body is inserted as
// HTML. current is the id of the navigation link to mark, and an empty one marks none. The texts
// come from tr(), so from the translator installed at that moment, while the lang attribute
// follows c.locale: both must be set to the same language before a page is built.
QString Pages::layout(const PageContext &c, const QString &title, const QString &body,
                      const QString &current)
{
    QString nav;
    // Without a session, as on the login page, there is neither navigation nor logout form, and
    // data-live below stays empty; with one, data-live hands the session's CSRF token to the
    // page's script.
    if (c.session) {
        auto link = [&](const QString &href, const QString &text, const QString &id) {
            return QStringLiteral("<a href=\"%1\"%2>%3</a>")
                .arg(href, id == current ? QStringLiteral(" aria-current=\"page\"") : QString(),
                     esc(text));
        };
        nav = QStringLiteral("<nav>%1 %2 <span class=\"live\" id=\"live\" title=\"%3\">●</span>"
                             "<span class=\"who\">%4 (%5)</span>"
                             "<form method=\"post\" action=\"/logout\">%6<button>%7</button></form>"
                             "</nav>")
                  .arg(link(QStringLiteral("/sites"), tr("Sites"), QStringLiteral("sites")),
                       link(QStringLiteral("/alarms"), tr("Alarms"), QStringLiteral("alarms")),
                       esc(tr("Live updates")), esc(c.session->user),
                       c.session->role == Role::Admin ? esc(tr("administrator"))
                                                      : esc(tr("read only")),
                       csrfField(c), esc(tr("Log out")));
    }
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<title>%2 – TALVIK90</title><link rel=\"stylesheet\" "
                          "href=\"/static/app.css\"><script src=\"/static/app.js\" defer></script>"
                          "</head><body data-live=\"%3\"><header><span class=\"brand\">TALVIK90"
                          "</span>%4</header><main>%5</main></body></html>\n")
        .arg(c.locale.language() == QLocale::Polish ? QStringLiteral("pl") : QStringLiteral("en"),
             esc(title), c.session ? QString::fromLatin1(c.session->csrf) : QString(), nav, body);
}

// Shown again with an error, the form keeps the name that was typed, but the password has to be
// entered anew. An empty error leaves the alert paragraph out. The form has no CSRF field, as the
// token belongs to a session.
QString Pages::login(const PageContext &c, const QString &error, const QString &name)
{
    const QString body =
        QStringLiteral("<form class=\"login\" method=\"post\" action=\"/login\"><h1>%1</h1>%2"
                       "<label>%3 <input name=\"name\" autocomplete=\"username\" value=\"%4\" "
                       "required autofocus></label><label>%5 <input name=\"password\" "
                       "type=\"password\" autocomplete=\"current-password\" required></label>"
                       "<button type=\"submit\">%6</button></form>")
            .arg(esc(tr("Log in")),
                 error.isEmpty()
                     ? QString()
                     : QStringLiteral("<p class=\"error\" role=\"alert\">%1</p>").arg(esc(error)),
                 esc(tr("User")), esc(name), esc(tr("Password")), esc(tr("Log in")));
    return layout(c, tr("Log in"), body, QString());
}

QString Pages::message(const PageContext &c, const QString &title, const QString &text)
{
    // The title goes to layout() as plain text but is escaped for the heading. Escaped for both,
    // an & would show as &amp; in the browser's title.
    return layout(c, title, QStringLiteral("<h1>%1</h1><p>%2</p>").arg(esc(title), esc(text)),
                  QString());
}

// One pass over the sites writes the rows and adds up the figures for the footer in "all", so the
// totals cover just the sites that were passed in.
QString Pages::sites(const PageContext &c, const QList<SiteSummary> &sites)
{
    QString rows;
    SiteSummary all;
    // The 24 entries must exist before the hours are added below, as operator[] does not make a
    // QList longer.
    all.hours = QList<qint64>(24, 0);
    for (const SiteSummary &s : sites) {
        // Change in percent against a week ago, rounded: 120 today after 100 gives 20, and 90
        // after 120 gives -25. The 100.0 makes it a floating-point division; in whole numbers the
        // fraction would be cut off before qRound(). With nothing counted a week ago there is no
        // percentage, and the empty string also avoids a division by zero.
        const QString change =
            s.weekAgo > 0 ? QString::number(qRound(100.0 * (s.today - s.weekAgo) / s.weekAgo))
                          : QString();
        // Some cells sort by something other than what they show. A missing change shows a dash
        // and sorts as -100000, below a real fall, which ends at -100. "3 / 5" counters online
        // sorts by the 2 that are missing, so the sites with the most counters offline come
        // together. The plus sign is added by hand, as a number brings only its minus.
        rows +=
            QStringLiteral("<tr data-site=\"%1\"><td data-sort=\"%1\"><a href=\"/site?id=%2\">"
                           "%1</a></td>%3%4%5%6<td>%7</td>%8%9</tr>")
                .arg(esc(s.site), urlPart(s.site), numberCell(c, s.today), numberCell(c, s.weekAgo),
                     cell(change.isEmpty()
                              ? QStringLiteral("–")
                              : (s.today >= s.weekAgo ? QStringLiteral("+") : QString()) + change +
                                    QStringLiteral(" %"),
                          change.isEmpty() ? QStringLiteral("-100000") : change,
                          QStringLiteral("n")),
                     numberCell(c, s.thisHour), sparkline(s.hours),
                     cell(QStringLiteral("%1 / %2").arg(s.online).arg(s.counters),
                          QString::number(s.counters - s.online),
                          s.online < s.counters ? QStringLiteral("n warn") : QStringLiteral("n")),
                     cell(s.openAlarms
                              ? QStringLiteral("<a href=\"/alarms\">%1</a>").arg(s.openAlarms)
                              : QStringLiteral("0"),
                          QString::number(s.openAlarms),
                          s.openAlarms ? QStringLiteral("n alarm") : QStringLiteral("n")));
        all.today += s.today;
        all.weekAgo += s.weekAgo;
        all.thisHour += s.thisHour;
        all.counters += s.counters;
        all.online += s.online;
        all.openAlarms += s.openAlarms;
        // value() gives 0 for an hour that the list does not have, so a site with fewer than 24
        // entries can still be added.
        for (int h = 0; h < 24; ++h)
            all.hours[h] += s.hours.value(h);
    }
    // The table has eight columns. Adding one means changing the header, the row above, the footer
    // and the colspan of the empty table's row together. The footer leaves the cell for the change
    // blank.
    const QString body =
        QStringLiteral(
            "<h1>%1</h1><p class=\"sub\">%2</p><p><label>%3 <input type=\"search\" "
            "id=\"filter\" data-table=\"sites\" autocomplete=\"off\"></label></p>"
            "<table class=\"sortable\" id=\"sites\"><thead><tr><th>%4</th><th>%5</th><th>%6</th>"
            "<th>%7</th><th>%8</th><th data-nosort>%9</th><th>%10</th><th>%11</th></tr></thead>"
            "<tbody>%12</tbody><tfoot><tr><td>%13</td><td class=\"n\" id=\"total-today\">%14</td>"
            "<td class=\"n\">%15</td><td></td><td class=\"n\">%16</td><td>%17</td>"
            "<td class=\"n\">%18 / %19</td><td class=\"n\">%20</td></tr></tfoot></table>")
            .arg(esc(tr("Sites")),
                 esc(tr("Today until %1; a week ago: the same weekday up to the same time.")
                         .arg(c.now.toString(QStringLiteral("HH:mm")))),
                 esc(tr("Filter")), esc(tr("Site")), esc(tr("Today")), esc(tr("A week ago")),
                 esc(tr("Change")), esc(tr("This hour")), esc(tr("Today's hours")),
                 esc(tr("Counters online")), esc(tr("Open alarms")))
            .arg(rows.isEmpty() ? QStringLiteral("<tr><td colspan=\"8\">%1</td></tr>")
                                      .arg(esc(tr("No counter has reported yet.")))
                                : rows,
                 esc(tr("All sites")), num(c, all.today), num(c, all.weekAgo), num(c, all.thisHour),
                 sparkline(all.hours))
            .arg(all.online)
            .arg(all.counters)
            .arg(all.openAlarms);
    return layout(c, tr("Sites"), body, QStringLiteral("sites"));
}

// The counts as a table of values: a label, one column per counter, their total and the earlier
// span, with a row of sums at the end. Two counters with 3 and 4 at eight o'clock and 6 earlier
// give "08:00", 3, 4, 7, 6. counts.values needs an entry for each of counts.rows, holding one
// number per counter, or the columns no longer fit the header.
Table Pages::siteTable(const PageContext &c, const QString &site, const SpanCounts &counts)
{
    Table t;
    t.title = site;
    t.header.append(counts.span == Span::Day ? tr("Hour") : tr("Day"));
    t.header.append(counts.counters);
    t.header.append(tr("Total"));
    t.header.append(tr("Earlier"));
    for (int r = 0; r < counts.rows.size(); ++r) {
        QList<QVariant> row;
        row.append(
            counts.span == Span::Day
                ? counts.rows[r].toString(QStringLiteral("HH:00"))
                : counts.rows[r].date().toString(Qt::ISODate) + u' ' +
                      c.locale.dayName(counts.rows[r].date().dayOfWeek(), QLocale::ShortFormat));
        qint64 total = 0;
        for (qint64 v : counts.values[r]) {
            // Stored as qint64 on purpose: site() tells numbers from text by this type, and
            // another integer type would be shown as plain text.
            row.append(QVariant::fromValue<qint64>(v));
            total += v;
        }
        row.append(QVariant::fromValue<qint64>(total));
        // value() gives 0 where the earlier span has no entry for this row, so the two spans may
        // differ in length.
        row.append(QVariant::fromValue<qint64>(counts.earlier.value(r)));
        t.rows.append(row);
    }
    // The sums start at column 1, because column 0 holds the label. They are appended only after
    // the loop, so that the row does not count itself, and with no rows at all it is still there,
    // with zeros.
    QList<QVariant> sums{tr("Total")};
    for (int col = 1; col < t.header.size(); ++col) {
        qint64 sum = 0;
        for (const auto &row : std::as_const(t.rows))
            sum += row[col].toLongLong();
        sums.append(QVariant::fromValue<qint64>(sum));
    }
    t.rows.append(sums);
    return t;
}

// The page of one site for a day, a week or a month: links to other spans, chart, busiest times,
// counters and the table. counters and counts.counters must have the same order, since the colours
// are assigned by position.
QString Pages::site(const PageContext &c, const QString &site,
                    const QList<CounterSummary> &counters, const SpanCounts &counts)
{
    const QString id = urlPart(site);
    const QString span = spanName(counts.span);
    const QDate shownDay = counts.span == Span::Day ? counts.first : counts.first;
    // A month is stepped from its first day, which counts.first has to be: addMonths() shortens a
    // day that the target month lacks, so stepping from a 31st could end on the 30th or 28th.
    const QDate prev = counts.span == Span::Day    ? shownDay.addDays(-1)
                       : counts.span == Span::Week ? shownDay.addDays(-7)
                                                   : shownDay.addMonths(-1);
    const QDate next = counts.span == Span::Day    ? shownDay.addDays(1)
                       : counts.span == Span::Week ? shownDay.addDays(7)
                                                   : shownDay.addMonths(1);
    // Carries the first day of the span shown, so from a month the link to Day has the date of the
    // 1st. The & is written as &amp; because the address stands in an HTML attribute.
    auto spanLink = [&](Span s, const QString &text) {
        return QStringLiteral("<a href=\"/site?id=%1&amp;span=%2&amp;date=%3\"%4>%5</a>")
            .arg(id, spanName(s), shownDay.toString(Qt::ISODate),
                 s == counts.span ? QStringLiteral(" aria-current=\"page\"") : QString(),
                 esc(text));
    };
    QString heading;
    QString earlierText;
    const QDate last = counts.span == Span::Day ? counts.first
                       : counts.span == Span::Week
                           ? counts.first.addDays(6)
                           : counts.first.addDays(counts.first.daysInMonth() - 1);
    if (counts.span == Span::Day) {
        heading = c.locale.toString(counts.first, QLocale::LongFormat);
        earlierText = tr("a week before (%1)")
                          .arg(c.locale.toString(counts.earlierFirst, QLocale::ShortFormat));
    } else if (counts.span == Span::Week) {
        heading = tr("Week %1 to %2")
                      .arg(c.locale.toString(counts.first, QLocale::ShortFormat),
                           c.locale.toString(last, QLocale::ShortFormat));
        earlierText = tr("the week before");
    } else {
        // The standalone form is for a month named without a day. Polish has two forms: "maj" by
        // itself, but "maja" within a date.
        heading = c.locale.standaloneMonthName(counts.first.month()) + u' ' +
                  QString::number(counts.first.year());
        earlierText = tr("the month before");
    }
    BarChart chart;
    chart.series = counts.counters;
    chart.values = counts.values;
    chart.line = counts.earlier;
    chart.title = tr("Persons per hour or day, and the earlier span as a line");
    // Every row adds a label, an empty one where it is to stay blank, so that labels and bars keep
    // the same index. A day is marked at 0, 3, 6 and so on, a month at 1, 3, 5. The number is the
    // row's index and not read from counts.rows, so row 0 must be the hour from midnight or the
    // 1st of the month.
    for (int r = 0; r < counts.rows.size(); ++r) {
        if (counts.span == Span::Day)
            chart.labels.append(r % 3 == 0 ? QString::number(r) : QString());
        else if (counts.span == Span::Week)
            chart.labels.append(
                c.locale.dayName(counts.rows[r].date().dayOfWeek(), QLocale::ShortFormat));
        else
            chart.labels.append(r % 2 == 0 ? QString::number(r + 1) : QString());
    }
    // Follows counts.counters, the same list as the chart's series, so position i has one colour
    // in both.
    QString legend;
    for (int i = 0; i < counts.counters.size(); ++i)
        legend += QStringLiteral("<span>%1 %2</span>").arg(swatch(i), esc(counts.counters[i]));
    legend +=
        QStringLiteral("<span><svg width=\"24\" height=\"12\" aria-hidden=\"true\"><line "
                       "x1=\"0\" x2=\"24\" y1=\"6\" y2=\"6\" stroke=\"#222\" stroke-width=\"2\" "
                       "stroke-dasharray=\"5 3\"/></svg> %1</span>")
            .arg(esc(earlierText));
    QString busiest;
    if (counts.busiestHour.isValid())
        busiest += QStringLiteral("<li>%1</li>")
                       .arg(esc(tr("Busiest hour: %1, %2 persons")
                                    .arg(c.locale.toString(counts.busiestHour,
                                                           QStringLiteral("ddd yyyy-MM-dd HH:00")),
                                         num(c, counts.busiestHourPersons))));
    if (counts.busiestDay.isValid())
        busiest += QStringLiteral("<li>%1</li>")
                       .arg(esc(tr("Busiest day: %1, %2 persons")
                                    .arg(c.locale.toString(counts.busiestDay,
                                                           QStringLiteral("dddd yyyy-MM-dd")),
                                         num(c, counts.busiestDayPersons))));
    // Reached with neither a busiest hour nor a busiest day; either one alone is listed without
    // the other.
    if (busiest.isEmpty())
        busiest = QStringLiteral("<li>%1</li>").arg(esc(tr("No persons in this span.")));

    QString counterRows;
    for (int i = 0; i < counters.size(); ++i) {
        const CounterSummary &k = counters[i];
        // An optional with three outcomes: no value gives a dash for unknown, otherwise online or
        // offline. The ! asks whether there is a value, not whether it is false, and has to come
        // first, as an empty optional must not be dereferenced.
        const QString online = !k.online ? QStringLiteral("–")
                               : *k.online
                                   ? esc(tr("online"))
                                   : QStringLiteral("<strong>%1</strong>").arg(esc(tr("offline")));
        const QString link = !k.linkUp ? QStringLiteral("–")
                             : *k.linkUp
                                 ? esc(tr("up"))
                                 : QStringLiteral("<strong>%1</strong>").arg(esc(tr("down")));
        counterRows += QStringLiteral("<tr><td>%1 <a href=\"/counter?id=%2\">%3</a></td><td>%4</td>"
                                      "<td>%5</td><td>%6</td><td>%7</td>%8%9%10</tr>")
                           .arg(swatch(i), urlPart(k.id), esc(k.id), esc(k.location), online, link,
                                when(c, k.lastRecord), numberCell(c, k.lastTotal),
                                numberCell(c, k.today), numberCell(c, k.openAlarms));
    }
    // The figures on the page come from siteTable(), including its closing row of sums, and are
    // not added up a second time.
    const Table table = siteTable(c, site, counts);
    QString head, data;
    for (const QString &h : table.header)
        head += QStringLiteral("<th>%1</th>").arg(esc(h));
    for (const auto &row : table.rows) {
        data += QStringLiteral("<tr>");
        for (const QVariant &v : row)
            data += v.typeId() == QMetaType::LongLong
                        ? numberCell(c, v.toLongLong())
                        : QStringLiteral("<td>%1</td>").arg(esc(v.toString()));
        data += QStringLiteral("</tr>");
    }
    // Shared by the CSV and XLSX links, so that both ask for the site, span and date on display.
    const QString query = QStringLiteral("id=%1&amp;span=%2&amp;date=%3")
                              .arg(id, span, shownDay.toString(Qt::ISODate));
    // Three strings joined by +, each numbered from %1 on its own, as the arg() calls belong to
    // the literal before them. A marker may occur more than once and gets the same value each
    // time: %7, the span, stands in both step links and in the form's hidden field, which keeps
    // the span when another date is chosen.
    const QString body =
        QStringLiteral(
            "<p class=\"crumbs\"><a href=\"/sites\">%1</a> ›</p><h1>%2</h1>"
            "<div class=\"spans\">%3 %4 %5 <a href=\"/site?id=%6&amp;span=%7&amp;date=%8\">‹ %9</a>"
            " <strong>%10</strong> <a href=\"/site?id=%6&amp;span=%7&amp;date=%11\">%12 ›</a>"
            " <form method=\"get\" action=\"/site\"><input type=\"hidden\" name=\"id\" "
            "value=\"%13\">"
            "<input type=\"hidden\" name=\"span\" value=\"%7\"><input type=\"date\" name=\"date\" "
            "value=\"%14\"><button>%15</button></form></div>")
            .arg(esc(tr("Sites")), esc(site), spanLink(Span::Day, tr("Day")),
                 spanLink(Span::Week, tr("Week")), spanLink(Span::Month, tr("Month")), id, span,
                 prev.toString(Qt::ISODate), esc(tr("Earlier")))
            .arg(esc(heading), next.toString(Qt::ISODate), esc(tr("Later")), esc(site),
                 shownDay.toString(Qt::ISODate), esc(tr("Show"))) +
        QStringLiteral("<figure>%1<figcaption class=\"legend\">%2</figcaption></figure>"
                       "<ul class=\"busiest\">%3</ul>"
                       "<h2>%4</h2><table class=\"sortable\" id=\"counters\"><thead><tr><th>%5</th>"
                       "<th>%6</th><th>%7</th><th>%8</th><th>%9</th><th>%10</th><th>%11</th>"
                       "<th>%12</th></tr></thead><tbody>%13</tbody></table>")
            .arg(barChartSvg(chart), legend, busiest, esc(tr("Counters")), esc(tr("Counter")),
                 esc(tr("Location")), esc(tr("Monitor")), esc(tr("Link")), esc(tr("Last record")))
            .arg(esc(tr("Total")), esc(tr("Today")), esc(tr("Open alarms")), counterRows) +
        QStringLiteral("<h2>%1</h2><p class=\"exports\"><a href=\"/site.csv?%2\" download>CSV</a> "
                       "<a href=\"/site.xlsx?%2\" download>XLSX</a></p><table id=\"data\">"
                       "<thead><tr>%3</tr></thead><tbody>%4</tbody></table>")
            .arg(esc(tr("Table")), query, head, data);
    return layout(c, site, body, QString());
}

// The page of one counter: its state, today's hours, events and alarms. An administrator also gets
// the form that retires it or returns it to service.
QString Pages::counter(const PageContext &c, const CounterSummary &k, const QList<qint64> &hours,
                       const QList<EventRow> &events, const QList<AlarmRow> &alarms)
{
    // Escapes the two texts itself and shows a dash for an unknown state, so the result is ready
    // for item().
    auto yesNo = [](const std::optional<bool> &v, const QString &yes, const QString &no) {
        return !v ? QStringLiteral("–") : esc(*v ? yes : no);
    };
    QString state = QStringLiteral("<dl class=\"state\">");
    // Only the term is escaped. The value is taken as HTML because the site is a link, so plain
    // text such as the location has to be escaped by the caller.
    auto item = [&](const QString &term, const QString &value) {
        state += QStringLiteral("<dt>%1</dt><dd>%2</dd>").arg(esc(term), value);
    };
    item(tr("Site"),
         QStringLiteral("<a href=\"/site?id=%1\">%2</a>").arg(urlPart(k.site), esc(k.site)));
    item(tr("Location"), esc(k.location));
    item(tr("Monitor"), yesNo(k.online, tr("online"), tr("offline")));
    item(tr("Link to the counter"), yesNo(k.linkUp, tr("up"), tr("down")));
    item(tr("Last record"), when(c, k.lastRecord));
    item(tr("Total"), num(c, k.lastTotal));
    item(tr("Today"), num(c, k.today));
    if (k.retiredAt.isValid())
        item(tr("Retired"), when(c, k.retiredAt));
    state += QStringLiteral("</dl>");
    QString actions;
    if (isAdmin(c)) {
        // One form for both directions: retire is the state wanted, not the present one. A counter
        // in service posts 1, a retired one posts 0 and has the button to return it, without the
        // note.
        actions = QStringLiteral("<form method=\"post\" action=\"/counter/retire\">%1<input "
                                 "type=\"hidden\" name=\"id\" value=\"%2\"><input type=\"hidden\" "
                                 "name=\"retire\" value=\"%3\"><button id=\"retire\">%4</button> "
                                 "<small>%5</small></form>")
                      .arg(csrfField(c), esc(k.id),
                           k.retiredAt.isValid() ? QStringLiteral("0") : QStringLiteral("1"),
                           esc(k.retiredAt.isValid() ? tr("Return to service")
                                                     : tr("Retire this counter")),
                           esc(k.retiredAt.isValid()
                                   ? QString()
                                   : tr("It leaves the lists and raises no alarm; its records "
                                        "stay.")));
    }
    BarChart chart;
    chart.series = QStringList{k.id};
    // The chart has 24 bars in any case: an hour missing from the list counts as 0. Each row is a
    // list of one value, as there is a single series.
    for (int h = 0; h < 24; ++h) {
        chart.values.append(QList<qint64>{hours.value(h)});
        chart.labels.append(h % 3 == 0 ? QString::number(h) : QString());
    }
    chart.title = tr("Persons per hour today");
    QString eventRows;
    for (const EventRow &e : events)
        eventRows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                         .arg(when(c, e.time), esc(e.kind), esc(e.text));
    QString alarmRows;
    // An alarm without a clearing time is shown as open rather than with the dash that when()
    // would give. The acknowledgement stays blank until there is one.
    for (const AlarmRow &a : alarms)
        alarmRows +=
            QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                .arg(esc(a.kind), esc(a.text), when(c, a.raised),
                     a.cleared.isValid() ? when(c, a.cleared) : esc(tr("open")),
                     a.acknowledged.isValid() ? esc(QStringLiteral("%1, %2").arg(
                                                    a.acknowledgedBy, when(c, a.acknowledged)))
                                              : QString());
    const QString none = QStringLiteral("<tr><td colspan=\"5\">%1</td></tr>").arg(esc(tr("None.")));
    const QString body =
        QStringLiteral("<p class=\"crumbs\"><a href=\"/sites\">%1</a> › <a href=\"/site?id=%2\">"
                       "%3</a> ›</p><h1>%4</h1>%5%6<h2>%7</h2>%8<h2>%9</h2><table id=\"events\">"
                       "<thead><tr><th>%10</th><th>%11</th><th>%12</th></tr></thead><tbody>%13"
                       "</tbody></table>")
            .arg(esc(tr("Sites")), urlPart(k.site), esc(k.site), esc(k.id), state, actions,
                 esc(tr("Today")), barChartSvg(chart, 900, 200), esc(tr("Events")))
            .arg(esc(tr("Time")), esc(tr("Event")), esc(tr("Text")),
                 eventRows.isEmpty() ? none : eventRows) +
        QStringLiteral("<h2>%1</h2><table id=\"counter-alarms\"><thead><tr><th>%2</th><th>%3</th>"
                       "<th>%4</th><th>%5</th><th>%6</th></tr></thead><tbody>%7</tbody></table>")
            .arg(esc(tr("Alarms")), esc(tr("Alarm")), esc(tr("Text")), esc(tr("Raised")),
                 esc(tr("Cleared")), esc(tr("Acknowledged")),
                 alarmRows.isEmpty() ? none : alarmRows);
    return layout(c, k.id, body, QString());
}

// Neither list is filtered here: which alarms are open, and that the others were cleared in the
// last 7 days as the heading says, is up to the caller.
QString Pages::alarms(const PageContext &c, const QList<AlarmRow> &open,
                      const QList<AlarmRow> &recent)
{
    QString openRows;
    for (const AlarmRow &a : open) {
        QString ack;
        // Three cases, in this order: an acknowledged alarm shows by whom and when to everyone,
        // administrators included. Otherwise an administrator gets the button, and a reader "not
        // yet".
        if (a.acknowledged.isValid())
            ack = esc(tr("%1 at %2").arg(a.acknowledgedBy, when(c, a.acknowledged)));
        else if (isAdmin(c))
            ack = QStringLiteral("<form method=\"post\" action=\"/alarms/acknowledge\">%1<input "
                                 "type=\"hidden\" name=\"id\" value=\"%2\"><button "
                                 "class=\"ack\">%3</button></form>")
                      .arg(csrfField(c))
                      .arg(a.id)
                      .arg(esc(tr("Acknowledge")));
        else
            ack = esc(tr("not yet"));
        QString retire;
        if (isAdmin(c))
            retire = QStringLiteral("<form method=\"post\" action=\"/counter/retire\">%1<input "
                                    "type=\"hidden\" name=\"id\" value=\"%2\"><input "
                                    "type=\"hidden\" name=\"retire\" value=\"1\"><input "
                                    "type=\"hidden\" name=\"back\" value=\"alarms\"><button "
                                    "class=\"retire\">%3</button></form>")
                         .arg(csrfField(c), esc(a.counter), esc(tr("Retire counter")));
        // The alarm's id goes in first and by itself: it is a number and cannot bring in a % that
        // the second arg() would take for a marker. For a reader the last cell is empty but still
        // there, so the row keeps its seven columns.
        openRows += QStringLiteral("<tr data-alarm=\"%1\"><td><a href=\"/counter?id=%2\">%3</a>"
                                   "</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td><td>%8</td>"
                                   "<td>%9</td></tr>")
                        .arg(a.id)
                        .arg(urlPart(a.counter), esc(a.counter), esc(a.site), esc(a.kind),
                             esc(a.text), when(c, a.raised), ack, retire);
    }
    QString recentRows;
    // An alarm can clear without having been acknowledged; the last cell is then blank. Here only
    // the name is shown, without the time.
    for (const AlarmRow &a : recent)
        recentRows += QStringLiteral("<tr><td><a href=\"/counter?id=%1\">%2</a></td><td>%3</td>"
                                     "<td>%4</td><td>%5</td><td>%6</td><td>%7</td></tr>")
                          .arg(urlPart(a.counter), esc(a.counter), esc(a.site), esc(a.kind),
                               when(c, a.raised), when(c, a.cleared),
                               a.acknowledged.isValid() ? esc(a.acknowledgedBy) : QString());
    // The colspans match the tables, 7 columns for the open alarms with the unnamed one for the
    // button, 6 for the cleared ones, and have to change with them.
    const QString body =
        QStringLiteral("<h1>%1</h1><h2>%2</h2><table class=\"sortable\" id=\"open-alarms\"><thead>"
                       "<tr><th>%3</th><th>%4</th><th>%5</th><th>%6</th><th>%7</th><th>%8</th>"
                       "<th data-nosort></th></tr></thead><tbody>%9</tbody></table>")
            .arg(esc(tr("Alarms")), esc(tr("Open")), esc(tr("Counter")), esc(tr("Site")),
                 esc(tr("Alarm")), esc(tr("Text")), esc(tr("Raised")), esc(tr("Acknowledged")),
                 openRows.isEmpty() ? QStringLiteral("<tr><td colspan=\"7\">%1</td></tr>")
                                          .arg(esc(tr("No open alarm.")))
                                    : openRows) +
        QStringLiteral("<h2>%1</h2><table class=\"sortable\" id=\"recent-alarms\"><thead><tr>"
                       "<th>%2</th><th>%3</th><th>%4</th><th>%5</th><th>%6</th><th>%7</th></tr>"
                       "</thead><tbody>%8</tbody></table>")
            .arg(esc(tr("Cleared in the last 7 days")), esc(tr("Counter")), esc(tr("Site")),
                 esc(tr("Alarm")), esc(tr("Raised")), esc(tr("Cleared")), esc(tr("Acknowledged")),
                 recentRows.isEmpty()
                     ? QStringLiteral("<tr><td colspan=\"6\">%1</td></tr>").arg(esc(tr("None.")))
                     : recentRows);
    return layout(c, tr("Alarms"), body, QStringLiteral("alarms"));
}

} // namespace dashboard
