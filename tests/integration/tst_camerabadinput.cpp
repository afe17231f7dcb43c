/*
 * Drives the whole shell against a fake server and checks what the camera page and the grid show
 * when the network fails, answers are malformed or one camera has no stream. All the tests share
 * one harness, built in initTestCase() and freed in cleanupTestCase(), so server scripts and page
 * state pass from one test to the next. QtTest runs the slots in the order they are declared, and
 * the outage test comes first, while the thumbnails play live. The table-driven test then replaces
 * single answers and compares the page's state, its visible items and each camera's status. The
 * last test follows one failing camera from its thumbnail into the grid and back.
 */
#include "autostreamplayerstate.h"
#include "cameragridpagestate.h"
#include "camerapagestate.h"
#include "camerapalette.h"
#include "camerastate.h"
#include "fakemedia.h"
#include "liveplayerstate.h"
#include "quickwaits.h"
#include "shellharness.h"

#include <QtTest>

using Scripts = QList<QPair<QString, FakeResponse>>;
// The alias is needed as well as short: the comma inside QPair would split the macro's argument in
// two. Declaring the type lets a test column carry it from badAnswers_data() to QFETCH.
Q_DECLARE_METATYPE(Scripts)

/// The Cameras section against a server that answers badly: each answer ends in one of the page's
/// states, with no spinner left running.
class TestCameraBadInput : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;

    // Finds the page by its runtime class name. The QML engine appends a generated suffix to a
    // component's file name, so only the prefix can be compared. Gives null while no such page
    // exists.
    QQuickItem *cameraPage() const
    {
        for (auto *item : m_h->window()->findChildren<QQuickItem *>()) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith("CameraPage_"))
                return item;
        }
        return nullptr;
    }
    // Uses the page without a null check, so call it only once cameraPage() has been seen to
    // return an item, as initTestCase() waits for.
    CameraPageState *pageState() const { return cameraPage()->property("pageState").value<CameraPageState *>(); }
    // Walks the visual tree rather than the QObject tree, because delegates are visual children
    // but need not be QObject descendants of the page. The root itself is not tested, and hidden
    // items are included, so callers check visibility themselves.
    static QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> out;
        for (auto *child : root->childItems()) {
            if (child->objectName() == name)
                out << child;
            out += itemsNamed(child, name);
        }
        return out;
    }
    // Depth first, starting with the root itself. An item whose playerState is of another type
    // yields null in the cast and is passed over, and a player that is not running does not count.
    // The result can therefore turn null from one call to the next, so callers look it up again
    // instead of keeping it.
    static QQuickItem *playerOf(QQuickItem *root, const QString &camera)
    {
        if (auto *s = root->property("playerState").value<AutoStreamPlayerState *>();
            s && s->camera().id == camera && root->property("running").toBool())
            return root;
        for (auto *child : root->childItems()) {
            if (auto *found = playerOf(child, camera))
                return found;
        }
        return nullptr;
    }
    void refresh()
    {
        // Emits the button's signal directly, so the result does not depend on where the button is
        // or on what covers it. A failed QVERIFY marks the test as failed but returns only from
        // this helper.
        auto *button = cameraPage()->findChild<QObject *>("refreshButton");
        QVERIFY(button && QMetaObject::invokeMethod(button, "clicked"));
    }
    void tap(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        // A real click at the item's centre, in window coordinates. Unlike refresh(), this needs
        // the item to be in view and not covered.
        QTest::mouseClick(m_h->window(),
            Qt::LeftButton,
            {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Static, and set before the shell starts, so it is already in force when the first
        // players are made.
        AutoStreamPlayerState::setOpenLimitMs(60000);
        m_h = new ShellHarness;
        // Cameras and faults are set up before start(), because the shell asks for the list as it
        // comes up.
        m_h->server.setCameras({ "front", "garage", "yard" });
        // Every stream of the yard fails from the first: no picture of it is ever cached.
        m_h->server.media()->setMjpegFault("yard", FakeMedia::MjpegFault::NotFoundHtml);
        m_h->server.script("GET", "/api/yard/latest.jpg", FakeResponse::html("<h1>Not Found</h1>", 404));
        m_h->storeServer();
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        // Has to precede the next check, since pageState() reads through the page pointer.
        QTRY_VERIFY(cameraPage());
        QTRY_VERIFY2(pageState()->body() == CameraPageState::Ready, qPrintable(pageState()->errorText()));
        QVERIFY(QTest::qWaitForWindowExposed(m_h->window(), scaledMs(5000)));
        // The section's entrance has ended: a tap lands where the button is shown.
        QTRY_VERIFY(!m_h->window()->findChild<QQuickItem *>("sectionHost")->property("busy").toBool());
        QVERIFY(waitForFrames(m_h->window()));
    }
    void cleanupTestCase() { delete m_h; }

    // The server becomes unreachable: the last pictures stay, and each player says that they are
    // old until pictures come again. (First, while the page's thumbnails play MJPEG live.)
    void framesThatStopAreMarkedStale()
    {
        QQuickItem *page = cameraPage();
        QTRY_COMPARE(pageState()->body(), CameraPageState::Ready);
        // Goes from the outer player to its inner item and that item's own state. Properties are
        // read by name, so the inner state's class does not matter, and every call looks it up
        // anew in case the player was replaced.
        const auto stateOf = [&](const QString &camera) -> QObject * {
            auto *player = playerOf(page, camera);
            auto *inner = player ? player->property("inner").value<QQuickItem *>() : nullptr;
            return inner ? inner->property("playerState").value<QObject *>() : nullptr;
        };
        const auto badgeShown = [&](const QString &camera) {
            auto *player = playerOf(page, camera);
            const auto badges = player ? itemsNamed(player, "staleBadge") : QList<QQuickItem *> {};
            return std::any_of(badges.cbegin(), badges.cend(), [](QQuickItem *badge) {
                return badge->isVisible();
            });
        };
        // A missing player counts as not stale, so a wait for true also proves that the player is
        // there.
        const auto stale = [&](const QString &camera) {
            auto *s = stateOf(camera);
            return s && s->property("stale").toBool();
        };
        // Both have shown a picture: a player that never had one has nothing to call old.
        for (const QString camera : { "front", "garage" })
            QTRY_VERIFY_WITH_TIMEOUT(stateOf(camera) && stateOf(camera)->property("hasFrame").toBool(),
                scaledMs(10000));
        QVERIFY(!stale("front") && !badgeShown("front"));

        // Read while the server still listens: the app has stored this address, so the server must
        // come back on the same one.
        const QHostAddress address = m_h->server.address();
        const quint16 port = m_h->server.port();
        // Both steps are needed: the first ends the running streams, and closing the server keeps
        // a reconnecting player from getting new pictures.
        m_h->server.media()->killMjpegStreams();
        m_h->server.close();
        // The later tests need the server back, whatever happens here.
        auto reopen = qScopeGuard([&] {
            // Runs on every way out, a failed check included. When the listen() at the end has
            // succeeded the ports are equal and nothing is done.
            if (m_h->server.port() != port)
                m_h->server.listen(address, port);
        });
        const auto describe = [&](const QString &camera) {
            auto *s = stateOf(camera);
            if (!s)
                return camera + QStringLiteral(": no player");
            // The state's address is printed in hexadecimal so that a player replaced during the
            // wait can be told from one that stayed.
            return QStringLiteral("%1: %2@%3 stale=%4 active=%5 picture=%6 error='%7' page=%8")
                .arg(camera, QString::fromLatin1(s->metaObject()->className()))
                .arg(quintptr(s), 0, 16)
                .arg(s->property("stale").toBool())
                .arg(s->property("active").toBool())
                .arg(s->property("hasPicture").toBool())
                .arg(s->property("error").toString())
                .arg(int(pageState()->body()));
        };
        // The wait is derived from the player's own limit, so it grows with it; the factor of
        // three leaves room for a slow machine.
        QTRY_VERIFY2_WITH_TIMEOUT(stale("front") && stale("garage"),
            qPrintable(describe("front") + QLatin1String(", ") + describe("garage")),
            scaledMs(LivePlayerState::kStaleMs * 3));
        // Going stale must not drop the last picture.
        QVERIFY(stateOf("front")->property("hasFrame").toBool());
        QTRY_VERIFY(badgeShown("front") && badgeShown("garage"));
        // On its card the badge leaves the camera's name readable, and the dot is no longer green.
        for (const QString camera : { "front", "garage" }) {
            // Climbs from the player to the nearest ancestor that has a cameraName below it, which
            // is taken as the card. Without one the loop ends at null and the check below fails.
            QQuickItem *card = playerOf(page, camera);
            while (card && !card->findChild<QQuickItem *>("cameraName"))
                card = card->parentItem();
            QVERIFY(card);
            auto *name = card->findChild<QQuickItem *>("cameraName");
            auto *dot = card->findChild<QQuickItem *>("statusDot");
            QVERIFY(name && name->isVisible() && dot && dot->isVisible());
            // Badge and name have different parents, so their rectangles can be compared only in
            // scene coordinates.
            const auto sceneRect = [](QQuickItem *item) {
                return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            };
            for (QQuickItem *badge : itemsNamed(playerOf(page, camera), "staleBadge")) {
                if (badge->isVisible())
                    QVERIFY2(!sceneRect(badge).intersects(sceneRect(name)), qPrintable(camera));
            }
            QTRY_VERIFY2(dot->property("color").value<QColor>() != CameraPalette().online, qPrintable(camera));
        }

        // Nothing asks for a refresh after this: the players have to reconnect by themselves,
        // hence the long wait below.
        QVERIFY(m_h->server.listen(address, port));
        QTRY_VERIFY_WITH_TIMEOUT(!stale("front") && !badgeShown("front"), scaledMs(30000));
    }

    // The row names are part of the test: badAnswers() reads the prefix "list:" and the ending
    // "over nothing" from them to choose its starting state and its checks. Keep both when
    // renaming or adding rows.
    void badAnswers_data()
    {
        QTest::addColumn<Scripts>("scripts");
        QTest::addColumn<int>("body");
        // Per camera (front, garage, yard), when the list shows.
        QTest::addColumn<QList<int>>("statuses");
        const auto stats = [](const QJsonObject &cameras) {
            return FakeResponse::json(QJsonObject { { "cameras", cameras } });
        };
        const int on = CameraStatus::Online, off = CameraStatus::Offline, other = CameraStatus::Other;
        // Takes the server's full configuration and replaces only its cameras, so the answer stays
        // valid in every other respect.
        QJsonObject noCameras = m_h->server.config();
        noCameras.insert("cameras", QJsonObject {});

        // Over cameras on screen a failed list keeps them, the error beside them.
        QTest::newRow("list: 500") << Scripts { { "/api/config", FakeResponse::text("Internal Server Error", 500) } }
                                   << int(CameraPageState::Ready) << QList<int> { on, on, on };
        QTest::newRow("list: HTML") << Scripts { { "/api/config",
            FakeResponse::html("<html><body>Login</body></html>") } }
                                    << int(CameraPageState::Ready) << QList<int> { on, on, on };
        // Sent with status 200 and a JSON content type, so that only parsing the cut-off body can
        // reveal the failure.
        QTest::newRow("list: garbage") << Scripts { { "/api/config",
            FakeResponse::text("{\"cameras\": [", 200, "application/json") } }
                                       << int(CameraPageState::Ready) << QList<int> { on, on, on };
        // A valid list without cameras is an answer and not a failure, so it clears the cameras
        // that a failed list would have kept.
        QTest::newRow("list: empty") << Scripts { { "/api/config", FakeResponse::json(noCameras) } }
                                     << int(CameraPageState::Empty) << QList<int> {};
        // With nothing on screen the error card takes the page.
        QTest::newRow("list: HTML over nothing")
            << Scripts { { "/api/config", FakeResponse::html("<html><body>Login</body></html>") } }
            << int(CameraPageState::Failed) << QList<int> {};
        // Failed statistics leave the status undecided (Other), while statistics that arrive
        // without a camera make it Offline, as the next rows show.
        QTest::newRow("statistics: 500") << Scripts { { "/api/stats", FakeResponse::text("oops", 500) } }
                                         << int(CameraPageState::Ready) << QList<int> { other, other, other };
        // A body that is not JSON reads as statistics without cameras.
        QTest::newRow("statistics: HTML") << Scripts { { "/api/stats", FakeResponse::html("<p>proxy</p>") } }
                                          << int(CameraPageState::Ready) << QList<int> { off, off, off };
        QTest::newRow("statistics: one camera missing") << Scripts { { "/api/stats",
            stats({ { "front", QJsonObject { { "camera_fps", 5 } } },
                { "yard", QJsonObject { { "camera_fps", 5 } } } }) } }
                                                        << int(CameraPageState::Ready) << QList<int> { on, off, on };
        // The limit is anything above zero: 0 is offline, yet 0.5 is online, so the rate must not
        // be cut to a whole number first.
        QTest::newRow("fps: numbers") << Scripts { { "/api/stats",
            stats({ { "front", QJsonObject { { "camera_fps", 0 } } },
                { "garage", QJsonObject { { "camera_fps", 0.5 } } },
                { "yard", QJsonObject { { "camera_fps", 25 } } } }) } }
                                      << int(CameraPageState::Ready) << QList<int> { off, on, on };
        // A string never counts as a rate: "1" is offline where the number 1 is online.
        QTest::newRow("fps: strings") << Scripts { { "/api/stats",
            stats({ { "front", QJsonObject { { "camera_fps", "1" } } },
                { "garage", QJsonObject { { "camera_fps", "" } } },
                { "yard", QJsonObject { { "camera_fps", 1 } } } }) } }
                                      << int(CameraPageState::Ready) << QList<int> { off, off, on };
        QTest::newRow("fps: missing or null") << Scripts { { "/api/stats",
            stats({ { "front", QJsonObject {} },
                { "garage", QJsonObject { { "camera_fps", QJsonValue::Null } } },
                { "yard", QJsonObject { { "camera_fps", 3 } } } }) } }
                                              << int(CameraPageState::Ready) << QList<int> { off, off, on };
        QTest::newRow("statistics: cameras not an object")
            << Scripts { { "/api/stats", FakeResponse::json(QJsonObject { { "cameras", QJsonArray { 1, 2 } } }) } }
            << int(CameraPageState::Ready) << QList<int> { off, off, off };
    }
    // Each answer comes through the page's Refresh button, as a user would ask again.
    void badAnswers()
    {
        QFETCH(Scripts, scripts);
        QFETCH(int, body);
        QFETCH(QList<int>, statuses);
        m_h->server.clearScripts();
        // clearScripts() has removed this answer too, so it is set again to keep the yard without
        // a picture.
        m_h->server.script("GET", "/api/yard/latest.jpg", FakeResponse::html("<h1>Not Found</h1>", 404));
        // Each row starts from a list the server just gave: what a failed refresh keeps is what the
        // server said last time, not what an earlier row or the outage before it left there.
        const bool overNothing = QByteArray(QTest::currentDataTag()).endsWith("over nothing");
        if (overNothing) {
            QJsonObject noCameras = m_h->server.config();
            noCameras.insert("cameras", QJsonObject {});
            m_h->server.script("GET", "/api/config", FakeResponse::json(noCameras), 1);
        }
        auto *state = CameraState::of(AppServices::installed());
        refresh();
        // Waits for the list and the statistics as well as the page, so that no request of this
        // first refresh is still open when the bad answers are installed and takes one of them.
        QTRY_VERIFY(!pageState()->refreshing() && !state->camerasProvider()->loading()
            && !state->cameraStatsProvider()->loading());
        QTRY_VERIFY2(pageState()->body() == (overNothing ? CameraPageState::Empty : CameraPageState::Ready),
            qPrintable(pageState()->errorText()));
        for (const auto &[path, response] : scripts)
            m_h->server.script("GET", path, response);
        // Empties the log so that the count below can come only from the second refresh. Otherwise
        // the first one's request would satisfy it at once, and the checks could run on the old
        // state.
        m_h->server.clearRequests();
        QQuickItem *page = cameraPage();
        refresh();
        QTRY_VERIFY(m_h->server.count("/api/config") > 0);
        QTRY_VERIFY(!state->camerasProvider()->loading() && !state->cameraStatsProvider()->loading());
        QTRY_COMPARE(int(pageState()->body()), body);
        QTRY_VERIFY(!pageState()->refreshing());

        // No spinner stays, and the state says what happened.
        QVERIFY(waitForFrames(m_h->window()));
        QVERIFY(!page->findChild<QQuickItem *>("loadingSpinner")->isVisible());
        QVERIFY(!page->findChild<QQuickItem *>("pullIndicator")->isVisible());
        auto *failedText = page->findChild<QQuickItem *>("loadFailedText");
        QCOMPARE(failedText->isVisible(), body == CameraPageState::Failed);
        QCOMPARE(page->findChild<QQuickItem *>("retryButton")->isVisible(), body == CameraPageState::Failed);
        if (body == CameraPageState::Failed)
            QVERIFY(!failedText->property("text").toString().isEmpty());
        QCOMPARE(page->findChild<QQuickItem *>("emptyText")->isVisible(), body == CameraPageState::Empty);
        // A failed list says so in a short text, beside what stays on screen; never the answer's bytes.
        const bool listFailed = QString(QTest::currentDataTag()).startsWith("list:") && body != CameraPageState::Empty;
        // The line belongs to a failed list with cameras still on screen. In the "over nothing"
        // row the error card stands in for it, though the error text is still checked below.
        QCOMPARE(page->findChild<QQuickItem *>("refreshErrorLine")->isVisible(),
            listFailed && body == CameraPageState::Ready);
        if (listFailed) {
            const QString error = pageState()->errorText();
            // Each piece comes from one of the bad bodies above: the login page, the 500 text and
            // the cut-off JSON.
            QVERIFY2(!error.isEmpty() && !error.contains("Login") && !error.contains("Internal Server")
                    && !error.contains("{\"cameras"),
                qPrintable(error));
        }

        // Stays empty unless the page is Ready, which matches the empty lists of the Empty and
        // Failed rows.
        QList<int> shown;
        if (body == CameraPageState::Ready) {
            for (const CameraItem &item : pageState()->allCameras()->items())
                shown << int(item.status);
        }
        QCOMPARE(shown, statuses);
    }

    // The yard's MJPEG stream and its latest frame both fail: its thumbnail keeps the quiet
    // connecting look while the others play, and the grid's tile says that loading failed.
    void cameraWhoseStreamsAllFail()
    {
        // Drops what the last table row left behind, such as its statistics with an array in place
        // of the cameras.
        m_h->server.clearScripts();
        m_h->server.script("GET", "/api/yard/latest.jpg", FakeResponse::html("<h1>Not Found</h1>", 404));
        QQuickItem *page = cameraPage();
        refresh();
        QTRY_COMPARE(pageState()->body(), CameraPageState::Ready);
        QTRY_VERIFY(playerOf(page, "front") && playerOf(page, "yard"));
        const auto innerOf = [](QQuickItem *player) {
            return player ? player->property("inner").value<QQuickItem *>() : nullptr;
        };
        const auto hasPicture = [&](QQuickItem *root, const QString &camera) {
            auto *inner = innerOf(playerOf(root, camera));
            auto *s = inner ? inner->property("playerState").value<QObject *>() : nullptr;
            return s && s->property("hasFrame").toBool();
        };
        QTRY_VERIFY_WITH_TIMEOUT(hasPicture(page, "front") && hasPicture(page, "garage"), scaledMs(10000));
        // Proves that the yard was really asked for; without a request, the missing picture below
        // would show nothing.
        QTRY_VERIFY_WITH_TIMEOUT(m_h->server.count("/api/yard") > 0, scaledMs(10000));
        QVERIFY(!hasPicture(page, "yard"));
        QVERIFY(!innerOf(playerOf(page, "yard"))->property("showsError").toBool());
        QCOMPARE(pageState()->body(), CameraPageState::Ready);

        // Set before the grid opens: with four cells, all three cameras fit on its first page and
        // their tiles load together.
        CameraState::of(AppServices::installed())->cameraLayoutCountProvider()->value().value()->setCount(4);
        const auto yardCards = itemsNamed(page, "cameraCard");
        QQuickItem *yardCard = nullptr;
        for (auto *card : yardCards) {
            // Hidden cards are skipped because tap() needs a visible one. If none matches, the
            // pointer stays null and tap() reports it.
            if (card->property("camera").value<CameraDeviceEntity>().id == QLatin1String("yard") && card->isVisible())
                yardCard = card;
        }
        tap(yardCard);
        QTRY_COMPARE(m_h->screen(), QStringLiteral("CameraGridPage"));
        auto *grid = m_h->currentScreen();
        QTRY_VERIFY_WITH_TIMEOUT(hasPicture(grid, "front") && hasPicture(grid, "garage"), scaledMs(10000));
        // The player is looked up on each poll and tested for null first, since the tile may not
        // have its inner player yet.
        QTRY_VERIFY_WITH_TIMEOUT(innerOf(playerOf(grid, "yard"))
                && innerOf(playerOf(grid, "yard"))->property("showsError").toBool(),
            scaledMs(15000));
        QVERIFY(!hasPicture(grid, "yard"));

        auto *back = grid->findChild<QObject *>("gridBackButton");
        QVERIFY(back && QMetaObject::invokeMethod(back, "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
    }
};

// The generated .moc is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestCameraBadInput)
#include "tst_camerabadinput.moc"
