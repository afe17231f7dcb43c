#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// Width breakpoints and paddings shared by the shell and the pages; it knows widths, not pages
/// (each page hands its own body limits to AdaptivePageContainer). Every width is the window's
/// logical width (QML passes Window.width), never the width a parent item offers; every threshold
/// counts as reached when the width equals it.
class ResponsiveLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr qreal TabletWidth = 700;
    static constexpr qreal DesktopWidth = 1180;
    static constexpr qreal WideWidth = 1400;

    explicit ResponsiveLayout(QObject *parent = nullptr);

    Q_INVOKABLE static bool isTablet(qreal width) { return width >= TabletWidth; }
    Q_INVOKABLE static bool isDesktop(qreal width) { return width >= DesktopWidth; }
    Q_INVOKABLE static bool useExtendedRail(qreal width, qreal height);
    Q_INVOKABLE static qreal shellSidebarWidth(qreal width, qreal height);
    Q_INVOKABLE static qreal panelRadius(qreal width) { return isTablet(width) ? 30 : 22; }
    Q_INVOKABLE static qreal pageHorizontalPadding(qreal width);
    Q_INVOKABLE static qreal shellOuterPadding(qreal width);

    /// The body's maximum width: compact below 700, medium up to below 1400, wide from 1400.
    Q_INVOKABLE static qreal maxBodyWidth(qreal width, qreal compact, qreal medium, qreal wide);
};
