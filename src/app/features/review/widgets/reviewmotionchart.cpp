/*
 * Draws 24 hourly bars, scaled to the largest count and animated from one set of counts to the
 * next. New counts freeze the heights on screen as the starting point, derive the targets with
 * barHeight and restart m_grow, whose ticks request repaints; paint then asks shownHeight for the
 * blend. Pointer input goes out only as hourPicked: the selection changes when setSelectedHour is
 * called. m_from and m_to hold 24 entries from construction on, whatever the length of the counts.
 */
#include "reviewmotionchart.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMarginSide = 10;
constexpr double kMarginTop = 10;
constexpr double kMarginBottom = 8;
constexpr double kLabelGap = 6;
constexpr double kLabelRow = 12;
constexpr double kBarInset = 1.5;
constexpr double kBarRadius = 4;
constexpr double kPanelRadius = 16;
constexpr int kGrowMs = 120;

QString labelOf(int hour)
{
    switch (hour) {
    case 0:
        return QStringLiteral("12 AM");
    case 12:
        return QStringLiteral("12 PM");
    case 20:
        return QStringLiteral("8 PM");
    default:
        return {};
    }
}
} // namespace

ReviewMotionChart::ReviewMotionChart(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
    setImplicitHeight(kHeight);
    // Filled up front because shownHeight reads both lists with at(), also when a paint comes
    // before the first setCounts.
    for (int i = 0; i < 24; ++i) {
        m_from << barHeight({}, i);
        m_to << barHeight({}, i);
    }
    m_grow.setDuration(kGrowMs);
    m_grow.setStartValue(0.0);
    m_grow.setEndValue(1.0);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this] {
        update();
    });
}

double ReviewMotionChart::barHeight(const QList<int> &counts, int hour)
{
    // Starting at 1 keeps the division below valid when the list is empty or all zero.
    int max = 1;
    for (const int c : counts)
        max = std::max(max, c);
    const int c = hour >= 0 && hour < counts.size() ? counts.at(hour) : 0;
    // With counts {2, 8}, hour 0 gets 2 / 8 = 0.25 and a height of 15; an hour without motion gets
    // the minimum, 0.04 * 60 = 2.4.
    const double fraction = c > 0 ? double(c) / max : kMinFraction;
    return std::clamp(fraction, kMinFraction, 1.0) * kFullBar;
}

int ReviewMotionChart::hourFromDx(double x, double w)
{
    if (w <= 0)
        return 0;
    // Staying just below 1 keeps a pointer at or beyond the right edge in hour 23. At width 240, x
    // = 125 gives 12.5 and so hour 12.
    const double at = std::clamp(x / w, 0.0, 0.999999);
    return std::clamp(static_cast<int>(std::floor(at * 24)), 0, 23);
}

void ReviewMotionChart::setCounts(const QList<int> &counts)
{
    if (counts == m_counts)
        return;
    // Must run before m_to is replaced and the animation is stopped, since shownHeight uses both;
    // otherwise a change halfway through a growth would make the bars jump.
    for (int i = 0; i < 24; ++i)
        m_from[i] = shownHeight(i);
    m_counts = counts;
    for (int i = 0; i < 24; ++i)
        m_to[i] = barHeight(m_counts, i);
    m_grow.stop();
    m_grow.start();
    Q_EMIT countsChanged();
    update();
}

void ReviewMotionChart::setSelectedHour(int hour)
{
    if (hour == m_selectedHour)
        return;
    m_selectedHour = hour;
    Q_EMIT selectedHourChanged();
    update();
}

void ReviewMotionChart::setColor(QColor &slot, const QColor &value)
{
    if (slot == value)
        return;
    slot = value;
    Q_EMIT colorsChanged();
    update();
}

double ReviewMotionChart::shownHeight(int hour) const
{
    // A stopped animation counts as finished, so the bars rest at m_to. From 10 to 60 at progress
    // 0.5 the height is 35.
    const double progress = m_grow.state() == QAbstractAnimation::Running ? m_grow.currentValue().toDouble() : 1.0;
    return m_from.at(hour) + (m_to.at(hour) - m_from.at(hour)) * progress;
}

void ReviewMotionChart::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(0, 0, width(), height()), kPanelRadius, kPanelRadius);
    painter->fillPath(panel, m_backgroundColor);

    const double inner = width() - 2 * kMarginSide;
    const double column = inner / 24;
    const double baseline = height() - kMarginBottom - kLabelRow - kLabelGap;
    QFont font = painter->font();
    font.setPixelSize(10);
    for (int i = 0; i < 24; ++i) {
        const int c = i < m_counts.size() ? m_counts.at(i) : 0;
        const bool selected = i == m_selectedHour;
        const double h = shownHeight(i);
        const QRectF bar(kMarginSide + i * column + kBarInset, baseline - h, column - 2 * kBarInset, h);
        QColor fill = m_barColor;
        // A small count can be drawn as low as an empty hour, so opacity tells them apart.
        if (!selected)
            fill.setAlphaF(c >= 1 ? 0.75 : 0.12);
        if (selected) {
            // A soft glow: a few widening translucent outlines around the bar.
            QColor glow = m_barColor;
            for (int step = 4; step >= 1; --step) {
                glow.setAlphaF(0.28 / 4);
                // Spreads of 9, 7, 5 and 3 overlap near the bar, so the glow is densest there and
                // fades outwards.
                const double spread = 1 + step * 2;
                painter->setPen(Qt::NoPen);
                painter->setBrush(glow);
                painter->drawRoundedRect(bar.adjusted(-spread, -spread, spread, spread),
                    kBarRadius + spread,
                    kBarRadius + spread);
            }
        }
        painter->setBrush(fill);
        if (selected) {
            QColor outline = m_outlineColor;
            outline.setAlphaF(0.65);
            painter->setPen(QPen(outline, 1.2));
        } else {
            painter->setPen(Qt::NoPen);
        }
        painter->drawRoundedRect(bar, kBarRadius, kBarRadius);

        const QString label = labelOf(i);
        if (label.isEmpty())
            continue;
        font.setWeight(selected ? QFont::Bold : QFont::Medium);
        painter->setFont(font);
        painter->setPen(selected ? m_barColor : m_labelColor);
        // Four columns give the text room, and the last label, at hour 20, has a box ending
        // exactly at the right margin.
        const QRectF labelBox(kMarginSide + i * column, baseline + kLabelGap, 4 * column, kLabelRow);
        painter->drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    }
}

void ReviewMotionChart::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT hourPicked(hourFromDx(event->position().x(), width()));
}

void ReviewMotionChart::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT hourPicked(hourFromDx(event->position().x(), width()));
}
