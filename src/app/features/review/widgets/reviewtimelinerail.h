#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// The 24-hour rail beside the review list: midnight at the top, hour ticks, a label every second
/// hour and a mark at each item's start. A press reports an hour, snapping to a mark within 14 px.
///
/// QML: `startTimes` (list<real>, epoch seconds of the shown items; non-finite entries get no
/// mark), colours, and `hourTapped(int hour)` (0..23).
class ReviewTimelineRail : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<qreal> startTimes READ startTimes WRITE setStartTimes NOTIFY startTimesChanged FINAL)
    Q_PROPERTY(QList<int> points READ points NOTIFY pointsChanged FINAL)
    Q_PROPERTY(QColor tickColor MEMBER m_tickColor WRITE setTickColor NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor markColor MEMBER m_markColor WRITE setMarkColor NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor labelColor MEMBER m_labelColor WRITE setLabelColor NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor backgroundColor MEMBER m_backgroundColor WRITE setBackgroundColor NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor outlineColor MEMBER m_outlineColor WRITE setOutlineColor NOTIFY colorsChanged FINAL)
    Q_PROPERTY(int repaints READ repaints NOTIFY repainted FINAL)

public:
    static constexpr double kSnapPx = 14;

    explicit ReviewTimelineRail(QQuickItem *parent = nullptr);

    /// Seconds of the local day (0..86399) of each start, sorted.
    static QList<int> pointsFrom(const QList<qreal> &startTimes);
    /// The start times of list items (`start_time`, else `start`, when numeric), NaN otherwise.
    static QList<qreal> startTimesOf(const QList<QJsonObject> &items);
    static int hourFromY(double y, double height);
    static int hourFromNearestPoint(const QList<int> &points, double y, double height, double snapPx = kSnapPx);

    QList<qreal> startTimes() const { return m_startTimes; }
    void setStartTimes(const QList<qreal> &startTimes);
    QList<int> points() const { return m_points; }
    void setTickColor(const QColor &c) { setColor(m_tickColor, c); }
    void setMarkColor(const QColor &c) { setColor(m_markColor, c); }
    void setLabelColor(const QColor &c) { setColor(m_labelColor, c); }
    void setBackgroundColor(const QColor &c) { setColor(m_backgroundColor, c); }
    void setOutlineColor(const QColor &c) { setColor(m_outlineColor, c); }
    /// How many times the rail has been drawn; lets tests see that a change redraws it.
    int repaints() const { return m_repaints; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void startTimesChanged();
    void pointsChanged();
    void colorsChanged();
    void repainted();
    void hourTapped(int hour);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setColor(QColor &slot, const QColor &value);

    QList<qreal> m_startTimes;
    QList<int> m_points;
    QColor m_tickColor = Qt::gray;
    QColor m_markColor = Qt::blue;
    QColor m_labelColor = Qt::blue;
    QColor m_backgroundColor = Qt::transparent;
    QColor m_outlineColor = Qt::transparent;
    int m_repaints = 0;
};
