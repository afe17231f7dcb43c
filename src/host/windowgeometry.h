#pragma once

class QWindow;
class QSettings;

/// The main window comes back where and as large as it was closed, kept on a screen that may now
/// be smaller.
namespace WindowGeometry
{
void restore(QWindow *window, QSettings &settings);
void save(const QWindow *window, QSettings &settings);
} // namespace WindowGeometry
