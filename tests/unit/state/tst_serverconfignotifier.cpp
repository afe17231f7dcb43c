#include "serverconfignotifier.h"
#include "testworld.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

class TestServerConfigNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartEndsInTheError()
    {
        TestWorld f;
        auto notifier = ServerConfigNotifier::create(f.repository());
        QTRY_COMPARE(notifier->status(), ServerConfigNotifier::Status::Error);
        QCOMPARE(notifier->errorText(), QStringLiteral("No server configured"));
        QVERIFY(!notifier->lastConfig());
    }

    void saveStoresAndPublishes()
    {
        TestWorld f;
        auto notifier = ServerConfigNotifier::create(f.repository());
        QSignalSpy changes(notifier.get(), &ServerConfigNotifier::stateChanged);
        const auto config = configFor(QStringLiteral("http://127.0.0.1:5000"));
        QTest::ignoreMessage(QtDebugMsg, "[D] [ServerConfig] save start");
        QTest::ignoreMessage(QtDebugMsg, "[D] [ServerConfig] repo save done");
        QTest::ignoreMessage(QtDebugMsg, "[D] [ServerConfig] state updated");
        QVERIFY(QCoro::waitFor(notifier->save(config)));
        QCOMPARE(notifier->status(), ServerConfigNotifier::Status::Data);
        QCOMPARE(notifier->config(), std::optional(config));
        QCOMPARE(notifier->lastConfig(), std::optional(config));
        QVERIFY(changes.count() >= 1);
        QVERIFY(f.repository()->hasSavedServer());
    }

    void failedSaveWithoutEarlierConfigIsTheError()
    {
        TestWorld f;
        auto notifier = ServerConfigNotifier::create(f.repository());
        f.store->setFailure(QStringLiteral("keyring unavailable"));
        QTest::ignoreMessage(QtDebugMsg, "[D] [ServerConfig] save start");
        QTest::ignoreMessage(QtCriticalMsg,
            "[E] [ServerConfig] save failed: keyring unavailable\n"
            "at SettingsRepository.saveServer\nat ServerConfigNotifier.save");
        const auto saved = QCoro::waitFor(notifier->save(configFor(QStringLiteral("http://127.0.0.1:5000"))));
        QVERIFY(!saved);
        QCOMPARE(saved.error().message, QStringLiteral("keyring unavailable"));
        QCOMPARE(notifier->status(), ServerConfigNotifier::Status::Error);
        QCOMPARE(notifier->errorText(), QStringLiteral("keyring unavailable"));
        QVERIFY(!notifier->lastConfig());
        QVERIFY(!f.repository()->hasSavedServer());
    }

    void failedSaveKeepsTheEarlierConfig()
    {
        TestWorld f;
        auto notifier = ServerConfigNotifier::create(f.repository());
        const auto first = configFor(QStringLiteral("http://127.0.0.1:5000"));
        QVERIFY(QCoro::waitFor(notifier->save(first)));
        // Even from a loading state, a failed save returns to the earlier record.
        f.store->setFailure(QStringLiteral("keyring unavailable"));
        QCoro::waitFor(notifier->reload());
        QCOMPARE(notifier->status(), ServerConfigNotifier::Status::Error);

        QTest::ignoreMessage(QtCriticalMsg,
            QRegularExpression(QStringLiteral("^\\[E\\] \\[ServerConfig\\] save failed: ")));
        const auto saved = QCoro::waitFor(notifier->save(configFor(QStringLiteral("http://127.0.0.2:5000"))));
        QVERIFY(!saved);
        QCOMPARE(notifier->status(), ServerConfigNotifier::Status::Data);
        QCOMPARE(notifier->config(), std::optional(first));
        QCOMPARE(notifier->lastConfig(), std::optional(first));
        f.store->setFailure({});
        QCOMPARE(*QCoro::waitFor(f.repository()->loadServer()), first);
    }

    void failedLoadKeepsTheLastConfig()
    {
        TestWorld f;
        auto notifier = ServerConfigNotifier::create(f.repository());
        const auto first = configFor(QStringLiteral("http://127.0.0.1:5000"));
        QVERIFY(QCoro::waitFor(notifier->save(first)));
        f.writeText(QStringLiteral("not json"));
        QCoro::waitFor(notifier->reload());
        QCOMPARE(notifier->status(), ServerConfigNotifier::Status::Error);
        QVERIFY(notifier->errorText().startsWith(QStringLiteral("FormatException")));
        QCOMPARE(notifier->lastConfig(), std::optional(first));
    }

    void clearForgetsTheServer()
    {
        TestWorld f;
        auto notifier = ServerConfigNotifier::create(f.repository());
        QVERIFY(QCoro::waitFor(notifier->save(configFor(QStringLiteral("http://127.0.0.1:5000")))));
        QCoro::waitFor(notifier->clear());
        QCOMPARE(notifier->status(), ServerConfigNotifier::Status::Loading);
        QVERIFY(!notifier->lastConfig());
        QVERIFY(!f.repository()->hasSavedServer());
        QVERIFY(f.store->entries().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerConfigNotifier)
#include "tst_serverconfignotifier.moc"
