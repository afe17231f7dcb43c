/*
 * Checks the set of services that makePlatformServices() builds for this desktop: their order,
 * which roles work, and what the others give as a reason. It also covers saving and restoring the
 * window geometry, and asking an empty set for a service. Each test builds its own set.
 */
#include "hostplatform.h"
#include "windowgeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

class TestPlatformServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyRoleAnswers()
    {
        const auto platform = makePlatformServices();
        // Registered in the fixed order, each role once.
        const QList<PlatformRole> order = PlatformServices::registrationOrder();
        // The positions must rise strictly, which covers three faults at once: a wrong order, a
        // role registered twice (positions 0, 2, 2 fail at the second 2) and a role missing from
        // the order, whose index of -1 is never above last.
        int last = -1;
        for (const PlatformRole role : platform->roles()) {
            const int at = static_cast<int>(order.indexOf(role));
            QVERIFY2(at > last, qPrintable(platformRoleName(role)));
            last = at;
        }
        for (const PlatformRole role : order) {
            const PlatformService *service = platform->service(role);
            // A role may have no service at all; only registered ones are held to the rules below.
            if (!service)
                continue;
            QCOMPARE(service->role(), role);
            // A role this desktop cannot serve says why; one it serves says nothing.
            QCOMPARE(service->unavailableReason().isEmpty(), service->isAvailable());
        }
    }
    void packageInformationIsTheBuilds()
    {
        const auto platform = makePlatformServices();
        const auto info = platform->get<PackageInformationService>();
        QVERIFY(info);
        QCOMPARE((*info)->version(), QStringLiteral(APP_TEST_VERSION));
        QVERIFY(!(*info)->buildNumber().isEmpty());
        QCOMPARE((*info)->appName(), QStringLiteral("Quorvel Nvr"));
    }
    void servedRoles()
    {
        const auto platform = makePlatformServices();
        QVERIFY(platform->get<LocalizationService>());
        // The first star opens the result of get(), the second the service pointer inside it.
        QVERIFY(!(*platform->get<LocalizationService>())->preferredLanguages().isEmpty());
        QVERIFY(platform->get<NetworkInformationService>());
        QVERIFY(platform->get<FilePickerService>());
        QVERIFY(platform->get<FileSelectorService>());
        auto prefs = platform->get<PreferencesService>();
        QVERIFY(prefs);
        (*prefs)->setValue(QStringLiteral("test/key"), 7);
        QCOMPARE((*prefs)->value(QStringLiteral("test/key")).toInt(), 7);
    }
    void unavailableRolesSayWhy_data()
    {
        QTest::addColumn<int>("role");
        QTest::newRow("share") << int(PlatformRole::Share);
        QTest::newRow("push") << int(PlatformRole::PushMessaging);
        QTest::newRow("wake lock") << int(PlatformRole::WakeLock);
        QTest::newRow("volume") << int(PlatformRole::VolumeControl);
        QTest::newRow("platform video player") << int(PlatformRole::PlatformVideoPlayer);
    }
    void unavailableRolesSayWhy()
    {
        QFETCH(int, role);
        const auto platform = makePlatformServices();
        const PlatformService *service = platform->service(PlatformRole(role));
        // These roles are registered although they cannot work, so a caller gets a reason instead
        // of a missing service.
        QVERIFY(service);
        QVERIFY(!service->isAvailable());
        QVERIFY(service->unavailableReason().contains(QLatin1String("not available"))
            || service->unavailableReason().startsWith(QLatin1String("No ")));
    }
    void windowGeometryStaysOnScreen()
    {
        QTemporaryDir dir;
        // An INI file in the temporary folder keeps the user's own settings out of the test.
        // Declared after the folder, the settings are closed before it is removed.
        QSettings settings(dir.filePath("geometry.ini"), QSettings::IniFormat);
        QWindow window;
        const QRect room = window.screen()->availableGeometry();
        // Closed on a larger screen, far to the right: back at most as large as this one, on it.
        WindowGeometry::save(nullptr, settings);
        // On a screen area of 1920x1080 at 0,0 this stores x 2419 and width 2220. The restored
        // width must be 1920 with the height still 200, and only x 0 then keeps the window inside.
        settings.setValue("window/geometry", QRect(room.right() + 500, 40, room.width() + 300, 200));
        WindowGeometry::restore(&window, settings);
        QCOMPARE(window.geometry().width(), room.width());
        QCOMPARE(window.geometry().height(), 200);
        QVERIFY(room.contains(window.geometry()));
        // A window that fits must come back exactly as it was, without being moved or resized.
        window.setGeometry(QRect(room.left() + 10, room.top() + 20, 300, 150));
        WindowGeometry::save(&window, settings);
        // A second window is used so that the geometry can only have come from the settings.
        QWindow again;
        WindowGeometry::restore(&again, settings);
        QCOMPARE(again.geometry(), QRect(room.left() + 10, room.top() + 20, 300, 150));
    }
    void aMissingServiceIsAnError()
    {
        // With nothing registered, get() returns an error that names the role in words, not a null
        // service.
        PlatformServices empty;
        const auto info = empty.get<PackageInformationService>();
        QVERIFY(!info);
        QCOMPARE(info.error().message, QStringLiteral("No package information service on this platform"));
    }
};

QTEST_MAIN(TestPlatformServices)
#include "tst_platformservices.moc"
