#include "backnavigation.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>

#include <algorithm>

namespace
{

// Popup.ClosePolicy.
constexpr int kCloseOnPressOutside = 0x01;
constexpr int kCloseOnReleaseOutside = 0x04;
constexpr int kCloseOnEscape = 0x10;

// The item a popup draws into: the parent of its content item.
QQuickItem *popupItemOf(QObject *popup)
{
    auto *content = popup->property("contentItem").value<QQuickItem *>();
    return content ? content->parentItem() : nullptr;
}

bool isInside(const QObject *object, const QQuickItem *ancestor)
{
    for (auto *item = qobject_cast<const QQuickItem *>(object->parent()); item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// Popups are declared inside items, so each is a child object of one.
void collectOpen(QQuickItem *item, QList<QObject *> &out)
{
    for (QObject *child : item->children()) {
        // A tooltip only follows the pointer; it is no layer to close first.
        if (child->inherits("QQuickPopup") && !child->inherits("QQuickToolTip") && child->property("visible").toBool())
            out << child;
    }
    for (QQuickItem *child : item->childItems())
        collectOpen(child, out);
}

// Drawn later: a higher z, a popup declared inside the other, else the later child of the overlay.
bool drawnAbove(QObject *a, QObject *b)
{
    const qreal za = a->property("z").toReal();
    const qreal zb = b->property("z").toReal();
    if (za != zb)
        return za > zb;
    QQuickItem *itemA = popupItemOf(a);
    QQuickItem *itemB = popupItemOf(b);
    if (itemB && isInside(a, itemB))
        return true;
    if (itemA && isInside(b, itemA))
        return false;
    if (!itemA || !itemB || itemA->parentItem() != itemB->parentItem() || !itemA->parentItem())
        return false;
    const auto siblings = itemA->parentItem()->childItems();
    return siblings.indexOf(itemA) > siblings.indexOf(itemB);
}

void closePopup(QObject *popup)
{
    // A dialog closed this way is rejected, as its own Esc does.
    if (popup->inherits("QQuickDialog"))
        QMetaObject::invokeMethod(popup, "reject");
    else
        QMetaObject::invokeMethod(popup, "close");
}

bool isBackKey(const QKeyEvent *key)
{
    return key->matches(QKeySequence::Cancel) || key->matches(QKeySequence::Back) || key->key() == Qt::Key_Back
        || (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier);
}

} // namespace

BackNavigation::BackNavigation(QObject *parent)
    : QObject(parent)
{
}

void BackNavigation::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // On the application, not the window: the popups' overlay filters the window's presses
    // before a filter installed earlier on it would see them.
    if (!m_window && window)
        qApp->installEventFilter(this);
    else if (m_window && !window)
        qApp->removeEventFilter(this);
    m_window = window;
    Q_EMIT windowChanged();
}

void BackNavigation::setCanGoBack(bool can)
{
    if (m_canGoBack == can)
        return;
    m_canGoBack = can;
    Q_EMIT canGoBackChanged();
}

QObject *BackNavigation::topPopup(QQuickWindow *window)
{
    if (!window || !window->contentItem())
        return nullptr;
    QList<QObject *> open;
    collectOpen(window->contentItem(), open);
    if (open.isEmpty())
        return nullptr;
    return *std::max_element(open.begin(), open.end(), [](QObject *a, QObject *b) {
        return drawnAbove(b, a);
    });
}

bool BackNavigation::goBack()
{
    if (QObject *popup = topPopup(m_window)) {
        // A popup that does not close this way (a wait that blocks the window) keeps the page too.
        if (popup->property("closePolicy").toInt() & kCloseOnEscape)
            closePopup(popup);
        return true;
    }
    if (!m_canGoBack)
        return false;
    Q_EMIT backRequested();
    return true;
}

bool BackNavigation::tapOutsideSheet(QPointF scenePos)
{
    // Only popups Qt leaves alone: a drawer that is not interactive ignores taps outside it.
    auto *overlay = m_window->property("overlay").value<QQuickItem *>();
    if (overlay) {
        const auto shown = overlay->childItems();
        if (std::none_of(shown.begin(), shown.end(), [](QQuickItem *item) {
                return item->isVisible();
            }))
            return false;
    }
    QObject *popup = topPopup(m_window);
    if (!popup || !popup->inherits("QQuickDrawer") || popup->property("interactive").toBool()
        || !(popup->property("closePolicy").toInt() & (kCloseOnPressOutside | kCloseOnReleaseOutside)))
        return false;
    QQuickItem *item = popupItemOf(popup);
    if (!item || item->contains(item->mapFromScene(scenePos)))
        return false;
    closePopup(popup);
    return true;
}

bool BackNavigation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isBackKey(key))
            return false;
        if (key->isAutoRepeat())
            return topPopup(m_window) || m_canGoBack;
        return goBack();
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        bool used = false;
        if (mouse->button() == Qt::BackButton)
            used = event->type() == QEvent::MouseButtonDblClick || goBack();
        else if (mouse->button() == Qt::LeftButton)
            used = tapOutsideSheet(mouse->scenePosition());
        if (used)
            m_swallowed |= mouse->button();
        return used;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!(m_swallowed & mouse->button()))
            return false;
        m_swallowed &= ~mouse->button();
        return true;
    }
    default:
        return false;
    }
}
