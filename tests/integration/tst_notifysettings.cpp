// The settings screen's notification cards as the user reaches them: through the shell in a real
// window, against the fake server with its login on, a private session bus with a recording
// notification service, and either this desktop's own platform (no push) or the fake push.
#include "desktopnotifications.h"
#include "fakepush.h"
#include "fcmservice.h"
#include "frigatenotifypoller.h"
#include "homeshellstate.h"
#include "hostplatform.h"
#include "localnotifications.h"
#include "notificationcontroller.h"
#include "notificationsstate.h"
#include "notifyprefs.h"
#include "quickwaits.h"
#include "recordingnotifications.h"
#include "shellharness.h"
#include "waits.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace
{
// One poller second lasts this long here: 45 s between polls is 2.25 s.
constexpr std::chrono::milliseconds kSecond { 50 };

class RecordedLog
{
public:
    RecordedLog()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(keep);
    }
    ~RecordedLog() { qInstallMessageHandler(m_previous); }
    static bool anyContains(const QString &text)
    {
        return std::any_of(s_lines.cbegin(), s_lines.cend(), [&text](const QString &line) {
            return line.contains(text);
        });
    }

private:
    static void keep(QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};
} // namespace

class TestNotifySettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellHarness> m_h;
    std::shared_ptr<FakePushState> m_push;
    QDBusConnection m_bus = QDBusConnection(QString());
    std::unique_ptr<RecordingNotificationService> m_notifier;
    std::unique_ptr<QSignalSpy> m_messages;

    enum class Push { Desktop, Fake };

    /// The shell on the fake server (login on, no MQTT broker to reach), opened on Settings, with
    /// the given stored mode and local switch.
    void startShell(Push push, const QString &mode, bool enabled, const QString &token = {})
    {
        m_h = std::make_unique<ShellHarness>();
        m_h->world.withLogin();
        m_h->server.setCameras({ "front_door" });
        QSettings prefs(m_h->world.settingsFile(), QSettings::IniFormat);
        prefs.setValue(QLatin1String(NotifyPrefs::kEnabled), enabled);
        prefs.setValue(QStringLiteral("app.lang"), QStringLiteral("en"));
        prefs.setValue(QString::fromLatin1(NotifyPrefs::kMode), mode);
        if (!token.isEmpty())
            prefs.setValue(QString::fromLatin1(FcmService::TokenKey), token);
        prefs.sync();
        auto config = m_h->world.config(true);
        config.mqttPort = 1; // nothing listens there: the poller polls
        config.httpsBase.clear(); // as the setup page stores a plain server
        QVERIFY(QCoro::waitFor(m_h->world.repository()->saveServer(config)));

        std::shared_ptr<PlatformServices> platform;
        if (push == Push::Desktop) {
            platform = makePlatformServices();
        } else {
            platform = std::make_shared<PlatformServices>();
            m_push = std::make_shared<FakePushState>();
            addFakePush(*platform, m_push);
            platform->add(std::make_unique<FreedesktopNotifier>());
        }
        m_h->engine = std::make_unique<QQmlApplicationEngine>();
        auto *services = new AppServices(m_h->world.repositoryFactory());
        services->setPlatformServices(platform);
        NotificationsState::of(services)->setPollerClock(NotifyPollerClock { {}, kSecond });
        startApp(*m_h->engine, services);
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        m_h->window()->resize(1180, 900);
        shell()->select(4);
        QTRY_VERIFY(shown(QStringLiteral("settingsSection_local")));
        QTRY_VERIFY(runtime() && runtime()->transport() != NotificationController::Transport::None);
        // The banner's answer moves the rows below it: taps wait for it.
        auto *page = m_h->window()->findChild<QQuickItem *>(QStringLiteral("settingsPage"));
        QVERIFY(page);
        // Messages are read from the state: a later one may replace an earlier on the snack bar.
        m_messages =
            std::make_unique<QSignalSpy>(page->property("notify").value<QObject *>(), SIGNAL(message(QString)));
        auto *pageState = page->property("pageState").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->property("bannerLoading").toBool(), scaledMs(10000));
        QVERIFY2(pageState->property("bannerError").toString().isEmpty(),
            qPrintable(pageState->property("bannerError").toString()));
    }

    HomeShellState *shell() const { return m_h->currentScreen()->property("pageState").value<HomeShellState *>(); }
    NotificationController *runtime() const { return NotificationsState::of(AppServices::installed())->runtime(); }
    std::shared_ptr<FrigateNotifyPoller> poller() const
    {
        return NotificationsState::of(AppServices::installed())->poller();
    }
    NotificationInboxStore *inbox() const { return NotificationsState::of(AppServices::installed())->inbox(); }
    NotifyPrefValues notifyPrefs() const { return NotifyPrefs::load(AppServices::installed()->preferences()); }
    QString stored(const char *key) const
    {
        return QSettings(m_h->world.settingsFile(), QSettings::IniFormat).value(QLatin1String(key)).toString();
    }
    bool pollerPolls() const { return poller() && poller()->isRunning() && poller()->isPolling(); }
    int polls() const { return m_h->server.count(QStringLiteral("/api/review"), "GET"); }
    QList<QJsonObject> tokenPosts() const
    {
        QList<QJsonObject> out;
        for (const auto &r : m_h->server.requestsTo(QStringLiteral("/api/users/update_fcm_tokens"), "POST"))
            out << r.json().toObject();
        return out;
    }

    static QList<QQuickItem *> visibleNamed(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> out;
        for (auto *child : root->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->objectName() == name)
                out << child;
            out += visibleNamed(child, name);
        }
        return out;
    }
    QQuickItem *shown(const QString &name) const
    {
        const auto items = visibleNamed(m_h->window()->contentItem(), name);
        return items.isEmpty() ? nullptr : items.first();
    }
    QQuickItem *list() const { return m_h->window()->findChild<QQuickItem *>(QStringLiteral("settingsList")); }
    void reveal(QQuickItem *item)
    {
        auto *flick = list();
        auto *content = flick ? flick->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!content || !content->isAncestorOf(item))
            return;
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal most = qMax(0.0, flick->property("contentHeight").toReal() - flick->height());
        flick->setProperty("contentY", qBound(0.0, y - flick->height() / 3, most));
    }
    struct PressLog : QObject {
        QStringList lines;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::UngrabMouse:
            case QEvent::HoverEnter:
            case QEvent::HoverLeave:
            case QEvent::TouchBegin:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel:
            case QEvent::FocusAboutToChange: {
                auto *item = qobject_cast<QQuickItem *>(o);
                lines << QStringLiteral("%1 -> %2 '%3' en=%4 acc=%5")
                             .arg(int(e->type()))
                             .arg(QString::fromLatin1(o->metaObject()->className()), o->objectName())
                             .arg(item ? item->isEnabled() : -1)
                             .arg(e->isAccepted());
                break;
            }
            default:
                break;
            }
            return false;
        }
    };
    PressLog m_pressLog;
    QString diag(const QString &name) const
    {
        QStringList out;
        auto *item = shown(name);
        out << QStringLiteral("item=%1 enabled=%2")
                   .arg(item ? item->objectName() : QStringLiteral("-"))
                   .arg(item ? item->isEnabled() : -1);
        if (item) {
            const QPointF c = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            out << QStringLiteral("center now=%1,%2 size=%3x%4")
                       .arg(c.x())
                       .arg(c.y())
                       .arg(item->width())
                       .arg(item->height());
        }
        if (auto *l = list())
            out << QStringLiteral("list moving=%1 dragging=%2 contentY=%3 h=%4 ch=%5 enabled=%6")
                       .arg(l->property("moving").toBool())
                       .arg(l->property("dragging").toBool())
                       .arg(l->property("contentY").toReal())
                       .arg(l->height())
                       .arg(l->property("contentHeight").toReal())
                       .arg(l->isEnabled());
        for (QObject *o : m_h->window()->findChildren<QObject *>())
            if (o->inherits("QQuickPopup") && (o->property("visible").toBool() || o->property("opened").toBool()))
                out << QStringLiteral("popup %1 '%2' visible=%3 opened=%4")
                           .arg(QString::fromLatin1(o->metaObject()->className()), o->objectName())
                           .arg(o->property("visible").toBool())
                           .arg(o->property("opened").toBool());
        out << QStringLiteral("grabber=%1")
                   .arg(m_h->window()->mouseGrabberItem()
                           ? QString::fromLatin1(m_h->window()->mouseGrabberItem()->metaObject()->className())
                           : QStringLiteral("-"));
        out << m_pressLog.lines;
        return out.join(QLatin1Char('\n'));
    }
    void tapShown(const QString &name)
    {
        // A sheet or dialog opened for the first time is built then: slow under the sanitizers.
        QTRY_VERIFY2_WITH_TIMEOUT(shown(name), qPrintable(name), scaledMs(5000));
        QTRY_VERIFY(!m_h->window()->findChild<QObject *>(QStringLiteral("rootStack"))->property("busy").toBool());
        reveal(shown(name));
        // A list still moving back into bounds after its content changed takes a press to stop.
        QTRY_VERIFY_WITH_TIMEOUT(!list() || !list()->property("moving").toBool(), scaledMs(5000));
        QVERIFY(waitForFrames(m_h->window()));
        QTRY_VERIFY_WITH_TIMEOUT(popupsSettled(m_h->window()), scaledMs(5000));
        auto *item = shown(name);
        QVERIFY(item);
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        m_pressLog.lines.clear();
        m_pressLog.lines << QStringLiteral("tap at %1,%2").arg(at.x()).arg(at.y());
        qApp->installEventFilter(&m_pressLog);
        QVERIFY(clickAt(m_h->window(), at));
        qApp->removeEventFilter(&m_pressLog);
    }
    QString subtitle(const QString &row) const
    {
        auto *item = shown(QStringLiteral("settingsRow_") + row);
        auto *label = item ? item->findChild<QQuickItem *>(QStringLiteral("rowSubtitle")) : nullptr;
        return label ? label->property("text").toString() : QStringLiteral("<no row>");
    }
    bool rowEnabled(const QString &row) const
    {
        auto *item = shown(QStringLiteral("settingsRow_") + row);
        return item && item->isEnabled();
    }
    /// Whether the row is drawn dimmed, as a row that ignores taps should be.
    bool rowDimmed(const QString &row) const
    {
        auto *item = shown(QStringLiteral("settingsRow_") + row);
        auto *content = item ? item->property("contentItem").value<QQuickItem *>() : nullptr;
        return content && content->opacity() < 0.6;
    }
    static void collectTexts(QQuickItem *item, QList<QQuickItem *> &out)
    {
        for (auto *child : item->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->inherits("QQuickText") && !child->property("text").toString().isEmpty())
                out << child;
            collectTexts(child, out);
        }
    }
    /// The mode sheet's two choices keep their texts clear of their radio marks.
    void modeTextsClearTheirRadios()
    {
        for (const char *name : { "notifyMode_0", "notifyMode_1" }) {
            auto *choice = shown(QLatin1String(name));
            QVERIFY(choice);
            auto *radio = choice->property("indicator").value<QQuickItem *>();
            QVERIFY(radio && radio->isVisible());
            const QRectF mark = radio->mapRectToScene(QRectF(0, 0, radio->width(), radio->height()));
            QList<QQuickItem *> texts;
            collectTexts(choice, texts);
            QVERIFY(texts.size() >= 2);
            for (auto *text : texts) {
                const QRectF box = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
                QVERIFY2(!box.intersects(mark),
                    qPrintable(QStringLiteral("%1 at %2 wide %3 meets the radio at %4")
                                   .arg(QLatin1String(name))
                                   .arg(box.x())
                                   .arg(box.width())
                                   .arg(mark.x())));
            }
        }
    }
    /// What the row's switch shows.
    bool switchOn(const QString &row) const
    {
        auto *item = shown(QStringLiteral("settingsRow_") + row);
        const auto switches = item ? visibleNamed(item, QStringLiteral("rowSwitch")) : QList<QQuickItem *> {};
        return !switches.isEmpty() && switches.first()->property("checked").toBool();
    }
    bool said(const QString &text) const
    {
        if (!m_messages)
            return false;
        for (const auto &args : *m_messages)
            if (args.value(0).toString() == text)
                return true;
        return false;
    }
    QString snackText() const
    {
        auto *label = m_h->window()->findChild<QQuickItem *>(QStringLiteral("snackText"));
        return label && label->parentItem()->opacity() > 0 ? label->property("text").toString() : QString();
    }
    /// Right after the cards changed a tap on a row or button is now and then lost on a loaded
    /// machine (not understood yet); a user taps again, and so does this.
    template<typename Opened>
    void tapToOpen(const QString &row, Opened opened)
    {
        tapShown(row);
        if (!QTest::qWaitFor(opened, scaledMs(5000))) {
            qWarning().noquote() << "LOSTTAP" << row << "\n" << diag(row);
            tapShown(row);
        }
    }
    void pickMode(int mode)
    {
        tapToOpen(QStringLiteral("settingsRow_notifyMode"), [this] {
            return sheetOpen(QStringLiteral("notifyModeSheet"));
        });
        QTRY_VERIFY_WITH_TIMEOUT(sheetOpen(QStringLiteral("notifyModeSheet")), scaledMs(5000));
        tapShown(QStringLiteral("notifyMode_%1").arg(mode));
        tapShown(QStringLiteral("notifyModeSave"));
        QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(QStringLiteral("notifyModeSheet")), scaledMs(5000));
    }
    bool sheetOpen(const QString &name) const
    {
        auto *sheet = m_h->window()->findChild<QObject *>(name);
        return sheet && sheet->property("visible").toBool();
    }
    /// Exactly one of the two transports runs, the one of `push`.
    bool onlyTransport(bool push) const
    {
        const bool pollerRuns = poller() && poller()->isRunning();
        return NotificationsState::of(AppServices::installed())->push()->isStarted() == push && pollerRuns == !push;
    }
    void shoot(const QString &name)
    {
        QVERIFY(waitForFrames(m_h->window()));
        QTRY_VERIFY_WITH_TIMEOUT(popupsSettled(m_h->window()), scaledMs(5000));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/settings-shots");
        QDir().mkpath(dir);
        QVERIFY(m_h->window()->grabWindow().save(dir + "/" + name + ".png"));
    }

