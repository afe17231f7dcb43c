/*
 * Tests the notification inbox from stored item to opened page. Most functions seed a list into
 * the preferences, start the whole application over a fake server, open the inbox through the
 * navigator and then tap, swipe or press keys as a user would. What happened is read from three
 * sides: the items on screen, the store of the running application and the requests the fake
 * server received. Reading a payload, judging an id and writing a time are also tested directly,
 * without a window. One function feeds the inbox from a real MQTT broker and another opens an item
 * from the session bus.
 */
#include "camerastate.h"
#include "desktopnotifications.h"
#include "inboxtargets.h"
#include "localecontroller.h"
#include "localnotifications.h"
#include "mosquittobroker.h"
#include "mqttclient.h"
#include "notificationinboxpagestate.h"
#include "notificationsstate.h"
#include "notifyprefs.h"
#include "preferences.h"
#include "quickwaits.h"
#include "recordingnotifications.h"
#include "shellharness.h"
#include "themeprefsnotifier.h"

#include <QDBusConnection>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

namespace
{
// Makes one item in the form the inbox keeps in the preferences. The item is unread, so a test can
// watch the page mark it. The time is in milliseconds, and 0 stands for an item without a time.
QJsonObject stored(const QString &id,
    const QString &kind,
    qint64 ts,
    const QJsonValue &payload,
    const QString &title = QStringLiteral("Person"),
    const QString &body = QStringLiteral("seen"))
{
    return { { "id", id },
        { "kind", kind },
        { "title", title },
        { "body", body },
        { "ts", ts },
        { "payload", payload },
        { "read", false } };
}
// Local time of the current day, which the rows show as hours and minutes alone. The moment may
// still lie ahead when the test runs early in the day.
qint64 todayAtMs(int hour, int minute)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute)).toMSecsSinceEpoch();
}
// One entry of the fake server's review answer. Its start is in seconds, unlike the milliseconds
// of a stored item.
QJsonObject review(const QString &id, const QString &camera, double start)
{
    return { { "id", id }, { "camera", camera }, { "start_time", start }, { "severity", "alert" } };
}
} // namespace

/// The inbox as a user reaches it: opened by name on the shell, over the fake server, with the
/// stored list seeded in the preferences before the application starts.
class TestInboxPage : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;

    // The order matters: cameras, stored list and server are in place before the start, so the
    // application finds them when it comes up. It returns with HomeShell on screen and the
    // language set to English, which the text comparisons rely on. The inbox itself is not open
    // yet.
    void startWith(const QJsonArray &items, std::shared_ptr<PlatformServices> platform = {})
    {
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front_door", "yard" });
        Preferences prefs(m_h->world.settingsFile());
        // Written through the store's own storage, so the test does not repeat under which key the
        // list is kept.
        NotificationInboxStore::preferencesStorage(&prefs).write(
            QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact)));
        m_h->storeServer();
        m_h->start(std::move(platform));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QVERIFY(m_h->window()->property("localeController").value<LocaleController *>()->setLocale("en"));
    }
    // Runs script in the context of the window, where AppNavigator can be resolved. An error is
    // logged and does not fail the test here; it shows when the expected page does not come.
    QVariant evaluate(const QString &js)
    {
        QQmlExpression expression(qmlContext(m_h->window()), m_h->window(), js);
        const QVariant value = expression.evaluate();
        if (expression.hasError())
            qWarning() << expression.error();
        return value;
    }
    // True when no page transition runs, no popup is moving and a frame has been drawn. The cheap
    // questions come first, so a frame is waited for only when the rest holds. Clicking earlier
    // could hit an item that is still on its way.
    bool settled() const
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        return stack && !stack->property("busy").toBool() && popupsSettled(m_h->window())
            && waitForFrames(m_h->window(), 1);
    }
    // Gives null when the page has not come and settled within the scaled ten seconds, so callers
    // check the result before using it.
    NotificationInboxPageState *openInbox()
    {
        evaluate("AppNavigator.open('NotificationInboxPage', {})");
        if (!QTest::qWaitFor(
                [this] {
                    return m_h->screen() == QLatin1String("NotificationInboxPage") && settled();
                },
                scaledMs(10000)))
            return nullptr;
        return m_h->currentScreen()->property("pageState").value<NotificationInboxPageState *>();
    }
    // Searches the visual tree depth first. A hidden parent ends its branch, and an item without
    // width does not count, so a hit is something that takes up room on screen. The first hit wins
    // when several rows carry the same name, as with the unread dots.
    static QQuickItem *visibleNamed(QQuickItem *root, const QString &name)
    {
        if (!root->isVisible())
            return nullptr;
        if (root->objectName() == name && root->width() > 0)
            return root;
        for (auto *child : root->childItems()) {
            if (auto *found = visibleNamed(child, name))
                return found;
        }
        return nullptr;
    }
    // Looks through the whole window, so it also finds the entries of the clear menu and the
    // buttons of the confirm dialog.
    QQuickItem *onScreen(const QString &name) const { return visibleNamed(m_h->window()->contentItem(), name); }
    QQuickItem *overlayNamed(const QString &name) const
    {
        auto *overlay = m_h->window()->property("overlay").value<QQuickItem *>();
        for (auto *item : m_h->window()->contentItem()->window()->findChildren<QQuickItem *>(name)) {
            if (item->isVisible())
                return item;
        }
        return overlay ? visibleNamed(overlay, name) : nullptr;
    }
    // Clicks the middle of the item through the window, so whatever lies on top at that point gets
    // the click, as it would for a user. The right button is used for a row's context menu.
    void tap(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(item && item->isVisible());
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), button, {}, at);
    }
    void selectTab(int tab)
    {
        // The tab bar scrolls: a tab may sit partly outside it, so the bar is told the tab.
        auto *bar = onScreen("inboxTabs");
        QVERIFY(bar);
        // Called by name, and the result is false if the bar has no such method, so a renamed one
        // is noticed here.
        QVERIFY(QMetaObject::invokeMethod(bar, "setCurrentIndex", Q_ARG(int, tab)));
        QTRY_VERIFY(settled());
    }
    QString snackText() const
    {
        auto *label = m_h->window()->findChild<QQuickItem *>("snackText");
        return label && label->parentItem()->opacity() > 0 ? label->property("text").toString() : QString();
    }
    // The store of the running application, the same one the page works on. It can be asked for
    // only after a start.
    NotificationInboxStore *store() const { return NotificationsState::of(AppServices::installed())->inbox(); }
    QStringList storedIds() const
    {
        QStringList ids;
        for (const auto &item : store()->items())
            ids << item.id;
        return ids;
    }
    void back()
    {
        evaluate("AppNavigator.back()");
        QTRY_VERIFY(settled());
    }

    /// The open clear menu is as wide as its widest entry: no entry is cut.
    void menuShowsWholeEntries()
    {
        auto *menu = m_h->currentScreen()->findChild<QObject *>("clearMenu");
        QVERIFY(menu);
        const qreal width = menu->property("width").toReal();
        // Both entries have to be in the menu, so this is for a menu opened on a tab other than
        // All, where clearing the current tab is not offered.
        for (const char *name : { "clearCurrent", "clearAll" }) {
            auto *entry = onScreen(name);
            QVERIFY(entry);
            // The implicit width is what the text asks for. Both the entry and the menu around it
            // are compared with it, as either one could cut the text.
            QVERIFY2(entry->width() >= entry->implicitWidth() && width >= entry->implicitWidth(),
                qPrintable(QStringLiteral("%1: %2 wide in a menu of %3, needs %4")
                               .arg(name)
                               .arg(entry->width())
                               .arg(width)
                               .arg(entry->implicitWidth())));
        }
    }
    /// How the title of a row looks: whether bold, and its colour.
    std::pair<bool, QColor> titleLook(const QString &row) const
    {
        auto *item = onScreen(row);
        auto *title = item ? item->findChild<QQuickItem *>("rowTitle") : nullptr;
        // A missing row or title gives "not bold" and an invalid colour. A caller that expects a
        // title that is not bold has to check the colour as well.
        if (!title)
            return {};
        return { title->property("font").value<QFont>().bold(), title->property("color").value<QColor>() };
    }

