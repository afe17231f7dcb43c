/*
 * Draws the recordings timeline and turns left-button presses and drags into fractions of its
 * width. Setters store a changed input and emit valueChanged or appearanceChanged, which the
 * constructor ties to update(), so paint() redraws everything from the stored members. The mouse
 * handlers leave m_value alone: they emit changed() with a fraction, and the cursor moves only
 * when setValue() is called. changeStarted() opens a gesture and changeEnded() closes it, with
 * m_pressed deciding whether one is under way.
 */
#include "daytimelineitem.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

DayTimelineItem::DayTimelineItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // A QQuickItem accepts no mouse buttons by default, so without this the press handler would
    // not run.
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
    setImplicitHeight(kHeight);
    connect(this, &DayTimelineItem::valueChanged, this, [this] {
        update();
    });
    connect(this, &DayTimelineItem::appearanceChanged, this, [this] {
        update();
    });
}

void DayTimelineItem::setValue(qreal value)
{
    // qFuzzyCompare is relative and hardly tolerates any difference next to 0; adding 1 to both
    // sides gives fractions a small, even tolerance.
    if (qFuzzyCompare(m_value + 1, value + 1))
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

void DayTimelineItem::setSegments(const QList<qreal> &segments)
{
    if (m_segments == segments)
        return;
    m_segments = segments;
    Q_EMIT appearanceChanged();
}

void DayTimelineItem::setMarkers(const QList<qreal> &markers)
{
    if (m_markers == markers)
        return;
    m_markers = markers;
    Q_EMIT appearanceChanged();
}

void DayTimelineItem::setHourTicks(const QList<qreal> &ticks)
{
    if (m_hourTicks == ticks)
        return;
    m_hourTicks = ticks;
    Q_EMIT appearanceChanged();
}

void DayTimelineItem::setNoon(qreal noon)
{
    if (qFuzzyCompare(m_noon + 1, noon + 1))
        return;
    m_noon = noon;
    Q_EMIT appearanceChanged();
}

#define APPEARANCE_SETTER(name, type, member)                                                                          \
    void DayTimelineItem::name(const type &v)                                                                          \
    {                                                                                                                  \
        if ((member) == v)                                                                                             \
            return;                                                                                                    \
        (member) = v;                                                                                                  \
        Q_EMIT appearanceChanged();                                                                                    \
    }
APPEARANCE_SETTER(setPrimaryColor, QColor, m_primary)
APPEARANCE_SETTER(setGridColor, QColor, m_grid)
APPEARANCE_SETTER(setCursorTextColor, QColor, m_cursorText)
APPEARANCE_SETTER(setCursorLabel, QString, m_cursorLabel)
APPEARANCE_SETTER(setStartLabel, QString, m_startLabel)
APPEARANCE_SETTER(setEndLabel, QString, m_endLabel)
#undef APPEARANCE_SETTER

void DayTimelineItem::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    setImplicitHeight(compact ? kCompactHeight : kHeight);
    Q_EMIT appearanceChanged();
}

namespace
{
/// Spans sorted by start; those that overlap or touch become one, so a busy day draws a few
/// shapes instead of a thousand that cover each other.
QList<QPair<qreal, qreal>> merged(QList<QPair<qreal, qreal>> spans)
{
    // Pairs sort by start, then end, so each span need only be checked against the last one kept.
    // Taking the larger end matters for nested spans: (0, 50) then (10, 20) stays (0, 50).
    std::sort(spans.begin(), spans.end());
    QList<QPair<qreal, qreal>> out;
    for (const auto &span : std::as_const(spans)) {
        if (!out.isEmpty() && span.first <= out.last().second)
            out.last().second = std::max(out.last().second, span.second);
        else
            out.append(span);
    }
    return out;
}
} // namespace