private Q_SLOTS:
    void init()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvel Nvr"));
        m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("recorder"));
        QVERIFY2(m_bus.isConnected(), "the private session bus is missing");
        m_notifier = std::make_unique<RecordingNotificationService>();
        QVERIFY(m_notifier->registerOn(m_bus));
    }
    void cleanup()
    {
        m_messages.reset();
        m_h.reset();
        RecordingNotificationService::unregisterFrom(m_bus);
        m_notifier.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("recorder"));
        m_push.reset();
    }

    // Local options: the switch starts polling at once, the kinds and the interval follow it, the
    // interval sheet stores its choice and the polls keep its pace, the test notification reaches
    // the desktop and the inbox once.
    void localOptionsTakeEffectAtOnce()
    {
        startShell(Push::Desktop, QStringLiteral("local"), false);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(subtitle(QStringLiteral("notifyMode")), QStringLiteral("Local notifications"));
        QVERIFY(!switchOn(QStringLiteral("localEnable")));
        // Off: the poller runs idle and the kinds and the interval cannot be changed.
        QVERIFY(poller()->isRunning() && !poller()->isPolling());
        for (const char *row : { "events", "alerts", "detections", "interval" }) {
            QVERIFY2(!rowEnabled(QLatin1String(row)), row);
            QVERIFY2(rowDimmed(QLatin1String(row)), row);
        }
        QVERIFY(rowEnabled(QStringLiteral("permission")) && rowEnabled(QStringLiteral("testNotify")));
        QVERIFY(!rowDimmed(QStringLiteral("permission")) && !rowDimmed(QStringLiteral("localEnable")));
        const int before = polls();
        QVERIFY(staysFalse(
            [&] {
                return polls() > before;
            },
            scaledMs(300)));

        tapShown(QStringLiteral("settingsRow_localEnable"));
        QTRY_VERIFY(notifyPrefs().enabled);
        QTRY_VERIFY(switchOn(QStringLiteral("localEnable")));
        // The running poller took the switch up: polls come within the interval (20 poller seconds).
        QTRY_VERIFY_WITH_TIMEOUT(polls() > before, scaledMs(20 * int(kSecond.count()) + 3000));
        QTRY_VERIFY(pollerPolls());
        QTRY_VERIFY(rowEnabled(QStringLiteral("interval")));
        QVERIFY(!rowDimmed(QStringLiteral("interval")) && !rowDimmed(QStringLiteral("events")));
        QVERIFY(onlyTransport(false));

        // A stored interval outside the choices shows as it is; none of the rows is checked.
        QCOMPARE(subtitle(QStringLiteral("interval")), QStringLiteral("20s (recommended 15–60s)"));
        tapShown(QStringLiteral("settingsRow_interval"));
        QTRY_VERIFY(shown(QStringLiteral("interval_20")));
        QVERIFY(shown(QStringLiteral("interval_20"))
                    ->findChild<QQuickItem *>(QStringLiteral("intervalCheck"))
                    ->isVisible());
        QVERIFY(!shown(QStringLiteral("interval_45"))
                     ->findChild<QQuickItem *>(QStringLiteral("intervalCheck"))
                     ->isVisible());
        tapShown(QStringLiteral("interval_45"));
        QTRY_VERIFY(!sheetOpen(QStringLiteral("notifyIntervalSheet")));
        QTRY_COMPARE(subtitle(QStringLiteral("interval")), QStringLiteral("45s (recommended 15–60s)"));
        QTRY_COMPARE(notifyPrefs().intervalSec, 45);
        // The polls follow at once: the restarted poller ticks every 45 poller seconds.
        QTRY_VERIFY(pollerPolls());
        QTRY_COMPARE(poller()->pollInterval(), 45 * kSecond);
        const int polled = polls();
        QTRY_VERIFY_WITH_TIMEOUT(polls() > polled, scaledMs(2 * 45 * int(kSecond.count()) + 5000));
        // Dismissing the sheet picks nothing.
        tapShown(QStringLiteral("settingsRow_interval"));
        QTRY_VERIFY(shown(QStringLiteral("interval_45")));
        QVERIFY(shown(QStringLiteral("interval_45"))
                    ->findChild<QQuickItem *>(QStringLiteral("intervalCheck"))
                    ->isVisible());
        QVERIFY(sheetOpen(QStringLiteral("notifyIntervalSheet")));
        QVERIFY(clickAt(m_h->window(), QPoint(m_h->window()->width() / 2, 10)));
        QTRY_VERIFY(!sheetOpen(QStringLiteral("notifyIntervalSheet")));
        QCOMPARE(notifyPrefs().intervalSec, 45);

        // The test notification: one desktop notification and one Other item.
        QTRY_VERIFY(LocalNotifications::isInitialized());
        const int calls = m_notifier->calls.size();
        const int items = inbox()->items().size();
        tapShown(QStringLiteral("settingsRow_testNotify"));
        QTRY_COMPARE(m_notifier->calls.size(), calls + 1);
        QCOMPARE(m_notifier->calls.last().summary, QStringLiteral("Quorvel Nvr"));
        QCOMPARE(m_notifier->calls.last().body,
            QStringLiteral("Test notification: if you can see this, notifications are working."));
        QTRY_COMPARE(inbox()->items().size(), items + 1);
        QCOMPARE(inbox()->items().first().kind, NotificationInboxKind::Other);
        QCOMPARE(inbox()->items().first().title, QStringLiteral("Quorvel Nvr"));
        QVERIFY(staysFalse(
            [&] {
                return m_notifier->calls.size() > calls + 1;
            },
            scaledMs(300)));

        tapShown(QStringLiteral("settingsRow_permission"));
        QTRY_COMPARE(snackText(), QStringLiteral("Permission requested (or already granted)"));
        // The token cannot be copied while none is known, and syncing asks for push mode first.
        QCOMPARE(subtitle(QStringLiteral("fcmToken")), QStringLiteral("Token not fetched"));
        QVERIFY(!shown(QStringLiteral("tokenCopy"))->isEnabled());
        const int posts = tokenPosts().size();
        tapShown(QStringLiteral("settingsRow_syncToken"));
        QTRY_COMPARE(snackText(), QStringLiteral("Please switch notification mode to FCM first."));
        QCOMPARE(tokenPosts().size(), posts);

        // Turned off again: the poller stays up but polls no more.
        tapShown(QStringLiteral("settingsRow_localEnable"));
        QTRY_VERIFY(!switchOn(QStringLiteral("localEnable")));
        QTRY_VERIFY(!poller()->isPolling());
        QVERIFY(poller()->isRunning());
        QVERIFY(!rowEnabled(QStringLiteral("events")));
    }

    // Push mode where push cannot run: the user is told, the mode is saved, and the poller keeps
    // polling in its place.
    void pushModeOnThisDesktopKeepsPolling()
    {
        startShell(Push::Desktop, QStringLiteral("local"), true);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(pollerPolls());
        pickMode(1);
        QTRY_COMPARE(snackText(),
            QStringLiteral("Push notifications are not available on this desktop: local notifications keep running."));
        QCOMPARE(stored(NotifyPrefs::kMode), QStringLiteral("fcm"));
        QTRY_COMPARE(subtitle(QStringLiteral("notifyMode")), QStringLiteral("FCM notifications"));
        QTRY_VERIFY(runtime()->pushUnavailable());
        QVERIFY(onlyTransport(false));
        const int before = polls();
        QTRY_VERIFY_WITH_TIMEOUT(polls() > before, scaledMs(20 * int(kSecond.count()) + 3000));
        // The switch cannot turn in push mode; it says what runs instead.
        QVERIFY(switchOn(QStringLiteral("localEnable")));
        QVERIFY(!rowEnabled(QStringLiteral("localEnable")));
        QCOMPARE(subtitle(QStringLiteral("localEnable")),
            QStringLiteral("Push is not available on this desktop: local polling runs in its place."));
        shoot(QStringLiteral("notification-cards-desktop-push"));
        // The mode sheet names the saved mode whatever row is picked.
        tapShown(QStringLiteral("settingsRow_notifyMode"));
        tapShown(QStringLiteral("notifyMode_0"));
        QVERIFY(shown(QStringLiteral("notifyModeCurrent")));
        QCOMPARE(shown(QStringLiteral("notifyModeCurrent"))->property("text").toString(),
            QStringLiteral("Current: FCM notifications"));
        modeTextsClearTheirRadios();
        tapShown(QStringLiteral("notifyModeCancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(QStringLiteral("notifyModeSheet")), scaledMs(5000));
        QCOMPARE(stored(NotifyPrefs::kMode), QStringLiteral("fcm"));
        // Narrow, the hints wrap beside the marks rather than under them.
        const QSize wide = m_h->window()->size();
        m_h->window()->resize(600, 900);
        QTRY_COMPARE(m_h->window()->width(), 600);
        tapToOpen(QStringLiteral("settingsRow_notifyMode"), [this] {
            return sheetOpen(QStringLiteral("notifyModeSheet"));
        });
        QTRY_VERIFY_WITH_TIMEOUT(sheetOpen(QStringLiteral("notifyModeSheet")), scaledMs(5000));
        QTRY_VERIFY(popupsSettled(m_h->window()));
        modeTextsClearTheirRadios();
        shoot(QStringLiteral("notify-mode-sheet-600"));
        tapShown(QStringLiteral("notifyModeCancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!sheetOpen(QStringLiteral("notifyModeSheet")), scaledMs(5000));
        m_h->window()->resize(wide);
        QTRY_COMPARE(m_h->window()->size(), wide);
    }

    // "FCM" in another letter case is push mode for the shell and the settings alike.
    void theStoredModeIsReadAlikeEverywhere()
    {
        startShell(Push::Fake, QStringLiteral(" FCM "), false);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(onlyTransport(true));
        QCOMPARE(subtitle(QStringLiteral("notifyMode")), QStringLiteral("FCM notifications"));
        QVERIFY(!rowEnabled(QStringLiteral("localEnable")));
        QCOMPARE(subtitle(QStringLiteral("localEnable")),
            QStringLiteral("Local polling notifications are automatically disabled in FCM mode."));
    }

    // Push mode with a push service: the poller stops, the token is read, shown and registered
    // for the configured user; a token the push service hands over later is registered too.
    void pushModeRegistersTheToken()
    {
        startShell(Push::Fake, QStringLiteral("local"), true);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(onlyTransport(false));
        RecordedLog log;
        m_push->token = QStringLiteral("device-token-1");
        pickMode(1);
        QTRY_VERIFY(onlyTransport(true));
        QTRY_COMPARE(tokenPosts().size(), 1);
        QCOMPARE(tokenPosts().first(),
            (QJsonObject { { "username", "admin" }, { "fcm_token", "device-token-1" }, { "replace_existing", true } }));
        QTRY_COMPARE(subtitle(QStringLiteral("fcmToken")), QStringLiteral("device-token-1"));
        QCOMPARE(stored(FcmService::TokenKey), QStringLiteral("device-token-1"));
        QVERIFY(!notifyPrefs().enabled);
        QVERIFY(m_push->topics.contains(QStringLiteral("frigate_all")));
        QTRY_VERIFY(!rowEnabled(QStringLiteral("events")));
        shoot(QStringLiteral("notification-cards-push"));

        m_push->refreshToken(QStringLiteral("device-token-2"));
        QTRY_COMPARE(tokenPosts().size(), 2);
        QCOMPARE(tokenPosts().last().value("fcm_token").toString(), QStringLiteral("device-token-2"));
        QTRY_COMPARE(subtitle(QStringLiteral("fcmToken")), QStringLiteral("device-token-2"));

        // The registration row, and copy.
        tapShown(QStringLiteral("settingsRow_syncToken"));
        QTRY_COMPARE(tokenPosts().size(), 3);
        QTRY_VERIFY(said(QStringLiteral("✅ FCM Token synced to Frigate")));
        tapShown(QStringLiteral("tokenCopy"));
        QTRY_VERIFY(said(QStringLiteral("Token copied")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("device-token-2"));
        QVERIFY(RecordedLog::anyContains(QStringLiteral("FCM sync start: user=admin")));
        QVERIFY(!RecordedLog::anyContains(QStringLiteral("device-token")));
    }

    // The refresh button in push mode: a new token, registered, then "refreshed".
    void refreshingTheTokenRegistersIt()
    {
        startShell(Push::Fake, QStringLiteral("fcm"), false, QStringLiteral("old-token"));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(onlyTransport(true));
        // Opening the screen in push mode registers the stored token again, silently.
        QTRY_VERIFY(!tokenPosts().isEmpty());
        const int before = tokenPosts().size();
        m_push->token = QStringLiteral("fresh-token");
        tapToOpen(QStringLiteral("tokenRefresh"), [this] {
            return said(QStringLiteral("FCM Token refreshed"));
        });
        QTRY_VERIFY(said(QStringLiteral("FCM Token refreshed")));
        QTRY_VERIFY(tokenPosts().size() > before);
        QCOMPARE(tokenPosts().last().value("fcm_token").toString(), QStringLiteral("fresh-token"));
        QCOMPARE(subtitle(QStringLiteral("fcmToken")), QStringLiteral("fresh-token"));
        QVERIFY(m_push->calls.contains(QStringLiteral("deleteToken")));
    }

    // Reset: the keys go, the token row says so, and in push mode the poller takes over.
    void resetInPushModeFallsBackToThePoller()
    {
        startShell(Push::Fake, QStringLiteral("fcm"), false, QStringLiteral("old-token"));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(onlyTransport(true));
        QSettings(m_h->world.settingsFile(), QSettings::IniFormat).setValue("firebase.apiKey", "k");
        // Cancel does nothing.
        tapToOpen(QStringLiteral("settingsRow_resetFcm"), [this] {
            return shown(QStringLiteral("confirmCancel"));
        });
        tapShown(QStringLiteral("confirmCancel"));
        QTRY_VERIFY_WITH_TIMEOUT(popupsSettled(m_h->window()), scaledMs(5000));
        QVERIFY(NotificationsState::of(AppServices::installed())->push()->isStarted());
        const int before = polls();
        tapToOpen(QStringLiteral("settingsRow_resetFcm"), [this] {
            return shown(QStringLiteral("confirmAccept"));
        });
        tapShown(QStringLiteral("confirmAccept"));
        QTRY_VERIFY(said(QStringLiteral("FCM configuration reset")));
        QTRY_VERIFY(onlyTransport(false));
        QTRY_VERIFY_WITH_TIMEOUT(polls() > before, scaledMs(20 * int(kSecond.count()) + 3000));
        QCOMPARE(subtitle(QStringLiteral("fcmToken")), QStringLiteral("Token not fetched"));
        QVERIFY(stored(FcmService::TokenKey).isEmpty());
        QVERIFY(!QSettings(m_h->world.settingsFile(), QSettings::IniFormat).contains("firebase.apiKey"));
        QCOMPARE(stored(NotifyPrefs::kMode), QStringLiteral("fcm"));
    }

    // A second mode saved while the first is still being applied (the poller's first poll is
    // slow to answer): the last one wins and one transport runs.
    void quickSwitchesEndInTheLastMode_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("push, local, push") << QStringLiteral("fcm") << 0 << 1;
        QTest::newRow("local, push, local") << QStringLiteral("local") << 1 << 0;
    }
    void quickSwitchesEndInTheLastMode()
    {
        QFETCH(QString, from);
        QFETCH(int, first);
        QFETCH(int, last);
        startShell(Push::Fake, from, true);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(onlyTransport(from == QLatin1String("fcm")));
        QVERIFY(runtime());
        // Every poll answers late, so each apply that starts the poller takes a while.
        m_h->server.script("GET", QStringLiteral("/api/review"), FakeResponse::json(QJsonArray {}).withDelay(2500), 20);
        pickMode(first);
        pickMode(last);
        const bool push = last == 1;
        QTRY_VERIFY_WITH_TIMEOUT(onlyTransport(push), scaledMs(15000));
        QTRY_COMPARE(runtime()->transport(),
            push ? NotificationController::Transport::Push : NotificationController::Transport::Poller);
        QVERIFY(staysFalse(
            [&] {
                return !onlyTransport(push);
            },
            scaledMs(1000)));
        QCOMPARE(stored(NotifyPrefs::kMode), push ? QStringLiteral("fcm") : QStringLiteral("local"));
        QCOMPARE(subtitle(QStringLiteral("notifyMode")),
            push ? QStringLiteral("FCM notifications") : QStringLiteral("Local notifications"));
    }
};

QTEST_MAIN(TestNotifySettings)
#include "tst_notifysettings.moc"