private Q_SLOTS:
    // Runs after each function and each data row, so every start gets a fresh harness. The pointer
    // goes back to null because some functions never start one, and deleting null does nothing.
    void cleanup()
    {
        delete m_h;
        m_h = nullptr;
    }

    void timeTexts()
    {
        // The current time is passed in, so the expected texts do not depend on the day the test
        // runs.
        const QDateTime now(QDate(2024, 7, 20), QTime(18, 0));
        QCOMPARE(InboxTargets::timeText(QDateTime(QDate(2024, 7, 20), QTime(9, 5)).toMSecsSinceEpoch(), now),
            QStringLiteral("09:05"));
        // Month and day come without leading zeros, while the hour keeps its own: 3/7 and 09:05.
        QCOMPARE(InboxTargets::timeText(QDateTime(QDate(2024, 3, 7), QTime(9, 5)).toMSecsSinceEpoch(), now),
            QStringLiteral("3/7 09:05"));
        // The calendar day decides, not the time passed. 23:59 on the day before is about 18 hours
        // back and still gets its date.
        QCOMPARE(InboxTargets::timeText(QDateTime(QDate(2024, 7, 19), QTime(23, 59)).toMSecsSinceEpoch(), now),
            QStringLiteral("7/19 23:59"));
        // An item without a time shows no text, not the start of the epoch.
        QCOMPARE(InboxTargets::timeText(0, now), QString());
    }

    void payloadReading_data()
    {
        // An empty expected value means that nothing was found for that part.
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("review");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("camera");
        QTest::newRow("review prefix") << "review:1700.5-ab"
                                       << ""
                                       << "1700.5-ab"
                                       << ""
                                       << "";
        // A bare id with nothing to say what it belongs to is taken as an event.
        QTest::newRow("json id only") << R"({"id":"ev-1"})"
                                      << ""
                                      << ""
                                      << "ev-1"
                                      << "";
        // The word null as text counts as no id, in capitals too, and the next key is tried.
        QTest::newRow("null ignored") << R"({"eventId":"NULL","event_id":"ev-2"})"
                                      << ""
                                      << ""
                                      << "ev-2"
                                      << "";
        // A number is accepted as an id and has to come out as plain digits, with no exponent or
        // fraction.
        QTest::newRow("numeric id") << R"({"review_id":1700000000})"
                                    << ""
                                    << "1700000000"
                                    << ""
                                    << "";
        // The spaces around the name are removed, and the one inside it stays.
        QTest::newRow("camera prefix") << "camera: Front Door "
                                       << ""
                                       << ""
                                       << ""
                                       << "Front Door";
        // Without a payload the camera is taken from the title: "Front cam motion" gives "Front
        // cam".
        QTest::newRow("camera from title") << ""
                                           << "Front cam motion"
                                           << ""
                                           << ""
                                           << "Front cam";
        // The same fallback for a Chinese title, where the name stands between two words and not
        // before one.
        QTest::newRow("camera from chinese") << ""
                                             << "\u5728 garage \u4e0b"
                                             << ""
                                             << ""
                                             << "garage";
        // Valid JSON that is not an object yields nothing, and the text is not taken for an id
        // either.
        QTest::newRow("json array") << "[1,2]"
                                    << ""
                                    << ""
                                    << ""
                                    << "";
    }
    void payloadReading()
    {
        QFETCH(QString, payload);
        QFETCH(QString, title);
        NotificationInboxItem item;
        item.payload = payload;
        item.title = title;
        const auto reading = InboxTargets::read(item);
        // The values are optional, and a missing one is compared as an empty text. The test
        // therefore does not tell a missing id from an empty one.
        QTEST(reading.reviewId.value_or(QString()), "review");
        QTEST(reading.eventId.value_or(QString()), "event");
        QTEST(reading.camera.value_or(QString()), "camera");
        QVERIFY(!reading.itemSeconds); // ts 0: no time to search around
    }

    void unsafeIds()
    {
        // Ids become part of a request path, so texts that could change the path are refused: dots
        // alone, a slash, a space, and the empty text.
        for (const char *id : { "..", ".", "a/b", "../api/restart", "ev 1", "" })
            QVERIFY2(!InboxTargets::isIdLike(QString::fromUtf8(id)), id);
        // Dots and hyphens inside an id are fine, since real review ids contain both.
        QVERIFY(InboxTargets::isIdLike("1700000000.123456-ab12cd"));
    }

    void tabsEmptyStatesAndClearing()
    {
        startWith({});
        auto *state = openInbox();
        QVERIFY(state);
        // In the order of the tab numbers, which are also the indexes used below: All is 0, Alerts
        // 2 and Other the last.
        const QStringList empty { "No notifications",
            "Events · No notifications",
            "Alerts · No notifications",
            "Detections · No notifications",
            "Other · No notifications" };
        for (int tab = 0; tab < empty.size(); ++tab)
            QCOMPARE(state->emptyText(tab), empty.at(tab));
        selectTab(NotificationInboxPageState::Alerts);
        // The object name ends in the tab number, so this finds the text of the Alerts tab and not
        // that of a neighbour.
        auto *shown = onScreen("inboxEmpty_2");
        QVERIFY(shown);
        QCOMPARE(shown->findChild<QQuickItem *>("inboxEmptyText")->property("text").toString(), empty.at(2));

        // One item of each kind. Each call is waited for before the next, so the five are stored
        // one after the other.
        for (const char *kind : { "event", "alert", "detection", "motion", "other" })
            QCoro::waitFor(LocalNotifications::show(QStringLiteral("Yard %1").arg(kind), "seen", kind));
        QTRY_COMPARE(state->list(NotificationInboxPageState::All)->rowCount(), 5);
        QCOMPARE(state->list(NotificationInboxPageState::Other)->rowCount(), 1); // motion under All only
        // The page follows new rows in steps: the empty text goes with the step that brings the alert.
        QTRY_VERIFY(!onScreen("inboxEmpty_2"));

        // The Other tab's clearing leaves the motion item; dismissing the dialog clears nothing.
        selectTab(NotificationInboxPageState::Other);
        tap(onScreen("clearMenuButton"));
        // The menu opens with an animation, and its entries can be hit reliably only after it has
        // ended.
        QTRY_VERIFY(popupsSettled(m_h->window()));
        auto *clearCurrent = onScreen("clearCurrent");
        QVERIFY(clearCurrent);
        QCOMPARE(clearCurrent->property("text").toString(), QStringLiteral("Clear Other notifications?"));
        menuShowsWholeEntries();
        tap(clearCurrent);
        QTRY_VERIFY(onScreen("confirmText") && popupsSettled(m_h->window()));
        QCOMPARE(onScreen("confirmText")->property("text").toString(),
            QStringLiteral("This will delete all notifications in \"Other\"."));
        // Escape dismisses the dialog, and the five items must still be there afterwards.
        QTest::keyClick(m_h->window(), Qt::Key_Escape);
        QTRY_VERIFY(!onScreen("confirmText") && popupsSettled(m_h->window()));
        QCOMPARE(store()->items().size(), 5);

        tap(onScreen("clearMenuButton"));
        QTRY_VERIFY(popupsSettled(m_h->window()));
        tap(onScreen("clearCurrent"));
        QTRY_VERIFY(onScreen("confirmAccept") && popupsSettled(m_h->window()));
        tap(onScreen("confirmAccept"));
        // 5 - 1 = 4: only the item of kind other was listed under this tab.
        QTRY_COMPARE(store()->items().size(), 4);
        // Motion has no tab of its own, so clearing Other could easily take it along. It has to
        // survive.
        QVERIFY(std::any_of(store()->items().cbegin(), store()->items().cend(), [](const auto &item) {
            return item.kind == NotificationInboxKind::Motion;
        }));

        // On All the menu offers only clearing everything.
        selectTab(NotificationInboxPageState::All);
        // The bar has to have arrived at All before the menu is opened, because the menu's entries
        // depend on the tab.
        QTRY_COMPARE(onScreen("inboxTabs")->property("currentIndex").toInt(), 0);
        tap(onScreen("clearMenuButton"));
        QTRY_VERIFY(popupsSettled(m_h->window()));
        auto *menu = m_h->currentScreen()->findChild<QObject *>("clearMenu");
        QVERIFY(menu);
        QCOMPARE(menu->property("count").toInt(), 1);
        tap(onScreen("clearAll"));
        QTRY_VERIFY(onScreen("confirmAccept") && popupsSettled(m_h->window()));
        tap(onScreen("confirmAccept"));
        QTRY_VERIFY(store()->items().isEmpty());
        QTRY_VERIFY(onScreen("inboxEmpty_0"));
    }

    void readMarksTimesAndDeleting()
    {
        // Yesterday is worked out from the current date, so the row has to show a date whenever
        // the test runs.
        const QDate earlier = QDate::currentDate().addDays(-1);
        const qint64 yesterday = QDateTime(earlier, QTime(9, 5)).toMSecsSinceEpoch();
        // One item from today, one from yesterday and one without a time, for the three forms the
        // time text can take.
        startWith({ stored("a", "alert", todayAtMs(9, 5), "review:1.0-x"),
            stored("b", "event", yesterday, QJsonValue::Null),
            stored("c", "other", 0, QJsonValue::Null) });
        auto *state = openInbox();
        QVERIFY(state);
        // The first frame marks every stored item read: dots go, titles lose their weight.
        QTRY_COMPARE(store()->unreadCount(), 0);
        QTRY_VERIFY(!onScreen("unreadDot"));
        auto *rowA = onScreen("inboxRow_a");
        QVERIFY(rowA);
        QCOMPARE(rowA->findChild<QQuickItem *>("rowTime")->property("text").toString(), QStringLiteral("09:05"));
        // The expected text is built from the date, as month/day without leading zeros.
        QCOMPARE(onScreen("inboxRow_b")->findChild<QQuickItem *>("rowTime")->property("text").toString(),
            QStringLiteral("%1/%2 09:05").arg(earlier.month()).arg(earlier.day()));
        QCOMPARE(onScreen("inboxRow_c")->findChild<QQuickItem *>("rowTime")->property("text").toString(), QString());

        // An arrival while the page is open stays unread.
        QCoro::waitFor(LocalNotifications::show("Late", "car", "detection"));
        // Three seeded items and the arrival make 4.
        QTRY_COMPARE(state->list(NotificationInboxPageState::All)->rowCount(), 4);
        QTRY_VERIFY(onScreen("unreadDot"));
        QCOMPARE(store()->unreadCount(), 1);
        // The store keeps the newest item first. The id is made by the application, so it has to
        // be read from there.
        const QString late = store()->items().first().id;
        // The unread title is bold; a read one is not, and muted.
        const auto unreadTitle = titleLook(QStringLiteral("inboxRow_") + late);
        const auto readTitle = titleLook(QStringLiteral("inboxRow_b"));
        QVERIFY(unreadTitle.first);
        QVERIFY(!readTitle.first);
        // The check for a valid colour makes sure the read row was really found, since a missing
        // one would also pass as not bold.
        QVERIFY(readTitle.second.isValid() && readTitle.second != unreadTitle.second);

        // A swipe from the end deletes the row; the context menu deletes another.
        QTRY_VERIFY(settled());
        // Looked up again, because the list has taken in a row since the first look and the old
        // pointer may no longer stand for this one.
        rowA = onScreen("inboxRow_a");
        // The drag starts at 90 percent of the row's width and moves left by 8 percent in each of
        // ten steps, so it ends at 10 percent. The steps and their short pauses make it a movement
        // and not one jump.
        const QPoint from = rowA->mapToScene(QPointF(rowA->width() * 0.9, rowA->height() / 2)).toPoint();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_h->window(), from - QPoint(int(rowA->width() * 0.08 * step), 0), 10);
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, from - QPoint(int(rowA->width() * 0.8), 0));
        QTRY_VERIFY(!storedIds().contains("a"));
        QTRY_VERIFY(settled());
        // The right button opens the context menu of the row, which is a second way to delete.
        tap(onScreen("inboxRow_b"), Qt::RightButton);
        QTRY_VERIFY(onScreen("rowDelete") && popupsSettled(m_h->window()));
        tap(onScreen("rowDelete"));
        QTRY_VERIFY(!storedIds().contains("b"));
        // Both deletions took just their own row.
        QVERIFY(storedIds().contains("c"));
    }

    void twoQuickTapsOpenOnce()
    {
        // The two items lead to different events, so the page shows which of the two taps was
        // followed.
        startWith({ stored("e1", "event", todayAtMs(8, 0), "event:ev-one"),
            stored("e2", "event", todayAtMs(7, 0), "event:ev-two") });
        QVERIFY(openInbox());
        auto *first = onScreen("inboxRow_e1");
        auto *second = onScreen("inboxRow_e2");
        QVERIFY(first && second);
        // The second tap lands where the row was, even when the first one's page has come already.
        const QPoint secondAt = second->mapToScene(QPointF(second->width() / 2, second->height() / 2)).toPoint();
        tap(first);
        // Sent straight to the window and not through the tap helper, which would insist that the
        // row is still visible.
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, secondAt);
        QTRY_COMPARE(m_h->screen(), QStringLiteral("EventDetailPage"));
        QTRY_VERIFY(settled());
        // The first tap wins. Had the second one been followed as well, ev-two would be on top
        // here.
        QCOMPARE(m_h->currentScreen()->property("eventId").toString(), QStringLiteral("ev-one"));
        back();
        QCOMPARE(m_h->screen(), QStringLiteral("NotificationInboxPage"));
        // The opening ended with the screen: the next tap opens again.
        tap(onScreen("inboxRow_e2"));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("EventDetailPage"));
        QCOMPARE(m_h->currentScreen()->property("eventId").toString(), QStringLiteral("ev-two"));
    }

    // A desktop notification opened on the session bus opens its item through the shell, as a
    // tap on its row would, with the inbox page never open; payload ids that are not id-like
    // reach no page of their own.
    void desktopNotificationOpensItsItem_data()
    {
        // The property and its value tell which item the page was opened for. Both are empty where
        // no page is expected.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("deletedFirst");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::newRow("event") << "event"
                               << "event:ev-77" << false << "EventDetailPage"
                               << "eventId"
                               << "ev-77";
        QTest::newRow("real review id") << "alert"
                                        << "review:1700000000.5-abc" << false << "ReviewDetailPage"
                                        << "reviewId"
                                        << "1700000000.5-abc";
        // The id is refused, and the review list opens instead on the type that fits the kind: 0
        // for an event, 2 for a detection in the next row.
        QTest::newRow("dots in event id") << "event"
                                          << "event:../../api/restart" << false << "ReviewEventsPage"
                                          << "initialType"
                                          << "0";
        QTest::newRow("slash in review id") << "detection"
                                            << "review:a/b.c-d" << false << "ReviewEventsPage"
                                            << "initialType"
                                            << "2";
        // Deleted in the inbox since it was shown: the window comes up, nothing opens.
        QTest::newRow("deleted since") << "event"
                                       << "event:ev-78" << true << "HomeShell"
                                       << ""
                                       << "";
    }
    void desktopNotificationOpensItsItem()
    {
        QFETCH(QString, kind);
        QFETCH(QString, payload);
        QFETCH(bool, deletedFirst);
        QFETCH(QString, screen);
        QFETCH(QString, property);
        QFETCH(QString, value);

        // A connection with a name of its own, so the recording service sits on the bus beside the
        // application and does not share its connection.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "recorder");
        QVERIFY2(bus.isConnected(), "the private session bus is missing");
        RecordingNotificationService service;
        QVERIFY(service.registerOn(bus));
        // Runs on each way out, a failed check included, so the next data row can register the
        // service again. Being declared after the service, it goes before it.
        const auto unregister = qScopeGuard([&bus] {
            RecordingNotificationService::unregisterFrom(bus);
        });
        auto platform = std::make_shared<PlatformServices>();
        // The real notifier for the desktop is used here, and only the service that answers it on
        // the bus is a fake one.
        platform->add(std::make_unique<FreedesktopNotifier>());
        startWith({}, platform);
        // The notifications become ready some time after the shell is shown, and showing one has
        // to wait for that.
        QTRY_VERIFY(LocalNotifications::isInitialized());

        QVERIFY(QCoro::waitFor(LocalNotifications::show("Front door", "Person", kind, payload)));
        QCOMPARE(service.calls.size(), 1);
        // The first action is the default one, which stands for a click on the notification
        // itself.
        QCOMPARE(service.calls.first().actions.value(0), QStringLiteral("default"));
        // Showing also stored the item. Its id is kept to check later that this very item was
        // opened.
        const QString itemId = store()->items().first().id;
        if (deletedFirst)
            QCoro::waitFor(store()->remove(itemId));
        QTRY_VERIFY(settled());

        // Plays the part of the desktop: the user has activated notification 1. The inbox page was
        // not opened before, so the shell has to handle this alone.
        Q_EMIT service.ActionInvoked(1, "default");
        if (deletedFirst) {
            // There is no event that says "nothing happened", so the screen is watched for half a
            // second.
            QVERIFY(staysFalse(
                [this] {
                    return m_h->screen() != QLatin1String("HomeShell");
                },
                scaledMs(500)));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), screen, scaledMs(10000));
        QCOMPARE(m_h->currentScreen()->property(qPrintable(property)).toString(), value);
        // Opening an item marks it as read, also when it was not opened from its row.
        QTRY_VERIFY(store()->items().first().read);
        QCOMPARE(store()->items().first().id, itemId);
        // Payload text never becomes a path of its own.
        for (const auto &request : m_h->server.requests()) {
            QVERIFY2(!request.path.contains(QLatin1String("restart")), qPrintable(request.path));
            QVERIFY2(!request.path.contains(QLatin1String("..")), qPrintable(request.path));
            QVERIFY2(!request.path.contains(QLatin1String("a/b")), qPrintable(request.path));
        }
        // Back from it is the shell the user was on.
        back();
        QCOMPARE(m_h->screen(), QStringLiteral("HomeShell"));
    }

    // A burst from the broker reaches the open inbox, each text cut to 1 KB, with one write of the
    // preferences however many messages come; a normal quit writes the rest.
    void aBurstReachesTheOpenInboxInFewWritesAndSurvivesAQuit()
    {
        MosquittoBroker broker;
        // Asked before the harness is made, so a machine without the broker skips the test without
        // starting anything.
        if (MosquittoBroker::binary().isEmpty())
            QSKIP("mosquitto is not installed");
        QVERIFY(broker.start());
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front_door", "yard" });
        {
            // Kept in a block so that this object is gone before the application opens the same
            // settings file.
            Preferences prefs(m_h->world.settingsFile());
            NotifyPrefs::setBool(&prefs, NotifyPrefs::kEnabled, true);
        }
        FrigateServerConfig config = m_h->world.config(false);
        // The server is saved with its broker settings here, which the other functions do without.
        // It has to be in the repository before the start.
        config.mqttHost = QStringLiteral("127.0.0.1");
        config.mqttPort = broker.port();
        config.mqttUsername = QString::fromLatin1(MosquittoBroker::kUser);
        config.mqttPassword = QString::fromLatin1(MosquittoBroker::kPassword);
        QVERIFY(QCoro::waitFor(m_h->world.repository()->saveServer(config)));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QVERIFY(m_h->window()->property("localeController").value<LocaleController *>()->setLocale("en"));
        auto *services = AppServices::installed();
        // The poller may not exist yet at the first look, so it is checked before it is asked.
        QTRY_VERIFY_WITH_TIMEOUT(NotificationsState::of(services)->poller()
                && NotificationsState::of(services)->poller()->isMqttConnected(),
            scaledMs(20000));
        auto *state = openInbox();
        QVERIFY(state);
        // From here every write after the first waits for the quit.
        Preferences *prefs = services->preferences();
        // With an interval of an hour no timed write can fall into the test. The flush then gets
        // rid of what is still pending, and the counting starts only after it, so that earlier
        // changes are not counted.
        prefs->setWriteInterval(std::chrono::hours(1));
        prefs->flush();
        QSignalSpy writes(prefs, &Preferences::written);
        // Messages are handled one after the other, each in a turn of its own: the list follows
        // them in a few steps, not one each (each step costs the window a frame). A step's rows
        // come in one go, before the loop turns again.
        int listSteps = 0;
        bool inStep = false;
        QObject stepWatch; // goes first, with its connection and its pending call
        connect(state->list(0), &QAbstractItemModel::rowsInserted, &stepWatch, [&] {
            // The exchange returns the old value: the first insertion of a step finds false and
            // counts, and the further ones find true and return.
            if (std::exchange(inStep, true))
                return;
            ++listSteps;
            // A timer of 0 fires when the event loop turns again, and that is where a step ends.
            // Insertions after it count as a new one.
            QTimer::singleShot(0, &stepWatch, [&] {
                inStep = false;
            });
        });

        MqttClient publisher;
        MqttClient::Options o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = broker.port();
        // The process id makes the client id unique. A broker drops a client when another one
        // connects under the same id, so two runs must not share it.
        o.clientId = QStringLiteral("inboxburst%1").arg(getpid());
        o.username = QString::fromLatin1(MosquittoBroker::kUser);
        o.password = QString::fromLatin1(MosquittoBroker::kPassword);
        // Set up before connecting, so the signal cannot be missed.
        QSignalSpy connected(&publisher, &MqttClient::connectFinished);
        publisher.connectToBroker(o);
        QVERIFY(connected.wait(scaledMs(10000)) && publisher.isConnected());
        const int count = 60;
        // The events start one second apart, so the last of the 60 has start + 59. That is the
        // value looked for in the file at the end.
        const double start = QDateTime::currentSecsSinceEpoch() - 30;
        for (int i = 0; i < count; ++i) {
            // One label of 250 KB, as a hostile broker may send.
            const QString label = i == 7 ? QString("x").repeated(250 * 1024) : QStringLiteral("person");
            const QJsonObject event { { "id", QStringLiteral("burst-%1").arg(i) },
                { "camera", "front_door" },
                { "label", label },
                { "start_time", start + i } };
            const QByteArray message =
                QJsonDocument(QJsonObject { { "type", "new" }, { "after", event } }).toJson(QJsonDocument::Compact);
            // Sent with quality of service 1, so the broker acknowledges each message. An empty
            // result means that publishing reported no error.
            QVERIFY(publisher.publish(QStringLiteral("frigate/events"), message, 1).isEmpty());
        }
        QTRY_COMPARE_WITH_TIMEOUT(state->list(0)->rowCount(), count, scaledMs(30000));
        // The first message's write; the rest wait.
        QVERIFY2(writes.size() <= 1, qPrintable(QString::number(writes.size())));
        // 60 messages have to reach the list in fewer than 30 steps.
        QVERIFY2(listSteps < count / 2, qPrintable(QString::number(listSteps)));
        const auto items = store()->items();
        QCOMPARE(items.size(), count);
        // The item is found by its payload, because its title is the part that was cut.
        const auto big = std::find_if(items.cbegin(), items.cend(), [](const NotificationInboxItem &item) {
            return item.payload == QStringLiteral("event:burst-7");
        });
        QVERIFY(big != items.cend());
        // The cut keeps the beginning and marks the end with an ellipsis. The limit counts bytes
        // in UTF-8, and the ellipsis, which takes three of them, has to fit in as well.
        QVERIFY(big->title.startsWith(QStringLiteral("Event · xxx")));
        QVERIFY(big->title.endsWith(QStringLiteral("…")));
        QVERIFY(big->title.toUtf8().size() <= 1024);
        // The newest item comes first, so message i stands in row 60 - 1 - i. Message 7 is in row
        // 52.
        const QModelIndex bigRow = state->list(0)->index(int(count - 1 - 7));
        QCOMPARE(bigRow.data(InboxRowsModel::TitleRole).toString(), big->title);

        const QString newestId = items.first().id;

        // A normal quit: the application goes, and everything is in the file afterwards.
        m_h->engine.reset();
        const QSettings file(m_h->world.settingsFile(), QSettings::IniFormat);
        const QJsonArray kept =
            QJsonDocument::fromJson(file.value(NotificationInboxStore::kStorageKey).toString().toUtf8()).array();
        // All 60 are in the file although the timed write was an hour away, so the rest was
        // written while the application was closing.
        QCOMPARE(kept.size(), count);
        QCOMPARE(kept.first()["id"].toString(), newestId);
        // The text was cut before it was stored, not just for display. The order in the file is
        // the same as in the list, so the row number is too.
        QVERIFY(kept.at(count - 1 - 7)["title"].toString().endsWith(QStringLiteral("…")));
        // The time of the newest event is kept as well, start + 59.
        QCOMPARE(file.value(NotifyPrefs::kLastEventsTs).toDouble(), start + count - 1);
    }

    // Five items across the tabs, one of them unread, light and dark, for a look.
    void screenshots()
    {
        startWith({ stored("s1", "event", todayAtMs(9, 5), "event:ev-1", "Front door", "Person entered the porch"),
            stored("s2", "detection", todayAtMs(8, 40), QJsonValue::Null, "Yard", "Dog detected near the gate"),
            stored("s3",
                "motion",
                QDateTime::currentDateTime().addDays(-2).toMSecsSinceEpoch(),
                QJsonValue::Null,
                "Garage",
                "Motion"),
            stored("s4", "other", 0, QJsonValue::Null, "Test notification", "Notifications work") });
        auto *state = openInbox();
        QVERIFY(state);
        // The seeded items have to be marked as read before the next one arrives. Otherwise the
        // page could mark that one too, and no dot would be left to show.
        QTRY_COMPARE(store()->unreadCount(), 0);
        QCoro::waitFor(LocalNotifications::show("Driveway",
            "Car detected, long body text that wraps onto a "
            "second line to show how a row grows with its body",
            "alert",
            QStringLiteral("review:1700000000.5-abc")));
        QTRY_COMPARE(state->list(NotificationInboxPageState::All)->rowCount(), 5);
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/inbox-shots");
        QDir().mkpath(dir);
        auto *prefs = m_h->window()->property("themePrefs").value<ThemePrefsNotifier *>();
        QVERIFY(prefs);
        for (const auto mode : { ThemeMode::Light, ThemeMode::Dark }) {
            const bool dark = mode == ThemeMode::Dark;
            QVERIFY(prefs->setMode(mode));
            for (const int tab : { int(NotificationInboxPageState::All),
                     int(NotificationInboxPageState::Alerts),
                     int(NotificationInboxPageState::Other) }) {
                selectTab(tab);
                // All lists the five items. Alerts has just the arrival and Other just the test
                // notification, so each of them shows one.
                const int rows = tab == NotificationInboxPageState::All ? 5 : 1;
                QCOMPARE(state->list(tab)->rowCount(), rows);
                auto *list = onScreen(QStringLiteral("inboxList_%1").arg(tab));
                QVERIFY(list);
                QTRY_COMPARE(list->property("count").toInt(), rows);
                // The arrival keeps its dot wherever it is listed.
                QCOMPARE(visibleNamed(list, "unreadDot") != nullptr, tab != NotificationInboxPageState::Other);
                // Let the theme's colour animation end before the picture is taken.
                QTRY_VERIFY(waitForFrames(m_h->window(), 20));
                const QImage shot = m_h->window()->grabWindow();
                // The names come from the tab and the theme, so each combination has a file of its
                // own and a new run replaces it.
                QVERIFY(shot.save(dir
                    + QStringLiteral("/inbox-%1-%2.png").arg(state->tabName(tab).toLower(), dark ? "dark" : "light")));
                // Below the last row is the page's own background.
                const QPointF below = list->mapToScene(QPointF(list->width() / 2, list->height() - 4));
                // The picture is in device pixels while item positions are not. At a ratio of 2
                // the point (100, 200) is pixel (200, 400).
                const qreal dpr = shot.devicePixelRatio();
                const QColor background = shot.pixelColor((below * dpr).toPoint());
                // The limits leave a wide gap between them: the test asks whether the page follows
                // the theme, not for an exact colour.
                QVERIFY2(dark ? background.lightnessF() < 0.3 : background.lightnessF() > 0.7,
                    qPrintable(background.name()));
            }
        }
    }

    // An item that cannot be opened falls back to the review list as a page of its own: it shows
    // a back control, and Esc, Alt+Left and the mouse's Back button lead back to the inbox, each
    // closing an open sheet first.
    void fallbackPageLeadsBack_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("back control") << "control";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("Alt+Left") << "altleft";
        QTest::newRow("mouse Back") << "mouse";
    }
    void fallbackPageLeadsBack()
    {
        QFETCH(QString, way);
        // The camera in the payload is not one the server has, so there is nothing to open but the
        // review list.
        startWith({ stored("it", "event", 1700000000000, QJsonValue("camera:Nonexistent")) });
        QVERIFY(openInbox());
        tap(onScreen("inboxRow_it"));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("ReviewEventsPage"), scaledMs(10000));
        QTRY_VERIFY(settled());
        QQuickItem *page = m_h->currentScreen();
        // Searched within this page and not in the whole window, so a control of the page below
        // cannot be taken for it.
        QQuickItem *backControl = visibleNamed(page, "backButton");
        QVERIFY(backControl);
        const QPoint middle(m_h->window()->width() / 2, m_h->window()->height() / 2);
        // A sheet that was never made counts as not shown, so this can be asked at any time.
        const auto filtersShown = [this] {
            auto *sheet = m_h->window()->findChild<QObject *>("reviewFilterSheet");
            return sheet && sheet->property("visible").toBool();
        };
        // One step back in the way of the current row. The place of the control is worked out at
        // the click, so it has to be on screen then.
        const auto goBack = [&] {
            if (way == "control")
                QVERIFY(clickAt(m_h->window(),
                    backControl->mapToScene(QPointF(backControl->width() / 2, backControl->height() / 2)).toPoint()));
            else if (way == "esc")
                QTest::keyClick(m_h->window(), Qt::Key_Escape);
            else if (way == "altleft")
                QTest::keyClick(m_h->window(), Qt::Key_Left, Qt::AltModifier);
            else
                QTest::mouseClick(m_h->window(), Qt::BackButton, {}, middle);
        };
        // The control is left out here and in the last part. It belongs to the review page, while
        // the keys and the mouse button work wherever the user is.
        if (way != "control") {
            // A sheet goes first, and the page stays.
            tap(visibleNamed(page, "filtersButton"));
            QTRY_VERIFY(filtersShown());
            QTRY_VERIFY(settled());
            goBack();
            QTRY_VERIFY(!filtersShown());
            QTRY_VERIFY(settled());
            // The first step back closed the sheet and nothing more. Had it been handled twice,
            // the inbox would be on screen.
            QCOMPARE(m_h->screen(), QStringLiteral("ReviewEventsPage"));
        }
        goBack();
        QTRY_COMPARE(m_h->screen(), QStringLiteral("NotificationInboxPage"));
        QTRY_VERIFY(settled());
        // The inbox is a pushed page too; below it is the shell, where the way back ends.
        if (way != "control") {
            goBack();
            QTRY_COMPARE(m_h->screen(), QStringLiteral("HomeShell"));
            QTRY_VERIFY(settled());
            goBack();
            // The queued work is run first, so a step back that was merely put off would show
            // before the screen is compared.
            QVERIFY(runQueuedWork());
            QCOMPARE(m_h->screen(), QStringLiteral("HomeShell"));
        }
    }

    void opening_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonValue>("payload");
        QTest::addColumn<QString>("title");
        // The status is what the fake server answers to a review search, and the searches column
        // is how many such requests may arrive.
        QTest::addColumn<int>("reviewStatus");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("searches");

        // Seconds alone are a time and not the id of a review, so these rows have to search for
        // the review around that time.
        const QString secs = QStringLiteral("1700000000");
        QTest::newRow("real review id") << "alert" << QJsonValue("review:1700000000.5-abc") << "" << 200
                                        << "ReviewDetailPage"
                                        << "reviewId"
                                        << "1700000000.5-abc"
                                        << "" << 0;
        // Candidates: another camera at the exact time, two of ours at equal distance, one further.
        QTest::newRow("nearest of the camera, tie to first")
            << "alert" << QJsonValue(QStringLiteral(R"({"reviewId":"%1","camera":"Front Door"})").arg(secs)) << ""
            << 200 << "ReviewDetailPage"
            << "reviewId"
            << "r-first"
            << "" << 1;
        // As in the row before, but the camera is named only in the title. The search has to turn
        // out the same.
        QTest::newRow("numeric id, camera in the text")
            << "alert" << QJsonValue("review:" + secs) << "Detected on Front Door" << 200 << "ReviewDetailPage"
            << "reviewId"
            << "r-first"
            << "" << 1;
        // Both searches fail and say so; the camera's live view is what is left.
        QTest::newRow("search failed") << "alert"
                                       << QJsonValue(
                                              QStringLiteral(R"({"reviewId":"%1","cam":"front door"})").arg(secs))
                                       << "" << 500 << "CameraPlayerPage"
                                       << ""
                                       << ""
                                       << "Review search failed" << 2;
        QTest::newRow("null event id") << "event" << QJsonValue(R"({"eventId":"null","id":"ev-9"})") << "" << 200
                                       << "EventDetailPage"
                                       << "eventId"
                                       << "ev-9"
                                       << "" << 0;
        // The message names the camera that was not found, and the review list opens on type 0 as
        // for any event.
        QTest::newRow("unknown camera") << "event" << QJsonValue("camera:nowhere") << "" << 200 << "ReviewEventsPage"
                                        << "initialType"
                                        << "0"
                                        << "Camera not found: nowhere" << 0;
        QTest::newRow("path in event id")
            << "event" << QJsonValue("event:../../api/restart") << "" << 200 << "ReviewEventsPage"
            << "initialType"
            << "0"
            << "" << 0;
        QTest::newRow("slash in review id")
            << "detection" << QJsonValue("review:a/b.c-d") << "" << 200 << "ReviewEventsPage"
            << "initialType"
            << "2"
            << "" << 0;
        // No page opens here. The user stays in the inbox and gets a message.
        QTest::newRow("nothing to open") << "other" << QJsonValue(QJsonValue::Null) << "" << 200
                                         << "NotificationInboxPage"
                                         << ""
                                         << ""
                                         << "Nothing to open" << 0;
        // The message repeats the payload, so the user can see what was not understood.
        QTest::newRow("unsupported") << "motion" << QJsonValue("whatever") << "" << 200 << "NotificationInboxPage"
                                     << ""
                                     << ""
                                     << "Unsupported: whatever" << 0;
    }
    void opening()
    {
        QFETCH(QString, kind);
        QFETCH(QJsonValue, payload);
        QFETCH(QString, title);
        QFETCH(int, reviewStatus);
        QFETCH(QString, screen);
        QFETCH(QString, property);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(int, searches);

        // 1700000000000 milliseconds are the same moment as the 1700000000 seconds used as an id
        // above. Whichever of the two the search starts from, the window is the same.
        startWith({ stored("it", kind, 1700000000000, payload, title.isEmpty() ? "Person" : title) });
        // Measured from 1700000000, the yard entry is at distance 0 but of another camera. The
        // first and second are both 100 seconds away, one later and one earlier, and the last is
        // 250 away. The first is expected, as it comes earlier in the answer.
        const QJsonArray candidates { review("r-yard.0", "yard", 1700000000),
            review("r-first", "front_door", 1700000100),
            review("r-second", "front_door", 1699999900),
            review("r-far", "front_door", 1700000250) };
        // The route replaces the answer for review searches before the inbox is opened. The values
        // are captured by copy, because the handler runs later, when a request comes in.
        m_h->server.route("GET", "/api/review", [candidates, reviewStatus](const FakeRequest &) {
            return reviewStatus == 200 ? FakeResponse::json(candidates)
                                       : FakeResponse::json(QJsonObject { { "message", "broken" } }, reviewStatus);
        });
        auto *state = openInbox();
        QVERIFY(state);
        // Set up before the tap, so a message sent at once is recorded.
        QSignalSpy messages(state, &NotificationInboxPageState::message);
        tap(onScreen("inboxRow_it"));
        // For the rows that stay in the inbox this holds from the beginning. There the wait for
        // the message below is what shows that the tap was handled.
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), screen, scaledMs(10000));
        if (!property.isEmpty())
            QCOMPARE(m_h->currentScreen()->property(qPrintable(property)).toString(), value);
        if (!message.isEmpty()) {
            QTRY_VERIFY(!messages.isEmpty());
            // Only the beginning is compared, so a message may go on with details of the failure.
            QVERIFY2(messages.first().first().toString().startsWith(message),
                qPrintable(messages.first().first().toString()));
        }
        const auto asked = m_h->server.requestsTo("/api/review", "GET");
        QCOMPARE(asked.size(), searches);
        for (const auto &request : asked) {
            // The camera is asked for by its name on the server, whether the payload said "Front
            // Door" or "front door".
            QCOMPARE(request.queryValue("cameras"), QStringLiteral("front_door"));
            // The window reaches 300 seconds to both sides: 1700000000 - 300 = 1699999700 and
            // 1700000000 + 300 = 1700000300. A second search after a failed one uses the same
            // window.
            QCOMPARE(request.queryValue("after"), QStringLiteral("1699999700"));
            QCOMPARE(request.queryValue("before"), QStringLiteral("1700000300"));
        }
        // Payload text never becomes a path of its own.
        QVERIFY(m_h->server.requestsTo("/api/restart").isEmpty());
        // The path is also looked for as it would be if the id had been put into it unchanged.
        QVERIFY(m_h->server.requestsTo("/api/events/../../api/restart").isEmpty());
    }
};

QTEST_MAIN(TestInboxPage)
#include "tst_inboxpage.moc"
