#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

/// Colours of the live-view pages that do not follow the theme: the status dots, and the white
/// text and dark veils drawn over video.
class CameraPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor online MEMBER online CONSTANT FINAL)
    Q_PROPERTY(QColor offline MEMBER offline CONSTANT FINAL)
    Q_PROPERTY(QColor other MEMBER other CONSTANT FINAL)
    Q_PROPERTY(QColor overVideo MEMBER overVideo CONSTANT FINAL)
    Q_PROPERTY(QColor veil MEMBER veil CONSTANT FINAL)
    Q_PROPERTY(QColor clearVeil MEMBER clearVeil CONSTANT FINAL)
    Q_PROPERTY(QColor hud MEMBER hud CONSTANT FINAL)
    Q_PROPERTY(QColor tile MEMBER tile CONSTANT FINAL)
    Q_PROPERTY(QColor tileBorder MEMBER tileBorder CONSTANT FINAL)
    Q_PROPERTY(QColor emptyTile MEMBER emptyTile CONSTANT FINAL)

public:
    using QObject::QObject;

    Q_INVOKABLE QColor status(int statusClass) const
    {
        return statusClass == 0 ? online : statusClass == 1 ? offline : other;
    }

    QColor online = QColor::fromRgba(0xFF34C759);
    QColor offline = QColor::fromRgba(0xFFFF3B30);
    QColor other = QColor::fromRgba(0xFF8E8E93);
    QColor overVideo = QColor(Qt::white);
    QColor veil = QColor::fromRgbF(0, 0, 0, 0.62f);
    QColor clearVeil = QColor::fromRgbF(0, 0, 0, 0);
    QColor hud = QColor::fromRgbF(0, 0, 0, 0.42f);
    QColor tile = QColor(Qt::black);
    QColor tileBorder = QColor::fromRgbF(1, 1, 1, 0.12f);
    QColor emptyTile = QColor::fromRgbF(1, 1, 1, 0.05f);
};
