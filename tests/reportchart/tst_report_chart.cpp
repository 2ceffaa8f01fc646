// The report's chart: where each bin's bar goes, the axis labels, the series
// the chart is made of, and the PNG and SVG it is drawn into.
#include "reportchart/chart_layout.h"
#include "reportchart/report_chart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

using report::Bin;
using report::Report;
using report::Span;

namespace
{

struct BinShape {
    qint64 persons = 0;
    bool incomplete = false;
    int widerHours = 0; // the period began this many hours before the bin
};

// Hourly bins of a day from 00:00, one per shape, the wider periods' earlier
// bins covered as the report marks them.
QList<Bin> hourBins(const QDate &day, const QList<BinShape> &shapes)
{
    QList<Bin> bins;
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        Bin bin;
        bin.start = QDateTime(day, QTime(int(i), 0));
        bin.end = bin.start.addSecs(3600);
        bin.label = bin.start.toString(QStringLiteral("HH:mm"));
        bin.persons = shapes[i].persons;
        bin.incomplete = shapes[i].incomplete;
        bin.wider = shapes[i].widerHours > 0;
        bin.periodStart = bin.start.addSecs(-3600 * shapes[i].widerHours);
        for (int back = 1; back <= shapes[i].widerHours && i - back >= 0; ++back)
            bins[i - back].covered = true;
        bins.append(bin);
    }
    return bins;
}

Report dayReport(const QList<BinShape> &now, const QList<BinShape> &before)
{
    Report r;
    r.span = Span::Day;
    r.first = r.last = QDate(2026, 12, 14);
    r.earlierFirst = r.earlierLast = QDate(2026, 12, 7);
    r.location = QStringLiteral("Wejście główne");
    r.bins = hourBins(r.first, now);
    r.earlier = hourBins(r.earlierFirst, before);
    for (const Bin &b : r.bins) {
        r.total += b.persons;
        r.hasIncomplete = r.hasIncomplete || b.incomplete;
        r.hasWider = r.hasWider || b.wider;
    }
    return r;
}

// A day with traffic from 6 to 21, an incomplete hour and a wider period.
Report busyDay()
{
    QList<BinShape> now(24), before(24);
    for (int h = 6; h < 22; ++h) {
        now[h].persons = 10 + 3 * h;
        before[h].persons = 8 + 2 * h;
    }
    now[9].incomplete = true;
    now[14] = {60, false, 2}; // 12:00 to 15:00 in one period
    now[12].persons = now[13].persons = 0;
    before[16].incomplete = true;
    return dayReport(now, before);
}

// The y values of a series' outline: four points a bar, two a step.
QList<qreal> heights(QXYSeries *series, int pointsEach)
{
    QList<qreal> values;
    const QList<QPointF> points = series->points();
    for (qsizetype i = 1; i < points.size(); i += pointsEach)
        values.append(points[i].y());
    return values;
}

} // namespace

class TestReportChart : public QObject
{
    Q_OBJECT
private slots:
    void bars_data();
    void bars();
    void axisLabels_data();
    void axisLabels();
    void chartShowsTheReport();
    void marksOnlyWhatThereIs();
    void pictures_data();
    void pictures();
    void outsideTextIsPlain_data();
    void outsideTextIsPlain();
};

void TestReportChart::bars_data()
{
    QTest::addColumn<QList<BinShape>>("shapes");
    QTest::addColumn<QList<qreal>>("edges"); // from, to of each bar
    QTest::addColumn<QList<qint64>>("persons");
    QTest::newRow("plain hours") << QList<BinShape>{{5}, {0}, {7, true}}
                                 << QList<qreal>{0, 1, 1, 2, 2, 3} << QList<qint64>{5, 0, 7};
    QTest::newRow("wider period over two covered bins")
        << QList<BinShape>{{1}, {0}, {0}, {9, false, 2}, {4}} << QList<qreal>{0, 1, 1, 4, 4, 5}
        << QList<qint64>{1, 9, 4};
    QTest::newRow("wider period from before the first bin")
        << QList<BinShape>{{0}, {6, false, 3}} << QList<qreal>{0, 2} << QList<qint64>{6};
}

void TestReportChart::bars()
{
    QFETCH(QList<BinShape>, shapes);
    QFETCH(QList<qreal>, edges);
    QFETCH(QList<qint64>, persons);
    const QList<Bin> bins = hourBins(QDate(2026, 12, 14), shapes);
    const QList<reportchart::Bar> bars = reportchart::barsOf(bins);
    QList<qreal> gotEdges;
    QList<qint64> gotPersons;
    for (const reportchart::Bar &bar : bars) {
        gotEdges << bar.from << bar.to;
        gotPersons << bar.persons;
    }
    QCOMPARE(gotEdges, edges);
    QCOMPARE(gotPersons, persons);

    // A period that began inside a bin starts its bar there.
    QList<Bin> half = hourBins(QDate(2026, 12, 14), {{0}, {3}});
    half[1].wider = true;
    half[1].periodStart = half[0].start.addSecs(1800);
    QCOMPARE(reportchart::barsOf(half).at(1).from, 0.5);
    // The gap is left at both ends.
    const reportchart::Bar gapped = reportchart::barsOf(half, 0.1).at(0);
    QCOMPARE(gapped.from, 0.1);
    QCOMPARE(gapped.to, 0.9);

    // A quarter of an hour without a connection greys a quarter of the bar;
    // an incomplete bin of unknown extent all of it; after the cut nothing.
    QList<Bin> partly = hourBins(QDate(2026, 12, 14), {{8, true}, {8, true}, {0}});
    partly[0].noLinkSeconds = 900;
    partly[2].later = true;
    const QList<reportchart::Bar> partBars = reportchart::barsOf(partly);
    QCOMPARE(partBars.at(0).noLinkFraction, 0.25);
    QCOMPARE(partBars.at(1).noLinkFraction, 1.0);
    QVERIFY(partBars.at(2).later);
}

