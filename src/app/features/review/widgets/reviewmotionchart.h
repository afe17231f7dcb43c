#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

/// The Motion tab's bars of motion per hour of the day, midnight on the left. A press, and every
/// move of a drag, reports the hour under the pointer, so dragging moves the selection along.
///
/// QML: `counts` (list<int>, one per hour; missing hours count 0), `selectedHour` (-1 = none),
/// colours, and `hourPicked(int hour)` (0..23).
class ReviewMotionChart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<int> counts READ counts WRITE setCounts NOTIFY countsChanged FINAL)
    Q_PROPERTY(int selectedHour READ selectedHour WRITE setSelectedHour NOTIFY selectedHourChanged FINAL)
    Q_PROPERTY(QColor barColor MEMBER m_barColor WRITE setBarColor NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor outlineColor MEMBER m_outlineColor WRITE setOutlineColor NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor labelColor MEMBER m_labelColor WRITE setLabelColor NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor backgroundColor MEMBER m_backgroundColor WRITE setBackgroundColor NOTIFY colorsChanged FINAL)
    /// True while the bars grow or shrink to new counts.
    Q_PROPERTY(bool growing READ growing NOTIFY growingChanged FINAL)

public:
    static constexpr double kFullBar = 60;
    static constexpr double kMinFraction = 0.04;
    static constexpr double kHeight = 92;

    explicit ReviewMotionChart(QQuickItem *parent = nullptr);

    /// Height of hour `hour`'s bar when settled, in logical pixels.
    static double barHeight(const QList<int> &counts, int hour);
    /// The hour under x for a chart of width w (inner margins included).
    static int hourFromDx(double x, double w);

    QList<int> counts() const { return m_counts; }
    void setCounts(const QList<int> &counts);
    int selectedHour() const { return m_selectedHour; }
    void setSelectedHour(int hour);
    void setBarColor(const QColor &c) { setColor(m_barColor, c); }
    void setOutlineColor(const QColor &c) { setColor(m_outlineColor, c); }
    void setLabelColor(const QColor &c) { setColor(m_labelColor, c); }
    void setBackgroundColor(const QColor &c) { setColor(m_backgroundColor, c); }
    bool growing() const { return m_grow.state() == QAbstractAnimation::Running; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void countsChanged();
    void selectedHourChanged();
    void colorsChanged();
    void growingChanged();
    void hourPicked(int hour);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void setColor(QColor &slot, const QColor &value);
    double shownHeight(int hour) const;

    QList<int> m_counts;
    int m_selectedHour = -1;
    QColor m_barColor = Qt::blue;
    QColor m_outlineColor = Qt::white;
    QColor m_labelColor = Qt::gray;
    QColor m_backgroundColor = Qt::transparent;
    QList<double> m_from;
    QList<double> m_to;
    QVariantAnimation m_grow;
};
