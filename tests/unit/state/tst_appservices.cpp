#include "serverconfignotifier.h"
#include "testworld.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

class TestAppServices : public QObject
{
    Q_OBJECT

private:
    static void save(AppServices &services, const FrigateServerConfig &config)
    {
        QVERIFY(QCoro::waitFor(services.serverConfigNotifier()->save(config)));
    }

private Q_SLOTS:
    void firstStartFailsWithNoServer()
    {
        TestWorld f;
        AppServices services(f.repositoryFactory());
        QTRY_VERIFY(services.frigateApiProvider()->hasError());
        QCOMPARE(services.frigateApiProvider()->errorText(), QStringLiteral("No server configured"));
        QCOMPARE(services.apiClient(), nullptr);
        QCOMPARE(services.frigateBaseUrlProvider()->errorText(), QStringLiteral("No server configured"));
        QVERIFY(!services.settingsRepository()->hasSavedServer());
    }

    void storedTextThatCannotBeReadIsTheError()
    {
        TestWorld f;
        f.writeText(QStringLiteral("[]"));
        AppServices services(f.repositoryFactory());
        QTRY_VERIFY(services.frigateApiProvider()->hasError());
        QVERIFY(services.frigateApiProvider()->errorText().startsWith(QStringLiteral("TypeError")));
        QCOMPARE(services.apiClient(), nullptr);
    }

    void oneClientUnderTwoNames()
    {
        TestWorld f;
        AppServices services(f.repositoryFactory());
        save(services, configFor(QStringLiteral("http://127.0.0.1:5000")));
        QCOMPARE(services.frigateApiClientProvider(), services.frigateApiProvider());
        const auto client = services.apiClient();
        QVERIFY(client);
        QCOMPARE(services.frigateApiClientProvider()->value().value_or(nullptr), client);
        QCOMPARE(services.property("frigateApiClient").value<Provider *>(),
            services.property("frigateApi").value<Provider *>());
        QCOMPARE(services.apiClient(), client); // nothing changed: no new client
    }

    void clientAndBaseUrlFollowTheChosenConfig()
    {
        TestWorld f;
        AppServices services(f.repositoryFactory());
        auto config = configFor(QStringLiteral("http://127.0.0.1:5000"));
        config.preferHttps = true;
        config.httpsBase = QStringLiteral("  https://127.0.0.1:8971 ");
        save(services, config);
        QCOMPARE(services.apiClient()->config(), config);
        QCOMPARE(services.frigateBaseUrlProvider()->value(), std::optional(QStringLiteral("https://127.0.0.1:8971")));
        QCOMPARE(services.apiClient()->cookieJar(), *services.frigateCookieJarProvider()->value());

        // A failed load does not fall back to the last record: readers get the error.
        f.writeText(QStringLiteral("{oops"));
        QCoro::waitFor(services.serverConfigNotifier()->reload());
        QVERIFY(services.frigateApiProvider()->hasError());
        QVERIFY(services.frigateBaseUrlProvider()->hasError());
    }

    void afterClearTheClientRunsOnTheDefault()
    {
        TestWorld f;
        AppServices services(f.repositoryFactory());
        save(services, configFor(QStringLiteral("http://127.0.0.1:5000")));
        QCoro::waitFor(services.serverConfigNotifier()->clear());
        QCOMPARE(services.apiClient()->config(), FrigateServerConfig::builtInDefault());
        QCOMPARE(services.frigateBaseUrlProvider()->value(), std::optional(FrigateServerConfig::defaultHttpBase()));

        // Until invalidated: then a new notifier loads and finds nothing.
        services.invalidateAfterLogout();
        QTRY_VERIFY(services.frigateApiProvider()->hasError());
        QCOMPARE(services.frigateApiProvider()->errorText(), QStringLiteral("No server configured"));
    }

    void invalidationSets()
    {
        TestWorld f;
        AppServices services(f.repositoryFactory());
        save(services, configFor(QStringLiteral("http://127.0.0.1:5000")));
        int laterBuilds = 0;
        ValueProvider<int> later(QStringLiteral("camerasProvider"), [&](auto &self) {
            self.setValue(++laterBuilds);
        });
        services.addToInvalidationSet(AppServices::ServerChange::SetupLogin, &later);
        QVERIFY(later.value());

        const auto notifier = services.serverConfigNotifier();
        const auto jar = *services.frigateCookieJarProvider()->value();
        auto client = services.apiClient();
        QSignalSpy clientChanges(&services, &AppServices::apiClientChanged);

        services.invalidateAfterServerEdit();
        QCOMPARE(clientChanges.count(), 1);
        QVERIFY(services.apiClient() != client);
        QCOMPARE(later.value(), std::optional(1));
        client = services.apiClient();

        services.invalidateAfterSetupLogin();
        QVERIFY(services.apiClient() != client);
        QCOMPARE(later.value(), std::optional(2));
        QCOMPARE(services.serverConfigNotifier(), notifier);
        QCOMPARE(*services.frigateCookieJarProvider()->value(), jar);

        services.invalidateAfterLogout();
        QVERIFY(services.serverConfigNotifier() != notifier);
        QVERIFY(*services.frigateCookieJarProvider()->value() != jar);
        QTRY_VERIFY(services.apiClient());
        QCOMPARE(services.apiClient()->cookieJar(), *services.frigateCookieJarProvider()->value());
    }

    void reloadKeepsTheSessionOnTheSharedJar()
    {
        TestWorld f;
        f.withLogin();
        QVERIFY(f.listen());
        auto &fake = f.server;
        AppServices services(f.repositoryFactory());
        save(services, f.config());

        HttpRequest request;
        request.path = QStringLiteral("/api/review");
        auto answer = QCoro::waitFor(services.apiClient()->requestWithAutoLogin(request));
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(fake.count(QStringLiteral("/api/login")), 1);

        std::vector<std::shared_ptr<FrigateApiClient>> rebuilt;
        connect(&services, &AppServices::apiClientChanged, this, [&] {
            rebuilt.push_back(services.apiClient());
        });
        QCoro::waitFor(services.serverConfigNotifier()->reload());
        // One client on the last record while loading, one on the loaded record, on one jar.
        QCOMPARE(rebuilt.size(), 2u);
        QVERIFY(rebuilt[0] && rebuilt[1] && rebuilt[0] != rebuilt[1]);
        QCOMPARE(rebuilt[0]->cookieJar(), rebuilt[1]->cookieJar());
        QCOMPARE(rebuilt[0]->config(), rebuilt[1]->config()); // the last record stood in while loading
        QCOMPARE(services.apiClient(), rebuilt[1]);

        fake.clearRequests();
        answer = QCoro::waitFor(services.apiClient()->requestWithAutoLogin(request));
        QVERIFY(answer);
        QCOMPARE(answer->status, 200);
        QCOMPARE(fake.count(QStringLiteral("/api/login")), 0);
        const auto sent = fake.requestsTo(QStringLiteral("/api/review"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(!sent.first().cookie(QStringLiteral("frigate_token")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppServices)
#include "tst_appservices.moc"
