/*
 * Saves a server configuration through ServerConfigNotifier, backed by a SettingsRepository and a
 * KeychainCredentialStore, and checks what comes back and what reached the disk. Both tests write
 * to the same settings file in one temporary directory. Because repository() builds a new store
 * over that file on each call, a second call stands in for a restart of the application.
 */
#include "keychaincredentialstore.h"
#include "serverconfignotifier.h"
#include "settingsrepository.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// No D-Bus session at all, so no secret service: a server without a password still works, a
// password lives in memory for this run only, and nothing lands in a plain file instead.
class TestSettingsRepositoryNoKeyring : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString settingsFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    // Nothing is cached here: two results share the settings file but no memory, which the second
    // test relies on.
    std::shared_ptr<SettingsRepository> repository() const
    {
        return std::make_shared<SettingsRepository>(
            std::make_shared<KeychainCredentialStore>(QStringLiteral("quorvel-nvr-test")),
            settingsFile());
    }
    // Compares raw bytes and skips a file it cannot open. Without QDir::Hidden the search would
    // miss dot-folders, where settings under the home directory usually live.
    static QStringList filesHolding(const QString &root, const QByteArray &needle)
    {
        QStringList found;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
                found << file.fileName();
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The bus address is checked and not cleared, so whoever launches the test must already
        // have removed it.
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        qunsetenv("DISPLAY"); // no D-Bus autolaunch either
        QVERIFY(m_dir.isValid());
    }

    void configWithoutPasswordWorks()
    {
        auto repo = repository();
        auto notifier = ServerConfigNotifier::create(repo);
        FrigateServerConfig config;
        config.httpBase = QStringLiteral("http://127.0.0.1:5000");
        QVERIFY(QCoro::waitFor(notifier->save(config)));
        QVERIFY(!notifier->passwordsForThisRunOnly());
        QCoro::waitFor(notifier->reload());
        QCOMPARE(notifier->status(), ServerConfigNotifier::Status::Data);
        QCOMPARE(notifier->config()->httpBase, config.httpBase);
        // Tests that there is no password at all; an empty one that is set would fail here.
        QVERIFY(!notifier->config()->password);
    }

    void passwordIsKeptForThisRunOnly()
    {
        auto repo = repository();
        auto notifier = ServerConfigNotifier::create(repo);
        FrigateServerConfig config;
        config.httpBase = QStringLiteral("http://127.0.0.1:5000");
        config.username = QStringLiteral("admin");
        config.password = QStringLiteral("pl41n-never");
        // Has to stand before the save. Qt Test also fails the test if the announced warning does
        // not come, so this checks the warning too.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("No keyring is available: the password is kept for this run only")));
        QVERIFY(QCoro::waitFor(notifier->save(config)));
        QVERIFY(notifier->passwordsForThisRunOnly());
        QCOMPARE(filesHolding(m_dir.path(), "pl41n-never"), QStringList());
        QCOMPARE(filesHolding(QDir::homePath(), "pl41n-never"), QStringList());

        // This run reads it back; the next run (a new store) finds no password.
        QCoro::waitFor(notifier->reload());
        QCOMPARE(notifier->status(), ServerConfigNotifier::Status::Data);
        QCOMPARE(notifier->config()->password, QStringLiteral("pl41n-never"));
        auto nextRun = ServerConfigNotifier::create(repository());
        // No reload() is called on this notifier; the wait relies on it loading by itself after
        // create().
        QTRY_COMPARE(nextRun->status(), ServerConfigNotifier::Status::Data);
        // The user name shows that the file really was read, so the missing password is not just
        // an empty configuration.
        QCOMPARE(nextRun->config()->username, QStringLiteral("admin"));
        QVERIFY(!nextRun->config()->password);
        QVERIFY(!nextRun->passwordsForThisRunOnly());
    }
};

// Runs without a GUI application, so the unset DISPLAY does no harm.
QTEST_GUILESS_MAIN(TestSettingsRepositoryNoKeyring)
#include "tst_settingsrepository_nokeyring.moc"
