/*
 * Runs the whole application against a fake server and drives the event screen's Video tab with
 * real clicks: playing, saving, failing, fullscreen and https. One shell, logged in once, serves
 * all the tests; each opens the event screen itself, and cleanup() unwinds the page stack to the
 * home screen. Faults are scripted on the clip's path, before the screen opens when the player is
 * to meet them and after the clip has loaded when a save is. Results are read from the clip's
 * state object, the visible items, the requests the server recorded and the files on disk.
 */
#include "downloadservice.h"
#include "eventclipfullscreenstate.h"
#include "eventclipstate.h"
#include "fakemedia.h"
#include "faultroutes.h"
#include "mpvcontroller.h"
#include "mpvvideoitem.h"
#include "quickwaits.h"
#include "shellharness.h"
#include "waits.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QtTest>

#include <mpv/client.h>

// Lets a response be a column of a test data table, which stores its values as QVariant.
Q_DECLARE_METATYPE(FakeResponse)

/// The Video tab of the event screen as a user reaches it: the screen opened by id from the running
/// application, the clip served by the fake server with its login on.
class TestEventClip : public QObject
{
    Q_OBJECT

    static constexpr int kClipSeconds = 8;
    // Shared by all tests, so whatever a test scripts or opens must be undone in init() or
    // cleanup().
    ShellHarness *m_h = nullptr;
    QString m_event;
    // Files saved by one test stay here for the later ones, so a test compares listings or uses a
    // name prefix of its own.
    QTemporaryDir m_saves;
    QString m_picked; // the path the save dialog answers; empty = dismissed

