#include "testworld.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

class TestSettingsRepository : public QObject
{
    Q_OBJECT

private:
    static FrigateServerConfig sample()
    {
        FrigateServerConfig c;
        c.httpBase = QStringLiteral("http://127.0.0.1:5000");
        c.username = QStringLiteral("admin");
        c.password = QStringLiteral(" pass word ");
        c.mediaPort = 8554;
        c.mqttUsername = QStringLiteral("mq");
        c.mqttPassword = QStringLiteral("mqtt-secret");
        return c;
    }
    static QJsonObject storedMap(const TestWorld &f)
    {
        return QJsonDocument::fromJson(f.storedText().toUtf8()).object();
    }

private Q_SLOTS:
    void nothingSaved_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no key") << QString();
        QTest::newRow("empty") << QStringLiteral("");
        QTest::newRow("blanks") << QStringLiteral("  \t\n ");
    }
    void nothingSaved()
    {
        QFETCH(QString, text);
        TestWorld f;
        if (!text.isNull())
            f.writeText(text);
        auto repo = f.repository();
        QVERIFY(!repo->hasSavedServer());
        const auto loaded = QCoro::waitFor(repo->loadServer());
        QVERIFY(!loaded);
        QCOMPARE(loaded.error().message, QStringLiteral("No server configured"));
    }

    void unreadableText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("errorPrefix");
        QTest::newRow("not json") << QStringLiteral("{oops") << QStringLiteral("FormatException");
        QTest::newRow("array") << QStringLiteral("[1, 2]") << QStringLiteral("TypeError");
        QTest::newRow("flag as text") << QStringLiteral("{\"preferHttps\":\"yes\"}") << QStringLiteral("TypeError");
        QTest::newRow("password as number") << QStringLiteral("{\"password\":5}") << QStringLiteral("TypeError");
    }
    void unreadableText()
    {
        QFETCH(QString, text);
        QFETCH(QString, errorPrefix);
        TestWorld f;
        f.writeText(text);
        auto repo = f.repository();
        QVERIFY(repo->hasSavedServer());
        const auto loaded = QCoro::waitFor(repo->loadServer());
        QVERIFY(!loaded);
        QVERIFY2(loaded.error().message.startsWith(errorPrefix), qPrintable(loaded.error().message));
        QCOMPARE(f.storedText(), text); // a bad text is reported, never rewritten
    }

    void passwordsLiveInTheCredentialStore()
    {
        TestWorld f;
        auto repo = f.repository();
        const auto config = sample();
        QVERIFY(QCoro::waitFor(repo->saveServer(config)));

        const QJsonObject map = storedMap(f);
        QVERIFY(!map.isEmpty());
        QVERIFY(!map.contains(QStringLiteral("password")));
        QVERIFY(!map.contains(QStringLiteral("mqttPassword")));
        QVERIFY(!f.storedText().contains(QStringLiteral("pass word")));
        QVERIFY(!f.storedText().contains(QStringLiteral("mqtt-secret")));
        QCOMPARE(f.store->entries().value(SettingsRepository::kPasswordEntry), QStringLiteral(" pass word "));
        QCOMPARE(f.store->entries().value(SettingsRepository::kMqttPasswordEntry), QStringLiteral("mqtt-secret"));

        auto loaded = QCoro::waitFor(repo->loadServer());
        QVERIFY(loaded);
        QCOMPARE(*loaded, config);

        // Absent passwords remove their entries.
        auto without = config;
        without.password.reset();
        without.mqttPassword.reset();
        QVERIFY(QCoro::waitFor(repo->saveServer(without)));
        QVERIFY(f.store->entries().isEmpty());
        loaded = QCoro::waitFor(repo->loadServer());
        QVERIFY(loaded);
        QCOMPARE(*loaded, without);
    }

    void storedPasswordsReadLikeTheRecord_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("mqttPassword");
        QTest::addColumn<QString>("expectedMqtt"); // null: absent
        QTest::newRow("kept as typed") << QStringLiteral(" p ") << QStringLiteral(" m ") << QStringLiteral(" m ");
        QTest::newRow("blank mqtt is absent") << QStringLiteral("") << QStringLiteral("   ") << QString();
    }
    void storedPasswordsReadLikeTheRecord()
    {
        QFETCH(QString, password);
        QFETCH(QString, mqttPassword);
        QFETCH(QString, expectedMqtt);
        TestWorld f;
        f.writeText(QStringLiteral("{\"httpBase\":\"http://127.0.0.1:5000\"}"));
        QCoro::waitFor(f.store->write(SettingsRepository::kPasswordEntry, password));
        QCoro::waitFor(f.store->write(SettingsRepository::kMqttPasswordEntry, mqttPassword));
        const auto loaded = QCoro::waitFor(f.repository()->loadServer());
        QVERIFY(loaded);
        QCOMPARE(loaded->password, std::optional<QString>(password)); // the login password as stored
        QCOMPARE(loaded->mqttPassword.has_value(), !expectedMqtt.isNull());
        QCOMPARE(loaded->mqttPassword.value_or(QString()), expectedMqtt);
    }

    void oldTextPasswordsMove()
    {
        TestWorld f;
        f.writeText(QStringLiteral("{\"httpBase\":\"http://127.0.0.1:5000\",\"username\":\"u\",\"password\":\"old "
                                   "secret\",\"mqttPassword\":\" mq \"}"));
        auto repo = f.repository();
        for (int round = 0; round < 2; ++round) {
            const auto loaded = QCoro::waitFor(repo->loadServer());
            QVERIFY(loaded);
            QCOMPARE(loaded->password, std::optional<QString>(QStringLiteral("old secret")));
            QCOMPARE(loaded->mqttPassword, std::optional<QString>(QStringLiteral("mq")));
            QCOMPARE(loaded->username, std::optional<QString>(QStringLiteral("u")));
            QVERIFY(!storedMap(f).contains(QStringLiteral("password")));
            QVERIFY(!storedMap(f).contains(QStringLiteral("mqttPassword")));
            QVERIFY(!f.storedText().contains(QStringLiteral("old secret")));
            QCOMPARE(f.store->entries().value(SettingsRepository::kPasswordEntry), QStringLiteral("old secret"));
            QCOMPARE(f.store->entries().value(SettingsRepository::kMqttPasswordEntry), QStringLiteral("mq"));
        }
    }

    void oldTextWithOnePasswordKeepsTheOtherEntry()
    {
        TestWorld f;
        QCoro::waitFor(f.store->write(SettingsRepository::kMqttPasswordEntry, QStringLiteral("kept")));
        f.writeText(QStringLiteral("{\"httpBase\":\"http://127.0.0.1:5000\",\"password\":\"pw\"}"));
        const auto loaded = QCoro::waitFor(f.repository()->loadServer());
        QVERIFY(loaded);
        QCOMPARE(loaded->password, std::optional<QString>(QStringLiteral("pw")));
        QCOMPARE(loaded->mqttPassword, std::optional<QString>(QStringLiteral("kept")));
        QCOMPARE(f.store->entries().value(SettingsRepository::kMqttPasswordEntry), QStringLiteral("kept"));
    }

    void refusedMigrationDropsThePasswordFromTheFile()
    {
        TestWorld f;
        f.writeText(
            QStringLiteral("{\"httpBase\":\"http://127.0.0.1:5000\",\"password\":\"pw\",\"mqttPassword\":null}"));
        QFile::setPermissions(f.settingsFile(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        f.store->setFailure(QStringLiteral("store down"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept for this run only: store down$")));
        auto repo = f.repository();
        QVERIFY(!repo->passwordsForThisRunOnly());
        const auto loaded = QCoro::waitFor(repo->loadServer());
        QVERIFY(loaded);
        // Usable for this run, told as such, and gone from the file.
        QCOMPARE(loaded->password, std::optional<QString>(QStringLiteral("pw")));
        QVERIFY(repo->passwordsForThisRunOnly());
        QVERIFY(!storedMap(f).contains(QStringLiteral("password")));
        QCOMPARE(storedMap(f).value(QStringLiteral("httpBase")).toString(), QStringLiteral("http://127.0.0.1:5000"));
        QFile file(f.settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("pw"));
    }

    void settingsFileIsTheOwnersOnly()
    {
        TestWorld f;
        QVERIFY(QCoro::waitFor(f.repository()->saveServer(sample())));
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QCOMPARE(QFile::permissions(f.settingsFile()), ownerOnly);
        // Later writes of other keys through QSettings keep it so.
        QSettings(f.settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("other"), 1);
        QCOMPARE(QFile::permissions(f.settingsFile()), ownerOnly);
        // A file left readable by an older version is made private when read.
        QFile::setPermissions(f.settingsFile(), ownerOnly | QFile::ReadGroup | QFile::ReadOther);
        QVERIFY(QCoro::waitFor(f.repository()->loadServer()));
        QCOMPARE(QFile::permissions(f.settingsFile()), ownerOnly);
    }

    void storeFailures()
    {
        TestWorld f;
        auto repo = f.repository();
        auto first = sample();
        QVERIFY(QCoro::waitFor(repo->saveServer(first)));
        const QString firstText = f.storedText();

        f.store->setFailure(QStringLiteral("store down"));
        auto second = first;
        second.httpBase = QStringLiteral("http://127.0.0.2:5000");
        const auto saved = QCoro::waitFor(repo->saveServer(second));
        QVERIFY(!saved);
        QCOMPARE(saved.error().message, QStringLiteral("store down"));
        QCOMPARE(f.storedText(), firstText);

        // An unreadable password is a failure, not an absent password.
        const auto loaded = QCoro::waitFor(repo->loadServer());
        QVERIFY(!loaded);
        QCOMPARE(loaded.error().message, QStringLiteral("store down"));
    }

    void deleteServerRemovesTextAndEntries()
    {
        TestWorld f;
        auto repo = f.repository();
        QVERIFY(QCoro::waitFor(repo->saveServer(sample())));
        QVERIFY(repo->hasSavedServer());
        QVERIFY(QCoro::waitFor(repo->deleteServer()));
        QVERIFY(!repo->hasSavedServer());
        QVERIFY(f.store->entries().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingsRepository)
#include "tst_settingsrepository.moc"
