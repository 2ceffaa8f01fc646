// The report window: the span arithmetic, the bins of the daily files in the
// table and the chart beside the earlier span, re-reading when the span or
// location changes, following new records, the exports read back, and the
// main window's "Raport" button with its text from the language file.
#include "recording/output_files.h"
#include "report/report_export.h"
#include "support/full_disk.h"
#include "widgets/report_window.h"
#include "widgets/windows_fixture.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTableView>
#include <QTableWidget>
#include <QXmlStreamReader>
#include <QtTest>

#include <optional>

#include <map>

using report::Span;

namespace
{

const QString kEntrance = QStringLiteral("Wejście główne");
const QString kBack = QStringLiteral("Zaplecze");
// A Wednesday, noon: this week has two and a half days of records.
const QDateTime kNow(QDate(2026, 12, 16), QTime(12, 5));
const QDate kFirstDay(2026, 12, 7); // the Monday of the week before

// Persons of the hourly record that ends at `end`: traffic from 7 to 19.
qint32 personsAt(const QString &location, const QDateTime &end)
{
    const QDateTime t = end.addSecs(-1);
    const int hour = t.time().hour();
    if (hour < 7 || hour > 19)
        return 0;
    const int base = location == kEntrance ? 3 : 1;
    return base + (t.date().day() * 5 + hour * 3) % 9;
}

// A record with no connection: on the fixture's last morning and a week
// before it.
QString lettersAt(const QDateTime &end)
{
    return end == QDateTime(QDate(2026, 12, 16), QTime(10, 0)) ||
                   end == QDateTime(QDate(2026, 12, 9), QTime(15, 0))
               ? QStringLiteral("C")
               : QString();
}

// Hourly records of a location as the monitor writes them, with its own
// writer, from the first day's midnight to `until`.
void writeRecords(const QString &folder, const QString &location, const QDateTime &from,
                  const QDateTime &until)
{
    const RegionalFormat format = isoFormat();
    OutputFiles files(format);
    const OutputFiles::FileStart start{location, true,
                                       QStringLiteral("Data, Godzina, Suma, Przyrost, Błędy"),
                                       QStringLiteral("Data, Odczyt, Dziś, Miesiąc, Błędy")};
    qint32 total = 0;
    for (QDateTime t = from; t <= until; t = t.addSecs(3600)) {
        if (files.day() != t.date())
            files.prepare(folder, location, t.date());
        const qint32 persons = personsAt(location, t);
        total += persons;
        files.writeRecord({t, total, persons, lettersAt(t)}, start, t.date());
    }
}

// The fixture's persons by the hour of the span's days whose records end in
// them (the midnight record closes the day before).
// Records ending after `cut` are not counted: a running span and the same
// part of the earlier one.
qint64 expectedHour(const QString &location, const QDate &day, int hour,
                    const QDateTime &cut = kNow)
{
    const QDateTime end(day, QTime(hour, 0));
    const QDateTime closing = end.addSecs(3600);
    if (closing < QDateTime(kFirstDay, QTime(1, 0)) || closing > kNow || closing > cut)
        return 0;
    return personsAt(location, closing);
}

qint64 expectedDay(const QString &location, const QDate &day, const QDateTime &cut = kNow)
{
    qint64 sum = 0;
    for (int h = 0; h < 24; ++h)
        sum += expectedHour(location, day, h, cut);
    return sum;
}

// The expected persons of each bin of the span holding `date`.
QList<qint64> expectedBins(const QString &location, Span span, const QDate &date,
                           const QDateTime &cut = kNow)
{
    QList<qint64> out;
    if (span == Span::Day) {
        for (int h = 0; h < 24; ++h)
            out.append(expectedHour(location, date, h, cut));
        return out;
    }
    for (QDate d = report::spanFirst(span, date); d <= report::spanLast(span, date);
         d = d.addDays(1))
        out.append(expectedDay(location, d, cut));
    return out;
}

QDate earlierDate(Span span, const QDate &date)
{
    return span == Span::Month ? date.addMonths(-1) : date.addDays(-7);
}

// Ten days of one location and a day of another, written once (every row
// is synced to disk) and copied into each test's folder.
const QTemporaryDir &fixtureFiles()
{
    static const QTemporaryDir dir;
    static const bool written = [] {
        writeRecords(dir.path(), kEntrance, QDateTime(kFirstDay, QTime(1, 0)), kNow);
        writeRecords(dir.path(), kBack, QDateTime(QDate(2026, 12, 14), QTime(1, 0)),
                     QDateTime(QDate(2026, 12, 14), QTime(23, 0)));
        return true;
    }();
    Q_UNUSED(written);
    return dir;
}

struct ReportFolder : TempFolder {
    ManualClock clock{kNow};
    RegionalFormat format = isoFormat();
    ReportFolder()
    {
        const QDir from(fixtureFiles().path());
        QDir().mkpath(outPath());
        for (const QString &name : from.entryList(QDir::Files))
            QFile::copy(from.filePath(name), outPath(name));
    }
};

QList<qint64> tableColumn(QAbstractItemModel *model, int column)
{
    QList<qint64> values;
    for (int row = 0; row < model->rowCount(); ++row)
        values.append(model->index(row, column).data().toString().toLongLong());
    return values;
}

// The y of each bar or step of the chart's series of that name, in x order.
std::map<qreal, qreal> seriesHeights(QChart *chart, const QStringList &names)
{
    std::map<qreal, qreal> heights;
    for (QAbstractSeries *s : chart->series()) {
        if (!names.contains(s->objectName()))
            continue;
        if (auto *area = qobject_cast<QAreaSeries *>(s)) {
            const QList<QPointF> p = area->upperSeries()->points();
            for (qsizetype i = 1; i + 1 < p.size(); i += 4)
                heights[std::floor(p[i].x())] = p[i].y();
        } else if (auto *line = qobject_cast<QLineSeries *>(s)) {
            const QList<QPointF> p = line->points();
            for (qsizetype i = 0; i + 1 < p.size(); i += 2)
                heights[std::floor(p[i].x())] = p[i].y();
        }
    }
    return heights;
}

QList<qint64> values(const std::map<qreal, qreal> &heights)
{
    QList<qint64> out;
    for (const auto &[x, y] : heights)
        out.append(qint64(y));
    return out;
}

template <typename T> T *control(QWidget &window, const char *name)
{
    return window.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

class TestReportWindow : public QObject
{
    Q_OBJECT
private slots:
    void selectionSteps_data();
    void selectionSteps();
    void tableAndChartShowTheFiles_data();
    void tableAndChartShowTheFiles();
    void choicesReadTheFilesAgain();
    void followsNewRecords();
    void exportsReadBack();
    void exportFailureIsReported();
    void exportKeepsWhatItMayNotReplace_data();
    void exportKeepsWhatItMayNotReplace();
    void reportButton_data();
    void reportButton();
};

void TestReportWindow::selectionSteps_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("next day") << int(Span::Day) << QDate(2026, 12, 31) << 1 << QDate(2027, 1, 1)
                              << QDate(2027, 1, 1);
    QTest::newRow("previous week, Sunday") << int(Span::Week) << QDate(2026, 12, 20) << -1
                                           << QDate(2026, 12, 7) << QDate(2026, 12, 13);
    QTest::newRow("next week over the year")
        << int(Span::Week) << QDate(2026, 12, 30) << 1 << QDate(2027, 1, 4) << QDate(2027, 1, 10);
    QTest::newRow("month back from the 31st")
        << int(Span::Month) << QDate(2027, 3, 31) << -1 << QDate(2027, 2, 1) << QDate(2027, 2, 28);
    QTest::newRow("leap February")
        << int(Span::Month) << QDate(2028, 1, 31) << 1 << QDate(2028, 2, 1) << QDate(2028, 2, 29);
}

void TestReportWindow::selectionSteps()
{
    QFETCH(int, span);
    QFETCH(QDate, date);
    QFETCH(int, steps);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    ReportSelection s;
    s.span = Span(span);
    s.date = date;
    const ReportSelection moved = s.stepped(steps);
    QCOMPARE(moved.first(), first);
    QCOMPARE(moved.last(), last);
    QVERIFY(moved.includes(first) && moved.includes(last));
    QVERIFY(!moved.includes(first.addDays(-1)) && !moved.includes(last.addDays(1)));
    QCOMPARE(moved.stepped(-steps).first(), s.first());
}

void TestReportWindow::tableAndChartShowTheFiles_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("bins");
    QTest::addColumn<int>("incompleteRow");
    QTest::addColumn<int>("incompleteBins");
    QTest::newRow("day") << int(Span::Day) << 24 << 9 << 1;
    QTest::newRow("week") << int(Span::Week) << 7 << 2 << 1;
    QTest::newRow("month") << int(Span::Month) << 31 << 15 << 2; // also a week before
}

