#include "localecontroller.h"
#include "preferences.h"
#include "testworld.h"
#include "themeprefsnotifier.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

namespace
{
const PrefKey<int> kCount { "test.count", 7 };
const PrefKey<QString> kName { "test.name", QStringLiteral("none") };
const PrefKey<bool> kFlag { "test.flag", true };
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
/// Read and write for the owner, nothing for anyone else (the "user" bits mirror the owner's).
bool ownerOnly(const QString &file)
{
    const auto user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    return (QFile::permissions(file) & ~user) == kOwnerOnly;
}
} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Absent keys and values of another type read as the key's default; what is written reads back,
    // also in a second object on the same file.
    void defaultsAndValues()
    {
        TestWorld world;
        QSettings(world.settingsFile(), QSettings::IniFormat).setValue(QString::fromLatin1(kCount.name), "many");
        Preferences prefs(world.settingsFile());
        QCOMPARE(prefs.get(kCount), 7);
        QCOMPARE(prefs.get(kName), QStringLiteral("none"));
        QCOMPARE(prefs.get(kFlag), true);

        QVERIFY(prefs.set(kCount, 3));
        QVERIFY(prefs.set(kName, QStringLiteral("front")));
        QVERIFY(prefs.set(kFlag, false));
        Preferences other(world.settingsFile());
        QCOMPARE(other.get(kCount), 3);
        QCOMPARE(other.get(kName), QStringLiteral("front"));
        QCOMPARE(other.get(kFlag), false);

        QVERIFY(prefs.remove(kName));
        QCOMPARE(Preferences(world.settingsFile()).get(kName), QStringLiteral("none"));
    }

    // One signal per write that changes what is stored, naming the key; none for the same value.
    void changeSignal()
    {
        TestWorld world;
        Preferences prefs(world.settingsFile());
        QSignalSpy changed(&prefs, &Preferences::changed);
        QVERIFY(prefs.set(kCount, 4));
        QVERIFY(prefs.set(kCount, 4));
        QVERIFY(prefs.remove(kName)); // nothing stored: nothing changes
        QVERIFY(prefs.remove(kCount));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QString::fromLatin1(kCount.name));
        QCOMPARE(changed.at(1).at(0).toString(), QString::fromLatin1(kCount.name));
    }

    // The file is only its user's: made so, made so again when found readable by others, and kept
    // so by the writes of the theme and language notifiers that share it.
    void fileIsOwnerOnly()
    {
        TestWorld world;
        {
            Preferences fresh(world.settingsFile());
            QVERIFY(ownerOnly(world.settingsFile()));
        }
        QFile::setPermissions(world.settingsFile(), kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        AppServices &services = world.services();
        QCOMPARE(services.preferences()->fileName(), world.settingsFile());
        QVERIFY(ownerOnly(world.settingsFile()));
        QVERIFY(services.themePrefs()->setMode(ThemeMode::Dark));
        QVERIFY(services.localeController()->setLocale(QStringLiteral("zh_Hant")));
        QVERIFY(services.preferences()->set(kCount, 1));
        QVERIFY(ownerOnly(world.settingsFile()));
        const QSettings stored(world.settingsFile(), QSettings::IniFormat);
        QCOMPARE(stored.value(QString::fromLatin1(kCount.name)).toInt(), 1);
        QVERIFY(stored.contains(QString::fromLatin1(ThemePrefsNotifier::ModeKey)));
    }

    // A file that cannot be written: the write fails and the old value stays.
    void failedWriteKeepsTheValue()
    {
        if (::geteuid() == 0)
            QSKIP("root writes whatever the permissions say");
        TestWorld world;
        Preferences prefs(world.settingsFile());
        QVERIFY(prefs.set(kCount, 5));
        QFile::setPermissions(world.settingsFile(), QFileDevice::ReadOwner);
        QFile::setPermissions(world.dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QSignalSpy changed(&prefs, &Preferences::changed);
        const bool written = prefs.set(kCount, 6);
        QFile::setPermissions(world.dir.path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!written);
        QCOMPARE(prefs.get(kCount), 5);
        QCOMPARE(changed.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
