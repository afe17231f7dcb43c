/*
 * Paints two series over one shared value axis and answers tooltips for them. range() derives the
 * axis from the points, axisLabels() writes its values, and plotArea() leaves room for the widest
 * of them. paint() and tooltipAt() both work from that range and area, so pointer positions match
 * what is drawn. None of this is cached: a change of the series, style or source only asks for a
 * repaint.
 */
#include "trendchartitem.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
using Series = QList<SystemPageState::Point>;

// Seconds since the series' own first point.
double secondsAt(const Series &series, qsizetype i)
{
    // The series must not be empty. Each counts from its own first point, so both lines start at
    // the left edge even if one began later, and they slide left once old points are dropped.
    return double(series.at(i).timeMs - series.first().timeMs) / 1000.0;
}

// Counts the steps between lines; the loops run to this number inclusive and give five lines and
// five labels.
constexpr int kGridLines = 4;
} // namespace

TrendChartItem::TrendChartItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &TrendChartItem::styleChanged, this, [this] {
        update();
    });
}

void TrendChartItem::setSource(SystemPageState *source)
{
    if (m_source == source)
        return;
    // Otherwise the former source would go on causing repaints. A source that is destroyed turns
    // the QPointer null, which the methods using it check.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &SystemPageState::seriesChanged, this, [this] {
            update();
        });
    Q_EMIT sourceChanged();
    update();
}

TrendChartItem::Range TrendChartItem::range() const
{
    Range r;
    if (!m_source)
        return r;
    // Starting at the infinities lets the first point set both bounds; if there is none, lo stays
    // infinite and the default range is returned.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    double maxX = 0;
    for (const Series *series : { &m_source->cpuSeries(), &m_source->memSeries() }) {
        for (qsizetype i = 0; i < series->size(); ++i) {
            lo = std::min(lo, series->at(i).value);
            hi = std::max(hi, series->at(i).value);
            maxX = std::max(maxX, secondsAt(*series, i));
        }
    }
    if (!std::isfinite(lo))
        return r;
    // The axis follows the data, with a margin so a flat line sits inside the plot.
    const double margin = std::max(1.0, (hi - lo) * 0.1);
    // Values from 20 to 60 have a margin of 4 and give 16 to 64; a flat 50 has the minimum margin
    // of 1 and gives 49 to 51. That minimum also keeps maxY above minY, and paint() divides by
    // their difference.
    r.minY = std::max(0.0, std::floor(lo - margin));
    r.maxY = std::ceil(hi + margin);
    // A single point spans no time; one second as the least width avoids a division by zero.
    r.maxX = std::max(maxX, 1.0);
    return r;
}

QFont TrendChartItem::labelFont() const
{
    QFont font;
    // QFont takes only pixel sizes above zero.
    font.setPixelSize(std::max(1, m_labelPixelSize));
    return font;
}

QStringList TrendChartItem::axisLabels() const
{
    const Range r = range();
    // A range of 16 to 64 has a step of 12 and reads 64, 52, 40, 28, 16; 49 to 51 has a step of
    // 0.5 and reads 51.0, 50.5, 50.0, 49.5, 49.0.
    const double step = (r.maxY - r.minY) / kGridLines;
    // Whole numbers where the lines are a whole step apart, else one decimal.
    const int decimals = step == std::floor(step) ? 0 : 1;
    QStringList labels;
    for (int line = 0; line <= kGridLines; ++line)
        labels << QString::number(r.maxY - step * line, 'f', decimals) + m_unit;
    return labels;
}

QRectF TrendChartItem::plotArea() const
{
    // Room at the left for the widest value, and half a line of text above and below so the top
    // and bottom values are not cut.
    const QFontMetricsF metrics(labelFont());
    double labelWidth = 0;
    for (const QString &label : axisLabels())
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
    // paint() ends the label boxes 6 pixels before the plot, so of these 8 pixels 2 are spare for
    // the text.
    const double left = std::ceil(labelWidth) + 8;
    const double vertical = std::ceil(metrics.height() / 2);
    return { left, vertical, std::max(0.0, width() - left - 4), std::max(0.0, height() - 2 * vertical) };
}