    QQuickItem *page() const { return m_h->currentScreen(); }
    // Several items may carry the same name, so the first one that is visible and in a window is
    // taken. Null therefore also means "exists but is hidden", which the checks for absent items
    // rely on.
    QQuickItem *named(const QString &name) const
    {
        const auto items = page()->findChildren<QQuickItem *>(name);
        for (QQuickItem *item : items) {
            if (item->isVisible() && item->window())
                return item;
        }
        return nullptr;
    }
    EventClipState *clip() const
    {
        // The state hangs on some ancestor of the clip box, so the parents are searched upwards.
        // An object without the property yields a null pointer and the search goes on; a missing
        // clip box ends in null as well, so the result can be polled.
        auto *view = page()->findChild<QQuickItem *>(QStringLiteral("clipBox"));
        for (QObject *o = view; o; o = o->parent()) {
            if (auto *s = o->property("clipState").value<EventClipState *>())
                return s;
        }
        return nullptr;
    }
    // A failed check in here returns from this helper only; the calling test runs on to its next
    // statement.
    void tapNamed(const QString &name)
    {
        QQuickItem *item = nullptr;
        // The item is looked up again on each try, because it may be created or shown late. It
        // must also be enabled with popups at rest, or the click could be lost or land on
        // something else.
        QTRY_VERIFY2((item = named(name)) && item->isEnabled() && popupsSettled(m_h->window()), qPrintable(name));
        QVERIFY(waitForFrames(m_h->window()));
        // The centre is taken after the frames above have been drawn, so that a pending layout
        // change does not leave the click at an old position.
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    QString snack() const
    {
        // Gives an empty string when the bar or its text does not exist, which reads the same as
        // no message shown.
        auto *bar = page()->findChild<QQuickItem *>(QStringLiteral("clipSnack"));
        auto *item = bar ? bar->findChild<QQuickItem *>(QStringLiteral("snackText")) : nullptr;
        return item ? item->property("text").toString() : QString();
    }
    QString clipPath() const { return QStringLiteral("/api/events/") + m_event + QStringLiteral("/clip.mp4"); }
    /// Opens the event screen by id and shows its Video tab.
    void openVideoTab()
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        // JSON quotes and escapes the id for use as a script literal. A document holds an array or
        // an object, so the id is wrapped and the brackets are cut off afterwards: ["a1"] becomes
        // "a1", quotes kept.
        const QString id = QString::fromUtf8(QJsonDocument(QJsonArray { m_event }).toJson(QJsonDocument::Compact));
        // Evaluated in the stack's own QML context, where AppNavigator can be resolved.
        QQmlExpression open(qmlContext(stack),
            stack,
            QStringLiteral("AppNavigator.open(\"EventDetailPage\", { eventId: %1 })").arg(id.mid(1).chopped(1)));
        open.evaluate();
        QVERIFY(!open.hasError());
        // The page may be current while its transition still runs; a tap during the slide could
        // miss, so the stack must no longer be busy.
        QTRY_VERIFY(m_h->screen() == QLatin1String("EventDetailPage") && !stack->property("busy").toBool());
        tapNamed(QStringLiteral("tabVideo"));
        QTRY_VERIFY(clip());
    }
    static QByteArray sha(const QByteArray &bytes)
    {
        // Comparing digests keeps a mismatch readable, as whole videos would otherwise be printed.
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }
    QStringList cacheFiles() const
    {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        // A folder that does not exist lists as empty, so this also holds when nothing has created
        // the cache yet.
        return QDir(dir).entryList({ QStringLiteral("*.mp4"), QStringLiteral("event_*") }, QDir::Files);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        // Cameras, recording length and login are settled before the shell starts and begins
        // asking the server.
        m_h->server.setCameras({ "front" });
        m_h->server.setRecordingLength(kClipSeconds);
        m_h->world.withLogin();
        m_h->storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        m_h->start();
        // Reaching the home screen shows that start-up is over, so the installed API client can be
        // used for the event list below.
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        HttpRequest list;
        list.path = QStringLiteral("/api/events");
        const auto events = QCoro::waitFor(AppServices::installed()->apiClient()->requestWithAutoLogin(list));
        QVERIFY(events && !events->data.toArray().isEmpty());
        m_event = events->data.toArray().first().toObject()["id"].toString();
        // The saved file is compared with these bytes and the truncated clip is cut from them;
        // empty media would make both checks meaningless.
        QVERIFY(!m_media().isEmpty());
        // m_picked is read when the dialog is asked for, not here, so a test chooses the answer by
        // setting it before tapping Download.
        DownloadService::setSaveDialog([this](QString) -> QCoro::Task<DownloadService::DialogChoice> {
            co_return m_picked.isEmpty()
                ? DownloadService::DialogChoice { DownloadService::DialogOutcome::Dismissed, {} }
                : DownloadService::DialogChoice { DownloadService::DialogOutcome::Picked, m_picked };
        });
    }
    void cleanupTestCase()
    {
        // The dialog callback captures this object, so it is taken out before the test object goes
        // away.
        DownloadService::setSaveDialog({});
        delete m_h;
    }
    void init()
    {
        m_h->window()->resize(700, 900);
        // A scripted fault would otherwise still answer for the same clip path in the next test.
        m_h->server.clearScripts();
        m_h->server.clearRequests();
        // Back to a dismissed dialog, which dismissedSaveWritesNothing() depends on without
        // setting it.
        m_picked.clear();
    }
    void cleanup()
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        // A test that failed before opening a page is still at the root and has nothing to pop.
        // Otherwise the stack is unwound to its bottom item in one step, which also covers
        // fullscreen lying on top of the event screen.
        if (stack->property("depth").toInt() > 1) {
            QQmlExpression pop(qmlContext(stack), stack, QStringLiteral("pop(get(0), StackView.Immediate)"));
            pop.evaluate();
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        // The clip streams: nothing of it is ever left in the cache folder.
        QCOMPARE(cacheFiles(), QStringList());
    }

    // Opened paused with the session's headers; the controls' play/pause plays and pauses it;
    // Download writes exactly the served file and says so.
    void playsAndSaves()
    {
        openVideoTab();
        EventClipState *s = clip();
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->isFileLoaded(), scaledMs(20000));
        QVERIFY(s->errorText().isEmpty());
        QVERIFY(!s->opening());
        QVERIFY(!s->playing());
        QVERIFY(!s->player()->playing());
        const auto requests = m_h->server.requestsTo(clipPath(), "GET");
        QVERIFY(!requests.isEmpty());
        // The token comes from the login, so its presence shows that the player's request carried
        // the session.
        QVERIFY(requests.first().cookie(QStringLiteral("frigate_token")).size() > 0);
        // The paused first frame shows in its box.
        auto *video = page()->findChild<MpvVideoItem *>(QStringLiteral("clipVideo"));
        QVERIFY(video);
        const auto shown = [&] {
            // Fresh frames are awaited before the grab, and the share is measured inside the
            // video's own rectangle. A black or blank box has no colour and stays below the limit.
            return waitForFrames(m_h->window())
                && colourfulShare(m_h->window()->grabWindow(), video->mapRectToScene(video->boundingRect())) > 0.3;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(), scaledMs(10000));

