#include "notificationinbox.h"

#include "log.h"
#include "platformservices.h"
#include "preferences.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPromise>
#include <QTextBoundaryFinder>

#include <array>
#include <cmath>

namespace
{
constexpr std::array<const char *, 5> kKindNames { "event", "alert", "detection", "motion", "other" };

// The text a stored value reads as: strings as they are, numbers and booleans spelt out.
QString storedTextOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QJsonValue(value).toVariant().toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

qint64 timestampOf(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = std::trunc(value.toDouble());
        // Out of range is as unreadable as text that spells no number.
        return std::isfinite(d) && std::abs(d) < 9.0e18 ? static_cast<qint64>(d) : 0;
    }
    bool ok = false;
    const qint64 ts = storedTextOf(value).toLongLong(&ok);
    return ok ? ts : 0;
}

// FNV-1a over the UTF-8 bytes: stable across runs and Qt versions.
quint32 stableHash(const QString &text)
{
    quint32 h = 2166136261u;
    for (const char c : text.toUtf8()) {
        h ^= static_cast<quint8>(c);
        h *= 16777619u;
    }
    return h;
}

// Waits outside the store, so a store that goes while a change waits is never touched again.
QCoro::Task<> waitFor(QFuture<void> saved)
{
    co_await saved;
}
} // namespace

QString notificationKindName(NotificationInboxKind kind)
{
    return QString::fromLatin1(kKindNames[static_cast<std::size_t>(kind)]);
}

NotificationInboxKind notificationKindFromName(const QString &name)
{
    for (std::size_t k = 0; k < kKindNames.size(); ++k) {
        if (name == QLatin1String(kKindNames[k]))
            return static_cast<NotificationInboxKind>(k);
    }
    return NotificationInboxKind::Other;
}

std::optional<NotificationInboxItem> NotificationInboxItem::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    NotificationInboxItem item;
    item.id = storedTextOf(o.value(QLatin1String("id"))).trimmed();
    if (item.id.isEmpty())
        return std::nullopt;
    const QJsonValue kind = o.value(QLatin1String("kind"));
    item.kind = kind.isUndefined() ? NotificationInboxKind::Other : notificationKindFromName(storedTextOf(kind));
    // An earlier version stored texts whole.
    item.title = capped(storedTextOf(o.value(QLatin1String("title"))));
    item.body = capped(storedTextOf(o.value(QLatin1String("body"))));
    item.ts = timestampOf(o.value(QLatin1String("ts")));
    const QJsonValue payload = o.value(QLatin1String("payload"));
    if (!payload.isUndefined() && !payload.isNull())
        item.payload = storedTextOf(payload);
    // Anything but true (a text "true" included) reads as unread: better shown once more than lost.
    item.read = o.value(QLatin1String("read")).toBool(false);
    return item;
}

QJsonObject NotificationInboxItem::toJson() const
{
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("kind"), notificationKindName(kind) },
        { QStringLiteral("title"), title },
        { QStringLiteral("body"), body },
        { QStringLiteral("ts"), ts },
        { QStringLiteral("payload"), payload ? QJsonValue(*payload) : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("read"), read },
    };
}

NotificationInboxItem NotificationInboxItem::copyWith(bool isRead) const
{
    NotificationInboxItem copy = *this;
    copy.read = isRead;
    return copy;
}

QString NotificationInboxItem::capped(const QString &text)
{
    // Each UTF-16 unit is at most three bytes of UTF-8.
    if (text.size() <= kMaxTextBytes / 3 || text.toUtf8().size() <= kMaxTextBytes)
        return text;
    QString ellipsis = QStringLiteral("…");
    const qsizetype room = kMaxTextBytes - ellipsis.toUtf8().size();
    // The longest start that fits, never half a surrogate pair, then back to a character's start.
    qsizetype end = 0;
    for (qsizetype bytes = 0; end < text.size();) {
        const char32_t c = text.at(end).unicode();
        const bool pair = QChar::isHighSurrogate(c) && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const qsizetype size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + size > room)
            break;
        bytes += size;
        end += pair ? 2 : 1;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(int(end));
    if (!graphemes.isAtBoundary() && graphemes.toPreviousBoundary() < 0)
        return ellipsis;
    return text.left(graphemes.position()) + ellipsis;
}

QString NotificationInboxItem::makeId(qint64 ts,
    const QString &title,
    const QString &body,
    const std::optional<QString> &payload)
{
    const QString stamp = QString::number(ts);
    const QString key = title.trimmed() + body.trimmed() + payload.value_or(QString()).trimmed() + stamp;
    return stamp + QLatin1Char('_') + QString::number(stableHash(key) & 0x7fffffffu);
}

NotificationInboxStore::Storage NotificationInboxStore::preferencesStorage(Preferences *preferences)
{
    // The one place the inbox meets the preferences.
    return Storage {
        [preferences = QPointer<Preferences>(preferences)] {
            return preferences ? preferences->value(QLatin1String(kStorageKey)).toString() : QString();
        },
        [preferences = QPointer<Preferences>(preferences)](const QString &text) {
            // A burst of notifications is one write of the file, not one each.
            if (preferences)
                preferences->setValueSoon(QLatin1String(kStorageKey), text);
        },
    };
}

NotificationInboxStore::NotificationInboxStore(Storage storage,
    std::shared_ptr<PlatformServices> platform,
    Clock clock,
    QObject *parent)
    : QObject(parent)
    , m_storage(std::move(storage))
    , m_platform(std::move(platform))
    , m_clock(clock ? std::move(clock) : Clock([] {
        return QDateTime::currentMSecsSinceEpoch();
    }))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(0);
    connect(&m_saveTimer, &QTimer::timeout, this, &NotificationInboxStore::saveNow);
}

