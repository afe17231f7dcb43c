#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The one set of sizes every page lays out with: spacing steps, corner radii and font steps, in
/// device-independent pixels. Read in QML as the singleton `Units`.
class Units : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int spacingTiny MEMBER spacingTiny CONSTANT FINAL)
    Q_PROPERTY(int spacingSmall MEMBER spacingSmall CONSTANT FINAL)
    Q_PROPERTY(int spacingMedium MEMBER spacingMedium CONSTANT FINAL)
    Q_PROPERTY(int spacingLarge MEMBER spacingLarge CONSTANT FINAL)
    Q_PROPERTY(int spacingXLarge MEMBER spacingXLarge CONSTANT FINAL)
    Q_PROPERTY(int radiusSmall MEMBER radiusSmall CONSTANT FINAL)
    Q_PROPERTY(int radiusMedium MEMBER radiusMedium CONSTANT FINAL)
    Q_PROPERTY(int radiusLarge MEMBER radiusLarge CONSTANT FINAL)
    Q_PROPERTY(int radiusXLarge MEMBER radiusXLarge CONSTANT FINAL)
    Q_PROPERTY(int fontCaption MEMBER fontCaption CONSTANT FINAL)
    Q_PROPERTY(int fontSmall MEMBER fontSmall CONSTANT FINAL)
    Q_PROPERTY(int fontBody MEMBER fontBody CONSTANT FINAL)
    Q_PROPERTY(int fontTitle MEMBER fontTitle CONSTANT FINAL)
    Q_PROPERTY(int fontHeadline MEMBER fontHeadline CONSTANT FINAL)
    Q_PROPERTY(int fontDisplay MEMBER fontDisplay CONSTANT FINAL)
    Q_PROPERTY(int iconSmall MEMBER iconSmall CONSTANT FINAL)
    Q_PROPERTY(int iconMedium MEMBER iconMedium CONSTANT FINAL)
    Q_PROPERTY(int shortDuration MEMBER shortDuration CONSTANT FINAL)

public:
    using QObject::QObject;

    const int spacingTiny = 4;
    const int spacingSmall = 8;
    const int spacingMedium = 12;
    const int spacingLarge = 16;
    const int spacingXLarge = 24;
    const int radiusSmall = 8;
    const int radiusMedium = 12;
    const int radiusLarge = 16;
    const int radiusXLarge = 24;
    const int fontCaption = 12;
    const int fontSmall = 13;
    const int fontBody = 14;
    const int fontTitle = 18;
    const int fontHeadline = 22;
    const int fontDisplay = 28;
    const int iconSmall = 18;
    const int iconMedium = 20;
    /// Milliseconds of a small state change (a fade, a width step).
    const int shortDuration = 180;
};