void TestReportWindow::tableAndChartShowTheFiles()
{
    QFETCH(int, span);
    QFETCH(int, bins);
    QFETCH(int, incompleteRow);
    QFETCH(int, incompleteBins);
    ReportFolder f;
    ReportWindow window(f.clock, f.format);
    window.presenter().open(f.outPath(), kEntrance);
    window.presenter().setSpan(Span(span));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The table's persons and earlier persons are the files' sums.
    const QList<qint64> now = expectedBins(kEntrance, Span(span), kNow.date());
    // The earlier span aligned with this one (no 31st in November), counted
    // up to the same point as this one, which is still running.
    const QDateTime earlierCut = Span(span) == Span::Month ? kNow.addMonths(-1) : kNow.addDays(-7);
    QList<qint64> before =
        expectedBins(kEntrance, Span(span), earlierDate(Span(span), kNow.date()), earlierCut);
    before.resize(bins, 0);
    QAbstractItemModel *table = control<QTableView>(window, "binTable")->model();
    QCOMPARE(table->rowCount(), bins);
    QCOMPARE(tableColumn(table, ReportTableModel::Persons), now);
    QCOMPARE(tableColumn(table, ReportTableModel::Earlier), before);
    // The row with no connection is marked.
    const QModelIndex marked = table->index(incompleteRow, ReportTableModel::Notes);
    QVERIFY2(marked.data().toString().contains(QStringLiteral("bez połączenia 1 h")),
             qPrintable(marked.data().toString()));
    QVERIFY(marked.data(Qt::BackgroundRole).isValid());
    QVERIFY(!table->index(incompleteRow - 1, ReportTableModel::Notes)
                 .data(Qt::BackgroundRole)
                 .isValid());

    // The chart: this span's bars (the incomplete one apart) and the
    // earlier span as the second series.
    QChart *chart = window.chartView()->chart();
    QCOMPARE(values(seriesHeights(chart, {"current", "currentIncomplete"})), now);
    QCOMPARE(seriesHeights(chart, {"currentIncomplete"}).size(), size_t(incompleteBins));
    // The earlier span's line ends where this span is cut.
    int shownBefore = 0;
    for (const report::Bin &b : window.presenter().report().bins)
        shownBefore += b.later ? 0 : 1;
    QCOMPARE(values(seriesHeights(chart, {"earlier"})), before.mid(0, shownBefore));

    // The figures.
    qint64 total = 0;
    for (qint64 n : now)
        total += n;
    // The legend under the chart names the marks.
    const QString legend = control<QLabel>(window, "legendLabel")->text();
    QVERIFY2(legend.contains(QStringLiteral("ten okres")) &&
                 legend.contains(QStringLiteral("bez połączenia")),
             qPrintable(legend));

    // Said to be so far, today apart.
    const QString cut = Span(span) == Span::Day ? QStringLiteral("do 12:05")
                                                : QStringLiteral("do 2026-12-16 12:05");
    QCOMPARE(control<QLabel>(window, "totalLabel")->text(),
             QStringLiteral("%1 (%2)").arg(total).arg(cut));
    QCOMPARE(control<QLabel>(window, "todayLabel")->text(),
             QStringLiteral("%1 os.").arg(expectedDay(kEntrance, kNow.date())));
    QVERIFY(!control<QLabel>(window, "changeLabel")->text().isEmpty());
    QVERIFY(control<QLabel>(window, "busiestHourLabel")->text().contains(QStringLiteral(":00–")));

    // Hours by weekday: every person in a cell, the busiest cell the darkest.
    auto *hours = control<QTableWidget>(window, "hourTable");
    qint64 inCells = 0, most = -1;
    int darkest = 256, busiestShade = 0;
    for (int h = 0; h < hours->rowCount(); ++h)
        for (int d = 0; d < hours->columnCount(); ++d) {
            const qint64 n = hours->item(h, d)->text().toLongLong();
            const int shade = hours->item(h, d)->background().color().lightness();
            inCells += n;
            darkest = std::min(darkest, shade);
            if (n > most) {
                most = n;
                busiestShade = shade;
            }
        }
    QCOMPARE(inCells, total);
    QCOMPARE(busiestShade, darkest);
}

