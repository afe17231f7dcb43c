/*
 * Shows local notifications and checks the traces each one leaves: a call on the desktop's
 * notification service, an item in the inbox kept in the preferences file, and an unread count on
 * the launcher badge. A recorder registered on the session bus plays the desktop's part, so the
 * tests read back what crossed the bus. It is registered anew before each test function and data
 * row and taken off the bus afterwards. Inbox writes and badge updates arrive after the call that
 * caused them, so they are polled for, while the notification call itself is checked at once.
 */
#include "appservices.h"
#include "desktopnotifications.h"
#include "hostplatform.h"
#include "localnotifications.h"
#include "notificationinbox.h"
#include "notificationsstate.h"
#include "preferences.h"
#include "recordingnotifications.h"
#include "testworld.h"
#include "waits.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QtTest>

class TestDesktopNotifications : public QObject
{
    Q_OBJECT

    QDBusConnection m_bus { QDBusConnection::connectToBus(QDBusConnection::SessionBus, "recorder") };
    RecordingNotificationService *m_service = nullptr;

    // The inbox as its preferences file holds it.
    static QJsonArray storedInbox(const QString &file)
    {
        // The value is a JSON text inside the INI file. A missing key or unparsable text gives an
        // empty array, so callers can poll the size before the first write has happened.
        return QJsonDocument::fromJson(
            QSettings(file, QSettings::IniFormat).value(NotificationInboxStore::kStorageKey).toString().toUtf8())
            .array();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvel Nvr"));
        QVERIFY2(m_bus.isConnected(), "the private session bus is missing");
    }
    void init()
    {
        m_service = new RecordingNotificationService;
        QVERIFY(m_service->registerOn(m_bus));
    }
    void cleanup()
    {
        // The connection outlives each test, so the old recorder must leave it before the next
        // init() registers another.
        RecordingNotificationService::unregisterFrom(m_bus);
        delete m_service;
        m_service = nullptr;
    }

