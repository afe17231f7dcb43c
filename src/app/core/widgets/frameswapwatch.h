#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

/// Tells the GUI thread that `window` showed a frame. QQuickWindow's own frameSwapped comes from
/// the render thread; handled in QML, each one is relayed through an object of Qt's that is still
/// waiting for its deletion when the application ends. This one arrives as a queued call instead.
class FrameSwapWatch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged FINAL)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged FINAL)

public:
    explicit FrameSwapWatch(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

Q_SIGNALS:
    void windowChanged();
    void enabledChanged();
    /// A frame of the window was shown while the watch was enabled.
    void swapped();

private:
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_connection;
    bool m_enabled = true;
};