void TestReportChart::axisLabels_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<int>("bins");
    QTest::addColumn<QStringList>("someLabels"); // the first, the second, the last
    QTest::newRow("day") << int(Span::Day) << QDate(2026, 12, 14) << 24
                         << QStringList{"0", "1", "23"};
    // The autumn change: 25 hours, the repeated one still its own category.
    QTest::newRow("day of 25 hours")
        << int(Span::Day) << QDate(2026, 10, 25) << 25 << QStringList{"0", "1", "23"};
    QTest::newRow("week") << int(Span::Week) << QDate(2026, 12, 7) << 7
                          << QStringList{"pn 7.12", "wt 8.12", "nd 13.12"};
    QTest::newRow("month") << int(Span::Month) << QDate(2026, 2, 1) << 28
                           << QStringList{"1", "2", "28"};
    QTest::newRow("year") << int(Span::Year) << QDate(2026, 1, 1) << 12
                          << QStringList{"sty", "lut", "gru"};
}

void TestReportChart::axisLabels()
{
    QFETCH(int, span);
    QFETCH(QDate, first);
    QFETCH(int, bins);
    QFETCH(QStringList, someLabels);
    QList<Bin> list;
    for (int i = 0; i < bins; ++i) {
        Bin bin;
        bin.start = span == int(Span::Day)    ? first.startOfDay().addSecs(3600 * i)
                    : span == int(Span::Year) ? QDateTime(first.addMonths(i), QTime(0, 0))
                                              : QDateTime(first.addDays(i), QTime(0, 0));
        list.append(bin);
    }
    const QStringList labels = reportchart::axisLabels(Span(span), list);
    QCOMPARE(labels.size(), bins);
    QCOMPARE((QStringList{labels[0], labels[1], labels.last()}), someLabels);
    QStringList unique = labels;
    QCOMPARE(unique.removeDuplicates(), 0);
}

void TestReportChart::chartShowsTheReport()
{
    const Report r = busyDay();
    std::unique_ptr<QChart> chart(reportchart::make(r));
    auto series = [&](const QString &name) {
        QList<QAbstractSeries *> found;
        for (QAbstractSeries *s : chart->series())
            if (s->objectName() == name)
                found.append(s);
        return found;
    };

    // The bars carry the bins' persons, each in the series of its kind.
    QList<qreal> complete, incomplete, wider;
    for (int h = 0; h < 24; ++h) {
        const Bin &b = r.bins[h];
        if (b.covered)
            continue;
        (b.incomplete ? incomplete : b.wider ? wider : complete).append(qreal(b.persons));
    }
    auto upper = [&](const QString &name) {
        const QList<QAbstractSeries *> found = series(name);
        return found.size() == 1 ? heights(qobject_cast<QAreaSeries *>(found[0])->upperSeries(), 4)
                                 : QList<qreal>{-1};
    };
    QCOMPARE(upper(QStringLiteral("current")), complete);
    QCOMPARE(upper(QStringLiteral("currentIncomplete")), incomplete);
    QCOMPARE(upper(QStringLiteral("currentWider")), wider);
    QCOMPARE(series(QStringLiteral("current"))[0]->name(), QStringLiteral("ten okres"));

    // The earlier span is the second series, a step over each of its bins,
    // its incomplete bin drawn again dashed.
    QList<qreal> earlier;
    for (const Bin &b : r.earlier)
        earlier.append(qreal(b.persons));
    const QList<QAbstractSeries *> before = series(QStringLiteral("earlier"));
    QCOMPARE(before.size(), 1);
    QCOMPARE(heights(qobject_cast<QLineSeries *>(before[0]), 2), earlier);
    QCOMPARE(before[0]->name(), QStringLiteral("poprzedni okres"));
    const QList<QAbstractSeries *> gaps = series(QStringLiteral("earlierIncomplete"));
    QCOMPARE(gaps.size(), 1);
    QCOMPARE(heights(qobject_cast<QLineSeries *>(gaps[0]), 2),
             QList<qreal>{qreal(r.earlier[16].persons)});

    // The legend says what the marks mean.
    QStringList legend;
    for (QLegendMarker *m : chart->legend()->markers())
        legend.append(m->label());
    QVERIFY(legend.contains(QStringLiteral("bez połączenia")));
    QVERIFY(legend.contains(QStringLiteral("okres dłuższy niż słupek")));

    // Axes: hours under the bins, persons up to at least the most.
    auto *x = qobject_cast<QCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    auto *y = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(x && y);
    QCOMPARE(x->titleText(), QStringLiteral("Godzina"));
    QCOMPARE(x->categoriesLabels(),
             (QStringList{"2", "4", "6", "8", "10", "12", "14", "16", "18", "20", "22", "24"}));
    QCOMPARE(y->titleText(), QStringLiteral("Osoby"));
    QCOMPARE(y->min(), 0.0);
    QVERIFY(y->max() >= 10 + 3 * 21);
    QVERIFY(chart->title().contains(QStringLiteral("Wejście główne, 2026-12-14 (poniedziałek)")));
    QVERIFY(chart->title().contains(QStringLiteral("Poprzedni okres: 2026-12-07 (poniedziałek)")));
}