QList<QRectF> DayTimelineItem::barRects(const QList<qreal> &segments, qreal width, bool compact)
{
    QList<QPair<qreal, qreal>> spans;
    // Steps by pairs; a last start without an end is ignored.
    for (qsizetype i = 0; i + 1 < segments.size(); i += 2) {
        const qreal x = segments.at(i) * width;
        qreal w = (segments.at(i + 1) - segments.at(i)) * width;
        if (w <= 0)
            continue;
        // Widening comes before merging, so short neighbours can join: at width 1000, 0.100–0.101
        // and 0.105–0.106 become 100–108 and 105–113, drawn as one bar 100–113. The outer min
        // keeps a bar from being wider than the canvas.
        w = std::min(std::max(w, kMinBarWidth), width);
        spans.append({ x, x + w });
    }
    QList<QRectF> out;
    // Leaves 3 px of track visible above and below the bars.
    const qreal top = trackTop(compact) + 3;
    const qreal height = trackHeight(compact) - 6;
    for (const auto &[left, right] : merged(spans))
        out.append(QRectF(left, top, right - left, height));
    return out;
}

QList<QRectF> DayTimelineItem::markRects(const QList<qreal> &markers, qreal width, bool compact)
{
    const qreal markW = compact ? 4 : 5;
    const qreal markH = compact ? 10 : 12;
    // Marks sit above the track: in the full form the centre is 28 - 12 = 16, so a 12 px mark
    // spans 10 to 22.
    const qreal centreY = trackTop(compact) - (compact ? 10 : 12);
    QList<QPair<qreal, qreal>> spans;
    for (const qreal m : markers) {
        const qreal x = std::clamp(m, 0.0, 1.0) * width;
        spans.append({ x - markW / 2, x + markW / 2 });
    }
    QList<QRectF> out;
    for (const auto &[left, right] : merged(spans))
        out.append(QRectF(left, centreY - markH / 2, right - left, markH));
    return out;
}

