/*
 * Runs the camera list, the camera statistics and the two stored view choices against a fake HTTP
 * server and real ini files. The server tests set the answer first, then take a provider from the
 * CameraState of a World's services and wait for loading to end, because answers arrive through
 * the event loop. The preference tests write the ini file before building Preferences, then create
 * a notifier that starts on its default and takes over the stored value in a later turn of the
 * event loop. Each test builds its own World or temporary directory, so no state passes between
 * them.
 */
#include "appservices.h"
#include "cameralayoutcountnotifier.h"
#include "camerasprovider.h"
#include "camerastate.h"
#include "camerastatsprovider.h"
#include "cameraviewmodenotifier.h"
#include "fakefrigateserver.h"
#include "preferences.h"
#include "serverconfignotifier.h"
#include "testworld.h"
#include "waits.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

/// The camera providers against the fake server, and the two stored choices.
class TestCameraProviders : public QObject
{
    Q_OBJECT

private:
    /// A world whose services run on its fake server, without a login.
    struct World : TestWorld {
        // Building a World requests no camera configuration by itself, so a test can still set the
        // server's answers after declaring it, as long as it does so before asking for a provider.
        World()
        {
            listen();
            useConfig(config(false));
        }
    };

private Q_SLOTS:
    void camerasFollowTheServerConfiguration()
    {
        World w;
        w.server.setConfig(QJsonDocument::fromJson(R"({
            "camera_groups": {"outside": {"order": 2, "cameras": ["garage", "gate"]}, "inside": {"order": 1, "cameras": ["hall"]}},
            "cameras": {"garage": {}, "gate": {}, "hall": {}, "attic": {"enabled": false}, "Back": {}},
            "birdseye": {"enabled": true}})")
                               .object());
        auto *cameras = CameraState::of(&w.services())->camerasProvider();
        // This holds without a race: the reply cannot be handled until the event loop runs, which
        // first happens in the wait below.
        QVERIFY(cameras->loading());
        QTRY_VERIFY(!cameras->loading());
        // Birdseye leads, then the groups by their order number: hall from order 1, garage and
        // gate from order 2 in their array order. Back belongs to no group and comes last, and the
        // disabled attic is dropped.
        QCOMPARE(cameras->loadedNames(), (QStringList { "birdseye", "hall", "garage", "gate", "Back" }));
        const auto list = *cameras->value();
        QCOMPARE(list.first(), CameraDeviceEntity::fromServerName("birdseye"));
        // QML reads the same list.
        QCOMPARE(cameras->property("value").toList().size(), 5);