void TestReportWindow::choicesReadTheFilesAgain()
{
    ReportFolder f;
    ReportWindow window(f.clock, f.format);
    window.presenter().open(f.outPath(), kEntrance);
    window.show();
    QAbstractItemModel *table = control<QTableView>(window, "binTable")->model();
    auto *spanBox = control<QComboBox>(window, "spanBox");
    auto *date = control<QDateEdit>(window, "dateEdit");
    auto *location = control<QComboBox>(window, "locationBox");

    // Both locations of the folder and their sum, the configured one chosen.
    QCOMPARE(location->count(), 3);
    QVERIFY(!location->itemData(2).isValid());
    QCOMPARE(location->currentData().toString(), kEntrance);
    QCOMPARE(date->date(), kNow.date());

    // A file written since: the next choice reads it.
    writeRecords(f.outPath(), kBack, QDateTime(QDate(2026, 12, 15), QTime(8, 0)),
                 QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
    spanBox->setCurrentIndex(spanBox->findData(int(Span::Week)));
    QCOMPARE(window.presenter().selection().span, Span::Week);
    QCOMPARE(tableColumn(table, ReportTableModel::Persons),
             expectedBins(kEntrance, Span::Week, kNow.date()));

    // The previous week, by its button.
    QTest::mouseClick(control<QPushButton>(window, "previousButton"), Qt::LeftButton);
    QCOMPARE(date->date(), kNow.date().addDays(-7));
    QCOMPARE(tableColumn(table, ReportTableModel::Persons),
             expectedBins(kEntrance, Span::Week, kNow.date().addDays(-7)));

    // The other location: its own files, with the one written after opening.
    QTest::mouseClick(control<QPushButton>(window, "nextButton"), Qt::LeftButton);
    location->setCurrentIndex(location->findData(kBack));
    QCOMPARE(window.presenter().report().location, kBack);
    QList<qint64> back(7, 0);
    back[0] = expectedDay(kBack, QDate(2026, 12, 14));
    back[1] = personsAt(kBack, QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
    QCOMPARE(tableColumn(table, ReportTableModel::Persons), back);
    QVERIFY(window.windowTitle().contains(kBack));

    // No span after today's: the next button stops, a later date is today.
    auto *next = control<QPushButton>(window, "nextButton");
    QVERIFY(!next->isEnabled());
    window.presenter().step(1);
    QCOMPARE(window.presenter().selection().date, kNow.date());
    window.presenter().setDate(kNow.date().addDays(20));
    QCOMPARE(window.presenter().selection().date, kNow.date());
    QCOMPARE(date->maximumDate(), kNow.date());

    // A date typed in.
    date->setDate(QDate(2026, 11, 20));
    QVERIFY(next->isEnabled());
    QCOMPARE(window.presenter().report().first, QDate(2026, 11, 16));
    QCOMPARE(window.presenter().report().total, 0);

    // A range of days starts as the span shown; its end is chosen apart and
    // never before its first day.
    auto *to = control<QDateEdit>(window, "toEdit");
    QVERIFY(!to->isVisible());
    spanBox->setCurrentIndex(spanBox->findData(int(Span::Range)));
    QVERIFY(to->isVisible());
    QCOMPARE(window.presenter().report().first, QDate(2026, 11, 16));
    QCOMPARE(window.presenter().report().last, QDate(2026, 11, 22));
    location->setCurrentIndex(location->findData(kEntrance));
    date->setDate(QDate(2026, 12, 8));
    to->setDate(QDate(2026, 12, 10));
    QCOMPARE(tableColumn(table, ReportTableModel::Persons),
             (QList<qint64>{expectedDay(kEntrance, QDate(2026, 12, 8)),
                            expectedDay(kEntrance, QDate(2026, 12, 9)),
                            expectedDay(kEntrance, QDate(2026, 12, 10))}));
    QCOMPARE(window.presenter().report().earlierFirst, QDate(2026, 12, 5));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(window.presenter().report().first, QDate(2026, 12, 11));
    QCOMPARE(window.presenter().report().last, QDate(2026, 12, 13));

    // Every location added up, each one's total among the notes.
    const qint64 entrance = window.presenter().report().total;
    location->setCurrentIndex(2);
    to->setDate(QDate(2026, 12, 14));
    QVERIFY(window.presenter().report().allLocations());
    QCOMPARE(window.presenter().report().total, entrance +
                                                    expectedDay(kEntrance, QDate(2026, 12, 14)) +
                                                    expectedDay(kBack, QDate(2026, 12, 14)));
    QVERIFY(window.windowTitle().contains(QStringLiteral("wszystkie lokalizacje")));
    QVERIFY(control<QLabel>(window, "notesLabel")->text().contains(QStringLiteral("Razem: ")));
    // Side by side in the table: each location's column before the notes.
    QCOMPARE(table->columnCount(), ReportTableModel::ColumnCount + 2);
    QCOMPARE(table->headerData(ReportTableModel::Notes + 1, Qt::Horizontal).toString(), kBack);
    QCOMPARE(table->index(3, ReportTableModel::Notes + 1).data().toString(),
             QString::number(expectedDay(kBack, QDate(2026, 12, 14))));
}

void TestReportWindow::followsNewRecords()
{
    // The monitor with its windows, recording every second into the
    // fixture's folder; the report window opened by its button.
    WindowsFixture f;
    writeRecords(f.outPath(), kEntrance, QDateTime(kNow.date(), QTime(1, 0)),
                 QDateTime(kNow.date(), QTime(12, 0)));
    f.clock.set(kNow);
    f.writeSettings({QStringLiteral("Lokalizacja=") + kEntrance, QStringLiteral("Okres=1"),
                     QStringLiteral("OkresJedn=0")});
    f.start();
    ReportWindow &window = f.windows->reportWindow();
    ReportPresenter &presenter = window.presenter();
    presenter.setFollowIntervalMs(400);
    QTest::mouseClick(f.mainControl<QPushButton>("btnRaport"), Qt::LeftButton);
    QVERIFY(window.isVisible());
    const qsizetype rowsAtOpen = presenter.report().rows;

    // A record while the day is shown: taken in within the interval.
    f.clock.advanceMs(1000);
    const int made = presenter.reportsMade();
    f.monitor().recordTick();
    f.stopTicks();
    QTRY_VERIFY_WITH_TIMEOUT(presenter.reportsMade() > made, 10000);
    QCOMPARE(presenter.report().rows, rowsAtOpen + 1);
    // Records in quick succession: one report for them, at the interval's end.
    const int afterFirst = presenter.reportsMade();
    for (int i = 0; i < 3; ++i) {
        f.clock.advanceMs(1000);
        f.monitor().recordTick();
        f.stopTicks();
    }
    QVERIFY(presenter.reportsMade() <= afterFirst + 1);
    QTRY_COMPARE_WITH_TIMEOUT(presenter.report().rows, rowsAtOpen + 4, 10000);

    // A span without today, or a hidden window, follows nothing.
    presenter.step(-1);
    const int yesterday = presenter.reportsMade();
    f.clock.advanceMs(1000);
    f.monitor().recordTick();
    f.stopTicks();
    QVERIFY(!presenter.followPending());
    QCOMPARE(presenter.reportsMade(), yesterday);
    presenter.step(1);
    window.close();
    const int beforeHidden = presenter.reportsMade();
    presenter.recordWritten(f.clock.now());
    QVERIFY(!presenter.followPending());
    QCOMPARE(presenter.reportsMade(), beforeHidden);
}

void TestReportWindow::exportsReadBack()
{
    ReportFolder f;
    ReportWindow window(f.clock, f.format);
    window.presenter().open(f.outPath(), kEntrance);
    window.presenter().setSpan(Span::Week);
    window.show();
    QStringList asked; // the titles and suggested names the chooser saw
    QString answer;
    window.setSaveChooser(
        [&](QWidget *, const QString &title, const QString &suggested, const QString &) {
            asked << title << QFileInfo(suggested).fileName();
            return answer;
        });
    QStringList errors;
    window.setErrorReport([&](const QString &e) { errors.append(e); });
    auto save = [&](const char *button, const QString &name) {
        answer = name.isEmpty() ? QString() : f.path(name);
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    };

    // Cancelled: nothing written.
    save("csvButton", QString());
    QCOMPARE(asked, (QStringList{"Zapisz tabelę jako CSV",
                                 "raport_Wejście główne_tydzień_2026-12-14.csv"}));
    QVERIFY(QDir(f.dir.path()).entryList({"*.csv"}).isEmpty());

    // CSV: byte for byte the report's own CSV; the extension added.
    save("csvButton", QStringLiteral("tabela"));
    QCOMPARE(TempFolder::readBytes(f.path(QStringLiteral("tabela.csv"))),
             report::csv(window.presenter().report(), f.format));

    // XLSX: the bins as numbers, read back by openpyxl.
    save("xlsxButton", QStringLiteral("tabela.xlsx"));
    QProcess python;
    // Debian's, which has python3-openpyxl, before any other on the path.
    const QString debianPython = QStringLiteral("/usr/bin/python3");
    python.start(QFileInfo(debianPython).isExecutable() ? debianPython : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1])['Raport']\n"
                                 "for r in ws.iter_rows(min_row=2, max_row=8, min_col=3, "
                                 "max_col=4, values_only=True): print(int(r[0]), int(r[1]))\n"),
                  f.path(QStringLiteral("tabela.xlsx"))});
    QVERIFY(python.waitForFinished(30000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QList<qint64> now = expectedBins(kEntrance, Span::Week, kNow.date());
    // The week before as far as this one has run.
    const QList<qint64> before =
        expectedBins(kEntrance, Span::Week, kNow.date().addDays(-7), kNow.addDays(-7));
    QStringList expected;
    for (int i = 0; i < 7; ++i)
        expected.append(QStringLiteral("%1 %2").arg(now[i]).arg(before[i]));
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u'\n'), expected);

    // PNG of the chart's size; SVG well formed, with the bars.
    save("pngButton", QStringLiteral("wykres.png"));
    QCOMPARE(QImage(f.path(QStringLiteral("wykres.png"))).size(), QSize(1000, 600));
    save("svgButton", QStringLiteral("wykres.svg"));
    const QByteArray svg = TempFolder::readBytes(f.path(QStringLiteral("wykres.svg")));
    QXmlStreamReader xml(svg);
    int bars = 0;
    while (!xml.atEnd())
        bars += xml.readNext() == QXmlStreamReader::StartElement &&
                xml.attributes().value(QStringLiteral("fill")) == QStringLiteral("#2f6db5");
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(bars > 0);
    QVERIFY(QSvgRenderer(svg).isValid());
    // The whole report as PDF; the extension added.
    save("pdfButton", QStringLiteral("raport"));
    QVERIFY(TempFolder::readBytes(f.path(QStringLiteral("raport.pdf"))).startsWith("%PDF-"));
    QVERIFY(errors.isEmpty());
    QCOMPARE(asked.at(asked.size() - 1),
             QStringLiteral("raport_Wejście główne_tydzień_2026-12-14.pdf"));
}

