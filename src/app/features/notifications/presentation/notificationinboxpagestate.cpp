/*
 * Backs the inbox page: it turns the stored items into one row model per tab and carries the
 * page's actions back to the store. attach() listens to the inbox provider, whose changes pass
 * through storeChanged(), which limits how often rebuild() refills the models. A tap goes through
 * open() to runOpen(), which marks the item read and awaits the opener, with m_opening blocking
 * further taps meanwhile. Rows and taps both rest on m_latest, the last list received.
 */
#include "notificationinboxpagestate.h"

#include "inboxitemopener.h"
#include "inboxtargets.h"
#include "notificationsstate.h"

#include <array>

namespace
{
// All has no kind of its own, and Motion has no tab, so Motion items show in All alone.
std::optional<NotificationInboxKind> kindOfTab(int tab)
{
    switch (tab) {
    case NotificationInboxPageState::Events:
        return NotificationInboxKind::Event;
    case NotificationInboxPageState::Alerts:
        return NotificationInboxKind::Alert;
    case NotificationInboxPageState::Detections:
        return NotificationInboxKind::Detection;
    case NotificationInboxPageState::Other:
        return NotificationInboxKind::Other;
    default:
        return std::nullopt;
    }
}

} // namespace

int InboxRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant InboxRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case ItemIdRole:
        return row.id;
    case KindRole:
        return row.kind;
    case TitleRole:
        return row.title;
    case BodyRole:
        return row.body;
    case TimeRole:
        return row.time;
    case UnreadRole:
        return row.unread;
    default:
        return {};
    }
}

QHash<int, QByteArray> InboxRowsModel::roleNames() const
{
    return { { ItemIdRole, "itemId" },
        { KindRole, "kind" },
        { TitleRole, "title" },
        { BodyRole, "body" },
        { TimeRole, "time" },
        { UnreadRole, "unread" } };
}

void InboxRowsModel::setRows(QList<Row> rows)
{
    // Rows are paired by item id rather than by position.
    updateKeyed(m_rows, std::move(rows), [](const Row &row) {
        return row.id;
    });
}

NotificationInboxPageState::NotificationInboxPageState(QObject *parent)
    : PageState(parent)
{
    // The position in m_lists is the tab number, which list() and rebuild() rely on.
    for (int tab = 0; tab < TabCount; ++tab)
        m_lists << new InboxRowsModel(this);
    connect(this, &PageState::textsChanged, this, &NotificationInboxPageState::changed);
    m_burst.setSingleShot(true);
    m_burst.setInterval(kBurstInterval);
    connect(&m_burst, &QTimer::timeout, this, [this] {
        // Of three changes within one interval, the first rebuilds at once and the other two set
        // m_rebuildDue; the timeout then rebuilds once and starts a new interval. An interval
        // without changes leaves the timer stopped, so the next change shows at once again.
        if (std::exchange(m_rebuildDue, false)) {
            rebuild();
            m_burst.start();
        }
    });
}

NotificationInboxPageState::~NotificationInboxPageState() = default;

void NotificationInboxPageState::pageReady()
{
    // The opener goes with the services it opened through; an opening under way ends with it.
    delete m_opener;
    if (services()) {
        // Waiting for the close keeps m_opening set while the opened screen covers the page.
        m_opener = new InboxItemOpener(services(), InboxItemOpener::Wait::UntilClosed, this);
        connect(m_opener, &InboxItemOpener::message, this, &PageState::message);
    }
    attach();
}

void NotificationInboxPageState::attach()
{
    // The old link is cut first: a second attach() to the same provider would otherwise call
    // storeChanged() twice per change.
    if (m_items)
        disconnect(m_items, nullptr, this, nullptr);
    m_itemsHold.release();
    m_items = nullptr;
    m_store = nullptr;
    if (services()) {
        auto *state = NotificationsState::of(services());
        m_store = state->inbox();
        m_items = state->notificationInboxProvider();
        m_itemsHold = m_items->listen();
        connect(m_items, &Provider::changed, this, &NotificationInboxPageState::storeChanged);
    }
    // Called directly, past the burst timer, since `changed` reports later changes and not the
    // value already there.
    rebuild();
}

void NotificationInboxPageState::storeChanged()
{
    // A burst of notifications changes the store once per message. Each change of the lists costs
    // the window a frame, and on a software renderer the next change waits for that frame: the
    // first change shows at once, the ones after it together, once per interval.
    if (m_burst.isActive()) {
        m_rebuildDue = true;
        return;
    }
    rebuild();
    m_burst.start();
}

