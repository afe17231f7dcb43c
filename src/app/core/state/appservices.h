#pragma once

#include "applocalizations.h"
#include "frigateapiclient.h"
#include "localecontroller.h"
#include "platformservices.h"
#include "provider.h"
#include "themeprefsnotifier.h"
#include "valueprovider.h"

#include <QDateTime>
#include <QJSEngine>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Preferences;
class QQmlEngine;
class ServerConfigNotifier;
class SettingsRepository;

using SettingsRepoProvider = ValueProvider<std::shared_ptr<SettingsRepository>>;
using ServerConfigProvider = ValueProvider<std::shared_ptr<ServerConfigNotifier>>;
using FrigateCookieJarProvider = ValueProvider<std::shared_ptr<FrigateCookieJar>>;
using FrigateApiProvider = ValueProvider<std::shared_ptr<FrigateApiClient>>;
using FrigateBaseUrlProvider = ValueProvider<QString>;

/// The composition root: the root providers (settings, configuration, cookie jar, API client, base
/// URL) and the invalidation sets. Each feature's registrar builds its own providers on it, hands
/// them over with adopt() and joins the sets itself. QML reaches it as the singleton `AppServices`;
/// C++ gets it through constructors or a `services` property, never through a global lookup.
class AppServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Provider *settingsRepo READ settingsRepoProvider CONSTANT FINAL)
    Q_PROPERTY(Provider *serverConfig READ serverConfigProvider CONSTANT FINAL)
    Q_PROPERTY(Provider *frigateCookieJar READ frigateCookieJarProvider CONSTANT FINAL)
    Q_PROPERTY(Provider *frigateApi READ frigateApiProvider CONSTANT FINAL)
    Q_PROPERTY(Provider *frigateApiClient READ frigateApiClientProvider CONSTANT FINAL)
    Q_PROPERTY(Provider *frigateBaseUrl READ frigateBaseUrlProvider CONSTANT FINAL)
    /// The theme preferences the window follows; any page may change them.
    Q_PROPERTY(ThemePrefsNotifier *themePrefs READ themePrefs CONSTANT FINAL)
    /// The stored language choice the texts follow; any page may change it.
    Q_PROPERTY(LocaleController *localeController READ localeController CONSTANT FINAL)
    /// The engine's texts; the window hands them over, and they follow localeController.
    Q_PROPERTY(
        AppLocalizations *localizations READ localizations WRITE setLocalizations NOTIFY localizationsChanged FINAL)
    /// The window's AppNavigator, which the window hands over, for C++ that opens a page by name.
    Q_PROPERTY(QObject *navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged FINAL)

