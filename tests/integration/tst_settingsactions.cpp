// The settings screen's longer actions as the user reaches them, through the shell in a real
// window against the fake server (auth on) and a real mosquitto: restart and its countdown, the
// export cache, the logs page, and logout.
#include "camerastate.h"
#include "downloadservice.h"
#include "exportcaches.h"
#include "exportspagestate.h"
#include "exportstate.h"
#include "imagecache.h"
#include "localaiimagedescriptionservice.h"
#include "logspagestate.h"
#include "mosquittobroker.h"
#include "notificationsstate.h"
#include "notifyprefs.h"
#include "savefiledialogpresenter.h"
#include "settingsactionsharness.h"
#include "settingsrepository.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTcpSocket>

namespace
{
// Returns false when the file can't be opened or fewer bytes went out than asked. The file closes
// as the function returns, so the bytes are there for the next check. WriteOnly also cuts an
// existing file down to the new content.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile::open() creates the file but not its folders, so the parent chain is made first. A
    // failed mkpath() isn't checked here because the open below then fails as well.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A missing folder gives false, so a test that uses this asks for two things: the folder still
// exists and nothing is in it. Hidden and system entries are listed too, because a leftover dot
// file or a dangling link would otherwise pass as empty.
bool isEmptyDir(const QString &path)
{
    return QFileInfo(path).isDir()
        && QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}
} // namespace

// Qt Test runs the slots in the order they are declared, and here they share one shell, one login
// and one fake server. State therefore carries over: a test that changes language, window size or
// timing either puts it back or the next test sets its own. The stalled log route stays in place
// after its test, and the logout removes the account, so those two have to stay at the end in this
// order.
class TestSettingsActions : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    // Drives the window for the tests: it taps, reads texts and waits. It works on the harness
    // whose pointer initTestCase() puts into it, so nothing may be called on it before that.
    SettingsScreen m_s;
    MosquittoBroker m_broker;
    // The text of the go2rtc route. The route's handler reads it through `this` at every request,
    // so it has to outlive the server; cleanupTestCase() deletes the harness while this member
    // still exists.
    QByteArray m_bigLog;

    // Opens the settings file of the running application anew at every call. In a statement such
    // as repoPrefs()->setValue(...) the object dies at the end of the line, and QSettings writes
    // its pending changes on destruction, so the value is in the file before the next line runs.
    std::unique_ptr<QSettings> repoPrefs() const
    {
        return std::make_unique<QSettings>(m_h->world.settingsFile(), QSettings::IniFormat);
    }
    // Counts what the fake server has logged, so the number grows over the whole suite. Tests
    // after the first one take a value beforehand and compare with that.
    int restarts() const { return m_h->server.count(QStringLiteral("/api/restart"), "POST"); }
    // Taps the restart row and answers its question with `button`.
    void askRestart(const char *button)
    {
        // A failed QVERIFY returns from this helper, not from the slot that called it. The test
        // counts as failed all the same, but its remaining lines still run.
        QVERIFY(m_s.tapShown(QStringLiteral("settingsRow_restart")));
        QVERIFY(m_s.tapShown(QLatin1String(button)));
    }
    // Opens a page over the settings screen the way another screen would.
    void coverSettings()
    {
        // The page goes through the navigator, without a tap, so this works even while the
        // countdown layer swallows every tap on the window.
        QVERIFY(m_s.runQml("AppNavigator.open(\"SettingsPendingPage\", {});"));
        QTRY_VERIFY(m_s.shown(QStringLiteral("settingsPendingPage")));
    }
    void backToSettings()
    {
        QVERIFY(m_s.tapShown(QStringLiteral("pageBack")));
        // Waits for the shell to be the current screen again before it waits for things to settle,
        // since the page on top is still leaving right after the tap.
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QVERIFY(m_s.settled());
    }
    // Looks the page up at every call and gives null while it isn't shown. Tests wait for a
    // non-null result once and then call through it; nobody keeps a pointer that the closing page
    // would leave behind.
    LogsPageState *logs() const
    {
        auto *page = m_s.shown(QStringLiteral("logsPage"));
        return page ? page->property("pageState").value<LogsPageState *>() : nullptr;
    }

