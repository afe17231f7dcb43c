#include "frameswapwatch.h"

FrameSwapWatch::FrameSwapWatch(QObject *parent)
    : QObject(parent)
{
}

void FrameSwapWatch::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    disconnect(m_connection);
    m_window = window;
    if (window) {
        m_connection = connect(
            window,
            &QQuickWindow::frameSwapped,
            this,
            [this] {
                if (m_enabled)
                    Q_EMIT swapped();
            },
            Qt::QueuedConnection);
    }
    Q_EMIT windowChanged();
}

void FrameSwapWatch::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}