void DayTimelineItem::paint(QPainter *p)
{
    const qreal w = width();
    const qreal t = trackTop(m_compact);
    const qreal h = trackHeight(m_compact);
    // Scales the colour's own alpha instead of replacing it, so a translucent input stays
    // proportionally fainter.
    auto tinted = [](QColor c, qreal opacity) {
        c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
        return c;
    };
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);

    // Track and elapsed fill.
    p->setBrush(tinted(m_grid, m_compact ? 0.14 : 0.16));
    p->drawRoundedRect(QRectF(0, t, w, h), h / 2, h / 2);
    const qreal cursorX = std::clamp(m_value, 0.0, 1.0) * w;
    if (cursorX > 0) {
        p->setBrush(tinted(m_primary, m_compact ? 0.08 : 0.10));
        p->drawRoundedRect(QRectF(0, t, cursorX, h), h / 2, h / 2);
    }

    // Ticks: the day's real local hours when given, else even steps.
    const QColor tick = tinted(m_grid, 0.92);
    QList<qreal> ticks = m_hourTicks;
    if (ticks.isEmpty()) {
        const int steps = m_compact ? 6 : 24;
        for (int i = 0; i <= steps; ++i)
            ticks.append(static_cast<qreal>(i) / steps);
    }
    // Finds the tick nearest m_noon rather than taking index 12, because a day of 23 or 25 hours
    // can have noon at another index.
    qsizetype noonTick = -1;
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        if (noonTick < 0 || std::abs(ticks.at(i) - m_noon) < std::abs(ticks.at(noonTick) - m_noon))
            noonTick = i;
    }
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        const bool strong = i == 0 || i == ticks.size() - 1 || (!m_compact && i == noonTick);
        p->setPen(QPen(tick, strong ? 1.2 : 1));
        const qreal x = w * ticks.at(i);
        p->drawLine(QPointF(x, t - (m_compact ? 6 : 10)), QPointF(x, t - 2));
    }
    // Half-hour ticks are midpoints of neighbouring ticks, so they follow uneven hour positions
    // too.
    if (!m_compact) {
        p->setPen(QPen(tinted(m_grid, 0.45), 1));
        for (qsizetype i = 0; i + 1 < ticks.size(); ++i) {
            const qreal x = w * (ticks.at(i) + ticks.at(i + 1)) / 2;
            p->drawLine(QPointF(x, t - 7), QPointF(x, t - 2));
        }
    }

    // Labels.
    QFont labelFont = p->font();
    labelFont.setPixelSize(10);
    labelFont.setWeight(QFont::DemiBold);
    p->setFont(labelFont);
    p->setPen(m_grid);
    const QFontMetricsF labelMetrics(labelFont);
    // drawText() with a point places the baseline, so the ascent puts the top of the text at y =
    // 0.
    const qreal labelBaseline = labelMetrics.ascent();
    p->drawText(QPointF(0, labelBaseline), m_startLabel);
    p->drawText(QPointF(w - labelMetrics.horizontalAdvance(m_endLabel), labelBaseline), m_endLabel);
    if (!m_compact) {
        const QString noon = QStringLiteral("12:00");
        p->drawText(QPointF(w * m_noon - labelMetrics.horizontalAdvance(noon) / 2, labelBaseline), noon);
    }

    // Cursor: a ring on the track and the line outside it, under the recordings, so a recording
    // at the cursor (the last minutes while they play) shows whole.
    const qreal dot = m_compact ? 5.5 : 7;
    const qreal stroke = 2.5;
    p->setPen(QPen(m_primary, stroke));
    // The line breaks at the ring. In the full form the track's centre is 37 and the ring's radius
    // 7, giving pieces from 24 to 30 and from 44 to 62, just above the pill at 64.
    p->drawLine(QPointF(cursorX, t - 4), QPointF(cursorX, t + h / 2 - dot));
    p->drawLine(QPointF(cursorX, t + h / 2 + dot), QPointF(cursorX, t + h + (m_compact ? 12 : 16)));
    p->setBrush(Qt::NoBrush);
    // The pen straddles the outline, so half the stroke comes off the radius to keep the outer
    // edge at `dot`.
    p->drawEllipse(QPointF(cursorX, t + h / 2), dot - stroke / 2, dot - stroke / 2);

    // Recordings.
    p->setPen(Qt::NoPen);
    p->setBrush(tinted(recordingColor(), 0.96));
    for (const QRectF &bar : barRects(m_segments, w, m_compact))
        p->drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);

    // Events.
    p->setBrush(eventColor());
    const qreal markRadius = m_compact ? 2 : 2.5;
    for (const QRectF &mark : markRects(m_markers, w, m_compact))
        p->drawRoundedRect(mark, markRadius, markRadius);

    // Cursor pill.
    QFont pillFont = p->font();
    pillFont.setPixelSize(11);
    pillFont.setWeight(QFont::ExtraBold);
    const QFontMetricsF pillMetrics(pillFont);
    // The 18 is 9 px of padding on each side, matching the text offset below.
    const qreal pillW = pillMetrics.horizontalAdvance(m_cursorLabel) + 18;
    // The pill is 24 px tall and ends at 88 in the full form and 72 in the compact one, inside
    // kHeight and kCompactHeight; change these numbers together.
    const qreal pillTop = t + h + (m_compact ? 14 : 18);
    // Centres the pill on the cursor but keeps it inside the item. The width test comes first
    // because std::clamp needs its upper bound not below its lower one.
    const qreal pillX = w < pillW ? 0 : std::clamp(cursorX - pillW / 2, 0.0, w - pillW);
    p->setBrush(m_primary);
    p->drawRoundedRect(QRectF(pillX, pillTop, pillW, 24), 12, 12);
    p->setFont(pillFont);
    p->setPen(m_cursorText);
    p->drawText(QPointF(pillX + 9, pillTop + 6 + pillMetrics.ascent()), m_cursorLabel);
}

qreal DayTimelineItem::fractionAt(qreal x) const
{
    // A drag may leave the item, so the result is held to 0..1; an item without width gives 0
    // instead of dividing by zero.
    return width() > 0 ? std::clamp(x / width(), 0.0, 1.0) : 0;
}

void DayTimelineItem::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    setKeepMouseGrab(true); // a horizontal drag belongs to the timeline, not the page's scroll
    Q_EMIT changeStarted();
    // Reporting the position at once lets a tap without any movement count as a change.
    Q_EMIT changed(fractionAt(event->position().x()));
    event->accept();
}

void DayTimelineItem::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed)
        Q_EMIT changed(fractionAt(event->position().x()));
}

void DayTimelineItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    // Cleared before the signals, so an ungrab that follows the release returns early and
    // changeEnded() is not sent twice.
    m_pressed = false;
    Q_EMIT changed(fractionAt(event->position().x()));
    Q_EMIT changeEnded();
}

// Ends the gesture when the grab is lost before a release. No final changed() is sent, so the last
// reported fraction stands.
void DayTimelineItem::mouseUngrabEvent()
{
    if (!m_pressed)
        return;
    m_pressed = false;
    Q_EMIT changeEnded();
}
