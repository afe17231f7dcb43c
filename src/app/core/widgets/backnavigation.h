#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

/// The desktop's ways back in one window: Esc, Alt+Left, the keyboard's Back key and the mouse's
/// Back button close the top sheet, dialog or menu first (as far as it lets itself be closed) and
/// otherwise ask for the previous page. A tap outside a sheet whose drag is its own (a drawer that
/// is not interactive) closes it as a tap outside any other sheet does.
class BackNavigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged FINAL)
    /// Whether a page lies under the top one.
    Q_PROPERTY(bool canGoBack READ canGoBack WRITE setCanGoBack NOTIFY canGoBackChanged FINAL)

public:
    explicit BackNavigation(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    bool canGoBack() const { return m_canGoBack; }
    void setCanGoBack(bool can);

    /// The open popup drawn over all others in `window`, or null.
    static QObject *topPopup(QQuickWindow *window);

Q_SIGNALS:
    void windowChanged();
    void canGoBackChanged();
    /// Back was asked for with no popup open and a page to go back to.
    void backRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Closes the top popup, or asks for the previous page; true when the event is used up.
    bool goBack();
    bool tapOutsideSheet(QPointF scenePos);

    QPointer<QQuickWindow> m_window;
    bool m_canGoBack = false;
    // The release of a press this filter used up belongs to it too.
    Qt::MouseButtons m_swallowed;
};
