/*
 * Builds the charts as SVG strings by plain arithmetic. sparkline scales one row of values to its
 * own largest one. barChartSvg first finds the highest stack or line point, lets niceStep choose
 * the axis step, and then appends the grid, the bars with their labels and the dashed line, in
 * that order, so that later parts are painted over earlier ones. Titles, series names and labels
 * pass through escaped before they enter the markup.
 */
#include "dashboard/charts.h"

#include <algorithm>

namespace dashboard
{

namespace
{

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// QString::number writes a decimal point whatever the locale, as SVG needs; a decimal comma would
// split one coordinate into two.
QString number(double v)
{
    return QString::number(v, 'f', 1);
}

// A round step for the value axis, about `ticks` lines up to `max`.
qint64 niceStep(qint64 max, int ticks)
{
    if (max <= 0)
        return 1;
    // For a max of 230 and 4 ticks raw is 57.5: base stops at 10, the factors 1, 2 and 5 reach
    // only 50, and 10 gives the step 100.
    const double raw = double(max) / ticks;
    qint64 base = 1;
    while (base * 10 <= raw)
        base *= 10;
    for (const int m : {1, 2, 5, 10}) {
        if (base * m >= raw)
            return base * m;
    }
    return base * 10;
}

} // namespace

QString seriesColor(int i)
{
    // The eleventh series takes the first colour again. `i` must not be negative, as the remainder
    // would be negative too.
    static const char *const palette[] = {"#2f6db3", "#e0892b", "#3a9e5b", "#b8403a", "#7c5bb5",
                                          "#8a6a3d", "#cc5fa8", "#6b6b6b", "#a3a832", "#2bb0c0"};
    return QString::fromLatin1(palette[i % 10]);
}

QString sparkline(const QList<qint64> &values, int width, int height)
{
    const qint64 max = values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
    QString points;
    const int n = int(values.size());
    for (int i = 0; i < n; ++i) {
        // With a single value n - 1 is 0, so the point goes to the middle instead of dividing by
        // zero.
        const double x = n > 1 ? 1 + i * (width - 2.0) / (n - 1) : width / 2.0;
        // SVG's y grows downwards: at height 28 the largest value lies at 2 and zero at 26. When
        // all values are zero the curve is flat at 26.
        const double y = max > 0 ? height - 2 - double(values[i]) * (height - 4) / max : height - 2;
        points += number(x) + u',' + number(y) + u' ';
    }
    return QStringLiteral("<svg class=\"spark\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                          "role=\"img\" aria-hidden=\"true\"><polyline fill=\"none\" "
                          "stroke=\"#2f6db3\" stroke-width=\"1.5\" points=\"%3\"/></svg>")
        .arg(width)
        .arg(height)
        .arg(points.trimmed());
}

QString barChartSvg(const BarChart &chart, int width, int height)
{
    const int left = 48, right = 8, top = 10, bottom = 24;
    const int bars = int(chart.values.size());
    qint64 max = 0;
    for (const auto &bar : chart.values) {
        qint64 sum = 0;
        for (qint64 v : bar)
            sum += v;
        max = std::max(max, sum);
    }
    // The line counts towards the maximum too, or an earlier span higher than the bars would leave
    // the plot.
    for (qint64 v : chart.line)
        max = std::max(max, v);
    const qint64 step = niceStep(max, 4);
    // Rounds max up to a whole step, so 230 with step 100 gives 300. An empty chart has max 0 and
    // step 1; std::max then makes this 1, which keeps y from dividing by zero.
    const qint64 top_value = std::max<qint64>(step, (max + step - 1) / step * step);
    const double plotW = width - left - right, plotH = height - top - bottom;
    auto y = [&](double v) { return top + plotH - v * plotH / double(top_value); };
    QString svg = QStringLiteral("<svg class=\"chart\" viewBox=\"0 0 %1 %2\" width=\"100%\" "
                                 "role=\"img\" aria-label=\"%3\" "
                                 "xmlns=\"http://www.w3.org/2000/svg\">")
                      .arg(width)
                      .arg(height)
                      .arg(escaped(chart.title));
    for (qint64 v = 0; v <= top_value; v += step) {
        svg += QStringLiteral("<line x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\" stroke=\"#ddd\"/>"
                              "<text x=\"%4\" y=\"%5\" text-anchor=\"end\" font-size=\"11\" "
                              "fill=\"#555\">%6</text>")
                   .arg(left)
                   .arg(width - right)
                   .arg(number(y(double(v))))
                   .arg(left - 4)
                   .arg(number(y(double(v)) + 4))
                   .arg(v);
    }
    const double slot = bars > 0 ? plotW / bars : plotW;
    const double barW = std::max(1.0, slot * 0.7);
    for (int b = 0; b < bars; ++b) {
        const double x = left + b * slot + (slot - barW) / 2;
        double base = 0;
        for (int s = 0; s < chart.values[b].size(); ++s) {
            const qint64 v = chart.values[b][s];
            if (v <= 0)
                continue;
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                  "fill=\"%5\"><title>%6: %7</title></rect>")
                       .arg(number(x), number(y(base + double(v))), number(barW),
                            number(y(base) - y(base + double(v))), seriesColor(s),
                            escaped(s < chart.series.size() ? chart.series[s] : QString()))
                       .arg(v);
            // The next part starts where this one ends: parts of 30 and 20 cover 0 to 30 and 30 to
            // 50.
            base += double(v);
        }
        if (b < chart.labels.size() && !chart.labels[b].isEmpty()) {
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" "
                                  "font-size=\"11\" fill=\"#555\">%3</text>")
                       .arg(number(left + b * slot + slot / 2))
                       .arg(height - 8)
                       .arg(escaped(chart.labels[b]));
        }
    }
    if (!chart.line.isEmpty()) {
        QString points;
        for (int b = 0; b < chart.line.size() && b < bars; ++b)
            points +=
                number(left + b * slot + slot / 2) + u',' + number(y(double(chart.line[b]))) + u' ';
        svg += QStringLiteral("<polyline class=\"earlier\" fill=\"none\" stroke=\"#222\" "
                              "stroke-width=\"2\" stroke-dasharray=\"5 3\" points=\"%1\"/>")
                   .arg(points.trimmed());
    }
    svg += QStringLiteral("</svg>");
    return svg;
}

} // namespace dashboard
