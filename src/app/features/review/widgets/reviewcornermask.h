#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// Paints `color` outside a rounded rectangle of `radius`: laid over a picture, it rounds the
/// picture's corners into the page behind it without an offscreen layer.
class ReviewCornerMask : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY changed FINAL)
    Q_PROPERTY(qreal radius MEMBER m_radius WRITE setRadius NOTIFY changed FINAL)

public:
    explicit ReviewCornerMask(QQuickItem *parent = nullptr);

    void setColor(const QColor &color);
    void setRadius(qreal radius);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    QColor m_color = Qt::transparent;
    qreal m_radius = 0;
};
