#include "report_chart.h"

#include "base/regional_format.h"
#include "report/report_table.h"
#include "reportchart/chart_layout.h"

#include <QApplication>
#include <QAreaSeries>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QFontInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QValueAxis>

#include <cmath>

namespace reportchart
{

namespace
{

class ChartTexts
{
    Q_DECLARE_TR_FUNCTIONS(ChartTexts)
};

constexpr qreal kBarGap = 0.12; // of a bin, at each side of a bar

const QColor kComplete(0x2f, 0x6d, 0xb5);
const QColor kIncomplete(0xa6, 0xa6, 0xa6);
const QColor kWider(0x9c, 0xc3, 0xea);
const QColor kEarlier(0xe0, 0x70, 0x00);

// A part of a bar: [from, to] across, [low, high] up.
struct Block {
    qreal from = 0;
    qreal to = 0;
    qreal low = 0;
    qreal high = 0;
};

// Blocks as one filled area between an upper and a lower outline, which meet
// between the blocks.
QAreaSeries *blockSeries(const QList<Block> &blocks, const QString &name, const QString &objectName,
                         const QColor &colour)
{
    auto *upper = new QLineSeries;
    auto *lower = new QLineSeries;
    for (const Block &b : blocks) {
        upper->append({{b.from, b.low}, {b.from, b.high}, {b.to, b.high}, {b.to, b.low}});
        lower->append({{b.from, b.low}, {b.from, b.low}, {b.to, b.low}, {b.to, b.low}});
    }
    auto *area = new QAreaSeries(upper, lower);
    area->setName(name);
    area->setObjectName(objectName);
    area->setBrush(colour);
    area->setPen(QPen(colour.darker(130), 1));
    return area;
}

// The earlier span as steps over the bins: a person compares heights.
QLineSeries *stepSeries(const QList<Bar> &bars, const QString &name, const QString &objectName,
                        const QPen &pen)
{
    auto *line = new QLineSeries;
    line->setName(name);
    line->setObjectName(objectName);
    line->setPen(pen);
    for (const Bar &bar : bars) {
        // A running span's earlier one ends where this one is cut.
        if (bar.later)
            continue;
        line->append(bar.from, qreal(bar.persons));
        line->append(bar.to, qreal(bar.persons));
    }
    return line;
}

// A step of 1, 2 or 5 times a power of ten that gives about five lines.
qreal tickStep(qint64 most)
{
    const qreal rough = std::max<qreal>(1, qreal(most) / 5);
    const qreal power = std::pow(10, std::floor(std::log10(rough)));
    for (const qreal f : {1.0, 2.0, 5.0}) {
        if (f * power >= rough)
            return f * power;
    }
    return 10 * power;
}

QFont sized(QFont font, int points, bool bold = false)
{
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

bool hasApplication()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// QSvgGenerator names the family asked for ("Sans Serif", a name only Qt
// resolves), which a browser does not know and draws in its serif default:
// the face Qt draws with here, then the generic family.
QByteArray withGenericFamilies(const QByteArray &svg)
{
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    QString text = QString::fromUtf8(svg);
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = family.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString face = QFontInfo(QFont(m.captured(1))).family();
        face.remove(u'"').remove(u',');
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += QStringLiteral("font-family=\"%1, sans-serif\"").arg(face.toHtmlEscaped());
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out.toUtf8();
}

} // namespace

void draw(const report::Report &report, QPainter &painter, const QRectF &target, QSize size)
{
    QGraphicsScene scene;
    QChart *chart = make(report);
    scene.addItem(chart); // the scene owns it
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    // The chart lays itself out on a posted request; this needs it now.
    if (QGraphicsLayout *layout = chart->layout())
        layout->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, target, scene.sceneRect());
}

QChart *make(const report::Report &report)
{
    using report::Bin;
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    const QFont base = QApplication::font();
    const RegionalFormat format = RegionalFormat::fromSystem();
    // The compared span under the title: the legend stays short enough for
    // one line.
    const report::Figure earlierSpan =
        report::figure(report::figures(report, format), report::FigureId::EarlierSpan);
    chart->setTitle(QStringLiteral("%1<br><small>%2: %3</small>")
                        .arg(report::reportTitle(report, format).toHtmlEscaped(),
                             earlierSpan.name.toHtmlEscaped(), earlierSpan.text.toHtmlEscaped()));
    chart->setTitleFont(sized(base, 12, true));

    qint64 most = 0;
    for (const Bin &bin : report.bins)
        most = std::max(most, bin.persons);
    for (const Bin &bin : report.earlier)
        most = std::max(most, bin.persons);
    const qreal step = tickStep(most);
    const qreal top = std::max<qreal>(step, std::ceil(qreal(most) / step) * step);

    // Bars: complete, or of a longer period; the part of a bin without a
    // connection grey on top, a bin without persons and without a
    // connection a grey stub.
    QList<Block> complete, wider, noLink;
    for (const Bar &bar : barsOf(report.bins, kBarGap)) {
        const qreal height = qreal(bar.persons);
        const qreal split = height * (1 - bar.noLinkFraction);
        if (split > 0 || bar.noLinkFraction == 0)
            (bar.wider ? wider : complete).append({bar.from, bar.to, 0, split});
        if (bar.noLinkFraction > 0)
            noLink.append(height > 0 ? Block{bar.from, bar.to, split, height}
                                     : Block{bar.from, bar.to, 0, top * 0.02});
    }
    QList<QAbstractSeries *> series;
    series.append(
        blockSeries(complete, ChartTexts::tr("ten okres"), QStringLiteral("current"), kComplete));
    if (!noLink.isEmpty())
        series.append(blockSeries(noLink, ChartTexts::tr("bez połączenia"),
                                  QStringLiteral("currentIncomplete"), kIncomplete));
    if (!wider.isEmpty())
        series.append(blockSeries(wider, ChartTexts::tr("okres dłuższy niż słupek"),
                                  QStringLiteral("currentWider"), kWider));

    // The earlier span as a step line; its stretches with missing data dashed.
    const QList<Bar> earlier = barsOf(report.earlier);
    series.append(stepSeries(earlier, ChartTexts::tr("poprzedni okres"), QStringLiteral("earlier"),
                             QPen(kEarlier, 2.5)));
    bool firstGap = true;
    for (const Bar &bar : earlier) {
        if (!bar.incomplete || bar.later)
            continue;
        QPen dashed(Qt::black, 2.5, Qt::DashLine);
        auto *line = stepSeries({bar}, ChartTexts::tr("poprzedni okres: bez połączenia"),
                                QStringLiteral("earlierIncomplete"), dashed);
        series.append(line);
        line->setProperty("legendShown", firstGap);
        firstGap = false;
    }

    // Axes: the bins' labels under their places, persons up to a round step.
    auto *x = new QCategoryAxis;
    x->setStartValue(0);
    const QStringList labels = axisLabels(report.span, report.bins);
    if (report.hourly()) {
        // Hours at the bins' edges, every second one: 24 labels under the
        // bins would not fit a chart of ordinary width.
        x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        for (qsizetype i = 2; i <= labels.size(); i += 2)
            x->append(i < labels.size() ? labels.at(i) : QStringLiteral("24"), qreal(i));
    } else if (report.span == report::Span::Month ||
               (report.span == report::Span::Range && labels.size() > 7)) {
        // Every second day under its bin's middle, for the same reason; a
        // longer range about sixteen labels.
        const qsizetype every = std::max<qsizetype>(2, (labels.size() + 15) / 16);
        x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        for (qsizetype i = every - 1; i < labels.size(); i += every)
            x->append(labels.at(i), qreal(i) + 0.5);
    } else {
        // A week's days, a year's months: every label fits under its bin.
        x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
        for (qsizetype i = 0; i < labels.size(); ++i)
            x->append(labels.at(i), qreal(i + 1));
    }
    x->setRange(0, std::max<qreal>(1, qreal(labels.size())));
    x->setTitleText(report.hourly()                     ? ChartTexts::tr("Godzina")
                    : report.span == report::Span::Year ? ChartTexts::tr("Miesiąc")
                                                        : ChartTexts::tr("Dzień"));
    x->setGridLineVisible(false);
    x->setLabelsFont(sized(base, 9));
    x->setTitleFont(sized(base, 10, true));

    auto *y = new QValueAxis;
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(step);
    y->setRange(0, top);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(ChartTexts::tr("Osoby"));
    y->setLabelsFont(sized(base, 9));
    y->setTitleFont(sized(base, 10, true));

    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *s : series) {
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
    QLegend *legend = chart->legend();
    legend->setAlignment(Qt::AlignBottom);
    legend->setFont(sized(base, 9));
    for (QAbstractSeries *s : series) {
        if (s->property("legendShown").isValid() && !s->property("legendShown").toBool()) {
            for (QLegendMarker *marker : legend->markers(s))
                marker->setVisible(false);
        }
    }
    return chart;
}

QByteArray svg(const report::Report &report, QSize size)
{
    if (!hasApplication())
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    // Written in millimetres: at 96 dots an inch a browser shows `size` in pixels.
    generator.setResolution(96);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(ChartTexts::tr("Raport ruchu osób"));
    {
        QPainter painter(&generator);
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        draw(report, painter, QRectF(QPointF(0, 0), QSizeF(size)), size);
    }
    return withGenericFamilies(buffer.data());
}

QByteArray png(const report::Report &report, QSize size)
{
    if (!hasApplication() || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        draw(report, painter, QRectF(QPointF(0, 0), QSizeF(size)), size);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return buffer.data();
}

} // namespace reportchart