    void anAlertIsStoredShownAndCounted()
    {
        TestWorld world;
        world.services().setPlatformServices(makePlatformServices());
        auto *state = NotificationsState::of(&world.services());
        QVERIFY(QCoro::waitFor(LocalNotifications::init()));
        QVERIFY(QCoro::waitFor(
            LocalNotifications::show("Front door", "Person detected", "alert", QStringLiteral("review:42"))));
        QCOMPARE(m_service->calls.size(), 1);
        const auto call = m_service->calls.first();
        QCOMPARE(call.app, QStringLiteral("Quorvel Nvr"));
        QCOMPARE(call.summary, QStringLiteral("Front door"));
        QCOMPARE(call.body, QStringLiteral("Person detected"));
        // The action list alternates keys and labels, so index 0 is a key, the one ActionInvoked
        // carries back below. value() gives an empty string for an empty list, which fails the
        // comparison instead of asserting.
        QCOMPARE(call.actions.value(0), QStringLiteral("default"));
        QTRY_COMPARE(storedInbox(world.settingsFile()).size(), 1);
        const QJsonArray stored = storedInbox(world.settingsFile());
        QCOMPARE(stored.first()["kind"].toString(), QStringLiteral("alert"));
        QCOMPARE(stored.first()["payload"].toString(), QStringLiteral("review:42"));
        // The fallback is true so that an item stored without a "read" field fails here instead of
        // passing as unread.
        QCOMPARE(stored.first()["read"].toBool(true), false);
        QTRY_VERIFY(
            !m_service->badgeUpdates.isEmpty() && m_service->badgeUpdates.last().value("count").toLongLong() == 1);
        QCOMPARE(m_service->badgeUpdates.last().value("count-visible").toBool(), true);
        QCOMPARE(m_service->badgeUris.last(), LauncherEntryBadge::applicationUri());
        QCOMPARE(state->notificationUnreadCountProvider()->value(), 1);

        // Opening it from the desktop reaches the application with its inbox item; another
        // program's id does not.
        QSignalSpy opened(state->localNotifications(), &LocalNotifications::activated);
        // The foreign id goes first: were it accepted, its activation would reach the spy ahead of
        // the real one.
        Q_EMIT m_service->ActionInvoked(77, "default");
        Q_EMIT m_service->ActionInvoked(1, "default");
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), state->inbox()->items().first().id);
        // The wait above ends as soon as one activation is seen, so a second one arriving late
        // needs this extra watch.
        QVERIFY(staysFalse(
            [&] {
                return opened.size() > 1;
            },
            scaledMs(200)));

        QCoro::waitFor(state->inbox()->markAllRead());
        // last() needs no check for an empty list here, because the wait for a count of 1 has
        // already seen an update.
        QTRY_COMPARE(m_service->badgeUpdates.last().value("count").toLongLong(), 0);
        QCOMPARE(m_service->badgeUpdates.last().value("count-visible").toBool(), false);
    }

    void serverTextReachesTheServiceAsPlainText_data()
    {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        // The summary is plain text to every service: escaping it shows the entities.
        QTest::newRow("markup rendered") << true << "<b>Gate</b> & yard"
                                         << "&lt;i&gt;car&lt;/i&gt;";
        QTest::newRow("plain service") << false << "<b>Gate</b> & yard"
                                       << "<i>car</i>";
    }
    void serverTextReachesTheServiceAsPlainText()
    {
        QFETCH(bool, markup);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        // This list offers neither markup nor actions, which is why the one flag decides both the
        // expected body and the expected actions.
        if (!markup)
            m_service->capabilities = QStringList { "body" };
        FreedesktopNotifier notifier;
        QVERIFY(QCoro::waitFor(notifier.setUp("Quorvel Nvr")));
        QVERIFY(QCoro::waitFor(notifier.notify("<b>Gate</b> & yard", "<i>car</i>", "Open", "item")));
        QCOMPARE(m_service->calls.size(), 1);
        QCOMPARE(m_service->calls.first().summary, summary);
        QCOMPARE(m_service->calls.first().body, body);
        // A service without actions gets none.
        QCOMPARE(m_service->calls.first().actions.isEmpty(), !markup);
    }

    // A title or body of any length is cut to 1 KB of UTF-8 at a character's boundary, for the
    // inbox and for the desktop alike.
    void longTextsAreCut_data()
    {
        QTest::addColumn<QString>("unit"); // one character, repeated
        QTest::newRow("ascii") << "a";
        // Three bytes in UTF-8: one for the letter and two for the combining accent. A cut between
        // them would leave a bare "e".
        QTest::newRow("accented, two code points") << "e\u0301";
        QTest::newRow("emoji, a surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("han") << QString::fromUtf8("\xE4\xBA\xBA");
    }
    void longTextsAreCut()
    {
        QFETCH(QString, unit);
        TestWorld world;
        world.services().setPlatformServices(makePlatformServices());
        auto *state = NotificationsState::of(&world.services());
        // About 250 KB whatever the unit: the three-byte han character is repeated 256000 / 3 =
        // 85333 times.
        const QString title = unit.repeated(250 * 1024 / unit.toUtf8().size());
        // The two-byte prefix moves the character boundaries, so title and body are cut at
        // different offsets. With the four-byte emoji, 1021 bytes beside the ellipsis hold 255
        // characters of the title, but 254 after the prefix.
        const QString body = QStringLiteral("x ") + unit.repeated(5000);
        QVERIFY(QCoro::waitFor(LocalNotifications::show(title, body, "event", QStringLiteral("event:1"))));
        QCOMPARE(m_service->calls.size(), 1);
        const QString storedTitle = state->inbox()->items().first().title;
        const QString storedBody = state->inbox()->items().first().body;
        QCOMPARE(m_service->calls.first().summary, storedTitle);
        for (const QString &text : { storedTitle, storedBody }) {
            QVERIFY2(text.toUtf8().size() <= 1024, qPrintable(QString::number(text.toUtf8().size())));
            // The cut may not take more than it must. The ellipsis needs 3 bytes and less than one
            // more unit may be lost, so an emoji text must keep more than 1017 bytes; the title
            // comes to 255 * 4 + 3 = 1023.
            QVERIFY(text.toUtf8().size() > 1024 - 3 - unit.toUtf8().size());
            QVERIFY(text.endsWith(QStringLiteral("…")));
            // Whole characters only: what is left is the character repeated.
            const QString kept = text.chopped(1);
            QCOMPARE(kept.right(unit.size()), unit);
        }
        // The division rounds down, so a leftover part of a character makes the rebuilt string
        // shorter and the comparison fails.
        QVERIFY(storedTitle.chopped(1) == unit.repeated(storedTitle.chopped(1).size() / unit.size()));
        QTRY_COMPARE(storedInbox(world.settingsFile()).first()["title"].toString(), storedTitle);
    }

    void withoutANotificationServiceTheItemIsStillStored()
    {
        auto platform = std::make_shared<PlatformServices>();
        // Nobody owns this bus name, while the badge still reaches the recorder; the two outputs
        // are thus tested apart.
        platform->add(std::make_unique<FreedesktopNotifier>("org.quorvel.test.NobodyHere"));
        platform->add(std::make_unique<LauncherEntryBadge>());
        {
            TestWorld world;
            Preferences prefs(world.settingsFile());
            NotificationInboxStore store(NotificationInboxStore::preferencesStorage(&prefs), platform);
            LocalNotifications local(&store, platform);
            // The one expected warning is consumed here and a further one fails the test, so three
            // notifications must warn exactly once.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("desktop notifications unavailable: .*NobodyHere"));
            QTest::failOnWarning(QRegularExpression("desktop notifications unavailable"));
            for (int i = 0; i < 3; ++i)
                QVERIFY(!QCoro::waitFor(local.showNotification(QString("Yard %1").arg(i), "dog", "detection", {})));
            // Written with the next write of the preferences.
            QTRY_COMPARE(storedInbox(world.settingsFile()).size(), 3);
            // The newest item comes first: the loop ends with i = 2.
            QCOMPARE(storedInbox(world.settingsFile()).first()["title"].toString(), QStringLiteral("Yard 2"));
            QTRY_VERIFY(
                !m_service->badgeUpdates.isEmpty() && m_service->badgeUpdates.last().value("count").toLongLong() == 3);
            QVERIFY(m_service->calls.isEmpty());
        }
    }
};

QTEST_MAIN(TestDesktopNotifications)
#include "tst_desktopnotifications.moc"
