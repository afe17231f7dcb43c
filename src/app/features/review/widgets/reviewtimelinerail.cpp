/*
 * Draws a day from top to bottom with a mark per usable start time and turns presses into hours.
 * setStartTimes converts epoch seconds to sorted seconds of the local day; painting and hit
 * testing both place these points at y = seconds / 86400 * height, so snapping agrees with the
 * marks shown. The date is dropped, so starts on different days share the one scale. A press only
 * emits hourTapped and changes nothing in the rail.
 */
#include "reviewtimelinerail.h"

#include "reviewthumbcandidates.h"

#include <QDateTime>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int kDaySeconds = 86400;
// Year 200000 or so: far inside what milliseconds since the epoch hold in 64 bits.
constexpr double kLatestSeconds = 6e12;
constexpr double kMarkHeight = 7.2;
constexpr double kMarkRadius = 3;
constexpr double kLabelPixelSize = 10.5;
constexpr double kLabelInset = 3;
constexpr double kCornerRadius = 12;

QString hourLabel(int hour)
{
    // 0 gives 12a, 12 gives 12p and 15 gives 3p.
    const int onClock = hour % 12 == 0 ? 12 : hour % 12;
    return QString::number(onClock) + (hour < 12 ? QLatin1Char('a') : QLatin1Char('p'));
}
} // namespace

ReviewTimelineRail::ReviewTimelineRail(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
    setImplicitWidth(56);
}

QList<int> ReviewTimelineRail::pointsFrom(const QList<qreal> &startTimes)
{
    QList<int> out;
    for (const qreal t : startTimes) {
        // Beyond the calendar's range (or not a number) there is no time of day to mark.
        if (!std::isfinite(t) || std::abs(t) > kLatestSeconds)
            continue;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(std::llround(t * 1000.0));
        const QTime time = local.time();
        // A local time of 01:30:00 gives 5400. Equal times stay in as separate points.
        out << std::clamp(time.hour() * 3600 + time.minute() * 60 + time.second(), 0, kDaySeconds - 1);
    }
    std::sort(out.begin(), out.end());
    return out;
}

QList<qreal> ReviewTimelineRail::startTimesOf(const QList<QJsonObject> &items)
{
    QList<qreal> out;
    // NaN keeps one entry per item, so positions still match the items; pointsFrom drops it later.
    for (const auto &item : items)
        out << ReviewThumbCandidates::startOf(item).value_or(std::numeric_limits<qreal>::quiet_NaN());
    return out;
}

int ReviewTimelineRail::hourFromY(double y, double height)
{
    if (height <= 0)
        return 0;
    const double clampedY = std::clamp(y, 0.0, height);
    // At the bottom edge the ratio gives 86400, which would be hour 24; the clamp keeps it in hour
    // 23. At height 480, y = 130 gives 23400 s and so hour 6.
    const auto s = std::clamp<qint64>(std::llround(clampedY / height * kDaySeconds), 0, kDaySeconds - 1);
    return std::clamp(static_cast<int>(s / 3600), 0, 23);
}

// A mark close enough wins over the hour under the pointer. At height 480 a point at 06:10 lies at
// about y = 123; a press at y = 115 is in hour 5, but the mark is some 8 px away, within the
// default 14, so the result is 6.
int ReviewTimelineRail::hourFromNearestPoint(const QList<int> &points, double y, double height, double snapPx)
{
    if (points.isEmpty() || height <= 0)
        return hourFromY(y, height);
    const double clampedY = std::clamp(y, 0.0, height);
    int best = points.first();
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const int s : points) {
        const double distance = std::abs(double(s) / kDaySeconds * height - clampedY);
        // Strictly nearer only: on a tie the earlier point stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = s;
        }
    }
    if (bestDistance <= snapPx)
        return std::clamp(best / 3600, 0, 23);
    return hourFromY(clampedY, height);
}

void ReviewTimelineRail::setStartTimes(const QList<qreal> &startTimes)
{
    m_startTimes = startTimes;
    Q_EMIT startTimesChanged();
    // Compared as points because NaN is not equal to itself: lists of start times could differ
    // although no mark has moved.
    const QList<int> points = pointsFrom(startTimes);
    // Any moved mark redraws the rail, not only a change of count or of the first or last one.
    if (points == m_points)
        return;
    m_points = points;
    Q_EMIT pointsChanged();
    update();
}

void ReviewTimelineRail::setColor(QColor &slot, const QColor &value)
{
    if (slot == value)
        return;
    slot = value;
    Q_EMIT colorsChanged();
    update();
}

void ReviewTimelineRail::paint(QPainter *painter)
{
    const double w = width();
    const double h = height();
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath frame;
    // Inset by half a pixel so that the outline, 1 wide, is not cut off at the item's edges.
    frame.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), kCornerRadius, kCornerRadius);
    painter->fillPath(frame, m_backgroundColor);
    painter->setPen(QPen(m_outlineColor, 1));
    painter->drawPath(frame);

    // Runs to 24 so that both ends of the day get a tick.
    for (int i = 0; i <= 24; ++i) {
        const double y = i / 24.0 * h;
        const bool even = i % 2 == 0;
        painter->setPen(QPen(m_tickColor, even ? 1.2 : 1.0));
        painter->drawLine(QPointF((even ? 0.46 : 0.66) * w, y), QPointF(w, y));
    }

    QFont font = painter->font();
    font.setPixelSize(std::lround(kLabelPixelSize));
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(m_labelColor);
    const double labelWidth = 0.44 * w;
    const double lineHeight = kLabelPixelSize * 1.6;
    for (int i = 0; i < 24; i += 2) {
        // Centred on its tick, but the first label is kept inside the rail.
        const double top = std::max(0.0, i / 24.0 * h - lineHeight / 2);
        painter->drawText(QRectF(kLabelInset, top, labelWidth, lineHeight),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            hourLabel(i));
    }

    // Marks come last so that they lie over the ticks.
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_markColor);
    for (const int s : m_points) {
        const double y = double(s) / kDaySeconds * h;
        painter->drawRoundedRect(QRectF(0.70 * w, y - kMarkHeight / 2, 0.22 * w, kMarkHeight),
            kMarkRadius,
            kMarkRadius);
    }
    // Counted before the signal so that a handler reads the new number.
    ++m_repaints;
    Q_EMIT repainted();
}

void ReviewTimelineRail::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT hourTapped(hourFromNearestPoint(m_points, event->position().y(), height()));
}
