#pragma once

#include "systempagestate.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// The status page's trend chart: the page state's CPU and memory series as two filled lines over
/// horizontal grid lines with their values at the left, painted by us (at most 60 points a series,
/// repainted once a load).
class TrendChartItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SystemPageState *source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(QColor firstColor MEMBER m_firstColor NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor secondColor MEMBER m_secondColor NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor gridColor MEMBER m_gridColor NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor labelColor MEMBER m_labelColor NOTIFY styleChanged FINAL)
    Q_PROPERTY(int labelPixelSize MEMBER m_labelPixelSize NOTIFY styleChanged FINAL)
    Q_PROPERTY(QString firstLabel MEMBER m_firstLabel NOTIFY styleChanged FINAL)
    Q_PROPERTY(QString secondLabel MEMBER m_secondLabel NOTIFY styleChanged FINAL)
    Q_PROPERTY(QString unit MEMBER m_unit NOTIFY styleChanged FINAL)

public:
    explicit TrendChartItem(QQuickItem *parent = nullptr);

    SystemPageState *source() const { return m_source; }
    void setSource(SystemPageState *source);

    void paint(QPainter *painter) override;
    /// The tooltip for a pointer at `x`: each series' value nearest in time, one line each.
    Q_INVOKABLE QString tooltipAt(qreal x) const;
    /// The values written at the grid lines, top to bottom.
    Q_INVOKABLE QStringList axisLabels() const;

Q_SIGNALS:
    void sourceChanged();
    void styleChanged();

private:
    struct Range {
        double maxX = 1;
        double minY = 0;
        double maxY = 1;
    };
    Range range() const;
    QRectF plotArea() const;
    QFont labelFont() const;

    QPointer<SystemPageState> m_source;
    QColor m_firstColor { 0x42, 0x85, 0xf4 };
    QColor m_secondColor { 0x34, 0xa8, 0x53 };
    QColor m_gridColor { 0x80, 0x80, 0x80, 0x40 };
    QColor m_labelColor { 0x80, 0x80, 0x80 };
    int m_labelPixelSize = 12;
    QString m_firstLabel;
    QString m_secondLabel;
    QString m_unit;
};
