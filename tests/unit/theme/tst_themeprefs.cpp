/*
 * Checks that the theme mode and seed colour survive a round trip through stored settings and that
 * the theme derives its colours from them. The first tests write raw values or call the notifier's
 * setters, then build a fresh notifier to see what is read back. The later ones drive AppTheme
 * directly and compare its Material colours with schemes built from the same seed. The settings
 * tests share one temporary directory, and the setter test also uses the application's default
 * store, which main() names and empties before the run.
 */
#include "apptheme.h"
#include "preferences.h"
#include "themecolors.h"
#include "themeprefsnotifier.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestThemePrefs : public QObject
{
    Q_OBJECT

private:
    // Qt replaces the six X characters with a unique ending and removes the directory with its
    // contents when the test object is destroyed.
    QTemporaryDir m_dir { QDir::home().filePath(QStringLiteral("settings-XXXXXX")) };

    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    // Qt Test pairs this with storedValues() by the _data suffix and runs that slot once per row.
    // An invalid QVariant means the key is left out of the file.
    void storedValues_data()
    {
        QTest::addColumn<QVariant>("mode");
        QTest::addColumn<QVariant>("seed");
        QTest::addColumn<ThemeMode::Value>("expectedMode");
        QTest::addColumn<uint>("expectedSeed");
        QTest::newRow("nothing stored") << QVariant() << QVariant() << ThemeMode::System << 0xFF4F46E5u;
        QTest::newRow("light") << QVariant("light") << QVariant() << ThemeMode::Light << 0xFF4F46E5u;
        // 4278255360 is 0xFF00FF00 in decimal. It does not fit a signed 32-bit int, hence the LL
        // suffix.
        QTest::newRow("dark and a seed") << QVariant("dark") << QVariant(4278255360LL) << ThemeMode::Dark
                                         << 0xFF00FF00u;
        // A stored 0 is a valid number, so it must come back as 0 and not be taken for a missing
        // seed.
        QTest::newRow("system") << QVariant("system") << QVariant(0) << ThemeMode::System << 0u;
        // Mode names are matched with their case, so this row and the next fall back to System.
        QTest::newRow("Light in other case") << QVariant("Light") << QVariant() << ThemeMode::System << 0xFF4F46E5u;
        QTest::newRow("DARK in other case") << QVariant("DARK") << QVariant() << ThemeMode::System << 0xFF4F46E5u;
        QTest::newRow("unknown text") << QVariant("sepia") << QVariant() << ThemeMode::System << 0xFF4F46E5u;
        QTest::newRow("largest seed") << QVariant() << QVariant(4294967295LL) << ThemeMode::System << 0xFFFFFFFFu;
        QTest::newRow("seed not a number") << QVariant() << QVariant("indigo") << ThemeMode::System << 0xFF4F46E5u;
    }
    void storedValues()
    {
        QFETCH(QVariant, mode);
        QFETCH(QVariant, seed);
        // The row's tag is the file name, so no row sees values written by another.
        QSettings settings(file(QTest::currentDataTag()), QSettings::IniFormat);
        if (mode.isValid())
            settings.setValue(ThemePrefsNotifier::ModeKey, mode);
        if (seed.isValid())
            settings.setValue(ThemePrefsNotifier::SeedColorKey, seed);
        // Puts the values on disk before the second object opens the same file.
        settings.sync();

        // A fresh reader of the file, as at the next start.
        Preferences reread(settings.fileName());
        ThemePrefsNotifier notifier(&reread);
        QTEST(notifier.state().mode, "expectedMode");
        QTEST(uint(notifier.state().seedColor), "expectedSeed");
    }

    void settersWriteThenPublish()
    {
        ThemePrefsNotifier notifier; // the application's own preferences
        QSignalSpy changed(&notifier, &ThemePrefsNotifier::stateChanged);
        QVERIFY(notifier.setMode(ThemeMode::Dark));
        QVERIFY(notifier.setSeedColor(QColor(0x12, 0x34, 0x56)));
        QCOMPARE(changed.count(), 2);
        // QColor(0x12, 0x34, 0x56) is opaque by default, which gives the FF in front.
        QCOMPARE(notifier.state(), (ThemePrefs { ThemeMode::Dark, 0xFF123456 }));

        QSettings stored;
        QCOMPARE(stored.value(ThemePrefsNotifier::ModeKey).toString(), "dark");
        // Read as a 64-bit number because 0xFF123456 is 4279383126, above the largest signed
        // 32-bit int.
        QCOMPARE(stored.value(ThemePrefsNotifier::SeedColorKey).toLongLong(), 0xFF123456LL);
        QCOMPARE(ThemePrefsNotifier().state(), notifier.state()); // read back at the next start

        QVERIFY(notifier.setMode(ThemeMode::System));
        QCOMPARE(QSettings().value(ThemePrefsNotifier::ModeKey).toString(), "system");
        // Writing the mode must leave the seed set before it alone.
        QCOMPARE(notifier.state().seedColor, 0xFF123456u);
    }

    void failedWriteLeavesStateUnchanged()
    {
        Preferences blocked(m_dir.path()); // a directory: never writable
        ThemePrefsNotifier notifier(&blocked);
        QSignalSpy changed(&notifier, &ThemePrefsNotifier::stateChanged);
        // A refused write is reported by the return value, and the checks below want no signal and
        // the default state.
        QVERIFY(!notifier.setMode(ThemeMode::Light));
        QVERIFY(!notifier.setSeedColor(0xFF000000u));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(notifier.state(), ThemePrefs());
    }

    void themeFollowsModeAndSystem()
    {
        AppTheme theme;
        // Fixes the starting point, so the count below does not depend on the desktop the test
        // runs on.
        theme.setSystemDark(false);
        QCOMPARE(theme.dark(), false);
        QSignalSpy darkChanged(&theme, &AppTheme::darkChanged);
        theme.setSystemDark(true);
        QCOMPARE(theme.dark(), true);
        QCOMPARE(theme.colors(), theme.darkColors());
        theme.setMode(ThemeMode::Light);
        QCOMPARE(theme.dark(), false);
        QCOMPARE(theme.materialTheme(), 0);
        theme.setMode(ThemeMode::Dark);
        theme.setSystemDark(false); // no effect in a fixed mode
        QCOMPARE(theme.dark(), true);
        QCOMPARE(theme.materialTheme(), 1);
        // The three changes are system dark (false to true), mode Light (to false) and mode Dark
        // (to true). The last setSystemDark() adds none.
        QCOMPARE(darkChanged.count(), 3);
    }

    // The Material style gets the scheme's own roles, and a new seed rebuilds both brightnesses.
    void materialMapping()
    {
        AppTheme theme;
        theme.setMode(ThemeMode::Light);
        theme.setSeedColor(QColor(0xFF, 0, 0));
        const ColorScheme light = AppTheme::light(0xFFFF0000);
        QCOMPARE(theme.materialPrimary().rgba(), light.color(ColorScheme::Role::Primary));
        QCOMPARE(theme.materialAccent().rgba(), light.color(ColorScheme::Role::Primary));
        QCOMPARE(theme.materialBackground().rgba(), light.color(ColorScheme::Role::Surface));
        QCOMPARE(theme.materialForeground().rgba(), light.color(ColorScheme::Role::OnSurface));
        QCOMPARE(theme.darkColors()->primary().rgba(), AppTheme::dark(0xFFFF0000).color(ColorScheme::Role::Primary));
        // A red seed gives a reddish primary; the default indigo a bluish one.
        QVERIFY(theme.materialPrimary().hslHue() < 30 || theme.materialPrimary().hslHue() > 330);
        theme.setSeedColor(QColor::fromRgba(ThemePrefs::DefaultSeedColor));
        QVERIFY(theme.materialPrimary().hslHue() > 200 && theme.materialPrimary().hslHue() < 280);
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_themeprefs"));
    // Must follow the two names above, since a default QSettings finds its store by them. It drops
    // what an earlier run left behind.
    QSettings().clear();
    TestThemePrefs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_themeprefs.moc"
