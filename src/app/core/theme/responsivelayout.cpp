#include "responsivelayout.h"

#include <algorithm>

ResponsiveLayout::ResponsiveLayout(QObject *parent)
    : QObject(parent)
{
}

bool ResponsiveLayout::useExtendedRail(qreal width, qreal height)
{
    return width >= 768 || std::min(width, height) >= 700;
}

qreal ResponsiveLayout::shellSidebarWidth(qreal width, qreal height)
{
    return useExtendedRail(width, height) ? 220 : 92;
}

qreal ResponsiveLayout::pageHorizontalPadding(qreal width)
{
    if (width >= WideWidth)
        return 32;
    if (width >= DesktopWidth)
        return 28;
    if (width >= 900)
        return 24;
    if (width >= TabletWidth)
        return 20;
    return 12;
}

qreal ResponsiveLayout::shellOuterPadding(qreal width)
{
    if (width >= WideWidth)
        return 24;
    if (width >= DesktopWidth)
        return 20;
    if (width >= 900)
        return 18;
    return 12;
}

qreal ResponsiveLayout::maxBodyWidth(qreal width, qreal compact, qreal medium, qreal wide)
{
    if (width >= WideWidth)
        return wide;
    return width >= TabletWidth ? medium : compact;
}
