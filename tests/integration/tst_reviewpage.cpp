#include "camerastate.h"
#include "homeshellstate.h"
#include "localecontroller.h"
#include "quickwaits.h"
#include "revieweventspagestate.h"
#include "shellharness.h"

#include <QJsonArray>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSettings>
#include <QtTest>

namespace
{
double todayAt(int hour, int minute = 0)
{
    return static_cast<double>(QDateTime(QDate::currentDate(), QTime(hour, minute)).toSecsSinceEpoch());
}
QJsonObject eventItem(const QString &id, const QString &camera, double start, const QString &label = "person")
{
    return { { "id", id },
        { "camera", camera },
        { "label", label },
        { "start_time", start },
        { "end_time", start + 20 } };
}
QJsonObject review(const QString &id, const QString &camera, double start, const QString &severity)
{
    return { { "id", id },
        { "camera", camera },
        { "start_time", start },
        { "severity", severity },
        { "has_been_reviewed", false },
        { "data", QJsonObject { { "objects", QJsonArray { "person" } } } } };
}
} // namespace

/// The Review section as a user reaches it: the list page opened from the shell or by name, against
/// the fake server (events and review items scripted for today, motion from its history route).
class TestReviewPage : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;

    void startWorld(const QStringList &cameras = { "front", "garage", "yard" })
    {
        m_h = new ShellHarness;
        m_h->server.setCameras(cameras);
        m_h->server.script("GET",
            "/api/events",
            FakeResponse::json(QJsonArray { eventItem("ev1", "front", todayAt(10, 5)),
                eventItem("ev2", "yard", todayAt(11, 40), "car") }));
        // Review items as the server keeps them: marked ones leave the unreviewed answer.
        const QJsonArray reviews { review("rd1", "front", todayAt(9, 1), "detection"),
            review("rd2", "garage", todayAt(9, 30), "detection"),
            review("rd3", "yard", todayAt(14, 2), "detection"),
            review("ra1", "front", todayAt(15, 0), "alert") };
        FakeFrigateServer *server = &m_h->server;
        m_h->server.route("GET", "/api/review", [server, reviews](const FakeRequest &r) {
            QSet<QString> viewed;
            for (const auto &post : server->requestsTo("/api/reviews/viewed", "POST")) {
                for (const auto &id : post.json().toObject().value("ids").toArray())
                    viewed.insert(id.toString());
            }
            QJsonArray out;
            for (const auto &value : reviews) {
                QJsonObject item = value.toObject();
                const bool seen = viewed.contains(item.value("id").toString());
                if (r.queryValue("reviewed") == "0" && seen)
                    continue;
                item.insert("has_been_reviewed", seen);
                out << item;
            }
            return FakeResponse::json(out);
        });
        m_h->storeServer();
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), 5000);
        // The camera list is there before the page asks for motion.
        // English, whatever the last suite run left chosen.
        QVERIFY(m_h->window()->property("localeController").value<LocaleController *>()->setLocale("en"));
        auto *cameraList = CameraState::of(AppServices::installed())->camerasProvider();
        QTRY_VERIFY(cameraList->value().has_value() && cameraList->value()->size() == cameras.size());
    }
    QVariant evaluate(const QString &js)
    {
        QQmlExpression expression(qmlContext(m_h->window()), m_h->window(), js);
        const QVariant value = expression.evaluate();
        if (expression.hasError())
            qWarning() << expression.error();
        return value;
    }
    /// No page transition runs: taps land where the items are drawn.
    bool stackSettled() const
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        return stack && !stack->property("busy").toBool() && popupsSettled(m_h->window());
    }
    QQuickItem *openPage(int type)
    {
        auto *page = qobject_cast<QQuickItem *>(
            evaluate(QStringLiteral("AppNavigator.open('ReviewEventsPage', {initialType: %1})").arg(type))
                .value<QObject *>());
        if (!QTest::qWaitFor(
                [this] {
                    return stackSettled();
                },
                5000))
            return nullptr;
        return page;
    }
    void back()
    {
        evaluate("AppNavigator.back()");
        QTRY_VERIFY(stackSettled());
    }
    static ReviewEventsPageState *stateOf(QQuickItem *page)
    {
        return page ? page->property("pageState").value<ReviewEventsPageState *>() : nullptr;
    }
    /// Opens the list and waits until its full load has landed.
    ReviewEventsPageState *openLoaded(int type)
    {
        auto *state = stateOf(openPage(type));
        if (!state)
            return nullptr;
        if (!QTest::qWaitFor(
                [state] {
                    return state->loadedOnce() && !state->syncing() && !state->loading();
                },
                10000))
            return nullptr;
        return state;
    }
    /// Walks the visual tree (delegates and popups are not QObject children of the window).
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
    QQuickItem *onScreen(const QString &name) const { return visibleNamed(m_h->window()->contentItem(), name); }
    void tap(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    void longPress(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(onScreen("actionSheet") || onScreen("actionOpen"));
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(popupsSettled(m_h->window()));
    }
    QString snackText() const
    {
        auto *label = m_h->window()->findChild<QQuickItem *>("snackText");
        return label ? label->property("text").toString() : QString();
    }
    QStringList tileIds(ReviewEventsPageState *state) const
    {
        QStringList out;
        for (int i = 0;; ++i) {
            const ReviewTile tile = state->tileAt(i);
            if (tile.index < 0)
                break;
            out << tile.id;
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        // The preference lives in the suite's own settings, from test to test.
        QSettings().remove(ReviewEventsPageState::kShowReviewedKey);
    }
    void cleanup()
    {
        delete m_h;
        m_h = nullptr;
        ReviewEventsPageState::setClock({});
    }

    void startsOnTheTabItIsOpenedWith()
    {
        startWorld();
        // The home shell's Review section starts on Events.
        auto *shell = m_h->currentScreen()->property("pageState").value<HomeShellState *>();
        shell->select(1);
        QQuickItem *sectionPage = nullptr;
        QTRY_VERIFY((sectionPage = onScreen("reviewTitle")));
        ReviewEventsPageState *inShell = nullptr;
        for (auto *p = sectionPage; p && !inShell; p = p->parentItem())
            inShell = stateOf(p);
        QVERIFY(inShell);
        QCOMPARE(inShell->type(), int(ReviewType::Events));
        QTRY_COMPARE(inShell->counts(), (QList<int> { 2, 1, 3, inShell->counts()[3] }));

        // Opened from the inbox on Detections.
        auto *state = openLoaded(ReviewType::Detections);
        QVERIFY(state);
        QCOMPARE(state->type(), int(ReviewType::Detections));
        QCOMPARE(tileIds(state), (QStringList { "rd3", "rd2", "rd1" }));
        QCOMPARE(state->rows()->rows().first().title, QStringLiteral("2:00 PM"));
        QTRY_VERIFY(onScreen("chip_2") && onScreen("chip_2")->property("highlighted").toBool());
        QVERIFY(onScreen("markButton"));
    }

    void markingRespectsTheReviewedSwitch()
    {
        startWorld();
        auto *state = openLoaded(ReviewType::Detections);
        QVERIFY(state);
        QCOMPARE(state->markCount(), 3);

        // Reviewed items hidden: the three leave the tab.
        tap(onScreen("markButton"));
        QTRY_COMPARE(m_h->server.count("/api/reviews/viewed", "POST"), 1);
        QTRY_COMPARE(state->counts()[ReviewType::Detections], 0);
        QCOMPARE(m_h->server.count("/api/reviews/viewed", "POST"), 1);
        const QJsonArray sent =
            m_h->server.requestsTo("/api/reviews/viewed").first().json().toObject().value("ids").toArray();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(snackText(), QStringLiteral("Marked 3 items as reviewed"));
        QCOMPARE(state->body(), ReviewEventsPageState::Empty);

        // Shown: both review answers are asked for, and marked items stay with their keys set.
        tap(onScreen("showReviewedButton"));
        QTRY_VERIFY(state->showReviewed() && state->markCount() == 3 && !state->refreshing());
        const auto asked = m_h->server.requestsTo("/api/review");
        QVERIFY(std::any_of(asked.begin(), asked.end(), [](const FakeRequest &r) {
            return r.queryValue("reviewed") == "1";
        }));
        tap(onScreen("markButton"));
        QTRY_COMPARE(m_h->server.count("/api/reviews/viewed", "POST"), 2);
        QTRY_VERIFY(!state->marking());
        QCOMPARE(state->counts()[ReviewType::Detections], 3);
        QCOMPARE(state->markCount(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(state->tileAt(i).item.value("has_been_reviewed").toBool(), true);
    }

    void aReviewedDetailRemovesItsItem()
    {
        startWorld();
        auto *state = openLoaded(ReviewType::Alerts);
        QVERIFY(state);
        QCOMPARE(tileIds(state), QStringList { "ra1" });
        tap(onScreen("thumb_ra1"));
        QTRY_VERIFY(m_h->screen() == QStringLiteral("ReviewDetailPage") && stackSettled());
        QCOMPARE(m_h->currentScreen()->property("reviewId").toString(), QStringLiteral("ra1"));
        QVERIFY(QMetaObject::invokeMethod(m_h->currentScreen(), "finished", Q_ARG(bool, true)));
        back();
        QTRY_COMPARE(m_h->screen(), QStringLiteral("ReviewEventsPage"));
        QCOMPARE(state->counts()[ReviewType::Alerts], 0);

        // An event opens the event detail.
        state->selectType(ReviewType::Events);
        QTRY_VERIFY(onScreen("thumb_ev2"));
        tap(onScreen("thumb_ev2"));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("EventDetailPage"));
        QCOMPARE(m_h->currentScreen()->property("eventId").toString(), QStringLiteral("ev2"));
    }

    void motionHourOfSevenCameras()
    {
        startWorld({ "a1", "b2", "c3", "d4", "e5", "f6", "g7" });
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        tap(onScreen("chip_3"));
        QTRY_VERIFY(state->body() == ReviewEventsPageState::MotionOverview && !state->refreshing());
        const auto rows = state->rows()->rows();
        QCOMPARE(rows.first().kind, ReviewRowsModel::Header);
        QCOMPARE(rows.first().count, 6);
        QCOMPARE(rows.first().subtitle, QStringLiteral("7 cameras · 21 motion"));
        int shownInHour = 0;
        for (qsizetype i = 1; i < rows.size() && rows[i].kind == ReviewRowsModel::Tiles; ++i)
            shownInHour += rows[i].tileCount;
        QCOMPARE(shownInHour, 6);
        int headers = 0;
        for (const auto &row : rows)
            headers += row.kind == ReviewRowsModel::Header;
        QCOMPARE(state->counts()[ReviewType::Motion], 6 * headers);
        QCOMPARE(state->tileAt(0).caption, QStringLiteral("motion · 3"));

        // A motion tile opens the playback page of its camera.
        QQuickItem *tile = nullptr;
        QTRY_VERIFY((tile = onScreen(state->tileAt(0).key)));
        // Open and Cancel only.
        longPress(tile);
        QVERIFY(onScreen("actionOpen"));
        QVERIFY(!onScreen("actionDelete"));
        tap(onScreen("actionOpen"));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("CameraPlaybackPage"));
        back();
        QTRY_COMPARE(m_h->screen(), QStringLiteral("ReviewEventsPage"));

        // A camera that is not in the list.
        state->applyFilters({ "ghost" }, {}, ReviewType::Motion);
        QTRY_VERIFY(state->body() == ReviewEventsPageState::MotionOverview && state->tileAt(0).title == "ghost");
        state->openTile(0);
        QCOMPARE(snackText(), QStringLiteral("Camera not found"));
        QCOMPARE(m_h->screen(), QStringLiteral("ReviewEventsPage"));
    }

    void choosingTheSelectedChipReloads()
    {
        startWorld();
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        const int before = m_h->server.count("/api/events");
        tap(onScreen("chip_0"));
        QTRY_VERIFY(m_h->server.count("/api/events") > before);
        QCOMPARE(m_h->server.requestsTo("/api/events").last().queryValue("limit"), QStringLiteral("800"));
        QCOMPARE(state->type(), int(ReviewType::Events));
    }

    void deleteAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("message");
        QTest::newRow("done") << 200 << true << "";
        QTest::newRow("already gone") << 404 << true << "";
        QTest::newRow("forbidden") << 403 << false << "Delete: HTTP 403";
        QTest::newRow("refused") << 401 << false << "Delete: HTTP 401";
        QTest::newRow("server error") << 500 << false << "Delete: ";
    }
    void deleteAnswers()
    {
        QFETCH(int, status);
        QFETCH(bool, removed);
        QFETCH(QString, message);
        startWorld();
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        if (status != 200)
            m_h->server.script("DELETE",
                "/api/events/ev1",
                FakeResponse::json(QJsonObject { { "success", false } }, status));
        QTRY_VERIFY(onScreen("thumb_ev1"));
        longPress(onScreen("thumb_ev1"));
        tap(onScreen("actionDelete"));
        QTRY_VERIFY(onScreen("confirmAccept") && popupsSettled(m_h->window()));
        tap(onScreen("confirmAccept"));
        QTRY_COMPARE(m_h->server.count("/api/events/ev1", "DELETE"), 1);
        QTRY_COMPARE(state->counts()[ReviewType::Events], removed ? 1 : 2);
        if (removed) {
            QVERIFY(!tileIds(state).contains("ev1"));
            QVERIFY(staysFalse(
                [&] {
                    return !snackText().isEmpty();
                },
                300));
        } else {
            QTRY_VERIFY(snackText().startsWith(message));
            QVERIFY(tileIds(state).contains("ev1"));
        }
    }

    void silentRequestEvery12Seconds()
    {
        startWorld();
        QElapsedTimer waited;
        waited.start();
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        m_h->server.clearRequests();
        // The page's requests (other parts of the application ask for events too).
        const auto pageRequests = [this](const QString &path) {
            int n = 0;
            for (const auto &r : m_h->server.requestsTo(path))
                n += r.queryValue("limit") == "800";
            return n;
        };
        bool sawRefreshing = false;
        QTRY_VERIFY_WITH_TIMEOUT((sawRefreshing |= state->refreshing(), pageRequests("/api/events") >= 1), 20000);
        // The timer's tick, not an earlier reload, and no visible progress.
        // (A coarse timer may fire up to 5 % early.)
        QVERIFY2(waited.elapsed() >= ReviewEventsPageState::kRefreshMs * 95 / 100,
            qPrintable(QString::number(waited.elapsed())));
        QTRY_COMPARE(pageRequests("/api/review"), 1);
        QTRY_VERIFY(!state->loading());
        QVERIFY(!sawRefreshing);
    }

    void showReviewedPreferencePersists()
    {
        startWorld();
        auto *state = openLoaded(ReviewType::Alerts);
        QVERIFY(state);
        QVERIFY(!state->showReviewed());
        tap(onScreen("showReviewedButton"));
        QTRY_VERIFY(state->showReviewed());
        QCOMPARE(QSettings().value(ReviewEventsPageState::kShowReviewedKey).toBool(), true);
        back();
        auto *again = openLoaded(ReviewType::Alerts);
        QVERIFY(again && again != state);
        QVERIFY(again->showReviewed());
        // Both review answers are asked for from the start.
        QVERIFY(m_h->server.requestsTo("/api/review").last().hasQuery("reviewed"));
        tap(onScreen("showReviewedButton"));
        QTRY_VERIFY(!again->showReviewed());
        QCOMPARE(QSettings().value(ReviewEventsPageState::kShowReviewedKey).toBool(), false);
    }

    void refusedLoadsShowTheErrorCard_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("failed");
        QTest::newRow("401") << 401 << true;
        QTest::newRow("403") << 403 << true;
        QTest::newRow("500") << 500 << true;
        QTest::newRow("404") << 404 << false;
    }
    void refusedLoadsShowTheErrorCard()
    {
        QFETCH(int, status);
        QFETCH(bool, failed);
        startWorld();
        m_h->server.clearScripts();
        m_h->server.script("GET", "/api/review", FakeResponse::html("<html>no</html>", status));
        auto *state = stateOf(openPage(ReviewType::Alerts));
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading() && !state->syncing(), 10000);
        if (failed) {
            QCOMPARE(state->body(), ReviewEventsPageState::Failed);
            QVERIFY2(state->errorText().contains(QString::number(status)), qPrintable(state->errorText()));
            QTRY_VERIFY(onScreen("errorCard") && onScreen("retryButton"));
            // Retry asks again; a good answer then fills the tab.
            m_h->server.clearScripts();
            m_h->server.script("GET",
                "/api/review",
                FakeResponse::json(QJsonArray { review("ra9", "front", todayAt(8), "alert") }));
            tap(onScreen("retryButton"));
            QTRY_COMPARE(state->body(), ReviewEventsPageState::HourList);
            QVERIFY(state->errorText().isEmpty());
        } else {
            QCOMPARE(state->body(), ReviewEventsPageState::Empty);
            QVERIFY(state->errorText().isEmpty());
        }
    }

    void aNewerLoadWins()
    {
        startWorld();
        m_h->server.clearScripts();
        // The page's first events answer is slow and old; every later one is quick. (Other parts of
        // the application ask for events too: the page's requests are told apart by their limit.)
        auto quickOnes = std::make_shared<int>(0);
        m_h->server.route("GET", "/api/events", [quickOnes](const FakeRequest &r) {
            if (r.queryValue("limit") == "160" && ++*quickOnes == 1)
                return FakeResponse::json(QJsonArray { eventItem("old", "front", todayAt(7)) }).withDelay(3000);
            return FakeResponse::json(QJsonArray { eventItem("new", "front", todayAt(8)) });
        });
        auto *state = stateOf(
            qobject_cast<QQuickItem *>(evaluate("AppNavigator.open('ReviewEventsPage', {})").value<QObject *>()));
        QVERIFY(state);
        QTRY_COMPARE(*quickOnes, 1);
        state->refreshButton();
        QTRY_COMPARE_WITH_TIMEOUT(tileIds(state), QStringList { "new" }, 5000);
        QVERIFY(staysFalse(
            [&] {
                return tileIds(state) != QStringList { "new" };
            },
            3500));
    }

    void aStalledServerEndsSyncing()
    {
        startWorld();
        AppServices::installed()->apiClient()->setTimeouts(std::chrono::milliseconds(1000),
            std::chrono::milliseconds(1000),
            std::chrono::milliseconds(1500));
        m_h->server.clearScripts();
        // The first pass is answered, the second (the page's limit of 800) never.
        m_h->server.route("GET", "/api/events", [](const FakeRequest &r) {
            FakeResponse stall;
            stall.neverAnswer = true;
            if (r.queryValue("limit") == "800")
                return stall;
            return FakeResponse::json(QJsonArray { eventItem("ev1", "front", todayAt(10)) });
        });
        auto *state = stateOf(openPage(ReviewType::Events));
        QVERIFY(state);
        QTRY_VERIFY2(state->loadedOnce(), qPrintable(state->errorText()));
        QVERIFY(state->syncing());
        QTRY_VERIFY_WITH_TIMEOUT(!state->syncing(), 8000);
        QVERIFY(!state->errorText().isEmpty());
        // The first pass's items stay on screen.
        QCOMPARE(state->body(), ReviewEventsPageState::HourList);
        QCOMPARE(tileIds(state), QStringList { "ev1" });
    }

    void timeWindowAndDays()
    {
        startWorld();
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        QCOMPARE(onScreen("timeChip")->property("text").toString(), QStringLiteral("🕒 Time: 00:00-23:59"));
        tap(onScreen("timeChip"));
        QTRY_VERIFY(onScreen("fromField") && popupsSettled(m_h->window()));
        onScreen("fromField")->setProperty("text", "11:00");
        onScreen("toField")->setProperty("text", "10:00");
        tap(onScreen("timeApply"));
        QTRY_VERIFY(!onScreen("timeError")->property("text").toString().isEmpty());
        QVERIFY(!state->hasTimeWindow());
        onScreen("toField")->setProperty("text", "23:59");
        onScreen("fromField")->setProperty("text", "11:00");
        tap(onScreen("timeApply"));
        QTRY_VERIFY(popupsSettled(m_h->window()) && !onScreen("timeSheet"));
        QTRY_COMPARE(onScreen("timeChip")->property("text").toString(), QStringLiteral("🕒 Time: 11:00-23:59"));
        QTRY_COMPARE(tileIds(state), QStringList { "ev2" });
        const auto last = m_h->server.requestsTo("/api/events").last();
        QCOMPARE(last.queryValue("after").toLongLong(), qint64(todayAt(11)));

        // The previous day asks for its own calendar day.
        tap(onScreen("prevDayButton"));
        QTRY_VERIFY(!state->refreshing() && state->day() == QDate::currentDate().addDays(-1));
        QCOMPARE(m_h->server.requestsTo("/api/events").last().queryValue("after").toLongLong(),
            QDateTime(QDate::currentDate().addDays(-1), QTime(11, 0)).toSecsSinceEpoch());
    }

    void screenshots()
    {
        startWorld();
        auto *state = openLoaded(ReviewType::Detections);
        QVERIFY(state);
        auto *controller = m_h->window()->property("localeController").value<LocaleController *>();
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/review-shots");
        QDir().mkpath(dir);
        for (const QString &language : { QStringLiteral("en"), QStringLiteral("zh-Hans") }) {
            QVERIFY(controller->setLocale(language));
            for (const int width : { 1450, 1500 }) {
                m_h->window()->resize(width, 900);
                QTRY_COMPARE(state->columns(), width >= 1500 ? 5 : 4);
                QTRY_VERIFY(onScreen("thumb_rd3"));
                const qreal expected = (onScreen("hourList")->width() - (state->columns() - 1) * 8) / state->columns();
                QVERIFY(qAbs(onScreen("thumb_rd3")->width() - expected) < expected * 0.2);
                QTRY_VERIFY(waitForFrames(m_h->window()));
                QVERIFY(m_h->window()->grabWindow().save(
                    dir + QStringLiteral("/review-%1-%2.png").arg(language).arg(width)));
            }
        }
        QTRY_COMPARE(onScreen("markButton")->property("text").toString(),
            QStringLiteral("将这些项目标记为已核查（3）"));
    }
};

QTEST_MAIN(TestReviewPage)
#include "tst_reviewpage.moc"
