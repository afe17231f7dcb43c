#pragma once

#include "apierror.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickItem;

/// What the application asks of the operating system, by role. The host fills one registry at
/// start-up, in this order, and hands it to the application; nothing reaches these through a global.
enum class PlatformRole {
    ApplicationBadge,
    FilePicker,
    FileSelector,
    PushMessagingCore,
    PushMessaging,
    LocalNotifications,
    Localization,
    WebRtc,
    DesktopNotifier,
    MediaLibraries,
    MediaVideoOutput,
    NetworkInformation,
    PackageInformation,
    Share,
    Preferences,
    PlatformVideoPlayer,
    VolumeControl,
    WakeLock,
};
QString platformRoleName(PlatformRole role);

/// One service of the registry.
class PlatformService
{
public:
    explicit PlatformService(PlatformRole role)
        : m_role(role)
    {
    }
    virtual ~PlatformService() = default;
    PlatformRole role() const { return m_role; }
    virtual bool isAvailable() const { return true; }
    /// Why the role cannot be served here; empty when it can.
    virtual QString unavailableReason() const { return {}; }

private:
    PlatformRole m_role;
};

/// A role this desktop has no counterpart for: it says so instead of pretending.
class UnavailablePlatformService : public PlatformService
{
public:
    UnavailablePlatformService(PlatformRole role, QString reason)
        : PlatformService(role)
        , m_reason(std::move(reason))
    {
    }
    bool isAvailable() const override { return false; }
    QString unavailableReason() const override { return m_reason; }

private:
    QString m_reason;
};

class PackageInformationService : public PlatformService
{
public:
    static constexpr PlatformRole kRole = PlatformRole::PackageInformation;
    PackageInformationService()
        : PlatformService(kRole)
    {
    }
    virtual QString appName() const = 0;
    virtual QString version() const = 0;
    virtual QString buildNumber() const = 0;
};

class LocalizationService : public PlatformService
{
public:
    static constexpr PlatformRole kRole = PlatformRole::Localization;
    LocalizationService()
        : PlatformService(kRole)
    {
    }
    /// The user's languages, most wanted first, as BCP 47 tags.
    virtual QStringList preferredLanguages() const = 0;
};

class NetworkInformationService : public PlatformService
{
public:
    static constexpr PlatformRole kRole = PlatformRole::NetworkInformation;
    NetworkInformationService()
        : PlatformService(kRole)
    {
    }
    /// The computer's IPv4 address on the local network, Wi-Fi first.
    virtual std::optional<QString> wifiIpv4() const = 0;
};

class PreferencesService : public PlatformService
{
public:
    static constexpr PlatformRole kRole = PlatformRole::Preferences;
    PreferencesService()
        : PlatformService(kRole)
    {
    }
    virtual QVariant value(const QString &key, const QVariant &fallback = {}) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
};

class MediaVideoOutputService : public PlatformService
{
public:
    static constexpr PlatformRole kRole = PlatformRole::MediaVideoOutput;
    MediaVideoOutputService()
        : PlatformService(kRole)
    {
    }
    bool isAvailable() const override { return unavailableReason().isEmpty(); }
};

/// Choosing an existing file to open; none when the user cancelled.
class FilePickerService : public PlatformService
{
public:
    static constexpr PlatformRole kRole = PlatformRole::FilePicker;
    FilePickerService()
        : PlatformService(kRole)
    {
    }
    virtual QCoro::Task<std::optional<QString>> pickFile(QString title, QStringList nameFilters) = 0;
};

/// Choosing where a file is saved; none when the user cancelled.
class FileSelectorService : public PlatformService
{
public:
    static constexpr PlatformRole kRole = PlatformRole::FileSelector;
    FileSelectorService()
        : PlatformService(kRole)
    {
    }
    virtual QCoro::Task<std::optional<QString>> saveFile(QString suggestedName) = 0;
};

/// The desktop's notification service: shows a title and a body as plain text.
class DesktopNotifierService : public PlatformService
{
public:
    static constexpr PlatformRole kRole = PlatformRole::DesktopNotifier;
    DesktopNotifierService()
        : PlatformService(kRole)
    {
    }
    /// Sets up the notifier under the application's name; an error when no service answers.
    virtual QCoro::Task<ApiStatus> setUp(QString appName) = 0;
    /// Shows one notification whose default action is labelled `openLabel`; an error when the
    /// service refused it or has gone. `key` comes back to the activation handler when the user
    /// opens this notification.
    virtual QCoro::Task<ApiStatus> notify(QString title, QString body, QString openLabel, QString key) = 0;
    /// Called on the UI thread with a notification's key when the user opens one of this
    /// notifier's notifications.
    virtual void setActivationHandler(std::function<void(const QString &key)> handler) = 0;
};

