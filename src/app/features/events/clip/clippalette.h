#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

/// Colours of the clip players that do not follow the theme: black behind video, white controls,
/// and the dark circles and veil drawn over the picture.
class ClipPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor video MEMBER video CONSTANT FINAL)
    Q_PROPERTY(QColor overVideo MEMBER overVideo CONSTANT FINAL)
    Q_PROPERTY(QColor button MEMBER button CONSTANT FINAL)
    Q_PROPERTY(QColor fullscreenButton MEMBER fullscreenButton CONSTANT FINAL)
    Q_PROPERTY(QColor dim MEMBER dim CONSTANT FINAL)

public:
    using QObject::QObject;

    QColor video = QColor(Qt::black);
    QColor overVideo = QColor(Qt::white);
    QColor button = QColor::fromRgbF(0, 0, 0, 0.55f);
    QColor fullscreenButton = QColor::fromRgbF(0, 0, 0, 0.45f);
    QColor dim = QColor::fromRgba(0x33000000);
};