void TestReportWindow::exportFailureIsReported()
{
    ReportFolder f;
    ReportWindow window(f.clock, f.format);
    window.presenter().open(f.outPath(), kEntrance);
    QStringList errors;
    window.setErrorReport([&](const QString &e) { errors.append(e); });
    const QString missing = f.path(QStringLiteral("no/such/folder/raport"));
    for (const char *extension : {".csv", ".xlsx", ".png", ".svg", ".html"})
        QVERIFY(!window.exportFile(missing + QLatin1String(extension)));
    QCOMPARE(errors.size(), 5);
    for (const QString &e : errors)
        QVERIFY2(e.startsWith(QStringLiteral("Nie można zapisać pliku ") + missing), qPrintable(e));
}

void TestReportWindow::exportKeepsWhatItMayNotReplace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("a day's measurements") << "day"
                                          << "never replaces";
    QTest::newRow("a full disk, CSV") << "csv"
                                      << "No space left on device";
    QTest::newRow("a full disk, XLSX") << "xlsx"
                                       << "No space left on device";
}

// The window's exports refuse the folder's own files and report a full disk;
// the file they would replace keeps its bytes.
void TestReportWindow::exportKeepsWhatItMayNotReplace()
{
    QFETCH(QString, kind);
    ReportFolder f;
    ReportWindow window(f.clock, f.format);
    window.presenter().open(f.outPath(), kEntrance);
    QStringList errors;
    window.setErrorReport([&](const QString &e) { errors.append(e); });
    QString path = f.outPath(kEntrance + QStringLiteral("_20261214.csv"));
    std::optional<FullDisk> disk;
    if (kind != QStringLiteral("day")) {
        disk.emplace();
        if (!disk->isMounted())
            QSKIP(qPrintable(disk->why()));
        path = disk->path(QStringLiteral("raport.") + kind);
        f.writeBytes(path, QByteArray(5000, 'o'));
        QVERIFY(disk->fill());
    }
    const QByteArray before = TempFolder::readBytes(path);
    QVERIFY(!window.exportFile(path));
    QCOMPARE(errors.size(), 1);
    QFETCH(QString, message);
    QVERIFY2(errors[0].contains(message), qPrintable(errors[0]));
    QCOMPARE(TempFolder::readBytes(path), before);
}