NotificationInboxStore::~NotificationInboxStore()
{
    *m_alive = false;
    // A change still waiting for its turn is handed over now rather than lost.
    if (m_pendingSave) {
        if (m_storage.write)
            m_storage.write(encoded());
        m_pendingSave->finish();
    }
}

void NotificationInboxStore::ensureLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    const QString text = m_storage.read ? m_storage.read() : QString();
    if (!text.trimmed().isEmpty()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            Log::d(lcNotify, QStringLiteral("notify inbox load failed: ") + error.errorString());
            m_items.clear();
        } else if (doc.isArray()) {
            NotificationInboxItems read;
            for (const auto &entry : doc.array()) {
                if (auto item = NotificationInboxItem::fromJson(entry))
                    read.append(std::move(*item));
            }
            m_items = std::move(read);
        }
    }
    requestBadgeSync();
}

QCoro::Task<QString>
NotificationInboxStore::add(QString title, QString body, QString kind, std::optional<QString> payload)
{
    ensureLoaded();
    NotificationInboxItem item;
    item.kind = notificationKindFromName(kind);
    item.ts = m_clock();
    item.title = NotificationInboxItem::capped(title.trimmed());
    item.body = NotificationInboxItem::capped(body.trimmed());
    if (payload)
        item.payload = payload->trimmed();
    item.id = NotificationInboxItem::makeId(item.ts, item.title, item.body, item.payload);
    const QString id = item.id;
    NotificationInboxItems next;
    next.reserve(std::min<qsizetype>(m_items.size() + 1, kMaxItems));
    next.append(std::move(item));
    for (qsizetype i = 0; i < m_items.size() && next.size() < kMaxItems; ++i)
        next.append(m_items.at(i));
    co_await commit(std::move(next));
    co_return id;
}

QCoro::Task<> NotificationInboxStore::markRead(QString id)
{
    ensureLoaded();
    NotificationInboxItems next = m_items;
    bool changed = false;
    for (auto &item : next) {
        if (item.id == id && !item.read) {
            item = item.copyWith(true);
            changed = true;
        }
    }
    return changed ? commit(std::move(next)) : waitFor(QtFuture::makeReadyFuture());
}

QCoro::Task<> NotificationInboxStore::markAllRead()
{
    ensureLoaded();
    if (unreadCount() == 0)
        return waitFor(QtFuture::makeReadyFuture());
    NotificationInboxItems next = m_items;
    for (auto &item : next) {
        if (!item.read)
            item = item.copyWith(true);
    }
    return commit(std::move(next));
}

QCoro::Task<> NotificationInboxStore::remove(QString id)
{
    ensureLoaded();
    NotificationInboxItems next = m_items;
    next.removeIf([&id](const NotificationInboxItem &item) {
        return item.id == id;
    });
    return next.size() != m_items.size() ? commit(std::move(next)) : waitFor(QtFuture::makeReadyFuture());
}

QCoro::Task<> NotificationInboxStore::clearAll()
{
    ensureLoaded();
    return m_items.isEmpty() ? waitFor(QtFuture::makeReadyFuture()) : commit({});
}

QCoro::Task<> NotificationInboxStore::clearKind(NotificationInboxKind kind)
{
    ensureLoaded();
    NotificationInboxItems next = m_items;
    next.removeIf([kind](const NotificationInboxItem &item) {
        return item.kind == kind;
    });
    return next.size() != m_items.size() ? commit(std::move(next)) : waitFor(QtFuture::makeReadyFuture());
}

NotificationInboxItems NotificationInboxStore::items()
{
    ensureLoaded();
    return m_items;
}

int NotificationInboxStore::unreadIn(const NotificationInboxItems &items)
{
    return static_cast<int>(std::count_if(items.cbegin(), items.cend(), [](const NotificationInboxItem &item) {
        return !item.read;
    }));
}

int NotificationInboxStore::unreadCount() const
{
    return unreadIn(m_items);
}

QCoro::Task<> NotificationInboxStore::commit(NotificationInboxItems next)
{
    m_items = std::move(next);
    if (!m_pendingSave) {
        m_pendingSave = std::make_shared<QPromise<void>>();
        m_pendingSave->start();
        m_saveTimer.start();
    }
    return waitFor(m_pendingSave->future());
}

QString NotificationInboxStore::encoded() const
{
    QJsonArray array;
    for (const auto &item : std::as_const(m_items))
        array.append(item.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void NotificationInboxStore::saveNow()
{
    const auto done = std::exchange(m_pendingSave, nullptr);
    // A failed write leaves the list in memory, the broadcast and the badge as they are.
    if (m_storage.write)
        m_storage.write(encoded());
    Q_EMIT itemsChanged(m_items);
    requestBadgeSync();
    if (done)
        done->finish();
}

void NotificationInboxStore::requestBadgeSync()
{
    // One more update follows the running one, so the last count always reaches the badge.
    if (m_badgeRunning) {
        m_badgeAgain = true;
        return;
    }
    runBadgeSync();
}

QCoro::Task<> NotificationInboxStore::runBadgeSync()
{
    const auto alive = m_alive;
    const auto platform = m_platform; // keeps the service while it works
    m_badgeRunning = true;
    do {
        m_badgeAgain = false;
        if (!platform)
            break;
        const auto badge = platform->get<ApplicationBadgeService>();
        if (!badge || !(*badge)->isSupported())
            break;
        const auto set = co_await (*badge)->setCount(unreadCount());
        if (!*alive)
            co_return;
        if (!set)
            Log::d(lcNotify, QStringLiteral("notify badge update failed: ") + set.error().message);
    } while (m_badgeAgain);
    m_badgeRunning = false;
}