/// The count shown on the application's launcher entry.
class ApplicationBadgeService : public PlatformService
{
public:
    static constexpr PlatformRole kRole = PlatformRole::ApplicationBadge;
    ApplicationBadgeService()
        : PlatformService(kRole)
    {
    }
    virtual bool isSupported() const = 0;
    /// Shows `count`; zero hides the badge.
    virtual QCoro::Task<ApiStatus> setCount(int count) = 0;
};

/// A push message as the push-messaging client delivers it: its data, and the notification part
/// some senders add.
struct PushNotificationPart {
    QString title;
    QString body;
    QString androidImageUrl;
    QString appleImageUrl;
    QString webImage;
};
struct PushMessage {
    QVariantMap data;
    std::optional<PushNotificationPart> notification;
};

/// The push service's application set-up (its project configuration ships with the platform).
class PushMessagingCoreService : public PlatformService
{
public:
    static constexpr PlatformRole kRole = PlatformRole::PushMessagingCore;
    PushMessagingCoreService()
        : PlatformService(kRole)
    {
    }
    /// Sets up the default application; an error when the configuration is missing.
    virtual QCoro::Task<ApiStatus> initialize() = 0;
};

/// The push-messaging client: message streams, the device token and topic subscriptions.
class PushMessagingService : public PlatformService
{
public:
    static constexpr PlatformRole kRole = PlatformRole::PushMessaging;
    using MessageHandler = std::function<void(const PushMessage &)>;
    using TokenHandler = std::function<void(const QString &)>;
    using Subscription = quint64;
    PushMessagingService()
        : PlatformService(kRole)
    {
    }
    /// Runs for messages that arrive while no window listens; it stays set after listeners go.
    virtual void setBackgroundMessageHandler(MessageHandler handler) = 0;
    /// Asks for alerts, badges and sounds.
    virtual QCoro::Task<ApiStatus> requestPermission() = 0;
    /// Messages arriving in the foreground still show alert, badge and sound.
    virtual QCoro::Task<ApiStatus> setForegroundPresentation() = 0;
    virtual Subscription listenForMessages(MessageHandler handler) = 0;
    virtual Subscription listenForOpenedApp(MessageHandler handler) = 0;
    virtual Subscription listenForTokenRefresh(TokenHandler handler) = 0;
    virtual QCoro::Task<> cancel(Subscription subscription) = 0;
    /// The message that started the application, if one did.
    virtual QCoro::Task<ApiResult<std::optional<PushMessage>>> initialMessage() = 0;
    virtual QCoro::Task<ApiResult<std::optional<QString>>> getToken() = 0;
    virtual QCoro::Task<ApiStatus> deleteToken() = 0;
    virtual QCoro::Task<ApiStatus> subscribeToTopic(QString topic) = 0;
    virtual QCoro::Task<ApiStatus> unsubscribeFromTopic(QString topic) = 0;
};

/// The registry the host fills and the application reads.
class PlatformServices
{
public:
    /// The roles in the order the host registers them.
    static QList<PlatformRole> registrationOrder();

    void add(std::unique_ptr<PlatformService> service);
    /// The service registered for `role`, or null.
    PlatformService *service(PlatformRole role) const;
    /// The roles registered so far, in registration order.
    QList<PlatformRole> roles() const { return m_order; }

    /// A native view type the host offers under an id, built with creation arguments.
    using ViewFactory = std::function<QQuickItem *(QQmlEngine *engine, const QVariant &arguments, QQuickItem *parent)>;
    void registerViewFactory(const QString &viewType, ViewFactory factory);
    /// A new view of `viewType`, or null when no factory has that id.
    QQuickItem *
    createView(const QString &viewType, QQmlEngine *engine, const QVariant &arguments, QQuickItem *parent) const;
    QStringList viewTypes() const { return m_viewFactories.keys(); }

    /// The typed service for its role when it is there and available; otherwise the reason.
    template<class T>
    ApiResult<T *> get() const
    {
        PlatformService *s = service(T::kRole);
        if (!s)
            return ApiError::apiException(
                QStringLiteral("No %1 service on this platform").arg(platformRoleName(T::kRole)));
        if (!s->isAvailable())
            return ApiError::apiException(s->unavailableReason());
        auto *typed = dynamic_cast<T *>(s);
        if (!typed)
            return ApiError::apiException(QStringLiteral("Wrong %1 service").arg(platformRoleName(T::kRole)));
        return typed;
    }

private:
    QHash<PlatformRole, std::shared_ptr<PlatformService>> m_services;
    QList<PlatformRole> m_order;
    QHash<QString, ViewFactory> m_viewFactories;
};
