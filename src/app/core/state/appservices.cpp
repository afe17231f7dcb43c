/*
 * Builds the application's shared providers and connects them: the repository feeds the
 * configuration notifier, and the configuration and cookie jar feed the API client, while the base
 * URL follows the configuration alone. Provider values are built by the lambdas passed in the
 * constructor, which read the other providers through the members. A server change runs through
 * invalidate(), which walks that change's set in order and then emits serverChanged().
 * Preferences, theme and locale objects are made on first request, and teardown runs against the
 * order of creation.
 */
#include "appservices.h"

#include "applocalizations.h"
#include "keychaincredentialstore.h"
#include "localaddress.h"
#include "localecontroller.h"
#include "preferences.h"
#include "serverconfignotifier.h"
#include "settingsrepository.h"
#include "themeprefsnotifier.h"

#include <QPointer>
#include <QQmlEngine>

#include <algorithm>
#include <variant>

namespace
{

// Does not own the instance; it turns null by itself when the services are destroyed.
QPointer<AppServices> g_installed;

const QString kCredentialService = QStringLiteral("quorvel-nvr");

// The record the client and the base URL are built on: the loaded one; while loading the last
// good one (read without watching), else the built-in default; the configuration's error as is.
std::variant<FrigateServerConfig, StateError> chosenConfig(Provider &self, ServerConfigProvider *serverConfig)
{
    // Makes the calling provider depend on the configuration, whichever branch is taken below.
    self.watch(serverConfig);
    const auto notifier = serverConfig->value().value_or(nullptr);
    Q_ASSERT(notifier);
    switch (notifier->status()) {
    case ServerConfigNotifier::Status::Data:
        // Relies on the Data status coming with a configuration; the optional is not checked.
        return *notifier->config();
    case ServerConfigNotifier::Status::Error:
        return notifier->error();
    case ServerConfigNotifier::Status::Loading:
        break;
    }
    return notifier->lastConfig().value_or(FrigateServerConfig::builtInDefault());
}

} // namespace

AppServices::AppServices(QObject *parent)
    : AppServices(
        [store = std::shared_ptr<CredentialStore>(std::make_shared<KeychainCredentialStore>(kCredentialService))] {
            // The store is captured once, so every repository this factory makes shares it.
            return std::make_shared<SettingsRepository>(store);
        },
        parent)
{
}

// Providers are adopted after those they read, because the destructor disposes of them in reverse.
// The lambdas capture this and reach other providers through members, so those members must be set
// before a lambda runs.
AppServices::AppServices(RepositoryFactory makeRepository, QObject *parent)
    : QObject(parent)
    , m_makeRepository(std::move(makeRepository))
    , m_platform(std::make_shared<PlatformServices>())
{
    m_settingsRepo = adopt(new SettingsRepoProvider(QStringLiteral("settingsRepoProvider"), [this](auto &self) {
        self.setValue(m_makeRepository());
    }));

    m_serverConfig = adopt(new ServerConfigProvider(QStringLiteral("serverConfigProvider"), [this](auto &self) {
        auto notifier = ServerConfigNotifier::create(*m_settingsRepo->value());
        // Connected after create(): a load that ends at once is read by the reader building us.
        connect(notifier.get(), &ServerConfigNotifier::stateChanged, &self, &Provider::changed);
        // Others may hold the notifier through its shared pointer and outlast this value. Cutting
        // the connection keeps such an old notifier from reporting changes through this provider.
        // Raw pointers are captured so that the callback does not itself keep the notifier alive.
        self.onDispose([n = notifier.get(), s = &self] {
            QObject::disconnect(n, nullptr, s, nullptr);
        });
        self.setValue(std::move(notifier));
    }));

    // Memory only: cookies are lost with the jar and never written to disk.
    m_cookieJar = adopt(new FrigateCookieJarProvider(QStringLiteral("frigateCookieJarProvider"), [](auto &self) {
        self.setValue(std::make_shared<FrigateCookieJar>());
    }));

    m_frigateApi = adopt(new FrigateApiProvider(QStringLiteral("frigateApiProvider"), [this](auto &self) {
        auto chosen = chosenConfig(self, m_serverConfig);
        // Watched as well as read, since the client is built on this particular jar and a replaced
        // jar calls for a new client.
        self.watch(m_cookieJar);
        if (auto *error = std::get_if<StateError>(&chosen)) {
            // The provider then holds an error instead of a client, and apiClient() returns null.
            self.setError(*error);
            return;
        }
        self.setValue(FrigateApiClient::create(std::get<FrigateServerConfig>(chosen), *m_cookieJar->value()));
    }));
    connect(m_frigateApi, &Provider::changed, this, &AppServices::apiClientChanged);

    m_baseUrl = adopt(new FrigateBaseUrlProvider(QStringLiteral("frigateBaseUrlProvider"), [this](auto &self) {
        auto chosen = chosenConfig(self, m_serverConfig);
        if (auto *error = std::get_if<StateError>(&chosen)) {
            self.setError(*error);
            return;
        }
        self.setValue(std::get<FrigateServerConfig>(chosen).preferredBase());
    }));

    // The sets are indexed by the enum's value, so the array's size of 3 must grow with
    // ServerChange. A provider listed twice is invalidated twice. Logout puts the configuration
    // and the jar ahead of the client and base URL that are built from them.
    auto &setup = m_invalidationSets[int(ServerChange::SetupLogin)];
    setup = { m_frigateApi /* as frigateApiClientProvider */, m_frigateApi, m_baseUrl };
    auto &edit = m_invalidationSets[int(ServerChange::ServerEdit)];
    edit = { m_frigateApi, m_frigateApi /* as frigateApiClientProvider */, m_baseUrl };
    auto &logout = m_invalidationSets[int(ServerChange::Logout)];
    logout = { m_serverConfig, m_cookieJar, m_frigateApi, m_frigateApi /* as frigateApiClientProvider */, m_baseUrl };
}