void TestReportWindow::reportButton_data()
{
    QTest::addColumn<int>("langLines");
    QTest::addColumn<QString>("text");
    QTest::newRow("no lang.dat") << -1 << "Raport";
    QTest::newRow("the 32 older lines") << 32 << "Raport";
    QTest::newRow("33 lines") << 33 << "Tekst 32";
}

void TestReportWindow::reportButton()
{
    QFETCH(int, langLines);
    QFETCH(QString, text);
    WindowsFixture f;
    f.writeNumberedLanguageFile(langLines);
    writeRecords(f.outPath(), kBack, QDateTime(f.clock.now().date(), QTime(1, 0)),
                 QDateTime(f.clock.now().date(), QTime(8, 0)));
    f.writeSettings({QStringLiteral("Lokalizacja=") + kBack});
    f.start();
    f.mainWindow().show();
    auto *button = f.mainControl<QPushButton>("btnRaport");
    QCOMPARE(button->text(), text);
    QCOMPARE(button->geometry(), QRect(270, 184, 75, 25));

    // It opens the report, not modal, on today of the configured location.
    QTest::mouseClick(button, Qt::LeftButton);
    ReportWindow &window = f.windows->reportWindow();
    QVERIFY(window.isVisible());
    QVERIFY(!window.isModal());
    QCOMPARE(window.presenter().selection().folder, QFileInfo(f.outPath()).absoluteFilePath());
    QCOMPARE(window.presenter().report().location, kBack);
    QCOMPARE(window.presenter().report().first, f.clock.now().date());
    QVERIFY(window.presenter().report().total > 0);
}

QTEST_MAIN(TestReportWindow)
#include "tst_report_window.moc"
