/*
 * Saves the main window's rectangle in the settings and restores it, shrunk and moved to fit the
 * available area of the window's screen.
 */
#include "windowgeometry.h"

#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWindow>

namespace
{
const char kKey[] = "window/geometry";
}

void WindowGeometry::restore(QWindow *window, QSettings &settings)
{
    QRect saved = settings.value(QLatin1String(kKey)).toRect();
    if (!window || !saved.isValid() || saved.isEmpty())
        return;
    QScreen *screen = window->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (room.isValid()) {
        saved.setWidth(qMin(saved.width(), room.width()));
        saved.setHeight(qMin(saved.height(), room.height()));
        // The size is cut first, so the upper bound cannot fall below the lower. In a room from 0
        // to 1919, a window 800 wide saved at 1500 moves to 1919 - 800 + 1 = 1120.
        saved.moveLeft(qBound(room.left(), saved.left(), room.right() - saved.width() + 1));
        saved.moveTop(qBound(room.top(), saved.top(), room.bottom() - saved.height() + 1));
    }
    window->setGeometry(saved);
}

void WindowGeometry::save(const QWindow *window, QSettings &settings)
{
    if (window && window->geometry().isValid())
        settings.setValue(QLatin1String(kKey), window->geometry());
}