void TestReportChart::marksOnlyWhatThereIs()
{
    // Complete data: neither note, and no empty report breaks the axes.
    for (const Report &r : {dayReport(QList<BinShape>(24, {3}), QList<BinShape>(24, {2})),
                            dayReport(QList<BinShape>(24), QList<BinShape>(24))}) {
        std::unique_ptr<QChart> chart(reportchart::make(r));
        QStringList names;
        for (QAbstractSeries *s : chart->series())
            names.append(s->objectName());
        QCOMPARE(names, (QStringList{"current", "earlier"}));
        auto *y = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(y->max() >= 1);
    }
}

void TestReportChart::pictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << QSize(1000, 600);
    QTest::newRow("small") << QSize(480, 300);
}

void TestReportChart::pictures()
{
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const Report r = busyDay();
    // The PNG is of the asked size and shows the bars' colour.
    const QImage image = QImage::fromData(reportchart::png(r, size), "PNG");
    QCOMPARE(image.size(), size);
    int barPixels = 0;
    for (int yy = 0; yy < image.height(); ++yy)
        for (int xx = 0; xx < image.width(); ++xx)
            barPixels += image.pixelColor(xx, yy) == QColor(0x2f, 0x6d, 0xb5);
    QVERIFY2(barPixels > size.width() * size.height() / 100,
             qPrintable(QString::number(barPixels)));

    // The SVG is well formed, renders, and has the bars filled in that colour.
    const QByteArray bytes = reportchart::svg(r, size);
    QXmlStreamReader xml(bytes);
    int barFills = 0;
    QStringList families;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.attributes().value(QStringLiteral("fill")) == QStringLiteral("#2f6db5"))
            ++barFills;
        if (xml.attributes().hasAttribute(QStringLiteral("font-family")))
            families.append(xml.attributes().value(QStringLiteral("font-family")).toString());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(barFills > 0);
    // Every text names the face drawn here and then the generic family, so a
    // browser without that face still draws a sans-serif one, never its serif
    // default.
    QVERIFY(!families.isEmpty());
    for (const QString &family : families) {
        QVERIFY2(family.endsWith(QStringLiteral(", sans-serif")), qPrintable(family));
        QVERIFY2(!family.startsWith(QStringLiteral("Sans Serif")), qPrintable(family));
    }
    QVERIFY(bytes.contains("Wejście główne"));
    QSvgRenderer renderer(bytes);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBoxF(), QRectF(QPointF(0, 0), QSizeF(size)));
}

void TestReportChart::outsideTextIsPlain_data()
{
    QTest::addColumn<QString>("location");
    QTest::newRow("an image tag") << "<img src=\"%1\">";
    QTest::newRow("a tag left open") << "a<b";
    QTest::newRow("CDATA's end and entities") << "x]]>y &amp; \"q\" 'a'";
}

// A location is the text of whoever named the counter: drawn as written, never
// taken as markup (an image tag must not open a local file), and every SVG
// and HTML text holds it whole.
void TestReportChart::outsideTextIsPlain()
{
    QFETCH(QString, location);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("red.png"));
    QImage red(400, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(picture));
    location = location.contains(QStringLiteral("%1")) ? location.arg(picture) : location;
    Report r = busyDay();
    r.location = location;

    const QImage image = QImage::fromData(reportchart::png(r, QSize(1000, 600)), "PNG");
    QVERIFY(!image.isNull());
    int redPixels = 0;
    for (int yy = 0; yy < image.height(); ++yy)
        for (int xx = 0; xx < image.width(); ++xx)
            redPixels += image.pixelColor(xx, yy) == QColor(Qt::red);
    QCOMPARE(redPixels, 0);

    // The SVG's texts, read back as XML, hold the location whole.
    const QByteArray bytes = reportchart::svg(r, QSize(1000, 600));
    QXmlStreamReader xml(bytes);
    QString texts;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::Characters)
            texts += xml.text();
        QVERIFY2(!(xml.isStartElement() && xml.name() == QStringLiteral("image")),
                 "an image in the chart");
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY2(texts.contains(location), qPrintable(texts));
}

QTEST_MAIN(TestReportChart)
#include "tst_report_chart.moc"