private Q_SLOTS:
    // The order matters. The broker has to run before its port can go into the account, and the
    // routes, the preferences and the account must all be in place before open() brings up the
    // shell, which works from them.
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_s.h = m_h;
        QVERIFY(m_broker.start());
        m_h->world.withLogin();
        // The logs: Frigate's as the server's JSON, Nginx's as CRLF text, go2rtc's 50 MB of text.
        QJsonArray lines;
        for (int i = 0; i < 1200; ++i)
            lines << QStringLiteral("2024-06-21 13:00:%1 [INFO] line %2").arg(i % 60).arg(i);
        // The last two lines are replaced, so they are part of the tail whatever its size. This
        // one holds both "Error" and "Warning" to show which of the two decides the colour.
        lines[1199] = QStringLiteral("2024-06-21 13:01:00 Error: camera gone, Warning: retrying");
        lines[1198] = QStringLiteral("2024-06-21 13:01:00 [WARN] slow frame");
        // The total is larger than the 1200 lines sent. The page's "total 5000" can then only come
        // from this field and not from counting the lines.
        const QJsonObject frigate { { "totalLines", 5000 }, { "lines", lines } };
        // The JSON is captured by value because the handler is called long after this function has
        // returned.
        m_h->server.route("GET", QStringLiteral("/api/logs/frigate"), [frigate](const FakeRequest &) {
            return FakeResponse::json(frigate);
        });
        // Two lines with an empty one between them, ended the Windows way. The page is expected to
        // make exactly "a" and "b" of it.
        m_h->server.route("GET", QStringLiteral("/api/logs/nginx"), [](const FakeRequest &) {
            return FakeResponse::text("a\r\n\r\nb");
        });
        // The loop below stops at the first size of at least 50 MiB, so it goes over by less than
        // one line. One spare MiB keeps the array from being reallocated and copied while it
        // grows.
        m_bigLog.reserve(51 * 1024 * 1024);
        for (int i = 0; m_bigLog.size() < 50 * 1024 * 1024; ++i)
            m_bigLog += "2024-06-21 13:00:00.000 INF go2rtc line " + QByteArray::number(i) + " of a long log\n";
        m_h->server.route("GET", QStringLiteral("/api/logs/go2rtc"), [this](const FakeRequest &) {
            return FakeResponse::text(m_bigLog);
        });

        // The user's choices and the notification runtime's, where their owners keep them.
        for (const char *key : { "app.lang", "app.themeMode", "app.themeSeedColor" })
            repoPrefs()->remove(QLatin1String(key));
        // The tests compare with literal English texts, so the language is fixed before the shell
        // starts and doesn't follow the machine's locale.
        repoPrefs()->setValue(QStringLiteral("app.lang"), QStringLiteral("en"));
        // Notifications are switched on so that a poller is running by the time of the logout
        // test, which has to see it stop.
        repoPrefs()->setValue(QLatin1String(NotifyPrefs::kEnabled), true);
        // The account, with both passwords in the keyring and MQTT on the broker.
        auto config = m_h->world.config(true);
        // Leaves the account with its plain http address and no https one.
        config.httpsBase.clear();
        config.mqttHost = QStringLiteral("127.0.0.1");
        config.mqttPort = m_broker.port();
        config.mqttUsername = QString::fromLatin1(MosquittoBroker::kUser);
        config.mqttPassword = QString::fromLatin1(MosquittoBroker::kPassword);
        // waitFor() runs the event loop until the save is complete. The two checks after it
        // confirm that both passwords really reached the credential store; without that, the
        // logout test could find them absent and prove nothing.
        QVERIFY(QCoro::waitFor(m_h->world.repository()->saveServer(config)));
        QVERIFY(m_h->world.store->entries().contains(SettingsRepository::kPasswordEntry));
        QVERIFY(m_h->world.store->entries().contains(SettingsRepository::kMqttPasswordEntry));
        QVERIFY(m_s.open());
    }
    // The harness goes first, while the broker and the big log, which are members of this object,
    // are still alive for anything that uses them during shutdown.
    void cleanupTestCase() { delete m_h; }

    // 200: the countdown shows 30 down to 1, one step per tick, then the screen works again.
    void restartCountsDownThenTheScreenIsUsable()
    {
        auto *actions = m_s.actions();
        // The third value is the length of one countdown step. At 40 ms the 30 steps take about
        // 1.2 s, far below the 10 s this test waits for the end; both numbers pass through
        // scaledMs(), so the proportion holds on slow machines.
        actions->setTiming({ std::chrono::milliseconds(8000),
            std::chrono::milliseconds(10000),
            std::chrono::milliseconds(scaledMs(40)) });
        QList<int> seen;
        QObject watch; // the connection ends with this test, whatever way it ends
        // Connected before the tap, so the first value, 30, can't be missed. Polling would skip
        // steps of 40 ms; the signal doesn't.
        connect(actions, &SettingsActions::restartChanged, &watch, [&] {
            // The signal may come more than once for the same number, so a repeat of the last
            // value is dropped. Values are taken only while the screen is blocked, which keeps the
            // closing 0 out of the list: 30, 29, ... 1.
            if (actions->restartBlocking() && (seen.isEmpty() || seen.last() != actions->restartRemaining()))
                seen << actions->restartRemaining();
        });
        askRestart("confirmAccept");
        QTRY_VERIFY(m_s.shown(QStringLiteral("restartCountdownText")));
        QTRY_VERIFY_WITH_TIMEOUT(!actions->restartBlocking(), scaledMs(10000));
        QList<int> expected;
        for (int n = 30; n >= 1; --n)
            expected << n;
        // Compares the whole sequence, so a skipped, repeated or reordered step fails, not just a
        // wrong end.
        QCOMPARE(seen, expected);
        QCOMPARE(actions->restartRemaining(), 0);
        // An absolute count works here because no earlier test has sent a restart.
        QCOMPARE(restarts(), 1);
        QTRY_VERIFY(!m_s.shown(QStringLiteral("restartCountdownText")));
        // The page has its own view of the blocking, apart from the actions object, and both must
        // agree that it is over.
        QVERIFY(!m_s.state()->restartBlocking());
        // Usable again: the row asks once more.
        QVERIFY(m_s.tapShown(QStringLiteral("settingsRow_restart")));
        // Cancelled, so asking again sends no second restart and leaves no question open for the
        // next test.
        QVERIFY(m_s.tapShown(QStringLiteral("confirmCancel")));
        QVERIFY(m_s.settled());
    }

    // The server answers with status 500 and a JSON body. The failure has to reach the snack bar,
    // and the countdown must not start, since it belongs to an accepted restart.
    void restartRefusedIsShownAndNothingBlocks()
    {
        auto *actions = m_s.actions();
        m_h->server.script("POST",
            QStringLiteral("/api/restart"),
            FakeResponse::json(QJsonObject { { "success", false }, { "message", "busy" } }, 500),
            1);
        // A latch: once true it stays true. A block that lasted for a moment would be gone by the
        // time the test looks, but it is still remembered here.
        bool blocked = false;
        QObject watch; // the connection ends with this test, whatever way it ends
        connect(actions, &SettingsActions::restartChanged, &watch, [&] {
            blocked = blocked || actions->restartBlocking();
        });
        const int before = restarts();
        askRestart("confirmAccept");
        QTRY_COMPARE(restarts(), before + 1);
        // Only the start of the message is compared, because what follows it depends on how the
        // failed request is described.
        QTRY_VERIFY(m_s.shownText(QStringLiteral("snackText")).startsWith(QStringLiteral("❌ Restart failed: ")));
        QTRY_VERIFY(!actions->restarting());
        // Checked after restarting() has fallen back to false, so the whole attempt is covered.
        QVERIFY(!blocked);
        QVERIFY(m_s.shown(QStringLiteral("settingsRow_restart"))->isEnabled());
    }

    // A login that answers only after 9 s: no restart is sent, no countdown, the failure shown.
    void restartWhoseLoginIsTooSlowIsAFailure()
    {
        auto *actions = m_s.actions();
        // Back to the default timing, which the first test had changed. The expected message below
        // names the 8 s of that default.
        actions->setTiming({});
        m_h->server.script("POST",
            QStringLiteral("/api/login"),
            FakeResponse::json(QJsonObject { { "success", true } }).withDelay(9000),
            1);
        bool blocked = false;
        QObject watch; // the connection ends with this test, whatever way it ends
        connect(actions, &SettingsActions::restartChanged, &watch, [&] {
            blocked = blocked || actions->restartBlocking();
        });
        // Both counts are taken before the tap: the restarts to show that none is added, the
        // logins to show that exactly one is.
        const int before = restarts();
        const int logins = m_h->server.count(QStringLiteral("/api/login"), "POST");
        askRestart("confirmAccept");
        QTRY_VERIFY(actions->restarting());
        // While it runs the row spins and cannot be tapped again.
        QTRY_VERIFY(!m_s.shown(QStringLiteral("settingsRow_restart"))->isEnabled());
        // The attempt gives up after 8 s, so the usual wait of a QTRY check, 5 s, would be too
        // short.
        QTRY_VERIFY_WITH_TIMEOUT(!actions->restarting(), scaledMs(15000));
        QTRY_COMPARE(m_s.shownText(QStringLiteral("snackText")),
            QStringLiteral("❌ Restart failed: no answer within 8 s"));
        // The late login answer starts nothing either.
        QTRY_VERIFY_WITH_TIMEOUT(m_h->server.count(QStringLiteral("/api/login"), "POST") == logins + 1, scaledMs(5000));
        // The login answer is due 9 s after its request, about 1 s after the attempt has failed at
        // 8 s. Watching for 2.5 s from here includes its arrival, so a restart or countdown set
        // off by it would be seen.
        QVERIFY(staysFalse(
            [&] {
                return restarts() != before || blocked;
            },
            scaledMs(2500)));
        // Removes any scripted answer that is left, so later logins get the server's normal reply
        // and not the slow one.
        m_h->server.clearScripts();
    }

    void declinedRestartSendsNothing()
    {
        // Earlier tests have sent restarts, so only a change from this number counts.
        const int before = restarts();
        askRestart("confirmCancel");
        QVERIFY(m_s.settled());
        // A tap outside the question closes it too.
        QVERIFY(m_s.tapShown(QStringLiteral("settingsRow_restart")));
        QVERIFY(m_s.settled());
        // Five pixels in from the lower left corner, for example (5, 795) in a window 800 high,
        // which is clear of the question in the middle.
        m_s.tapAt(QPoint(5, m_h->window()->height() - 5));
        QVERIFY(m_s.settled());
        QVERIFY(!m_s.shown(QStringLiteral("confirmAccept")));
        // That nothing was sent can't be shown by a single look, since a request could still be on
        // its way. The condition is watched for half a second instead.
        QVERIFY(staysFalse(
            [&] {
                return restarts() != before || m_s.actions()->restarting();
            },
            scaledMs(500)));
    }

    // The countdown covers the window: taps reach nothing; another page over the screen ends it.
    // Shots wide and narrow, in English and Traditional Chinese.
    void countdownBlocksTheScreenUntilItIsLeft()
    {
        // 3 is English and 2 is Traditional Chinese. The suite runs in English, so the first pass
        // needs no switch, and the last line of the test switches back.
        for (const int lang : { 3, 2 }) {
            if (lang == 2)
                QVERIFY(m_s.chooseLanguage(2));
            // A step of 600000 ms is ten minutes, so the countdown stands at 30 for the whole
            // pass. The texts and the screenshots then don't depend on how fast the machine is.
            m_s.actions()->setTiming({ std::chrono::milliseconds(8000),
                std::chrono::milliseconds(10000),
                std::chrono::milliseconds(600000) });
            askRestart("confirmAccept");
            QTRY_VERIFY(m_s.shown(QStringLiteral("restartCountdownText")));
            QVERIFY(m_s.state()->restartBlocking());
            const QString suffix = lang == 2 ? QStringLiteral("zh-hant") : QStringLiteral("en");
            QCOMPARE(m_s.shownText(QStringLiteral("restartCountdownText")),
                lang == 2 ? QStringLiteral("請等待 30 秒，期間無法進行任何操作")
                          : QStringLiteral("Please wait 30 seconds. No actions are available during this time."));
            QVERIFY(m_s.shoot(QStringLiteral("restart-countdown-wide-") + suffix));
            m_h->window()->resize(700, 800);
            QVERIFY(m_s.shoot(QStringLiteral("restart-countdown-narrow-") + suffix));
            // Back to the normal size before the row's position is read; a position taken in the
            // narrow layout would send the tap somewhere else.
            m_h->window()->resize(1180, 800);
            QVERIFY(m_s.settled());
            // A tap on a row behind the layer opens nothing.
            auto *row = m_s.shown(QStringLiteral("settingsRow_theme"));
            // The row is still in the scene under the layer, so its centre can be computed and
            // tapped as if nothing covered it.
            m_s.tapAt(row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
            QVERIFY(staysFalse(
                [&] {
                    return m_s.shown(QStringLiteral("themeSheet")) != nullptr;
                },
                scaledMs(500)));
            // The blocked tap must not end the countdown either.
            QVERIFY(m_s.actions()->restartBlocking());

            // The countdown stands still, so if blocking ends now, it is the new page that ended
            // it and not the clock.
            coverSettings();
            QTRY_VERIFY(!m_s.actions()->restartBlocking());
            QVERIFY(!m_s.state()->restartBlocking());
            QTRY_VERIFY(!m_s.shown(QStringLiteral("restartCountdownText")));
            backToSettings();
        }
        QVERIFY(m_s.chooseLanguage(3));
    }

    // Nested files count, a link to a large file does not; clean-up leaves both folders empty.
    void exportCacheIsMeasuredAndCleaned()
    {
        // Both folders are asked from the code that owns them, so the test follows if a location
        // moves.
        const QString thumbs = ImageCache::of(AppServices::installed())->location(ImageCache::Exports);
        const QString videos = ExportPlaybackWarmup::location();
        QVERIFY(!thumbs.isEmpty() && !videos.isEmpty());
        // Earlier leftovers would spoil the exact byte count below, so both folders start from
        // nothing.
        QDir(thumbs).removeRecursively();
        QDir(videos).removeRecursively();
        QVERIFY(writeFile(thumbs + "/exp_a.png", QByteArray(100, 'p')));
        QVERIFY(writeFile(thumbs + "/old/nested/exp_b.png", QByteArray(20, 'p')));
        QVERIFY(writeFile(videos + "/a.mp4", QByteArray(1000, 'v')));
        QTemporaryDir outside;
        // 4 MiB against 1240 bytes of real content: if the link were followed, the size would be
        // 4195544 bytes and the row would show megabytes.
        QVERIFY(writeFile(outside.filePath("big.mp4"), QByteArray(4 * 1024 * 1024, 'b')));
        QVERIFY(QFile::link(outside.filePath("big.mp4"), videos + "/big.mp4"));
        // Stored as the exports page stores it: the JSON text, counted by its length.
        repoPrefs()->setValue(QLatin1String(ExportsPageState::kOverridesKey.name), QString(120, QLatin1Char('n')));
        // The 4 s refresh picks the new size up by itself.
        QTRY_COMPARE_WITH_TIMEOUT(m_s.trailing(QStringLiteral("cache")), QStringLiteral("1.2K"), scaledMs(10000));
        // 100 + 20 + 1000 for the three files and 120 for the stored text make 1240 bytes. Divided
        // by 1024 that is 1.21, which the row shows as "1.2K".
        QCOMPARE(m_s.actions()->cacheBytes(), qint64(100 + 20 + 1000 + 120));

        // Declined: nothing goes.
        QVERIFY(m_s.tapShown(QStringLiteral("settingsRow_cache")));
        QTRY_VERIFY(m_s.shownText(QStringLiteral("confirmText")).contains(QStringLiteral("Current cache size: 1.2K")));
        QVERIFY(m_s.tapShown(QStringLiteral("confirmCancel")));
        QVERIFY(m_s.settled());
        // One file stands for the rest: declining has to leave the cache alone.
        QVERIFY(QFileInfo::exists(videos + "/a.mp4"));

        QVERIFY(m_s.tapShown(QStringLiteral("settingsRow_cache")));
        QVERIFY(m_s.tapShown(QStringLiteral("confirmAccept")));
        QTRY_VERIFY(!m_s.actions()->clearingCache());
        // The folders themselves have to survive, because isEmptyDir() is false for a missing one.
        // Logout is different: it removes them.
        QVERIFY(isEmptyDir(thumbs));
        QVERIFY(isEmptyDir(videos));
        QVERIFY(!repoPrefs()->contains(QLatin1String(ExportsPageState::kOverridesKey.name)));
        // Cleaning removes the link but not what it points to, so the file outside keeps its full
        // size.
        QCOMPARE(QFileInfo(outside.filePath("big.mp4")).size(), qint64(4 * 1024 * 1024));
        QTRY_COMPARE(m_s.trailing(QStringLiteral("cache")), QStringLiteral("0B"));
        QVERIFY(!m_s.shownText(QStringLiteral("snackText")).contains(QStringLiteral("Clear failed")));
    }

    // The page is opened once per language. Row counts, tail size and line colours are checked in
    // the English pass alone; copying, saving and the big log are checked in both, because their
    // messages and labels change with the language.
    void logsPageReadsTailsMarksAndSaves()
    {
        for (const int lang : { 3, 2 }) {
            if (lang == 2)
                QVERIFY(m_s.chooseLanguage(2));
            QVERIFY(m_s.tapShown(QStringLiteral("settingsRow_logs")));
            QTRY_VERIFY(logs());
            QTRY_VERIFY_WITH_TIMEOUT(!logs()->loading(), scaledMs(20000));
            QCOMPARE(logs()->errorText(), QString());
            const QString suffix = lang == 2 ? QStringLiteral("zh-hant") : QStringLiteral("en");
            if (lang == 3) {
                // The server sends 1200 lines, and the page keeps the last 200 as its starting
                // tail.
                QCOMPARE(logs()->frigate()->rowCount(), 200);
                QCOMPARE(m_s.shownText(QStringLiteral("logsCount")), QStringLiteral("total 5000 • last 200"));
                // The tail size shows at once; the lines follow with the load.
                QVERIFY(m_s.tapShown(QStringLiteral("logsTail")));
                QVERIFY(m_s.tapShown(QStringLiteral("logsTail_500")));
                QCOMPARE(m_s.shownText(QStringLiteral("logsCount")), QStringLiteral("total 5000 • last 500"));
                QTRY_COMPARE(logs()->frigate()->rowCount(), 500);
                // The last 500 of 1200 lines start at index 1200 - 500 = 700, and 700 % 60 gives
                // the 40 in the time stamp.
                QCOMPARE(logs()->frigate()->lines().first(), QStringLiteral("2024-06-21 13:00:40 [INFO] line 700"));

                // The error line ("Error" and "Warning") carries the error stripe, in bold; the
                // warning line the tertiary one.
                QTRY_VERIFY(m_s.shown(QStringLiteral("logLine")));
                QQuickItem *errorLine = nullptr;
                QQuickItem *warnLine = nullptr;
                // The search runs again at each try, since the list may still be creating its
                // visible rows. It succeeds once both lines have been found.
                QTRY_VERIFY([&] {
                    for (auto *item : SettingsScreen::visibleNamed(m_h->window()->contentItem(), "logLine")) {
                        const QString text = item->property("text").toString();
                        if (text.contains(QStringLiteral("Error: camera gone")))
                            errorLine = item;
                        if (text.contains(QStringLiteral("[WARN] slow frame")))
                            warnLine = item;
                    }
                    return errorLine && warnLine;
                }());
                // The stripe is not inside the text item but beside it, so the search starts at
                // their common parent.
                const auto stripe = [](QQuickItem *line) {
                    auto *stripeItem = line->parentItem()->findChild<QQuickItem *>(QStringLiteral("logStripe"));
                    return stripeItem->property("color").value<QColor>();
                };
                // The expected colours are read from the theme singleton in the running engine, so
                // the test doesn't depend on actual colour values.
                auto *colors = qvariant_cast<QObject *>(
                    m_h->engine->singletonInstance<QObject *>(qmlTypeId("App", 1, 0, "AppTheme"))->property("colors"));
                QCOMPARE(stripe(errorLine), colors->property("error").value<QColor>());
                QCOMPARE(stripe(warnLine), colors->property("tertiary").value<QColor>());
                QCOMPARE(errorLine->property("font").value<QFont>().weight(), QFont::Bold);
            }
            QVERIFY(m_s.shoot(QStringLiteral("logs-wide-") + suffix));
            m_h->window()->resize(700, 800);
            QVERIFY(m_s.shoot(QStringLiteral("logs-narrow-") + suffix));
            m_h->window()->resize(1180, 800);

            // Nginx: CRLF text, no total; copied and saved as plain lines.
            QVERIFY(m_s.tapShown(QStringLiteral("logsTab_1")));
            QTRY_COMPARE(logs()->currentTab(), 1);
            // No waiting here: loading() was false before the tab was tapped, so the lines of this
            // tab are already complete. The carriage returns and the empty line are gone.
            QCOMPARE(logs()->nginx()->lines(), (QStringList { "a", "b" }));
            // The number is taken from the page because the tail size isn't set in this pass when
            // the language is Chinese.
            QTRY_COMPARE(m_s.shownText(QStringLiteral("logsCount")),
                lang == 2 ? QStringLiteral("最近 %1 行").arg(logs()->tailSize())
                          : QStringLiteral("last %1").arg(logs()->tailSize()));
            QVERIFY(m_s.tapShown(QStringLiteral("logsCopy")));
            QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\nb"));
            // Saved where the user says, as every save is: the save dialog opens in Documents with
            // the log's name; nothing is written before it is answered.
            const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            // An empty folder lets the checks below compare its full listing, both "nothing yet"
            // and "exactly this one file".
            QDir(documents).removeRecursively();
            QVERIFY(QDir().mkpath(documents));
            QVERIFY(m_s.tapShown(QStringLiteral("logsSave")));
            QObject *dialog = nullptr;
            // The assignment in the condition is meant: each try stores what it found, and the
            // loop ends at the first dialog that isn't null.
            QTRY_VERIFY_WITH_TIMEOUT((dialog = shownFileDialog(m_h->engine.get())), scaledMs(10000));
            QCOMPARE(dialog->property("currentFolder").toUrl().toLocalFile(), documents);
            QTRY_VERIFY(m_s.shown(QStringLiteral("fileNameTextField")));
            const QString saved = m_s.shownText(QStringLiteral("fileNameTextField"));
            QVERIFY2(saved.startsWith(QStringLiteral("log_nginx_")) && saved.endsWith(QStringLiteral(".txt")),
                qPrintable(saved));
            // Windows doesn't allow a colon in file names, so the suggested name has to do without
            // one.
            QVERIFY(!saved.contains(QLatin1Char(':')));
            QVERIFY(QDir(documents).entryList(QDir::Files).isEmpty());
            // The dialog is known here only as a QObject, so its method is called by name.
            QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
            QTRY_VERIFY(!dialog->property("visible").toBool());
            QVERIFY(QDir(documents).entryList(QDir::Files).isEmpty());

            // A place chosen: written there, and the message says where.
            DownloadService::setSaveDialog([documents, saved](QString) -> QCoro::Task<DownloadService::DialogChoice> {
                // Takes the place of the dialog and answers at once with a path, built from the
                // suggested name that was read out of the real one.
                co_return DownloadService::DialogChoice { DownloadService::DialogOutcome::Picked,
                    QDir(documents).filePath(saved) };
            });
            // Puts the real dialog back when this pass ends, also when a check returns early. The
            // second language opens it again and would otherwise get the ready answer. The new
            // presenter has the engine as its parent, which deletes it.
            const auto realDialog = qScopeGuard([this] {
                (new SaveFileDialogPresenter(m_h->engine.get(), m_h->engine.get()))->install();
            });
            QVERIFY(m_s.tapShown(QStringLiteral("logsSave")));
            QTRY_COMPARE(QDir(documents).entryList(QDir::Files), QStringList { saved });
            QFile file(QDir(documents).filePath(saved));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The lines are joined with a single newline and none is added at the end.
            QCOMPARE(file.readAll(), QByteArray("a\nb"));
            QTRY_VERIFY(m_s.shownText(QStringLiteral("snackText")).endsWith(QDir(documents).filePath(saved)));

            // go2rtc: 50 MB of text, read down to its tail.
            QVERIFY(m_s.tapShown(QStringLiteral("logsTab_2")));
            // Read right after the tap, for the same reason as the other log: it was loaded
            // together with the page.
            const QStringList big = logs()->go2rtc()->lines();
            QCOMPARE(big.size(), logs()->tailSize());
            // The text ends with a newline, and splitting it as it is would give an empty last
            // piece. Trimming first makes the last piece the last log line.
            QCOMPARE(big.last(), QString::fromUtf8(m_bigLog.trimmed().split('\n').last()));
            QVERIFY(m_s.tapShown(QStringLiteral("logsTab_0")));
            backToSettings();
        }
        QVERIFY(m_s.chooseLanguage(3));
    }

    // Leaving the logs page while Frigate's log is unanswered ends the request: the server sees its
    // connection closed. (Before the logout only: the stall stays routed.)
    void leavingTheLogsPageEndsItsStalledLoad()
    {
        // Turns null by itself when the server deletes the socket, so the check at the end can
        // tell a deleted socket from an open one.
        QPointer<QTcpSocket> stalled;
        m_h->server.streamRoute("GET",
            QStringLiteral("/api/logs/frigate"),
            [&stalled](const FakeRequest &, QTcpSocket *socket) {
                stalled = socket; // and never a word
            });
        // Not the 50 MB log here: on a busy machine its transfer alone could outlast the limit.
        m_h->server.route("GET", QStringLiteral("/api/logs/go2rtc"), [](const FakeRequest &) {
            return FakeResponse::text("2024-06-21 13:00:00.000 INF go2rtc\n");
        });
        QVERIFY(m_s.tapShown(QStringLiteral("settingsRow_logs")));
        QTRY_VERIFY(logs());
        // Also turns null when its object goes. That is how the test sees that the page's state
        // was destroyed and not just hidden.
        QPointer<LogsPageState> s = logs();
        QTRY_VERIFY(stalled);
        // The load must really be under way before the page is left, or the closing of the
        // connection would prove nothing. The error text is printed to tell why if it isn't.
        QVERIFY2(s->loading(), qPrintable(s->errorText()));
        QCOMPARE(stalled->state(), QAbstractSocket::ConnectedState);
        backToSettings();
        QTRY_VERIFY(!s);
        // Either outcome counts as closed: the socket object is gone, or it is still there but no
        // longer connected.
        QTRY_VERIFY(!stalled || stalled->state() != QAbstractSocket::ConnectedState);
    }

    // Last: the account leaves the computer, the user's own files stay, and nothing of the old
    // account runs afterwards.
    void logoutLeavesOnlyTheSetupPage()
    {
        auto *services = AppServices::installed();
        auto *notifications = NotificationsState::of(services);
        // The notification runtime runs: the poller is on the broker.
        QTRY_VERIFY_WITH_TIMEOUT(notifications->poller() && notifications->poller()->isRunning(), scaledMs(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!m_broker.connections("frigate_notify_").isEmpty(), scaledMs(10000));
        // The poller and the cookie jar are taken now, because after the logout the services may
        // hand out other ones, and it is these two that must be stopped and emptied.
        const auto oldPoller = notifications->poller();
        const auto oldJar = services->frigateCookieJarProvider()->value().value_or(nullptr);
        // There have to be cookies at this point; otherwise finding the jar empty at the end would
        // say nothing.
        QVERIFY(oldJar && !oldJar->cookiesForUrl(m_h->server.baseUrl()).isEmpty());
        QCoro::waitFor(notifications->inbox()->add(QStringLiteral("Alert"),
            QStringLiteral("front: person"),
            QStringLiteral("alert")));
        QTRY_VERIFY(!notifications->inbox()->items().isEmpty());
        NotifyPrefs::setInt(services->preferences(), NotifyPrefs::kIntervalSec, 30);
        NotifyPrefs::setDouble(services->preferences(), NotifyPrefs::kLastEventsTs, 1000);
        // Each of these keys gets a value now and has to be gone after the logout. A new
        // preference that belongs to the account should be added here.
        const QStringList seeded { "notify.mode",
            "firebase.fcmToken",
            "firebase.projectId",
            "firebase.apiKey",
            "firebase.appId",
            "firebase.senderId",
            "exports.name_overrides",
            "exports.account" };
        for (const QString &key : seeded)
            repoPrefs()->setValue(key, QStringLiteral("x"));
        const QString exportThumbs = ImageCache::of(services)->location(ImageCache::Exports);
        QVERIFY(writeFile(exportThumbs + "/exp_a.png", "png"));
        QVERIFY(writeFile(ExportPlaybackWarmup::location() + "/a.mp4", "mp4"));
        QImage shown(4, 4, QImage::Format_RGB32);
        shown.fill(Qt::green);
        // Put into the memory side of the image cache as well; the files written above cover only
        // the disk side.
        ImageCache::of(services)->remember(ImageCache::Exports, QStringLiteral("a"), shown);
        const QString cover = ImageCache::of(services)->dir(ImageCache::Covers) + "/0123456789abcdef.jpg";
        QVERIFY(writeFile(cover, "jpg"));
        CameraState::of(services)->frames().put(QStringLiteral("front_door|latest"), QByteArray("jpg"));
        // The user's own saves: in their downloads folder, and in the fallback one.
        const auto downloads = DownloadService::defaultDir();
        QVERIFY(downloads.ok());
        const QString ownFile = downloads.value() + "/my clip.mp4";
        const QString fallbackFile =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/downloads/kept.mp4";
        QVERIFY(writeFile(ownFile, "mine"));
        QVERIFY(writeFile(fallbackFile, "mine too"));
        // The same kind of check as for the cookies: the account is stored now, so its absence
        // later means that the logout removed it.
        QVERIFY(repoPrefs()->contains(SettingsRepository::kServerConfigKey));

        QVERIFY(m_s.tapShown(QStringLiteral("settingsRow_exit")));
        QTRY_VERIFY(m_s.shownText(QStringLiteral("confirmText")).startsWith(QStringLiteral("This will:")));
        QVERIFY(m_s.tapShown(QStringLiteral("confirmAccept")));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("ServerSetupPage"), scaledMs(10000));
        // A depth of 1 means that the setup page stands alone on the stack, with no shell left
        // underneath to go back to.
        QCOMPARE(m_s.stack()->property("depth").toInt(), 1);
        // Taken once the setup page is up. Whatever the logout itself did on the network is
        // excluded by this count and by clearing the request log, and only later activity is
        // measured.
        const int brokerConnections = m_broker.connections("frigate_notify_").size();
        m_h->server.clearRequests();

        QVERIFY(!oldPoller->isRunning());
        QVERIFY(!repoPrefs()->contains(SettingsRepository::kServerConfigKey));
        QVERIFY(!m_h->world.store->entries().contains(SettingsRepository::kPasswordEntry));
        QVERIFY(!m_h->world.store->entries().contains(SettingsRepository::kMqttPasswordEntry));
        const auto prefs = repoPrefs();
        for (const QString &key : seeded)
            QVERIFY2(!prefs->contains(key), qPrintable(key));
        for (const char *key : { NotifyPrefs::kEnabled, NotifyPrefs::kIntervalSec, NotifyPrefs::kLastEventsTs })
            QVERIFY2(!prefs->contains(QLatin1String(key)), key);
        QVERIFY(notifications->inbox()->items().isEmpty());
        // Both folders are gone altogether, where the cache row's clean-up keeps them and empties
        // them.
        QVERIFY(!QFileInfo::exists(exportThumbs));
        QVERIFY(!QFileInfo::exists(ExportPlaybackWarmup::location()));
        QVERIFY(ExportState::of(services)->lastItems().isEmpty());
        QVERIFY(!ImageCache::of(services)->recall(ImageCache::Exports, QStringLiteral("a")));
        QVERIFY(!QFileInfo::exists(cover));
        // No folder of the app's is left behind empty, and none is in the user's documents.
        const QString coverFolder = ImageCache::of(services)->location(ImageCache::Covers);
        // First makes sure that the folder lies inside the application's cache location; its
        // absence below then refers to the right place.
        QVERIFY2(coverFolder.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/"),
            qPrintable(coverFolder));
        QVERIFY(!QFileInfo::exists(coverFolder));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        for (const char *folder : { "thumb_cache", "local_ai_models" })
            QVERIFY2(!QFileInfo::exists(QDir(documents).filePath(QLatin1String(folder))), folder);
        const QString modelFolder = LocalAiImageDescriptionService::of(services)->modelDirectory();
        // The model folder may be absent or may hold something. What is refused is a folder that
        // exists and is empty.
        QVERIFY(!QFileInfo(modelFolder).isDir() || !QDir(modelFolder).isEmpty());
        QCOMPARE(CameraState::of(services)->frames().size(), 0);
        // These two are the user's own saves, in the normal and in the fallback folder, and both
        // have to outlive the account.
        QVERIFY(QFileInfo::exists(ownFile));
        QVERIFY(QFileInfo::exists(fallbackFile));
        // The old session's cookies are gone.
        QVERIFY(oldJar->cookiesForUrl(m_h->server.baseUrl()).isEmpty());

        // Nothing of the old account afterwards: no request, no new MQTT connection.
        QVERIFY(staysFalse(
            [&] {
                return !m_h->server.requests().isEmpty()
                    || m_broker.connections("frigate_notify_").size() != brokerConnections;
            },
            scaledMs(3000)));
        // The back action does not lead back into the shell.
        QVERIFY(m_s.runQml("AppNavigator.back();"));
        QVERIFY(m_s.settled());
        // Checked after things have settled, so a page change started by the back action would
        // have had time to show.
        QCOMPARE(m_h->screen(), QStringLiteral("ServerSetupPage"));
    }
};

// The test class is defined in a .cpp file, so the code moc generates for it has to be included
// here as the .moc; without it the program doesn't link.
QTEST_MAIN(TestSettingsActions)
#include "tst_settingsactions.moc"