public:
    using Clock = std::function<QDateTime()>;
    using AddressSource = std::function<std::optional<QString>()>;
    using RepositoryFactory = std::function<std::shared_ptr<SettingsRepository>()>;

    /// The server changes after which providers are invalidated; each has its own set.
    enum class ServerChange { SetupLogin, ServerEdit, Logout };
    Q_ENUM(ServerChange)

    /// On the user's own preferences and the system's credential store.
    // No default argument: a default-constructible singleton would be built anew by QML (Qt 6.4
    // prefers the constructor to create()), apart from the instance that start-up installed.
    explicit AppServices(QObject *parent);
    /// On the repositories `makeRepository` builds (tests pass their own preferences file and store).
    explicit AppServices(RepositoryFactory makeRepository, QObject *parent = nullptr);
    ~AppServices() override;

    /// The instance QML's singleton resolves to; installed by startApp (or a test) before any QML loads.
    static void install(AppServices *services);
    static AppServices *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    /// The installed instance, for the feature registrars' QML singletons only.
    static AppServices *installed();

    /// The feature registrar of type R for these services, made on first use and owned by them.
    /// R is a QObject whose constructor takes the services (it may befriend AppServices).
    template<typename R>
    R *registrar()
    {
        if (auto *existing = findChild<R *>(QString(), Qt::FindDirectChildrenOnly))
            return existing;
        return new R(this);
    }
    /// For a registrar's QML singleton create(): the installed services' registrar, which C++ owns
    /// (the services outlive the engine).
    template<typename R>
    static R *qmlRegistrar()
    {
        auto *registrar = installed()->registrar<R>();
        QJSEngine::setObjectOwnership(registrar, QJSEngine::CppOwnership);
        return registrar;
    }

    /// Takes a feature's provider: disposed with the services, after every provider adopted later
    /// and before the ones it depends on.
    template<typename P>
    P *adopt(P *provider)
    {
        provider->setParent(this);
        m_providers.append(provider);
        return provider;
    }

    SettingsRepoProvider *settingsRepoProvider() const { return m_settingsRepo; }
    ServerConfigProvider *serverConfigProvider() const { return m_serverConfig; }
    FrigateCookieJarProvider *frigateCookieJarProvider() const { return m_cookieJar; }
    FrigateApiProvider *frigateApiProvider() const { return m_frigateApi; }
    /// The same provider object as frigateApiProvider(): two names, one client.
    FrigateApiProvider *frigateApiClientProvider() const { return m_frigateApi; }
    FrigateBaseUrlProvider *frigateBaseUrlProvider() const { return m_baseUrl; }

    /// What the host offers of the operating system; an empty registry until the host hands one.
    const std::shared_ptr<PlatformServices> &platformServices() const { return m_platform; }
    void setPlatformServices(std::shared_ptr<PlatformServices> platform);

    /// The preferences every feature keeps its choices in: the settings repository's file.
    Preferences *preferences();
    ThemePrefsNotifier *themePrefs();
    LocaleController *localeController();
    /// The texts in effect (the engine's AppLocalizations, which the window hands over); null
    /// before, when texts follow the system's languages.
    AppLocalizations *localizations() const { return m_localizations; }
    /// The key's text in the language in effect through `services`' texts; the built-in texts when
    /// there are no services or no texts yet. Page states and the helpers they own read texts here.
    static QString textFor(const AppServices *services, const QString &key);
    static QString textFor(const AppServices *services, const char *key)
    {
        return textFor(services, QString::fromLatin1(key));
    }
    void setLocalizations(AppLocalizations *localizations);
    /// The window's navigator (AppNavigator); null before the window is up.
    QObject *navigator() const { return m_navigator; }
    void setNavigator(QObject *navigator);

    /// The time every feature reads; tests fix it.
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    /// The computer's own address on the local network: the host's answer, else the interfaces'.
    std::optional<QString> localAddress() const;
    /// Tests point the local address elsewhere; an empty source restores the default.
    void setAddressSource(AddressSource source) { m_addressSource = std::move(source); }

    /// Reads settingsRepoProvider.
    std::shared_ptr<SettingsRepository> settingsRepository() const;
    /// Reads serverConfigProvider (creating the notifier, which then loads, on first read).
    std::shared_ptr<ServerConfigNotifier> serverConfigNotifier() const;
    /// The application's current API client: frigateApiProvider's value. Null while the
    /// configuration is in its error state (frigateApiProvider()->errorText() says why).
    std::shared_ptr<FrigateApiClient> apiClient() const;

    /// After the setup page logged in on the shared jar, saved and reloaded.
    Q_INVOKABLE void invalidateAfterSetupLogin() { invalidate(ServerChange::SetupLogin); }
    /// After the settings screen changed the server.
    Q_INVOKABLE void invalidateAfterServerEdit() { invalidate(ServerChange::ServerEdit); }
    /// After logout deleted the jar's cookies and cleared the configuration.
    Q_INVOKABLE void invalidateAfterLogout() { invalidate(ServerChange::Logout); }
    void invalidate(ServerChange change);
    /// Feature providers join the sets here; a provider is invalidated in the order it joined,
    /// after the root ones.
    void addToInvalidationSet(ServerChange change, Provider *provider);

Q_SIGNALS:
    void apiClientChanged();
    void localizationsChanged();
    /// After the providers of `change`'s set were invalidated.
    void serverChanged(AppServices::ServerChange change);
    void navigatorChanged();

private:
    RepositoryFactory m_makeRepository;
    std::shared_ptr<PlatformServices> m_platform;
    QList<Provider *> m_providers; // in creation order; disposed in reverse
    SettingsRepoProvider *m_settingsRepo = nullptr;
    ServerConfigProvider *m_serverConfig = nullptr;
    FrigateCookieJarProvider *m_cookieJar = nullptr;
    FrigateApiProvider *m_frigateApi = nullptr;
    FrigateBaseUrlProvider *m_baseUrl = nullptr;
    std::array<QList<Provider *>, 3> m_invalidationSets;
    Preferences *m_preferences = nullptr;
    ThemePrefsNotifier *m_themePrefs = nullptr;
    LocaleController *m_localeController = nullptr;
    QPointer<AppLocalizations> m_localizations;
    QPointer<QObject> m_navigator;
    Clock m_clock;
    AddressSource m_addressSource;
};