        tapNamed(QStringLiteral("playerPlayPause"));
        // Both the player and the state must agree, since the controls could show one thing while
        // the clip does another.
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->playing() && s->playing(), scaledMs(10000));
        // The bar hides itself while the clip plays: its button is pressed where it is.
        auto *playPause = page()->findChild<QQuickItem *>(QStringLiteral("playerPlayPause"));
        QVERIFY(playPause);
        // tapNamed() accepts visible items only, so it would time out once the bar has hidden.
        QMetaObject::invokeMethod(playPause, "clicked");
        QTRY_VERIFY(!s->player()->playing() && !s->playing());

        m_picked = m_saves.filePath(QStringLiteral("saved.mp4"));
        tapNamed(QStringLiteral("downloadButton"));
        QTRY_COMPARE_WITH_TIMEOUT(snack(), QStringLiteral("Saved: ") + m_picked, scaledMs(15000));
        QFile saved(m_picked);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(sha(saved.readAll()), sha(m_media()));
        QVERIFY(!s->saving());
    }

    // An answer that is no video saves nothing and says why; a dismissed dialog saves nothing.
    void badSavesWriteNothing_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("why");
        QTest::newRow("404") << FakeResponse::json(QJsonObject { { "detail", "Not Found" } }, 404) << "HTTP 404";
        QTest::newRow("401") << FakeResponse::html("<html>login</html>", 401) << "HTTP 401";
        QTest::newRow("html 200") << FakeResponse::html("<html><body>proxy error</body></html>")
                                  << "the answer is not a video";
        QTest::newRow("json 200") << FakeResponse::json(QJsonObject { { "success", false } })
                                  << "the answer is not a video";
        // The content type is right here, so the save has to fail on the missing bytes and not on
        // the type.
        QTest::newRow("empty") << FakeResponse::bytes({}, "video/mp4") << "empty body";
    }
    void badSavesWriteNothing()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, why);
        openVideoTab();
        EventClipState *s = clip();
        // The player must have the clip before the fault is scripted, so that the bad answer meets
        // the save and not the playback.
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->isFileLoaded(), scaledMs(20000));
        m_h->server.script("GET", clipPath(), answer);
        // The row's name becomes part of the file name: "html 200" gives bad_html_200.mp4.
        m_picked = m_saves.filePath(QStringLiteral("bad_%1.mp4").arg(QTest::currentDataTag()).replace(' ', '_'));
        tapNamed(QStringLiteral("downloadButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!s->saving(), scaledMs(15000));
        QCOMPARE(snack(), QStringLiteral("Save failed: ") + why);
        QVERIFY(!QFile::exists(m_picked));
        // The pattern has no suffix, so a partial file left beside the target under a longer name
        // is caught too.
        QCOMPARE(QDir(m_saves.path()).entryList({ QStringLiteral("bad_*") }, QDir::Files), QStringList());
    }
    void dismissedSaveWritesNothing()
    {
        openVideoTab();
        EventClipState *s = clip();
        QTRY_VERIFY(!s->url().isEmpty());
        // Other tests may have saved into this folder already, so the listing is compared with
        // itself and not with an empty one.
        const QStringList before = QDir(m_saves.path()).entryList(QDir::Files);
        // The player reads the clip by itself meanwhile; only a save's own download counts.
        const auto saveDownloads = [this] {
            int n = 0;
            for (const FakeRequest &r : m_h->server.requests()) {
                const QByteArray agent = r.header("User-Agent").toLower();
                // The comparison adds 0 or 1. Requests naming mpv, or lavf for the FFmpeg library
                // it reads through, belong to the player and are left out.
                n += r.path == clipPath() && !agent.contains("mpv") && !agent.contains("lavf");
            }
            return n;
        };
        // The screen may still be asking about the clip; start counting once that has settled.
        int downloads = saveDownloads();
        // Each round watches for 1.5 s, scaled. A quiet round ends the loop; a new request updates
        // the count and starts another round, at most ten.
        for (int round = 0; round < 10
             && !staysFalse(
                 [&] {
                     return saveDownloads() != downloads;
                 },
                 scaledMs(1500));
             ++round)
            downloads = saveDownloads();
        tapNamed(QStringLiteral("downloadButton"));
        QTRY_VERIFY(!s->saving());
        QCOMPARE(QDir(m_saves.path()).entryList(QDir::Files), before);
        // The count is unchanged, so dismissing the dialog did not fetch the clip either.
        QCOMPARE(saveDownloads(), downloads);
        QCOMPARE(snack(), QString());
    }

    // A clip the server cannot deliver shows the failure in the video area; the screen works on.
    void badClipStaysInItsArea_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("404") << "404";
        QTest::newRow("401") << "401";
        QTest::newRow("html") << "html";
        QTest::newRow("empty") << "empty";
        QTest::newRow("truncated mp4") << "truncated";
        QTest::newRow("stall") << "stall";
    }
    void badClipStaysInItsArea()
    {
        QFETCH(QString, fault);
        // The truncated case serves the first twentieth of this file, 5 percent of its bytes.
        const QByteArray mp4 = m_media();
        if (fault == "404")
            m_h->server.script("GET", clipPath(), FakeResponse::json(QJsonObject { { "detail", "Not Found" } }, 404));
        else if (fault == "401")
            m_h->server.script("GET", clipPath(), FakeResponse::html("<html>denied</html>", 401));
        else if (fault == "html")
            m_h->server.script("GET", clipPath(), FakeResponse::html("<html><body>gateway</body></html>"));
        else if (fault == "empty")
            m_h->server.script("GET", clipPath(), FakeResponse::bytes({}, "video/mp4"));
        else if (fault == "truncated")
            m_h->server.script("GET", clipPath(), FakeResponse::bytes(mp4.left(mp4.size() / 20), "video/mp4"));
        else if (fault == "stall") {
            FakeResponse silent;
            // No answer comes at all, so the open limit has to end the attempt.
            silent.neverAnswer = true;
            m_h->server.script("GET", clipPath(), silent);
        }
        openVideoTab();
        EventClipState *s = clip();
        if (fault == "stall") {
            // The state exists only once the tab is open, and by then the first attempt is
            // running. The short limit is therefore set first and the clip opened again under it.
            s->setOpenLimitMs(1500);
            s->reopen();
        }
        if (fault == "truncated") {
            // Opened paused, a clip cut short may load and hold its first picture: it fails once
            // played, ending long before its length.
            QTRY_VERIFY_WITH_TIMEOUT(!s->errorText().isEmpty() || s->player()->isFileLoaded(), scaledMs(30000));
            // A cut clip that already failed while loading has its error, and there is nothing
            // left to play.
            if (s->errorText().isEmpty())
                tapNamed(QStringLiteral("playerPlayPause"));
        }
        // All faults meet here: whatever the cause, the failure must end as a text in the video
        // area with the busy sign gone.
        QTRY_VERIFY_WITH_TIMEOUT(!s->errorText().isEmpty(), scaledMs(30000));
        QVERIFY2(s->errorText().startsWith(QStringLiteral("Play failed: ")), qPrintable(s->errorText()));
        QVERIFY(named(QStringLiteral("clipError")));
        QVERIFY(!s->opening());
        QVERIFY(!named(QStringLiteral("clipBusy")));
        // The rest of the screen still works: its details show.
        QCOMPARE(page()->property("pageState").value<QObject *>()->property("body").toInt(), 2); // Ready
        tapNamed(QStringLiteral("tabDetails"));
        QTRY_VERIFY(named(QStringLiteral("detailsTab")));
        // The error view would mean that the clip's failure had taken over the page.
        QVERIFY(!named(QStringLiteral("errorView")));
    }

    // Fullscreen plays the clip at once in a player of its own, and closes back to the screen.
    void fullscreenPlays()
    {
        openVideoTab();
        EventClipState *s = clip();
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->isFileLoaded(), scaledMs(20000));
        tapNamed(QStringLiteral("fullscreenButton"));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("EventClipFullscreenPage"));
        // page() is now the fullscreen page. The event screen stays below it on the stack, so s
        // still points to a living state.
        auto *full = page()->property("pageState").value<EventClipFullscreenState *>();
        QVERIFY(full && full->player() != s->player());
        // Before the file is loaded mpv has no position and returns a negative error code. That
        // becomes -1, so the waits below keep polling.
        const auto position = [full] {
            double at = -1;
            if (mpv_get_property(full->player()->handle()->get(), "time-pos", MPV_FORMAT_DOUBLE, &at) < 0)
                return -1.0;
            return at;
        };
        QTRY_VERIFY_WITH_TIMEOUT(position() > 0, scaledMs(20000));
        const double first = position();
        // A position above zero could be a single step; half a second more shows that the clip is
        // running.
        QTRY_VERIFY_WITH_TIMEOUT(position() > first + 0.5, scaledMs(10000));
        QVERIFY(full->playing());
        QVERIFY(!s->player()->playing()); // the inline player is left as it was
        tapNamed(QStringLiteral("closeButton"));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("EventDetailPage"));
    }

    // Over https with a self-signed certificate the clip streams only when the user allowed it.
    void httpsSelfSigned_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::newRow("allowed") << true;
        QTest::newRow("refused") << false;
    }
    void httpsSelfSigned()
    {
        QFETCH(bool, allow);
        FakeTlsFront tls(m_h->server.address(), m_h->server.port());
        QVERIFY(tls.listen(QHostAddress::LocalHost));
        // The screen's own requests stay on http; the clip goes to the https front of the same server.
        openVideoTab();
        EventClipState *s = clip();
        // Either outcome ends the screen's own opening. Were it still under way, its failure could
        // reach the spy below and be taken for the https one.
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->isFileLoaded() || !s->errorText().isEmpty(), scaledMs(20000));
        // This is a copy: the changes below reach the player through open() and leave the API
        // client as it is.
        auto config = AppServices::installed()->apiClient()->config();
        const QString httpsUrl = QStringLiteral("https://127.0.0.1:%1").arg(tls.port()) + clipPath();
        config.httpsBase = QStringLiteral("https://127.0.0.1:%1").arg(tls.port());
        config.preferHttps = true;
        config.allowBadCert = allow;
        MpvController *player = s->player();
        QSignalSpy failed(player, &MpvController::loadFailed);
        // Drops the plain http requests made so far, so the final count covers the https attempt
        // alone.
        m_h->server.clearRequests();
        player->setPaused(true);
        player->open(httpsUrl, AppServices::installed()->apiClient()->getAuthHeadersFor(httpsUrl), config);
        if (allow) {
            QTRY_VERIFY_WITH_TIMEOUT(player->isFileLoaded(), scaledMs(20000));
            // A handshake shows that the clip came through the TLS front and not over the plain
            // address.
            QVERIFY(tls.handshakes() > 0);
            QCOMPARE(failed.size(), 0);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(failed.size() > 0, scaledMs(20000));
            const QString why = failed.first().first().toString();
            QVERIFY2(why.contains(QStringLiteral("certificate"), Qt::CaseInsensitive), qPrintable(why));
            // A refused certificate ends the connection during the handshake, before an HTTP
            // request is sent, so the server behind the front sees nothing.
            QCOMPARE(m_h->server.count(clipPath()), 0); // nothing reached the server
            QVERIFY(!player->isFileLoaded());
        }
    }

private:
    // Must use the length given to setRecordingLength(), or the bytes would differ from the clip
    // the server delivers.
    QByteArray m_media() const { return m_h->server.media()->recording(kClipSeconds); }
};

QTEST_MAIN(TestEventClip)
#include "tst_eventclip.moc"
