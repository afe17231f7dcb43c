#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

/// Colours of the review tiles that do not follow the theme: white text and a dark shade over
/// pictures, and the light veil behind a picture that is loading or missing.
class ReviewThumbPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor overPicture MEMBER overPicture CONSTANT FINAL)
    Q_PROPERTY(QColor shade MEMBER shade CONSTANT FINAL)
    Q_PROPERTY(QColor clearShade MEMBER clearShade CONSTANT FINAL)
    Q_PROPERTY(QColor placeholder MEMBER placeholder CONSTANT FINAL)
    Q_PROPERTY(QColor badgeIcon MEMBER badgeIcon CONSTANT FINAL)

public:
    using QObject::QObject;

    QColor overPicture = QColor(Qt::white);
    QColor shade = QColor::fromRgbF(0, 0, 0, 0.45f);
    QColor clearShade = QColor::fromRgbF(0, 0, 0, 0);
    QColor placeholder = QColor::fromRgbF(0, 0, 0, 0.06f);
    QColor badgeIcon = QColor::fromRgbF(0, 0, 0, 0.87f);
};
