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
    Q_PROPERTY(int spacingHairline MEMBER spacingHairline CONSTANT FINAL)
    Q_PROPERTY(int spacingTiny MEMBER spacingTiny CONSTANT FINAL)
    Q_PROPERTY(int spacingXSmall MEMBER spacingXSmall CONSTANT FINAL)
    Q_PROPERTY(int spacingSmall MEMBER spacingSmall CONSTANT FINAL)
    Q_PROPERTY(int spacingCompact MEMBER spacingCompact CONSTANT FINAL)
    Q_PROPERTY(int spacingMedium MEMBER spacingMedium CONSTANT FINAL)
    Q_PROPERTY(int spacingCozy MEMBER spacingCozy CONSTANT FINAL)
    Q_PROPERTY(int spacingLarge MEMBER spacingLarge CONSTANT FINAL)
    Q_PROPERTY(int spacingRoomy MEMBER spacingRoomy CONSTANT FINAL)
    Q_PROPERTY(int spacingGutter MEMBER spacingGutter CONSTANT FINAL)
    Q_PROPERTY(int spacingWide MEMBER spacingWide CONSTANT FINAL)
    Q_PROPERTY(int spacingXLarge MEMBER spacingXLarge CONSTANT FINAL)
    Q_PROPERTY(int spacingXWide MEMBER spacingXWide CONSTANT FINAL)
    Q_PROPERTY(int spacingXXLarge MEMBER spacingXXLarge CONSTANT FINAL)
    Q_PROPERTY(int radiusSmall MEMBER radiusSmall CONSTANT FINAL)
    Q_PROPERTY(int radiusMedium MEMBER radiusMedium CONSTANT FINAL)
    Q_PROPERTY(int radiusCozy MEMBER radiusCozy CONSTANT FINAL)
    Q_PROPERTY(int radiusLarge MEMBER radiusLarge CONSTANT FINAL)
    Q_PROPERTY(int radiusXLarge MEMBER radiusXLarge CONSTANT FINAL)
    Q_PROPERTY(int fontMinimum MEMBER fontMinimum CONSTANT FINAL)
    Q_PROPERTY(int fontCaption MEMBER fontCaption CONSTANT FINAL)
    Q_PROPERTY(int fontSmall MEMBER fontSmall CONSTANT FINAL)
    Q_PROPERTY(int fontBody MEMBER fontBody CONSTANT FINAL)
    Q_PROPERTY(int fontTitle MEMBER fontTitle CONSTANT FINAL)
    Q_PROPERTY(int fontHeadline MEMBER fontHeadline CONSTANT FINAL)
    Q_PROPERTY(int fontDisplay MEMBER fontDisplay CONSTANT FINAL)
    Q_PROPERTY(int iconSmall MEMBER iconSmall CONSTANT FINAL)
    Q_PROPERTY(int iconMedium MEMBER iconMedium CONSTANT FINAL)
    Q_PROPERTY(int iconLarge MEMBER iconLarge CONSTANT FINAL)
    Q_PROPERTY(int iconXLarge MEMBER iconXLarge CONSTANT FINAL)
    Q_PROPERTY(int shortDuration MEMBER shortDuration CONSTANT FINAL)
    Q_PROPERTY(int toolTipDelay MEMBER toolTipDelay CONSTANT FINAL)
    Q_PROPERTY(int toolTipTimeout MEMBER toolTipTimeout CONSTANT FINAL)
    Q_PROPERTY(int dialogWidth MEMBER dialogWidth CONSTANT FINAL)

public:
    using QObject::QObject;

    const int spacingHairline = 2;
    const int spacingTiny = 4;
    const int spacingXSmall = 6;
    const int spacingSmall = 8;
    const int spacingCompact = 10;
    const int spacingMedium = 12;
    const int spacingCozy = 14;
    const int spacingLarge = 16;
    const int spacingRoomy = 18;
    const int spacingGutter = 20;
    const int spacingWide = 22;
    const int spacingXLarge = 24;
    const int spacingXWide = 26;
    const int spacingXXLarge = 48;
    const int radiusSmall = 8;
    const int radiusMedium = 12;
    const int radiusCozy = 14;
    const int radiusLarge = 16;
    const int radiusXLarge = 24;
    /// The smallest size text is scaled down to when it has to fit.
    const int fontMinimum = 8;
    const int fontCaption = 12;
    const int fontSmall = 13;
    const int fontBody = 14;
    const int fontTitle = 18;
    const int fontHeadline = 22;
    const int fontDisplay = 28;
    const int iconSmall = 18;
    const int iconMedium = 20;
    const int iconLarge = 22;
    const int iconXLarge = 24;
    /// Milliseconds of a small state change (a fade, a width step).
    const int shortDuration = 180;
    /// Milliseconds a pointer rests before a tool tip shows, and the tip stays.
    const int toolTipDelay = 500;
    const int toolTipTimeout = 5000;
    /// The widest a plain question or picker dialog grows.
    const int dialogWidth = 420;
};
