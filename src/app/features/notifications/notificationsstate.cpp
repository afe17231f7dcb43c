/*
 * Builds the notification feature's long-lived objects and links them. The store is the source:
 * its itemsChanged signal feeds the inbox provider, and the unread provider watches that one in
 * turn. A clicked desktop notification travels from LocalNotifications to openFromDesktop(), which
 * marks the item read in the store and hands it to the opener.
 */
#include "notificationsstate.h"

#include "appservices.h"
#include "fcmservice.h"
#include "inboxitemopener.h"
#include "localnotifications.h"
#include "log.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace
{
NotificationInboxProvider *makeInboxProvider(NotificationInboxStore *store)
{
    return new NotificationInboxProvider(QStringLiteral("notificationInboxProvider"), [store](auto &self) {
        const auto connection =
            QObject::connect(store, &NotificationInboxStore::itemsChanged, &self, [&self](const auto &items) {
                self.setValue(items);
            });
        // The connection would otherwise last as long as the provider object, so a later build
        // would add a second one beside it.
        self.onDispose([connection] {
            QObject::disconnect(connection);
        });
        self.setValue(store->items());
    });
}

NotificationUnreadCountProvider *makeUnreadProvider(NotificationInboxStore *store, NotificationInboxProvider *inbox)
{
    return new NotificationUnreadCountProvider(QStringLiteral("notificationUnreadCountProvider"),
        [store, inbox](auto &self) {
            self.watch(inbox);
            const auto items = inbox->value();
            self.setValue(items ? NotificationInboxStore::unreadIn(*items) : store->unreadCount());
        });
}

// Opening a notification brings the application to the front.
void raiseWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // Dialogs and other windows with a transient parent are passed over, and the loop stops at
        // the first match. With no visible window nothing is raised.
        if (window->isVisible() && !window->transientParent()) {
            window->raise();
            window->requestActivate();
            return;
        }
    }
}
} // namespace

// Members are built in declaration order, which this list relies on: m_local takes m_inbox, and
// m_unread takes m_inboxItems. The two poller lambdas read m_locale and m_pollerClock when called,
// because both fields are declared after m_poller and do not exist yet here.
NotificationsState::NotificationsState(AppServices *services)
    : QObject(services)
    , m_inbox(new NotificationInboxStore(NotificationInboxStore::preferencesStorage(services->preferences()),
          services->platformServices(),
          {},
          this))
    , m_local(new LocalNotifications(m_inbox, services->platformServices(), this))
    , m_push(new FcmService(services, this))
    , m_opener(new InboxItemOpener(services, InboxItemOpener::Wait::UntilShown, this))
    , m_poller(services->adopt(FrigateNotifyPoller::makeProvider(
          services,
          [this] {
              return m_locale;
          },
          [this] {
              return m_pollerClock;
          })))
    , m_inboxItems(services->adopt(makeInboxProvider(m_inbox)))
    , m_unread(services->adopt(makeUnreadProvider(m_inbox, m_inboxItems)))
{
    setObjectName(QStringLiteral("notificationsState"));
    m_local->makeProcessInstance();
    connect(m_local, &LocalNotifications::activated, this, &NotificationsState::openFromDesktop);
    // No page of the inbox is there to show them.
    connect(m_opener, &InboxItemOpener::message, this, [](const QString &text) {
        Log::d(lcNotify, QStringLiteral("opened notification: ") + text);
    });
    using Change = AppServices::ServerChange;
    for (const auto change : { Change::SetupLogin, Change::ServerEdit, Change::Logout })
        services->addToInvalidationSet(change, m_poller);
    // A logout drops the inbox list and its count; a login setup or a server edit leaves them
    // standing.
    services->addToInvalidationSet(Change::Logout, m_inboxItems);
    services->addToInvalidationSet(Change::Logout, m_unread);
}

NotificationsState *NotificationsState::of(AppServices *services)
{
    Q_ASSERT(services);
    return services->registrar<NotificationsState>();
}

NotificationsState *NotificationsState::create(QQmlEngine *, QJSEngine *)
{
    return AppServices::qmlRegistrar<NotificationsState>();
}

void NotificationsState::setLocale(const std::optional<LocaleTag> &locale)
{
    m_locale = locale;
    // A poller that is not built yet needs no call: it gets m_locale through the lambda given in
    // the constructor.
    if (m_poller->isBuilt()) {
        if (const auto p = poller())
            p->setLocale(locale);
    }
}

std::shared_ptr<FrigateNotifyPoller> NotificationsState::poller() const
{
    return m_poller->value().value_or(nullptr);
}

QCoro::Task<> NotificationsState::openFromDesktop(QString itemId)
{
    raiseWindow();
    const auto items = m_inbox->items();
    const auto found = std::find_if(items.cbegin(), items.cend(), [&itemId](const auto &item) {
        return item.id == itemId;
    });
    if (found == items.cend())
        co_return; // deleted or cleared since it was shown
    // This reference points into the local copy of the list, so it stays valid across the awaits
    // below even when markRead() changes the store.
    const NotificationInboxItem &item = *found;
    // Nothing of this object is read after the first await; the guarded pointer tells whether the
    // opener still exists by then.
    const QPointer<InboxItemOpener> opener = m_opener;
    co_await m_inbox->markRead(item.id);
    if (opener)
        co_await opener->open(item);
}