void NotificationInboxPageState::rebuild()
{
    auto *provider = static_cast<NotificationInboxProvider *>(m_items.data());
    Body body = Spinner;
    QString error;
    // An error wins over a value, and with neither the spinner stays. In both cases the models and
    // m_latest keep what they had.
    if (provider && provider->hasError()) {
        body = Failed;
        error = provider->errorText();
    } else if (const auto items = provider ? provider->value() : std::nullopt) {
        body = Lists;
        m_latest = *items;
    }
    if (body == Lists) {
        // One moment for the whole pass keeps the time texts of the rows consistent.
        const QDateTime at = services() ? services()->now() : QDateTime::currentDateTime();
        QList<QList<InboxRowsModel::Row>> tabs(TabCount);
        for (const auto &item : std::as_const(m_latest)) {
            const InboxRowsModel::Row row { item.id,
                static_cast<int>(item.kind),
                item.title,
                item.body,
                InboxTargets::timeText(item.ts, at),
                !item.read };
            tabs[All] << row;
            // Starts after All, which was filled above; an Alert thus lands in All and in Alerts.
            for (int tab = Events; tab < TabCount; ++tab) {
                if (kindOfTab(tab) == item.kind)
                    tabs[tab] << row;
            }
        }
        for (int tab = 0; tab < TabCount; ++tab)
            m_lists.at(tab)->setRows(tabs.at(tab));
    }
    setErrorText(error);
    // The models report their own row changes, so `changed` is needed just when the body switches.
    // They are filled by then, so a page switching to the lists finds the rows in place.
    if (body != m_body) {
        m_body = body;
        Q_EMIT changed();
    }
}

InboxRowsModel *NotificationInboxPageState::list(int tab) const
{
    return tab >= 0 && tab < m_lists.size() ? m_lists.at(tab) : nullptr;
}

QString NotificationInboxPageState::tabName(int tab) const
{
    static constexpr std::array<const char *, TabCount> keys { "notify.tabAll",
        "notify.tabEvents",
        "notify.tabAlerts",
        "notify.tabDetections",
        "notify.tabOther" };
    return tab >= 0 && tab < TabCount ? textFor(keys[tab]) : QString();
}

QString NotificationInboxPageState::emptyText(int tab) const
{
    const QString empty = textFor("notify.empty");
    return tab == All ? empty : tabName(tab) + QStringLiteral(" · ") + empty;
}

QString NotificationInboxPageState::clearTitle(int tab) const
{
    return tab == All ? textFor("notify.clearAllTitle") : textFor("notify.clearTabTitle").arg(tabName(tab));
}

QString NotificationInboxPageState::clearContent(int tab) const
{
    return tab == All ? textFor("notify.clearAllBody") : textFor("notify.clearTabBody").arg(tabName(tab));
}

void NotificationInboxPageState::markAllRead()
{
    if (m_store)
        m_store->markAllRead();
}

void NotificationInboxPageState::remove(const QString &id)
{
    if (m_store)
        m_store->remove(id);
}

void NotificationInboxPageState::clear(int tab)
{
    // The range check must come before kindOfTab(), which gives no kind both for All and for an
    // unknown tab: clear(-1) would otherwise clear the whole inbox.
    if (!m_store || tab < 0 || tab >= TabCount)
        return;
    if (const auto kind = kindOfTab(tab))
        m_store->clearKind(*kind);
    else
        m_store->clearAll();
}

void NotificationInboxPageState::setOpening(bool opening)
{
    if (m_opening == opening)
        return;
    m_opening = opening;
    Q_EMIT openingChanged();
}

void NotificationInboxPageState::open(const QString &id)
{
    if (m_opening)
        return;
    const auto found = std::find_if(m_latest.cbegin(), m_latest.cend(), [&id](const auto &item) {
        return item.id == id;
    });
    if (found == m_latest.cend())
        return;
    setOpening(true);
    // The item is copied into the coroutine, so a rebuild that replaces m_latest does not touch
    // it. The task is not awaited; it runs on by itself.
    runOpen(*found);
}

QCoro::Task<> NotificationInboxPageState::runOpen(NotificationInboxItem item)
{
    // The ticket is taken before the first await and tested after both: once the page's life has
    // moved on, neither the opener nor the flag is touched.
    const LoadTicket life = lifeTicket();
    if (const QPointer<NotificationInboxStore> store = m_store)
        co_await store->markRead(item.id);
    if (!life.current())
        co_return;
    if (const QPointer<InboxItemOpener> opener = m_opener)
        co_await opener->open(item);
    if (life.current())
        setOpening(false);
}