AppServices::~AppServices()
{
    // Dependents first, while what they depend on still exists.
    std::for_each(m_providers.crbegin(), m_providers.crend(), [](Provider *provider) {
        provider->dispose();
    });
    // The notifiers hold the preferences' store.
    delete m_themePrefs;
    // Either pointer may still be null if it was never requested, which delete accepts. Deleting a
    // child also removes it from its parent, so the QObject destructor does not delete it again.
    delete m_localeController;
}

void AppServices::install(AppServices *services)
{
    g_installed = services;
}

AppServices *AppServices::installed()
{
    return g_installed.data();
}

AppServices *AppServices::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT_X(g_installed, "AppServices::create", "install() must run before QML loads");
    // The root outlives the engine; QML must not take ownership of it.
    QQmlEngine::setObjectOwnership(g_installed.data(), QQmlEngine::CppOwnership);
    return g_installed.data();
}

// An absent value becomes a null pointer, so callers have one case to check.
std::shared_ptr<SettingsRepository> AppServices::settingsRepository() const
{
    return m_settingsRepo->value().value_or(nullptr);
}

std::shared_ptr<ServerConfigNotifier> AppServices::serverConfigNotifier() const
{
    return m_serverConfig->value().value_or(nullptr);
}

std::shared_ptr<FrigateApiClient> AppServices::apiClient() const
{
    return m_frigateApi->value().value_or(nullptr);
}

void AppServices::invalidate(ServerChange change)
{
    // Copied: an invalidation may let a provider join or leave a set.
    const auto set = m_invalidationSets[int(change)];
    for (Provider *provider : set)
        provider->invalidate();
    Q_EMIT serverChanged(change);
}

// Appends without looking for duplicates and takes no ownership; the provider must stay alive as
// long as invalidate() can reach it.
void AppServices::addToInvalidationSet(ServerChange change, Provider *provider)
{
    m_invalidationSets[int(change)].append(provider);
}

void AppServices::setPlatformServices(std::shared_ptr<PlatformServices> platform)
{
    // Null is replaced by an empty registry, so m_platform is never null and localAddress() can
    // use it unchecked.
    m_platform = platform ? std::move(platform) : std::make_shared<PlatformServices>();
}

// Created once and kept: the file path is taken from the repository at the first call and is not
// updated later. Without a repository the path is empty.
Preferences *AppServices::preferences()
{
    if (!m_preferences) {
        const auto repository = settingsRepository();
        m_preferences = new Preferences(repository ? repository->settingsFile() : QString(), this);
    }
    return m_preferences;
}

ThemePrefsNotifier *AppServices::themePrefs()
{
    if (!m_themePrefs)
        m_themePrefs = new ThemePrefsNotifier(preferences(), this);
    return m_themePrefs;
}

LocaleController *AppServices::localeController()
{
    if (!m_localeController)
        m_localeController = new LocaleController(preferences(), this);
    return m_localeController;
}

QString AppServices::textFor(const AppServices *services, const QString &key)
{
    return AppLocalizations::text(services ? services->localizations() : nullptr, key);
}

void AppServices::setLocalizations(AppLocalizations *localizations)
{
    if (m_localizations == localizations)
        return;
    m_localizations = localizations;
    // Passing the controller creates it if nobody has asked for it yet, and with it the
    // preferences. Null texts are accepted and skip this.
    if (localizations)
        localizations->setController(localeController());
    Q_EMIT localizationsChanged();
}

void AppServices::setNavigator(QObject *navigator)
{
    if (m_navigator == navigator)
        return;
    m_navigator = navigator;
    Q_EMIT navigatorChanged();
}

// The first source present decides: a set address source, then the host's network service, then
// the interfaces. An empty answer from one is returned as it is, without asking the next.
std::optional<QString> AppServices::localAddress() const
{
    if (m_addressSource)
        return m_addressSource();
    if (auto network = m_platform->get<NetworkInformationService>())
        return (*network)->wifiIpv4();
    return LocalAddress::wifiIpv4();
}
