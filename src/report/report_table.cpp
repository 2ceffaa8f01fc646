/*
 * Puts a Report into words, table rows, figures and heat colours for whatever shows or exports it.
 * The small text functions are building blocks: periodText and binNotes fill the rows of
 * tableRows, while spanText and cutText serve figures, reportNotes and reportTitle. Nothing is
 * counted again apart from unit changes and rounding, and no state is kept between calls. Texts go
 * through one translation class, and dates mostly follow the RegionalFormat that the caller passes
 * in.
 */
#include "report_table.h"

#include "base/regional_format.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace report
{

namespace
{

// The translation context of every report text.
class ReportTexts
{
    Q_DECLARE_TR_FUNCTIONS(ReportTexts)
};

// Seconds are dropped, not rounded: 14:59:59 gives 14:59.
QString hourText(const QDateTime &t)
{
    return t.toString(QStringLiteral("HH:mm"));
}

// Grouping of digits follows the locale passed in; figures hands over one with group separators
// switched off.
QString persons(qint64 n, const QLocale &locale)
{
    return ReportTexts::tr("%1 os.").arg(locale.toString(n));
}

} // namespace

// Numbered as QDate::dayOfWeek does, 1 for Monday to 7 for Sunday, so callers that index from 0
// add one. Any other number, such as the 0 of an invalid date, gives an empty string.
QString weekdayName(int dayOfWeek)
{
    switch (dayOfWeek) {
    case 1:
        return ReportTexts::tr("poniedziałek");
    case 2:
        return ReportTexts::tr("wtorek");
    case 3:
        return ReportTexts::tr("środa");
    case 4:
        return ReportTexts::tr("czwartek");
    case 5:
        return ReportTexts::tr("piątek");
    case 6:
        return ReportTexts::tr("sobota");
    case 7:
        return ReportTexts::tr("niedziela");
    }
    return {};
}

// Same numbering as weekdayName. The short forms are texts of their own because they can't be cut
// from the full names at a fixed length: "pon." but "niedz.".
QString weekdayShortName(int dayOfWeek)
{
    switch (dayOfWeek) {
    case 1:
        return ReportTexts::tr("pon.");
    case 2:
        return ReportTexts::tr("wt.");
    case 3:
        return ReportTexts::tr("śr.");
    case 4:
        return ReportTexts::tr("czw.");
    case 5:
        return ReportTexts::tr("pt.");
    case 6:
        return ReportTexts::tr("sob.");
    case 7:
        return ReportTexts::tr("niedz.");
    }
    return {};
}

// Takes 1 to 12; the 0 of an invalid date gives an empty string. The names are in the form that
// stands alone or before a year ("styczeń 2024"), not the one used after a day number.
QString monthName(int month)
{
    switch (month) {
    case 1:
        return ReportTexts::tr("styczeń");
    case 2:
        return ReportTexts::tr("luty");
    case 3:
        return ReportTexts::tr("marzec");
    case 4:
        return ReportTexts::tr("kwiecień");
    case 5:
        return ReportTexts::tr("maj");
    case 6:
        return ReportTexts::tr("czerwiec");
    case 7:
        return ReportTexts::tr("lipiec");
    case 8:
        return ReportTexts::tr("sierpień");
    case 9:
        return ReportTexts::tr("wrzesień");
    case 10:
        return ReportTexts::tr("październik");
    case 11:
        return ReportTexts::tr("listopad");
    case 12:
        return ReportTexts::tr("grudzień");
    }
    return {};
}

// Month and year are named from `first` alone, so `last` matters just for weeks and ranges. The
// switch has no default, which lets a compiler warn here when Span gains a value.
QString spanText(Span span, const QDate &first, const QDate &last, const RegionalFormat &format)
{
    switch (span) {
    case Span::Day:
        return QStringLiteral("%1 (%2)").arg(format.date(first), weekdayName(first.dayOfWeek()));
    case Span::Week:
        return QStringLiteral("%1 – %2").arg(format.date(first), format.date(last));
    case Span::Month:
        return QStringLiteral("%1 %2").arg(monthName(first.month())).arg(first.year());
    case Span::Year:
        return QString::number(first.year());
    case Span::Range:
        // A range of one day reads like a day, with its weekday, instead of showing the same date
        // twice.
        if (first == last)
            return QStringLiteral("%1 (%2)").arg(format.date(first),
                                                 weekdayName(first.dayOfWeek()));
        return QStringLiteral("%1 – %2").arg(format.date(first), format.date(last));
    }
    return {};
}

// The point up to which a running span is counted; empty for an invalid `until`, the mark of a
// span that is over. For Span::Day the time is enough, as the date stands beside it or is today.
// Other spans, a range of one day included, get date and time.
QString cutText(Span span, const QDateTime &until, const RegionalFormat &format)
{
    if (!until.isValid())
        return {};
    const QDate day = until.date();
    const QString time = hourText(until);
    if (span == Span::Day)
        return ReportTexts::tr("do %1", "up to a time of the day").arg(time);
    return ReportTexts::tr("do %1 %2", "up to a date and time").arg(format.date(day), time);
}

QString noLinkText(qint64 seconds)
{
    // Rounded up to whole minutes, so that one second without a connection still shows as 1 min.
    // 3541 seconds become 60 minutes and read "1 h"; 5400 seconds become 90 and read "1 h 30 min".
    const qint64 minutes = (seconds + 59) / 60;
    if (minutes < 60)
        return ReportTexts::tr("bez połączenia %1 min").arg(minutes);
    if (minutes % 60 == 0)
        return ReportTexts::tr("bez połączenia %1 h").arg(minutes / 60);
    return ReportTexts::tr("bez połączenia %1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString periodText(const Report &report, const Bin &bin, const RegionalFormat &format)
{
    // The last hour ends at midnight of the next day, which would read "23:00–00:00"; the date
    // comparison turns that into "23:00–24:00".
    if (report.hourly()) {
        // The bin's label carries the UTC offset on a day with a clock change.
        const QString end =
            bin.end.date() > bin.start.date() ? QStringLiteral("24:00") : hourText(bin.end);
        // "HH:mm" has five characters. A longer label carries a UTC offset and is returned alone,
        // without an end.
        return bin.label.size() > 5 ? bin.label : bin.label + QStringLiteral("–") + end;
    }
    const QDate day = bin.start.date();
    // The bins of a year are months, so their first day would mislead. Those of the remaining
    // spans are days and get date and weekday.
    if (report.span == Span::Year)
        return QStringLiteral("%1 %2").arg(monthName(day.month())).arg(day.year());
    return format.date(day) + u' ' + weekdayName(day.dayOfWeek());
}

// The first three notes can appear together, joined by semicolons. The last three exclude one
// another, so a bin gets at most one reason for having no persons.
QString binNotes(const Bin &bin, const RegionalFormat &format)
{
    QStringList notes;
    if (bin.incomplete)
        notes.append(noLinkText(bin.noLinkSeconds));
    if (bin.photocell)
        notes.append(ReportTexts::tr("fotokomórka zasłonięta"));
    // The date is added when the period began on another day than the bin; for the same day the
    // time alone is clear.
    if (bin.wider) {
        const QString since =
            bin.periodStart.date() == bin.start.date()
                ? hourText(bin.periodStart)
                : format.date(bin.periodStart.date()) + u' ' + hourText(bin.periodStart);
        notes.append(ReportTexts::tr("okres dłuższy niż słupek (od %1)").arg(since));
    }
    // Checked before the missing rows: a covered bin has no persons of its own, yet its time is
    // counted further on, so "no records" would be wrong. A bin still to come is likewise told
    // apart from an empty one.
    if (bin.covered)
        notes.append(ReportTexts::tr("liczone w dłuższym okresie dalej"));
    else if (bin.later)
        notes.append(ReportTexts::tr("jeszcze nie było"));
    else if (bin.rows == 0)
        notes.append(ReportTexts::tr("brak zapisów"));
    return notes.join(QStringLiteral("; "));
}

// Notes on the whole report, in a fixed order; an empty list means there is nothing to remark on.
QStringList reportNotes(const Report &report)
{
    QStringList notes;
    // The function takes no RegionalFormat, so the date in this note follows the one from
    // fromSystem(), not the caller's.
    if (report.running())
        notes.append(ReportTexts::tr("Okres trwa: porównanie z tą samą częścią poprzedniego "
                                     "okresu (%1), średnia tylko z pełnych dni.")
                         .arg(cutText(report.span, report.until, RegionalFormat::fromSystem())));
    if (report.rows == 0)
        notes.append(ReportTexts::tr("Brak zapisów w tym okresie."));
    if (report.hasIncomplete)
        notes.append(ReportTexts::tr(
            "Szara część słupka: czas bez połączenia z licznikiem (dane mogą być niepełne)."));
    if (report.hasPhotocell)
        notes.append(ReportTexts::tr("W niektórych okresach fotokomórka była zasłonięta."));
    if (report.hasWider)
        notes.append(
            ReportTexts::tr("Jasne słupki: okres dłuższy niż słupek, liczony w całości na końcu."));
    if (!report.unreadableFiles.isEmpty())
        notes.append(ReportTexts::tr("Nieczytelne pliki: %1")
                         .arg(report.unreadableFiles.join(QStringLiteral(", "))));
    // The count can exceed the names kept: 12 lines with five names list those five and then "…".
    // Without names the list would hold the "…" alone, so the brackets are left out and just the
    // count remains.
    if (report.skippedLines > 0) {
        // The first of them by file and line, so they can be looked at.
        QStringList where = report.skippedLineNames;
        if (report.skippedLines > where.size())
            where.append(QStringLiteral("…"));
        notes.append(ReportTexts::tr("Pominięte wiersze: %1").arg(report.skippedLines) +
                     (where.size() > 1 || !report.skippedLineNames.isEmpty()
                          ? QStringLiteral(" (%1)").arg(where.join(QStringLiteral(", ")))
                          : QString()));
    }
    return notes;
}

// Five titles in the order in which csv, html and writeXlsx place a row's cells. They match by
// position, so a new or moved column has to change here and in all three.
QStringList tableTitles(const Report &report, const RegionalFormat &format)
{
    return {ReportTexts::tr("Data"), ReportTexts::tr("Godzina"), ReportTexts::tr("Osoby"),
            ReportTexts::tr("Poprzedni okres (od %1)").arg(format.date(report.earlierFirst)),
            ReportTexts::tr("Uwagi")};
}

// Makes one row for each bin, in the order of the bins, with empty and future ones included; a
// reader tells them apart by the flags and notes.
QList<TableRow> tableRows(const Report &report, const RegionalFormat &format)
{
    QList<TableRow> rows;
    for (qsizetype i = 0; i < report.bins.size(); ++i) {
        const Bin &bin = report.bins[i];
        TableRow row;
        row.date = bin.start.date();
        // Left empty for bins of a day or month, which the exports show as an empty cell.
        if (report.hourly())
            row.time = bin.label;
        row.period = periodText(report, bin, format);
        row.persons = bin.persons;
        // The earlier bins are matched by index. Where that list is shorter, the row shows 0.
        row.earlier = i < report.earlier.size() ? report.earlier[i].persons : 0;
        row.hasRecords = bin.rows > 0;
        row.covered = bin.covered;
        row.marked = bin.incomplete || bin.photocell;
        row.later = bin.later;
        row.notes = binNotes(bin, format);
        rows.append(row);
    }
    return rows;
}

// The figures in display order, each with a text to show and, where it has one, a plain number for
// spreadsheets; nullopt tells a writer to use the text. The busiest hour is the last of its
// period: hour 14 with length 3 reads 12:00–15:00, from 14 + 1 - 3 to 14 + 1.
QList<Figure> figures(const Report &report, const RegionalFormat &format)
{
    using F = FigureId;
    // Digits without grouping: the text goes into spreadsheets too.
    QLocale locale = format.locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString none = QStringLiteral("–");
    QList<Figure> out;
    // replaceInStrings changes the list in place, so it works on a copy of the report's names. The
    // pattern matches empty names alone, which then read as unnamed.
    out.append({F::Location, ReportTexts::tr("Lokalizacja"),
                report.allLocations()
                    ? ReportTexts::tr("wszystkie (%1)")
                          .arg(QStringList(report.locations)
                                   .replaceInStrings(QRegularExpression(QStringLiteral("^$")),
                                                     ReportTexts::tr("bez nazwy"))
                                   .join(QStringLiteral(", ")))
                    : report.location,
                std::nullopt});
    // Brings its own comma, so a span that is over adds nothing to the text.
    const auto cut = [&](const QDateTime &until) {
        return until.isValid() ? QStringLiteral(", ") + cutText(report.span, until, format)
                               : QString();
    };
    out.append({F::Span, ReportTexts::tr("Okres"),
                spanText(report.span, report.first, report.last, format) + cut(report.until),
                std::nullopt});
    out.append(
        {F::Total, ReportTexts::tr("Razem"), locale.toString(report.total), double(report.total)});
    // Without a complete day that has records there is no average: a dash and no number, since 0.0
    // would look like a measured value.
    out.append(
        {F::DailyAverage,
         report.running() ? ReportTexts::tr("Średnio na pełny dzień")
                          : ReportTexts::tr("Średnio na dzień"),
         report.daysWithRecords > 0 ? locale.toString(report.dailyAverage, 'f', 1) : none,
         report.daysWithRecords > 0 ? std::optional<double>(report.dailyAverage) : std::nullopt});
    out.append({F::DaysWithRecords,
                report.running() ? ReportTexts::tr("Pełne dni z zapisami")
                                 : ReportTexts::tr("Dni z zapisami"),
                locale.toString(report.daysWithRecords), double(report.daysWithRecords)});
    // Span::Day is passed whatever the report's span is, to get the short form with the time
    // alone, as in "Dziś do 14:30".
    if (report.todayPersons)
        out.append({F::Today,
                    ReportTexts::tr("Dziś %1").arg(cutText(Span::Day, report.until, format)),
                    persons(*report.todayPersons, locale), double(*report.todayPersons)});
    out.append({F::EarlierSpan, ReportTexts::tr("Poprzedni okres"),
                spanText(report.span, report.earlierFirst, report.earlierLast, format) +
                    cut(report.earlierUntil),
                std::nullopt});
    out.append({F::EarlierTotal, ReportTexts::tr("Razem w poprzednim okresie"),
                locale.toString(report.earlierTotal), double(report.earlierTotal)});
    // All locations: each one's total beside the sum, and its earlier one.
    for (qsizetype i = 0; i < report.locations.size() && i < report.locationTotals.size(); ++i) {
        const QString name =
            report.locations[i].isEmpty() ? ReportTexts::tr("bez nazwy") : report.locations[i];
        // value() gives 0 where the list of earlier totals is shorter than that of the locations.
        const qint64 earlier = report.locationEarlierTotals.value(i);
        out.append({F::LocationTotal, ReportTexts::tr("Razem: %1").arg(name),
                    ReportTexts::tr("%1 (poprzednio %2)")
                        .arg(locale.toString(report.locationTotals[i]), locale.toString(earlier)),
                    double(report.locationTotals[i])});
    }
    // The text keeps percent while the number is a fraction: 12.5 gives "+12.5 %" and 0.125, ready
    // for a percent cell format. The plus is added by hand, as the locale writes just the minus; 0
    // gets no sign.
    if (report.changePercent)
        out.append({F::Change, ReportTexts::tr("Zmiana"),
                    (*report.changePercent > 0 ? QStringLiteral("+") : QString()) +
                        locale.toString(*report.changePercent, 'f', 1) + QStringLiteral(" %"),
                    *report.changePercent / 100.0});
    else
        out.append({F::Change, ReportTexts::tr("Zmiana"), ReportTexts::tr("– (poprzednio 0)"),
                    std::nullopt});
    // Records longer than an hour: the period they cover, never an hour.
    out.append({F::BusiestHour,
                report.busiestHourLength > 1 ? ReportTexts::tr("Najwięcej osób w okresie")
                                             : ReportTexts::tr("Najwięcej osób w godzinie"),
                report.busiestHour ? QStringLiteral("%1:00–%2:00 (%3)")
                                         .arg(*report.busiestHour + 1 - report.busiestHourLength, 2,
                                              10, QChar(u'0'))
                                         .arg(*report.busiestHour + 1, 2, 10, QChar(u'0'))
                                         .arg(persons(report.busiestHourPersons, locale))
                                   : none,
                std::nullopt});
    out.append({F::BusiestDay, ReportTexts::tr("Najwięcej osób w dniu"),
                report.busiestDay.isValid() ? QStringLiteral("%1 %2 (%3)")
                                                  .arg(format.date(report.busiestDay),
                                                       weekdayName(report.busiestDay.dayOfWeek()),
                                                       persons(report.busiestDayPersons, locale))
                                            : none,
                std::nullopt});
    return out;
}

// Returns the first match. LocationTotal can occur several times in the list, and then this finds
// the first location's. An id that is absent gives a figure with empty texts and no number, so
// callers need no check.
Figure figure(const QList<Figure> &figures, FigureId id)
{
    for (const Figure &f : figures)
        if (f.id == id)
            return f;
    return {id, QString(), QString(), std::nullopt};
}

QString reportTitle(const Report &report, const RegionalFormat &format)
{
    // The place carries its own comma and space, so files without a location leave no stray comma
    // in the title.
    const QString place = report.allLocations()
                              ? ReportTexts::tr("wszystkie lokalizacje") + QStringLiteral(", ")
                          : report.location.isEmpty() ? QString()
                                                      : report.location + QStringLiteral(", ");
    QString span = spanText(report.span, report.first, report.last, format);
    if (report.running())
        span += QStringLiteral(", ") + cutText(report.span, report.until, format);
    // Both texts go in with one arg() call, so a "%2" inside a location name is not taken for a
    // placeholder.
    return ReportTexts::tr("Ruch osób: %1%2").arg(place, span);
}

QString hourByWeekdayTitle()
{
    return ReportTexts::tr("Osoby według godziny i dnia tygodnia");
}

quint32 heatColour(qint64 persons, qint64 most)
{
    // White for no persons; this also keeps a grid without traffic from dividing by zero below.
    if (persons <= 0 || most <= 0)
        return 0xffffff;
    // A light step for the fewest, so that any traffic shows.
    const double t = 0.12 + 0.88 * std::min(1.0, double(persons) / double(most));
    // Moves each channel from 255 towards its deep tone by the share t. For 50 of 100 persons t is
    // 0.12 + 0.88 x 0.5 = 0.56, which gives 130, 156 and 191, or 0x829cbf. Counts above `most` are
    // held at the deepest tone, 0x1f4e8c.
    const auto mix = [t](int deep) { return quint32(std::lround(255 + (deep - 255) * t)); };
    return mix(0x1f) << 16 | mix(0x4e) << 8 | mix(0x8c);
}

bool darkHeat(quint32 colour)
{
    // Rec. 601 luma of the colour.
    const int luma =
        int(((colour >> 16) & 0xff) * 299 + ((colour >> 8) & 0xff) * 587 + (colour & 0xff) * 114) /
        1000;
    // True means that white digits are needed. The deepest tone 0x1f4e8c has luma 71 and is dark;
    // the middle tone 0x829cbf has 152 and keeps dark digits. Changing heatColour's tones calls
    // for a look at this limit.
    return luma < 140;
}

// The exports take the same word from their own translation context, so a translation has to cover
// both.
QString totalsText()
{
    return ReportTexts::tr("Razem");
}

} // namespace report