void TrendChartItem::paint(QPainter *painter)
{
    const QRectF area = plotArea();
    const Range r = range();
    // The painter's y grows downwards, so values are measured up from the bottom: on an axis of 16
    // to 64, the value 40 lies halfway up.
    const auto toPoint = [&](double x, double y) {
        return QPointF(area.left() + x / r.maxX * area.width(),
            area.bottom() - (y - r.minY) / (r.maxY - r.minY) * area.height());
    };
    const QStringList labels = axisLabels();
    const QFontMetricsF metrics(labelFont());
    painter->setFont(labelFont());
    for (int line = 0; line <= kGridLines; ++line) {
        const double y = area.top() + area.height() * line / kGridLines;
        painter->setPen(QPen(m_gridColor, 1));
        painter->drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        const QRectF box(0, y - metrics.height() / 2, area.left() - 6, metrics.height());
        painter->setPen(m_labelColor);
        painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, labels.at(line));
    }
    // Without a source the grid and the labels of the default range are still drawn.
    if (!m_source)
        return;
    // Needs at least one point; both loops below skip empty series.
    const auto lineOf = [&](const Series &series) {
        QPainterPath line;
        line.moveTo(toPoint(0, series.first().value));
        for (qsizetype i = 1; i < series.size(); ++i)
            line.lineTo(toPoint(secondsAt(series, i), series.at(i).value));
        return line;
    };
    const std::array<std::pair<const Series *, QColor>, 2> series { { { &m_source->cpuSeries(), m_firstColor },
        { &m_source->memSeries(), m_secondColor } } };
    // Both areas first, then both lines: a line under the other series' area would take its tint.
    // The areas need no smooth edge (their tops are covered by the lines); unsmoothed they cost
    // over a third of the repaint.
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const auto &[points, colour] : series) {
        if (points->isEmpty())
            continue;
        QPainterPath fill = lineOf(*points);
        // From the last point straight down, then along the bottom to the left edge, where the
        // first point lies at time 0.
        fill.lineTo(QPointF(fill.currentPosition().x(), area.bottom()));
        fill.lineTo(QPointF(area.left(), area.bottom()));
        fill.closeSubpath();
        QColor under = colour;
        under.setAlphaF(0.18F);
        painter->fillPath(fill, under);
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (const auto &[points, colour] : series) {
        if (!points->isEmpty())
            painter->strokePath(lineOf(*points), QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
}

QString TrendChartItem::tooltipAt(qreal x) const
{
    if (!m_source)
        return {};
    const QRectF area = plotArea();
    // The reverse of the x mapping in paint(): 150 pixels into a plot 300 wide that spans 60 s is
    // 30 s. A pointer outside the plot gives a time outside the range, which picks an end point.
    const double seconds = area.width() > 0 ? (x - area.left()) / area.width() * range().maxX : 0;
    QStringList lines;
    const auto addLine = [&](const Series &series, const QString &label) {
        if (series.isEmpty())
            return;
        qsizetype best = 0;
        for (qsizetype i = 1; i < series.size(); ++i) {
            // The strict comparison keeps the earlier point on a tie: with points at 5 and 10 s,
            // 7.5 s picks the one at 5.
            if (std::abs(secondsAt(series, i) - seconds) < std::abs(secondsAt(series, best) - seconds))
                best = i;
        }
        lines << label + QLatin1Char(' ') + QString::number(series.at(best).value, 'f', 1) + m_unit;
    };
    addLine(m_source->cpuSeries(), m_firstLabel);
    addLine(m_source->memSeries(), m_secondLabel);
    return lines.join(QLatin1Char('\n'));
}
