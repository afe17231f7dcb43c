#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class PlatformServices;
class Preferences;
template<typename T>
class QPromise;

/// What raised a notification; stored by its value name ("event", "alert", ...).
enum class NotificationInboxKind { Event, Alert, Detection, Motion, Other };
QString notificationKindName(NotificationInboxKind kind);
/// The kind whose name equals `name` exactly (case included); `Other` when none does.
NotificationInboxKind notificationKindFromName(const QString &name);

/// One stored notification. `payload` says what opening it shows: "event:<id>", "review:<id>",
/// "camera:<name>", or nothing in particular when absent.
struct NotificationInboxItem {
    QString id;
    NotificationInboxKind kind = NotificationInboxKind::Other;
    QString title;
    QString body;
    qint64 ts = 0; // ms since the epoch, device clock
    std::optional<QString> payload;
    bool read = false;

    /// Tolerant of missing and mistyped values; none for a non-object or a blank id.
    static std::optional<NotificationInboxItem> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    NotificationInboxItem copyWith(bool read) const;
    /// At most kMaxTextBytes of UTF-8: a longer text is cut at a character boundary and ends in
    /// "…". Every title and body stored or shown is cut so.
    static constexpr qsizetype kMaxTextBytes = 1024;
    static QString capped(const QString &text);
    /// Items made in the same millisecond from the same (trimmed) texts share their id.
    static QString makeId(qint64 ts, const QString &title, const QString &body, const std::optional<QString> &payload);

    bool operator==(const NotificationInboxItem &) const = default;
};
using NotificationInboxItems = QList<NotificationInboxItem>;

/// The stored inbox: newest first, at most 200 items, each with a read mark. Changes apply to the
/// list in memory at once; the hand-over to the storage (the preferences write it with their other
/// frequent values, at most once a second, and on quit), the broadcast and the launcher badge run
/// once per turn of the event loop for every change made in it, so a burst of adds costs one
/// encoding of the list. UI thread only.
class NotificationInboxStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxItems = 200;
    static constexpr const char *kStorageKey = "notify.inbox.items.v4";

    /// Where the list's JSON text is kept.
    struct Storage {
        std::function<QString()> read;
        std::function<void(const QString &)> write;
    };
    /// `preferences` (not owned) under kStorageKey; nothing is kept once they have gone.
    static Storage preferencesStorage(Preferences *preferences);
    using Clock = std::function<qint64()>;

    /// `platform` serves the launcher badge (none: no badge); `clock` gives ms since the epoch.
    NotificationInboxStore(Storage storage,
        std::shared_ptr<PlatformServices> platform,
        Clock clock = {},
        QObject *parent = nullptr);
    ~NotificationInboxStore() override;

    /// Reads the stored list once; later calls do nothing.
    void ensureLoaded();
    bool isLoaded() const { return m_loaded; }

    /// Each completes once its change is handed to the storage; a change that changes nothing saves
    /// nothing.
    /// `kind` is a kind's value name; any other text gives `Other`. add() gives the new item's id.
    QCoro::Task<QString> add(QString title, QString body, QString kind, std::optional<QString> payload = std::nullopt);
    QCoro::Task<> markRead(QString id);
    QCoro::Task<> markAllRead();
    QCoro::Task<> remove(QString id);
    QCoro::Task<> clearAll();
    QCoro::Task<> clearKind(NotificationInboxKind kind);

    /// The list in memory (loaded first).
    NotificationInboxItems items();
    int unreadCount() const;
    static int unreadIn(const NotificationInboxItems &items);

Q_SIGNALS:
    /// After each save, with the list that was saved.
    void itemsChanged(const NotificationInboxItems &items);

private:
    QCoro::Task<> commit(NotificationInboxItems next);
    QString encoded() const;
    void saveNow();
    void requestBadgeSync();
    QCoro::Task<> runBadgeSync();

    Storage m_storage;
    std::shared_ptr<PlatformServices> m_platform;
    Clock m_clock;
    NotificationInboxItems m_items;
    bool m_loaded = false;
    QTimer m_saveTimer;
    std::shared_ptr<QPromise<void>> m_pendingSave;
    bool m_badgeRunning = false;
    bool m_badgeAgain = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
