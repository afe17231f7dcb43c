#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

/// The 24-hour bar of the recordings screen (and its compact minute-detail strip): a track, hour
/// ticks, recordings as bars, events as marks, and a cursor with its time in a pill. A press or a
/// drag moves the cursor; the gesture ends on release. Fractions are of the item's width.
class DayTimelineItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged FINAL)
    /// Pairs of start and end fractions, one pair per bar.
    Q_PROPERTY(QList<qreal> segments READ segments WRITE setSegments NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QList<qreal> markers READ markers WRITE setMarkers NOTIFY appearanceChanged FINAL)
    /// Where the day's local hours start (a day with a clock change has 23 or 25); empty: the
    /// strip's six even steps. The "12:00" label sits at `noon`.
    Q_PROPERTY(QList<qreal> hourTicks READ hourTicks WRITE setHourTicks NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal noon MEMBER m_noon WRITE setNoon NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor primaryColor MEMBER m_primary WRITE setPrimaryColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor gridColor MEMBER m_grid WRITE setGridColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor cursorTextColor MEMBER m_cursorText WRITE setCursorTextColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QString cursorLabel MEMBER m_cursorLabel WRITE setCursorLabel NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QString startLabel MEMBER m_startLabel WRITE setStartLabel NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QString endLabel MEMBER m_endLabel WRITE setEndLabel NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(bool compact MEMBER m_compact WRITE setCompact NOTIFY appearanceChanged FINAL)
    /// The recording and event colours of the legend.
    Q_PROPERTY(QColor recordingColor READ recordingColor CONSTANT FINAL)
    Q_PROPERTY(QColor eventColor READ eventColor CONSTANT FINAL)

public:
    // A recording of a minute or two on the day's bar still reads as a bar.
    static constexpr double kMinBarWidth = 8;
    // Tall enough for the cursor's pill under the track.
    static constexpr int kHeight = 90;
    static constexpr int kCompactHeight = 74;

    explicit DayTimelineItem(QQuickItem *parent = nullptr);

    qreal value() const { return m_value; }
    void setValue(qreal value);
    QList<qreal> segments() const { return m_segments; }
    void setSegments(const QList<qreal> &segments);
    QList<qreal> markers() const { return m_markers; }
    void setMarkers(const QList<qreal> &markers);
    QList<qreal> hourTicks() const { return m_hourTicks; }
    void setHourTicks(const QList<qreal> &ticks);
    void setNoon(qreal noon);
    void setPrimaryColor(const QColor &c);
    void setGridColor(const QColor &c);
    void setCursorTextColor(const QColor &c);
    void setCursorLabel(const QString &t);
    void setStartLabel(const QString &t);
    void setEndLabel(const QString &t);
    void setCompact(bool compact);
    static QColor recordingColor() { return QColor::fromRgba(0xFF19A974); }
    static QColor eventColor() { return QColor::fromRgba(0xFFFF8C42); }

    void paint(QPainter *painter) override;

    /// The bars as drawn on a canvas `width` wide: none for an empty span, at least kMinBarWidth wide,
    /// bars that overlap or touch drawn as one.
    static QList<QRectF> barRects(const QList<qreal> &segments, qreal width, bool compact);
    /// The event marks as drawn; overlapping marks are one shape.
    static QList<QRectF> markRects(const QList<qreal> &markers, qreal width, bool compact);
    static qreal trackTop(bool compact) { return compact ? 20 : 28; }
    static qreal trackHeight(bool compact) { return compact ? 14 : 18; }

Q_SIGNALS:
    void valueChanged();
    void appearanceChanged();
    void changeStarted();
    void changed(qreal fraction);
    void changeEnded();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    qreal fractionAt(qreal x) const;

    qreal m_value = 0;
    QList<qreal> m_segments;
    QList<qreal> m_markers;
    QList<qreal> m_hourTicks;
    qreal m_noon = 0.5;
    QColor m_primary = Qt::blue;
    QColor m_grid = Qt::gray;
    QColor m_cursorText = Qt::white;
    QString m_cursorLabel;
    QString m_startLabel;
    QString m_endLabel;
    bool m_compact = false;
    bool m_pressed = false;
};