        // A server change rebuilds it from the new answer.
        w.server.setConfig(QJsonDocument::fromJson(R"({"cameras": {"only": {}}})").object());
        w.services().invalidateAfterServerEdit();
        QVERIFY(cameras->loading()); // read again: rebuilt
        QTRY_COMPARE(cameras->loadedNames(), QStringList { "only" });
        // One request for the first load and one after the invalidation. A higher count would mean
        // that reading the list fetches it again.
        QCOMPARE(w.server.count("/api/config"), 2);
    }

    // The answer goes out as raw bytes because QJsonObject sorts its keys, which would lose the
    // written order this test depends on.
    void groupsOfEqualOrderKeepTheConfigurationOrder()
    {
        World w;
        // Served as written: the keys of equal-order groups are not in alphabetical order.
        w.server.script("GET",
            "/api/config",
            FakeResponse::bytes(R"({"camera_groups": {
                "yard": {"order": 1, "cameras": ["shed"]},
                "drive": {"order": 1, "cameras": ["gate"]},
                "attic": {"order": 2, "cameras": ["loft"]},
                "porch": {"order": 1, "cameras": ["door"]}},
                "cameras": {"door": {}, "gate": {}, "loft": {}, "shed": {}}})",
                "application/json"));
        auto *cameras = CameraState::of(&w.services())->camerasProvider();
        QTRY_VERIFY(!cameras->loading());
        QVERIFY(!cameras->hasError());
        // Yard, drive and porch share order 1 and stay as written, giving shed, gate, door; attic
        // has order 2, so loft moves behind porch's door. Sorted keys would have given gate, door,
        // shed, loft.
        QCOMPARE(cameras->loadedNames(), (QStringList { "shed", "gate", "door", "loft" }));
    }

    void failuresBecomeTheErrorState()
    {
        World w;
        w.server.script("GET", "/api/config", FakeResponse::json(QJsonObject {}, 404));
        auto *cameras = CameraState::of(&w.services())->camerasProvider();
        QTRY_VERIFY(cameras->hasError());
        QCOMPARE(cameras->errorText(), QStringLiteral("Config failed: 404"));
        // The names can be asked for in the error state too and come back as an empty list.
        QVERIFY(cameras->loadedNames().isEmpty());
    }

    void statisticsGiveOnlineStatus()
    {
        World w;
        w.server.setCameras({ "front", "back" });
        w.server.script("GET",
            "/api/stats",
            FakeResponse::json(QJsonDocument::fromJson(R"({"cameras": {"front": {"camera_fps": 5.1},
                "back": {"camera_fps": 0}, "odd": {"camera_fps": "7"}}})")
                                   .object()));
        auto *stats = CameraState::of(&w.services())->cameraStatsProvider();
        stats->status();
        QTRY_VERIFY(!stats->loading());
        const QJsonObject map = *stats->value();
        QVERIFY(CameraStatsProvider::isOnline(map, "front"));
        QVERIFY(!CameraStatsProvider::isOnline(map, "back"));
        // The rate of "odd" is the JSON string "7", not a number, so it does not count as a frame
        // rate.
        QVERIFY(!CameraStatsProvider::isOnline(map, "odd"));
        QVERIFY(!CameraStatsProvider::isOnline(map, "missing"));
    }

    void viewModeIsReadLate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("large list") << "large_list" << int(CameraViewModeNotifier::LargeList);
        QTest::newRow("list") << "list" << int(CameraViewModeNotifier::List);
        QTest::newRow("anything else") << "tiles" << int(CameraViewModeNotifier::Grid);
        QTest::newRow("absent") << "" << int(CameraViewModeNotifier::Grid);
    }
    void viewModeIsReadLate()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath("prefs.ini");
        // The temporary QSettings writes its value out when it is destroyed at the end of the
        // statement, so the file is complete before Preferences is built. An empty text skips the
        // write and leaves no file at all.
        if (!stored.isEmpty())
            QSettings(file, QSettings::IniFormat).setValue(CameraViewModeNotifier::Key, stored);
        Preferences prefs(file);
        CameraViewModeNotifier notifier(&prefs);
        // No event loop turn may come between the constructor and this check, or the stored value
        // could already have replaced the default.
        QCOMPARE(notifier.mode(), CameraViewModeNotifier::Grid); // the first frames use the default
        QTRY_COMPARE(int(notifier.mode()), expected);
        notifier.setMode(CameraViewModeNotifier::List);
        // Read through a separate QSettings instead of the notifier, to check that the choice is
        // stored as the text "list" and not as the enum's number.
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(CameraViewModeNotifier::Key).toString(),
            QStringLiteral("list"));
    }

    void choicesBeforeTheReadAreKept()
    {
        // The stored values cannot be replaced on disk (read-only file), so only the guard keeps the
        // choices from the late read.
        QTemporaryDir dir;
        const QString file = dir.filePath("prefs.ini");
        {
            // The inner scope destroys the seed, which flushes both values, before the file
            // becomes read-only.
            QSettings seed(file, QSettings::IniFormat);
            seed.setValue(CameraViewModeNotifier::Key, "large_list");
            seed.setValue(CameraLayoutCountNotifier::Key, 8);
        }
        QFile::setPermissions(file, QFileDevice::ReadOwner);
        Preferences prefs(file);
        CameraViewModeNotifier mode(&prefs);
        CameraLayoutCountNotifier count(&prefs);
        // Both choices are made while the late reads are still pending. List and 4 differ from the
        // stored large_list and 8 as well as from the defaults, so neither source could produce
        // the expected result by accident.
        mode.setMode(CameraViewModeNotifier::List);
        count.setCount(4);
        QVERIFY(runQueuedWork()); // the late reads have had their turn
        QCOMPARE(mode.mode(), CameraViewModeNotifier::List);
        QCOMPARE(count.count(), 4);
    }

    void layoutCountAdoptsOnlyOfferedCounts_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        // A rejected value leaves the count at its default of 1, which is why the ignored rows
        // expect 1.
        QTest::newRow("3 ignored") << QVariant(3) << 1;
        QTest::newRow("9 ignored") << QVariant(9) << 1;
        QTest::newRow("12 adopted") << QVariant(12) << 12;
        QTest::newRow("text ignored") << QVariant("many") << 1;
    }
    void layoutCountAdoptsOnlyOfferedCounts()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QSettings(dir.filePath("prefs.ini"), QSettings::IniFormat).setValue(CameraLayoutCountNotifier::Key, stored);
        Preferences prefs(dir.filePath("prefs.ini"));
        CameraLayoutCountNotifier notifier(&prefs);
        // The spy is attached before the event loop runs, so it cannot miss the signal from the
        // late read.
        QSignalSpy changed(&notifier, &CameraLayoutCountNotifier::countChanged);
        QVERIFY(runQueuedWork()); // the late read has had its turn
        QCOMPARE(notifier.count(), expected);
        // An ignored value leaves the count at 1 and must stay silent; adopting 12 must signal
        // exactly once.
        QCOMPARE(changed.size(), expected == 1 ? 0 : 1);
    }
};

QTEST_MAIN(TestCameraProviders)
#include "tst_cameraproviders.moc"
