/*
 * Drives the review list and its detail pages through a real window and checks them against a fake
 * server that records each request. Every test builds its own world with startWorld(), opens the
 * list with openPage() or openLoaded(), then acts by mouse input or by direct calls on the page
 * state. Results are read in three places: the state object, the drawn items found by object name,
 * and the requests the server received. Answers a first load depends on must be set before the
 * page is opened. The harness in m_h is shared by all helpers and is deleted by cleanup() after
 * each test.
 */
#include "camerastate.h"
#include "homeshellstate.h"
#include "localecontroller.h"
#include "mpvcontroller.h"
#include "quickwaits.h"
#include "reviewdetailpagestate.h"
#include "revieweventspagestate.h"
#include "shellharness.h"

#include <QBuffer>
#include <QJsonArray>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlProperty>
#include <QSettings>
#include <QTcpSocket>
#include <QtTest>

namespace
{
// Seconds since the epoch for a wall-clock time of today in the local time zone, so that
// todayAt(14, 2) falls in the section headed 2:00 PM wherever the test runs. The date is read at
// each call, so values made on both sides of midnight belong to different days.
double todayAt(int hour, int minute = 0)
{
    return static_cast<double>(QDateTime(QDate::currentDate(), QTime(hour, minute)).toSecsSinceEpoch());
}
// An event that has ended: its end lies 20 seconds after its start. The label matters to the
// filter tests, which expect the labels of the day to be gathered from these items.
QJsonObject eventItem(const QString &id, const QString &camera, double start, const QString &label = "person")
{
    return { { "id", id },
        { "camera", camera },
        { "label", label },
        { "start_time", start },
        { "end_time", start + 20 } };
}
// A review item without an end time. The severity, "alert" or "detection", decides the tab it is
// listed in. Its detection id is built from its own id, for example "1718712345.123456-rd1", which
// lets the filter test prove that such ids do not turn up as labels.
QJsonObject review(const QString &id, const QString &camera, double start, const QString &severity)
{
    return { { "id", id },
        { "camera", camera },
        { "start_time", start },
        { "severity", severity },
        { "has_been_reviewed", false },
        // As the server sends them: "detections" lists the ids of the item's events.
        { "data",
            QJsonObject { { "objects", QJsonArray { "person" } },
                { "detections", QJsonArray { "1718712345.123456-" + id } } } } };
}
} // namespace

/// The Review section as a user reaches it: the list page opened from the shell or by name, against
/// the fake server (events and review items scripted for today, motion from its history route).
class TestReviewPage : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;

    /// `serversOwnLists`: the fake server's own events and review items, filtered and changed as the
    /// server does, instead of the scripted day.
    void startWorld(const QStringList &cameras = { "front", "garage", "yard" },
        QJsonArray events = {},
        bool login = false,
        bool serversOwnLists = false)
    {
        // Cameras, login and the scripted day are in place before start(), because the shell makes
        // requests as soon as it runs. The checks in here, as in the other void helpers, by
        // default return from the helper alone: the calling test goes on after a failure, which is
        // why the callers check their state pointer again.
        m_h = new ShellHarness;
        if (login)
            m_h->world.withLogin();
        m_h->server.setCameras(cameras);
        // With the server's own lists nothing is scripted, so deletes and added items change what
        // later loads return. The `events` argument has no effect then.
        if (!serversOwnLists)
            scriptDay(events);
        if (login)
            m_h->storeServer("admin", "secret");
        else
            m_h->storeServer();
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        // The camera list is there before the page asks for motion.
        // English, whatever the last suite run left chosen.
        QVERIFY(m_h->window()->property("localeController").value<LocaleController *>()->setLocale("en"));
        // The provider's value is empty until the list has been fetched, so has_value() is tested
        // before size(). The number of cameras is compared, not their names.
        auto *cameraList = CameraState::of(AppServices::installed())->camerasProvider();
        // A start-up under load fetches the list after the shell's first pages have loaded.
        QTRY_VERIFY_WITH_TIMEOUT(cameraList->value().has_value() && cameraList->value()->size() == cameras.size(),
            scaledMs(20000));
    }
    // Sets up the answers for events and review items. The default day has two events, three
    // detections and one alert, which is where the counts 2, 3 and 1 in the tests come from. An
    // empty array selects that default, so a day without events can't be asked for through this
    // method.
    void scriptDay(QJsonArray events)
    {
        if (events.isEmpty())
            events = { eventItem("ev1", "front", todayAt(10, 5)), eventItem("ev2", "yard", todayAt(11, 40), "car") };
        m_h->server.script("GET", "/api/events", FakeResponse::json(events));
        // Review items as the server keeps them: marked ones leave the unreviewed answer.
        const QJsonArray reviews { review("rd1", "front", todayAt(9, 1), "detection"),
            review("rd2", "garage", todayAt(9, 30), "detection"),
            review("rd3", "yard", todayAt(14, 2), "detection"),
            review("ra1", "front", todayAt(15, 0), "alert") };
        // The handler is kept by the server it points to, so a plain pointer is enough. The review
        // items are captured by copy because the local array ends with this method.
        FakeFrigateServer *server = &m_h->server;
        m_h->server.route("GET", "/api/review", [server, reviews](const FakeRequest &r) {
            // The marks are kept nowhere but in the recorded requests: each answer collects the
            // ids of all POSTs received so far. A mark therefore shows in the very next answer,
            // with no state to reset between tests.
            QSet<QString> viewed;
            for (const auto &post : server->requestsTo("/api/reviews/viewed", "POST")) {
                for (const auto &id : post.json().toObject().value("ids").toArray())
                    viewed.insert(id.toString());
            }
            QJsonArray out;
            for (const auto &value : reviews) {
                QJsonObject item = value.toObject();
                // Only a query with reviewed=0 leaves marked items out. After rd1, rd2 and rd3 are
                // marked, reviewed=0 answers ra1 alone, while any other query answers all four
                // items, three of them flagged as reviewed.
                const bool seen = viewed.contains(item.value("id").toString());
                if (r.queryValue("reviewed") == "0" && seen)
                    continue;
                // Overwrites the false that review() put there, so the flag agrees with the marks
                // at the time of the request.
                item.insert("has_been_reviewed", seen);
                out << item;
            }
            return FakeResponse::json(out);
        });
    }
    // Runs a JavaScript expression in the QML context of the window, where names such as
    // AppNavigator resolve. An expression that throws is logged and gives an invalid QVariant,
    // which callers see as a null page rather than as an exception.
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
        // A missing stack counts as not settled, so a wait on this method goes on until the window
        // has built it. Open popups that still animate also hold it back, as they would take or
        // miss a click.
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        return stack && !stack->property("busy").toBool() && popupsSettled(m_h->window());
    }
    // Opens the list on the given tab and returns the page once its transition has ended, or null
    // if it could not be created or did not settle in time. It doesn't wait for data; openLoaded()
    // does that.
    QQuickItem *openPage(int type)
    {
        auto *page = qobject_cast<QQuickItem *>(
            evaluate(QStringLiteral("AppNavigator.open('ReviewEventsPage', {initialType: %1})").arg(type))
                .value<QObject *>());
        // The QTRY macros contain a plain `return;` and so can't be used in a method that returns
        // a value. qWaitFor() gives the same polling with a result to test.
        if (!QTest::qWaitFor(
                [this] {
                    return stackSettled();
                },
                scaledMs(15000)))
            return nullptr;
        return page;
    }
    // Leaves the top page and waits for the transition, so that the next tap meets the page below
    // at rest.
    void back()
    {
        evaluate("AppNavigator.back()");
        QTRY_VERIFY(stackSettled());
    }
    // Gives null for a null item and for an item whose pageState is absent or of another type.
    // Callers can thus chain it to openPage(), or try it on one ancestor after another.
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
        // loadedOnce() alone is too early: it is already true after the short first pass, while
        // syncing() still covers the full one. Tests that count requests or replace scripts need
        // both passes finished, or a late answer would mix with their own.
        if (!QTest::qWaitFor(
                [state] {
                    return state->loadedOnce() && !state->syncing() && !state->loading();
                },
                scaledMs(20000)))
            return nullptr;
        return state;
    }
    /// Walks the visual tree (delegates and popups are not QObject children of the window).
    static QQuickItem *visibleNamed(QQuickItem *root, const QString &name)
    {
        // An item is reported as not visible when one of its ancestors is hidden, so the whole
        // subtree can be skipped here.
        if (!root->isVisible())
            return nullptr;
        // A matching item without width does not count as found, but its children are still
        // searched.
        if (root->objectName() == name && root->width() > 0)
            return root;
        // Depth first in child order: where several visible items share a name, the first one met
        // is returned.
        for (auto *child : root->childItems()) {
            if (auto *found = visibleNamed(child, name))
                return found;
        }
        return nullptr;
    }
    // Visible in the sense of the scene, not of the viewport: an item scrolled out of a list or
    // sheet is found as well. Where the position matters, sectionPlace() checks it and reveal()
    // corrects it.
    QQuickItem *onScreen(const QString &name) const { return visibleNamed(m_h->window()->contentItem(), name); }
    // Clicks the centre of the item through the window, so the event takes the normal path and
    // lands on whatever is drawn on top there. The item has to be in view and all transitions
    // ended before the call.
    void tap(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    // Holds the button down until the action sheet shows. The wait keeps the event loop running,
    // which lets the press-and-hold timer fire; a release before that would be an ordinary tap and
    // open the item instead.
    void longPress(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(onScreen("actionSheet") || onScreen("actionOpen"));
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, at);
        // The sheet is still moving when it first becomes visible. Its buttons are tapped next, so
        // it must have come to rest.
        QTRY_VERIFY(popupsSettled(m_h->window()));
    }
    // Reads the text whether or not the message is visible, and gives an empty string when the
    // label does not exist. An empty result therefore means that no message has been set.
    QString snackText() const
    {
        auto *label = m_h->window()->findChild<QQuickItem *>("snackText");
        return label ? label->property("text").toString() : QString();
    }
    /// Where an hour's section header sits in the list's viewport, as a fraction of its height
    /// (NaN while the section is not on screen).
    qreal sectionPlace(int hour) const
    {
        // The result is NaN on purpose when there is no place to report: each comparison with NaN
        // is false, so a wait for `sectionPlace(5) < 0.2` keeps polling until the header is really
        // there.
        auto *list = onScreen("hourList");
        auto *section = onScreen(QStringLiteral("hourSection_%1").arg(hour));
        if (!list || !section)
            return qQNaN();
        // Mapped into the list itself and not its content, so scrolling is already taken into
        // account. In a list 600 pixels high, a header 90 pixels below the top gives 0.15; one
        // above the top edge gives NaN.
        const qreal y = list->mapFromItem(section, QPointF(0, 0)).y();
        return y >= 0 && y < list->height() ? y / list->height() : qQNaN();
    }
    /// Scrolls the flickable around an item (a sheet taller than the window) until it is in view.
    static void reveal(QQuickItem *item)
    {
        // Climbs to the nearest flickable ancestor; list views count too, since they inherit from
        // it. With a null item, or an item in nothing that scrolls, the method does nothing.
        QQuickItem *flick = item ? item->parentItem() : nullptr;
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        if (!flick)
            return;
        auto *content = flick->property("contentItem").value<QQuickItem *>();
        const qreal y = content->mapFromItem(item, QPointF(0, 0)).y();
        // The largest valid contentY. It is held at 0 when the content is shorter than the view,
        // which also keeps the bounds of the clamp below in order.
        const qreal last = std::max(0.0, flick->property("contentHeight").toReal() - flick->height());
        // Centres the item as far as the ends allow. For a view of 400, content of 800 and an item
        // of height 40: at y 500 the result is 500 - 180 = 320, at y 100 it would be -80 and
        // becomes 0. Setting the property moves the content at once, without a flick.
        flick->setProperty("contentY", std::clamp(y - (flick->height() - item->height()) / 2, 0.0, last));
    }
    // Finds a control of an open sheet by name, scrolls it into view and taps it. The name is used
    // as the failure text, as a missing switch would otherwise be hard to tell from the others.
    void tapInSheet(const QString &name)
    {
        QQuickItem *item = onScreen(name);
        QVERIFY2(item, qPrintable(name));
        reveal(item);
        // Lets the scrolled sheet be drawn before the click is aimed at it.
        QTRY_VERIFY(waitForFrames(m_h->window()));
        tap(item);
    }
    /// A press at a point of an item, given as fractions of its size.
    void pressAt(QQuickItem *item, qreal fx, qreal fy, bool release = true)
    {
        // With `release` false the button stays down, which starts a drag. The caller then has to
        // send the moves and the release itself, as the motion chart test does.
        QVERIFY(item && item->isVisible());
        const QPoint at = item->mapToScene(QPointF(item->width() * fx, item->height() * fy)).toPoint();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, at);
        if (release)
            QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, at);
    }
    void saveShot(const QString &name)
    {
        // The directory comes from a macro joined to the string at compile time, so it has to be a
        // string literal. Pictures are written for people to look at and are not compared; a later
        // run replaces them.
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/review-shots");
        QDir().mkpath(dir);
        QTRY_VERIFY(waitForFrames(m_h->window()));
        QVERIFY(m_h->window()->grabWindow().save(dir + QLatin1Char('/') + name));
    }
    /// The reviewed switch as the preferences file holds it (the name stored files already use).
    QVariant storedShowReviewed() const
    {
        // Opens the file afresh instead of asking the application, so the test sees what a next
        // start would read. A key that was never written gives an invalid value, whose toBool() is
        // false.
        return QSettings(m_h->world.settingsFile(), QSettings::IniFormat).value("review_show_reviewed");
    }
    // The ids of the selected tab in the order of its tiles. Tests compare whole lists with it, so
    // they check order as well as content: the newest item comes first.
    QStringList tileIds(ReviewEventsPageState *state) const
    {
        QStringList out;
        for (int i = 0; i < state->tileCount(); ++i)
            out << state->tileAt(i).id;
        return out;
    }

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also when a check has failed.
    // Resetting the pointer keeps a later cleanup() from deleting the same harness twice.
    void cleanup()
    {
        delete m_h;
        m_h = nullptr;
    }

    // Checks both ways into the page: as a section of the shell, which starts on Events, and
    // opened by name with a chosen tab.
    void startsOnTheTabItIsOpenedWith()
    {
        startWorld();
        // The home shell's Review section starts on Events.
        auto *shell = m_h->currentScreen()->property("pageState").value<HomeShellState *>();
        shell->select(1);
        QQuickItem *sectionPage = nullptr;
        // The assignment is inside the condition so that each poll looks the item up again. The
        // extra parentheses show that it is meant.
        QTRY_VERIFY((sectionPage = onScreen("reviewTitle")));
        ReviewEventsPageState *inShell = nullptr;
        // The section is not returned by a navigator call, so its state is found by climbing from
        // the title to the first ancestor that has one.
        for (auto *p = sectionPage; p && !inShell; p = p->parentItem())
            inShell = stateOf(p);
        QVERIFY(inShell);
        QCOMPARE(inShell->type(), int(ReviewType::Events));
        // The counts run in tab order: events, alerts, detections, motion. The last is compared
        // with itself, which leaves the motion count open here while the first three must match
        // the scripted day.
        QTRY_COMPARE(inShell->counts(), (QList<int> { 2, 1, 3, inShell->counts()[3] }));

        // Opened from the inbox on Detections.
        auto *state = openLoaded(ReviewType::Detections);
        QVERIFY(state);
        QCOMPARE(state->type(), int(ReviewType::Detections));
        QCOMPARE(tileIds(state), (QStringList { "rd3", "rd2", "rd1" }));
        // The first row is the header of the newest hour. rd3 starts at 14:02, so its section is
        // titled with the full hour.
        QCOMPARE(state->rows()->rows().first().title, QStringLiteral("2:00 PM"));
        QTRY_VERIFY(onScreen("chip_2") && onScreen("chip_2")->property("highlighted").toBool());
        QVERIFY(onScreen("markButton"));
    }

    /// Once loaded and drawn, the list draws no frame while nothing moves: in the shell's section
    /// and pushed over the shell, each tab, covers shown or failed.
    void aSettledPageDrawsNothing()
    {
        startWorld();
        // A small picture encoded in memory, so that covers can succeed without a file on disk.
        // The buffer has to be open for writing before save() is called.
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "JPEG"));
        // Review items' covers answer; the events' thumbnails fail.
        m_h->server.route("GET", QStringLiteral("/clips/review/([^/]+)"), [jpeg](const FakeRequest &) {
            return FakeResponse::bytes(jpeg, "image/jpeg");
        });
        // The shell's own section is measured first, before another page covers it.
        auto *shell = m_h->currentScreen()->property("pageState").value<HomeShellState *>();
        shell->select(1);
        QTRY_VERIFY(onScreen("reviewTitle"));
        QCOMPARE(framesAtRest(m_h->window()), 0);
        for (const int type : { int(ReviewType::Alerts),
                 int(ReviewType::Detections),
                 int(ReviewType::Events),
                 int(ReviewType::Motion) }) {
            // Each round starts from the shell again because of the back() at its end, so exactly
            // one list page lies over the shell while frames are counted.
            auto *state = openLoaded(type);
            QVERIFY(state);
            QCOMPARE(framesAtRest(m_h->window()), 0);
            back();
        }
    }

    // The mark button acts on what the tab shows. With reviewed items hidden, marked ones leave
    // the tab; with them shown, they stay and are still counted for marking.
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
        // Checked again after the items have left the tab: one POST carries all three ids, rather
        // than one request for each item.
        QCOMPARE(m_h->server.count("/api/reviews/viewed", "POST"), 1);
        const QJsonArray sent =
            m_h->server.requestsTo("/api/reviews/viewed").first().json().toObject().value("ids").toArray();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(snackText(), QStringLiteral("Marked 3 items as reviewed"));
        QCOMPARE(state->body(), ReviewEventsPageState::Empty);

        // Shown: both review answers are asked for, and marked items stay with their keys set.
        tap(onScreen("showReviewedButton"));
        // All three parts are needed: the switch is set before the new answers arrive, and
        // markCount() returns to 3 only once the marked items are back in the list.
        QTRY_VERIFY(state->showReviewed() && state->markCount() == 3 && !state->refreshing());
        const auto asked = m_h->server.requestsTo("/api/review");
        QVERIFY(std::any_of(asked.begin(), asked.end(), [](const FakeRequest &r) {
            return r.queryValue("reviewed") == "1";
        }));
        tap(onScreen("markButton"));
        QTRY_COMPARE(m_h->server.count("/api/reviews/viewed", "POST"), 2);
        // The request having arrived does not mean its answer was handled. Only after marking()
        // ends does it prove anything that the three items are still there.
        QTRY_VERIFY(!state->marking());
        QCOMPARE(state->counts()[ReviewType::Detections], 3);
        QCOMPARE(state->markCount(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(state->tileAt(i).reviewed);
    }

    // A detail page reports through its finished signal whether its item was reviewed. The list
    // then drops the item on its own, and must not take it back from an older answer.
    void aReviewedDetailRemovesItsItem()
    {
        startWorld();
        auto *state = openLoaded(ReviewType::Alerts);
        QVERIFY(state);
        QCOMPARE(tileIds(state), QStringList { "ra1" });
        tap(onScreen("thumb_ra1"));
        QTRY_VERIFY(m_h->screen() == QStringLiteral("ReviewDetailPage") && stackSettled());
        QCOMPARE(m_h->currentScreen()->property("reviewId").toString(), QStringLiteral("ra1"));
        // Emits the signal directly, standing in for the user's action on the detail page.
        QVERIFY(QMetaObject::invokeMethod(m_h->currentScreen(), "finished", Q_ARG(bool, true)));
        back();
        QTRY_COMPARE(m_h->screen(), QStringLiteral("ReviewEventsPage"));
        QCOMPARE(state->counts()[ReviewType::Alerts], 0);
        // An answer the server gave before it knew of the mark does not bring the item back.
        m_h->server.script("GET",
            "/api/review",
            FakeResponse::json(QJsonArray { review("ra1", "front", todayAt(15, 0), "alert") }));
        // The count is taken before the tap because the page is idle at that moment: without a new
        // request to wait for, the idle conditions below would be met at once.
        const int asked = m_h->server.count("/api/review", "GET");
        tap(onScreen("refreshButton"));
        QTRY_VERIFY(m_h->server.count("/api/review", "GET") > asked && !state->loading() && !state->refreshing()
            && !state->syncing());
        QCOMPARE(state->counts()[ReviewType::Alerts], 0);

        // An event opens the event detail.
        state->selectType(ReviewType::Events);
        QTRY_VERIFY(onScreen("thumb_ev2"));
        tap(onScreen("thumb_ev2"));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("EventDetailPage"));
        QCOMPARE(m_h->currentScreen()->property("eventId").toString(), QStringLiteral("ev2"));
    }

    // With seven cameras an hour has more motion than the list shows: six tiles are kept, while
    // the header still sums up all seven.
    void motionHourOfSevenCameras()
    {
        startWorld({ "a1", "b2", "c3", "d4", "e5", "f6", "g7" });
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        tap(onScreen("chip_3"));
        QTRY_VERIFY(state->body() == ReviewEventsPageState::MotionOverview && !state->refreshing());
        const auto rows = state->rows()->rows();
        QCOMPARE(rows.first().kind, ReviewRowsModel::Header);
        // Six tiles are listed, but the subtitle counts 7 cameras with 3 motion entries each, 21
        // in total.
        QCOMPARE(rows.first().count, 6);
        QCOMPARE(rows.first().subtitle, QStringLiteral("7 cameras · 21 motion"));
        int shownInHour = 0;
        // Row 0 is the header. The tiles of an hour may be spread over several rows, depending on
        // the number of columns, so they are summed up to the next header.
        for (qsizetype i = 1; i < rows.size() && rows[i].kind == ReviewRowsModel::Tiles; ++i)
            shownInHour += static_cast<int>(rows[i].tiles.size());
        QCOMPARE(shownInHour, 6);
        int headers = 0;
        for (const auto &row : rows)
            headers += row.kind == ReviewRowsModel::Header;
        // The tab's count is the number of tiles, not of motion entries: six for each hour that
        // has a section.
        QCOMPARE(state->counts()[ReviewType::Motion], 6 * headers);
        QCOMPARE(state->tileAt(0).caption, QStringLiteral("motion · 3"));

        // A motion tile opens the playback page of its camera.
        QQuickItem *tile = nullptr;
        // Motion tiles are looked up by the key of the tile itself, which also serves as the
        // object name of the drawn item.
        QTRY_VERIFY((tile = onScreen(state->tileAt(0).key)));
        // The drawn tile has its time and its covers, made for it when its row was drawn.
        const ReviewTile first = state->tileAt(0);
        QVERIFY(!first.subtitle.isEmpty());
        QCOMPARE(tile->property("subtitle").toString(), first.subtitle);
        const QStringList covers = tile->property("candidates").toStringList();
        QCOMPARE(covers, first.candidates);
        // The candidates are tried as a list of covers; the last one is the camera's current
        // picture, which does not depend on anything recorded.
        QVERIFY(covers.last().endsWith("/api/" + first.camera + "/latest.webp"));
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
        // The filter alone makes the tile, even for a camera the server doesn't know. Waiting for
        // its title makes sure the new filter has reached the rows.
        QTRY_VERIFY(state->body() == ReviewEventsPageState::MotionOverview && state->tileAt(0).title == "ghost");
        // Opened through the state and not by a tap, so the unknown camera meets the lookup
        // directly. The page stays where it is and a message is shown instead.
        state->openTile(state->tileAt(0));
        QCOMPARE(snackText(), QStringLiteral("Camera not found"));
        QCOMPARE(m_h->screen(), QStringLiteral("ReviewEventsPage"));
    }

    // A tap on the chip that is already selected does not change the tab but asks the server
    // again.
    void choosingTheSelectedChipReloads()
    {
        startWorld();
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        const int before = m_h->server.count("/api/events");
        tap(onScreen("chip_0"));
        QTRY_VERIFY(m_h->server.count("/api/events") > before);
        // The last request has the full limit of 800, not the 160 that a newly opened page uses
        // for its first pass.
        QCOMPARE(m_h->server.requestsTo("/api/events").last().queryValue("limit"), QStringLiteral("800"));
        QCOMPARE(state->type(), int(ReviewType::Events));
    }

    // One row for each kind of answer. A 404 counts as success, since the event is gone either
    // way. The message is compared as a prefix, so the server error row fixes only its beginning.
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
        // The row with 200 is left unscripted and gets the fake server's own answer. The others
        // replace it for this one path.
        if (status != 200)
            m_h->server.script("DELETE",
                "/api/events/ev1",
                FakeResponse::json(QJsonObject { { "success", false } }, status));
        QTRY_VERIFY(onScreen("thumb_ev1"));
        longPress(onScreen("thumb_ev1"));
        tap(onScreen("actionDelete"));
        // The confirmation opens as the sheet closes. A tap while either still moves could miss
        // the button, hence the wait for both.
        QTRY_VERIFY(onScreen("confirmAccept") && popupsSettled(m_h->window()));
        tap(onScreen("confirmAccept"));
        QTRY_COMPARE(m_h->server.count("/api/events/ev1", "DELETE"), 1);
        // The scripted day has two events: a delete that went through leaves one, a refused one
        // leaves both.
        QTRY_COMPARE(state->counts()[ReviewType::Events], removed ? 1 : 2);
        if (removed) {
            QVERIFY(!tileIds(state).contains("ev1"));
            // Success is silent. Since a missing message can't be waited for, the text is watched
            // for a while and has to stay empty.
            QVERIFY(staysFalse(
                [&] {
                    return !snackText().isEmpty();
                },
                scaledMs(300)));
        } else {
            QTRY_VERIFY(snackText().startsWith(message));
            QVERIFY(tileIds(state).contains("ev1"));
        }
    }

    // Each row pairs an answer to the bulk delete with an answer on the item's own path. Only 404
    // and 405 lead on to the second request, as those tell that the server doesn't offer the
    // first; 403 and 500 end the attempt.
    void deletingAReviewItem_data()
    {
        // 0: the fake server's own answer (the bulk delete, and 405 on the item's path).
        QTest::addColumn<int>("bulkStatus");
        QTest::addColumn<int>("olderStatus");
        QTest::addColumn<bool>("olderSent");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("message");
        QTest::newRow("bulk delete") << 0 << 0 << false << true << "";
        QTest::newRow("older server") << 404 << 200 << true << true << "";
        QTest::newRow("older server without it") << 405 << 0 << true << false << "Delete: HTTP 405";
        // When the second request fails as well, its status is the one in the message. A 404 there
        // is no success, unlike for an event.
        QTest::newRow("older path not found") << 404 << 404 << true << false << "Delete: HTTP 404";
        QTest::newRow("refused") << 403 << 0 << false << false << "Delete: HTTP 403";
        QTest::newRow("server error") << 500 << 0 << false << false << "Delete: ";
    }
    void deletingAReviewItem()
    {
        QFETCH(int, bulkStatus);
        QFETCH(int, olderStatus);
        QFETCH(bool, olderSent);
        QFETCH(bool, removed);
        QFETCH(QString, message);
        // Logged in and with the server's own lists, so that a delete really changes what the next
        // load returns.
        startWorld({ "front", "garage" }, {}, true, true);
        // Added before the page opens, so the first load already contains it.
        m_h->server.addReviewItem(review("gone", "front", todayAt(0, 20), "alert"));
        auto *state = openLoaded(ReviewType::Alerts);
        QVERIFY(state);
        QTRY_VERIFY(onScreen("thumb_gone"));
        // Zero means that nothing is scripted and the server answers for itself.
        if (bulkStatus)
            m_h->server.script("POST",
                "/api/reviews/delete",
                FakeResponse::json(QJsonObject { { "success", false } }, bulkStatus));
        if (olderStatus)
            m_h->server.script("DELETE",
                "/api/review/gone",
                FakeResponse::json(QJsonObject { { "success", olderStatus == 200 } }, olderStatus));
        longPress(onScreen("thumb_gone"));
        tap(onScreen("actionDelete"));
        QTRY_VERIFY(onScreen("confirmAccept") && popupsSettled(m_h->window()));
        tap(onScreen("confirmAccept"));
        // The bulk request goes out first in every row, also where an older server then gets the
        // second one.
        QTRY_COMPARE(m_h->server.count("/api/reviews/delete", "POST"), 1);
        QCOMPARE(m_h->server.requestsTo("/api/reviews/delete", "POST").first().json().toObject().value("ids"),
            QJsonArray { "gone" });
        if (removed) {
            QTRY_VERIFY(!tileIds(state).contains("gone"));
            QVERIFY(snackText().isEmpty());
        } else {
            QTRY_VERIFY2(snackText().startsWith(message), qPrintable(snackText()));
            QVERIFY(tileIds(state).contains("gone"));
        }
        // Checked after the outcome is known, when a second request would already have been made.
        QCOMPARE(m_h->server.count("/api/review/gone", "DELETE"), olderSent ? 1 : 0);
        // Only the server's own answer really removes the item from its list. In the scripted rows
        // a new load would still bring it.
        if (bulkStatus == 0) {
            // The server no longer has it: the next load does not bring it back.
            const int loads = m_h->server.count("/api/review");
            state->pullRefresh();
            QTRY_VERIFY(m_h->server.count("/api/review") > loads && !state->refreshing());
            QVERIFY(!tileIds(state).contains("gone"));
        }
    }

    // Opens every alert and detection of a day in turn and waits until its video has a picture.
    void everyItemOfTheDayPlays()
    {
        // The server's own day: items that ended, and one still under way (no end yet), which only
        // the server's preview of the item can show.
        startWorld({ "front" }, {}, true, true);
        // The last argument leaves the activity under way. The second part of the result is the
        // review item, whose id is looked for in the list later.
        const QString live = m_h->server.addActivity("front", "person", true).second.value("id").toString();
        for (const int type : { int(ReviewType::Alerts), int(ReviewType::Detections) }) {
            auto *state = openLoaded(type);
            QVERIFY(state);
            const QStringList ids = tileIds(state);
            if (type == int(ReviewType::Alerts))
                QVERIFY(ids.contains(live));
            // Without this check an empty tab would skip the loop and pass without having played
            // anything.
            QVERIFY(!ids.isEmpty());
            // Goes over a copy of the ids, so a refresh of the list between two items does not
            // disturb the loop.
            for (const QString &id : ids) {
                QTRY_VERIFY(onScreen("thumb_" + id));
                tap(onScreen("thumb_" + id));
                QTRY_VERIFY(m_h->screen() == QStringLiteral("ReviewDetailPage") && stackSettled());
                auto *detail = m_h->currentScreen()->property("pageState").value<ReviewDetailPageState *>();
                QVERIFY(detail);
                // Ends on the first of two outcomes: a picture with known width once opening is
                // over, or an error text. An error thus fails at the next check with its own text
                // instead of running into the timeout.
                QTRY_VERIFY2_WITH_TIMEOUT((detail->player()->videoWidth() > 0 && !detail->opening())
                        || !detail->errorText().isEmpty(),
                    qPrintable(id),
                    scaledMs(30000));
                QVERIFY2(detail->errorText().isEmpty(), qPrintable(id + ": " + detail->errorText()));
                back();
            }
            // Leaves the list too, so the next tab opens over the shell.
            back();
        }
    }

    // The same refresh is tried at two moments: under the confirmation dialog for a delete, and
    // under the action sheet for an open.
    void actionsFollowTheirItemThroughARefresh_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("delete") << true;
        QTest::newRow("open") << false;
    }
    void actionsFollowTheirItemThroughARefresh()
    {
        // The user holds ev1; while the sheet and the dialog are open, a refresh brings a newer
        // item that is drawn before it.
        QFETCH(bool, remove);
        startWorld();
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        QTRY_VERIFY(onScreen("thumb_ev1"));
        longPress(onScreen("thumb_ev1"));
        // Given out of time order on purpose. The page draws by time: ev3 at 11:50, ev2 at 11:40,
        // ev1 at 10:05. That moves ev1 from index 1 to index 2, so an action that remembered the
        // index would hit ev2.
        const QJsonArray newer { eventItem("ev3", "garage", todayAt(11, 50)),
            eventItem("ev1", "front", todayAt(10, 5)),
            eventItem("ev2", "yard", todayAt(11, 40), "car") };
        // As the server keeps them: a deleted event leaves the list (a refresh after the delete,
        // the page's own or the timer's, must not bring it back).
        m_h->server.clearScripts();
        FakeFrigateServer *server = &m_h->server;
        // The answer depends on the recorded deletes, so it changes by itself as soon as the
        // DELETE arrives.
        m_h->server.route("GET", "/api/events", [server, newer](const FakeRequest &) {
            const bool deleted = !server->requestsTo("/api/events/ev1", "DELETE").isEmpty();
            QJsonArray out;
            for (const auto &item : newer) {
                if (!deleted || item.toObject().value("id").toString() != QLatin1String("ev1"))
                    out << item;
            }
            return FakeResponse::json(out);
        });
        // The timer's refresh, without waiting for its tick.
        const auto refreshed = [&] {
            state->pullRefresh();
            QTRY_COMPARE(state->counts()[ReviewType::Events], 3);
            QCOMPARE(tileIds(state).indexOf("ev1"), 2);
        };
        // The refresh comes after the choice of Delete and before its confirmation, the longest
        // time in which the list can change under the action.
        if (remove) {
            tap(onScreen("actionDelete"));
            QTRY_VERIFY(onScreen("confirmAccept") && popupsSettled(m_h->window()));
            refreshed();
            tap(onScreen("confirmAccept"));
            QTRY_COMPARE(m_h->server.count("/api/events/ev1", "DELETE"), 1);
            QTRY_COMPARE(tileIds(state), (QStringList { "ev3", "ev2" }));
            // Guards against the wrong item being deleted: neither neighbour may have received a
            // request.
            for (const char *other : { "ev2", "ev3" })
                QCOMPARE(m_h->server.count(QStringLiteral("/api/events/") + QLatin1String(other), "DELETE"), 0);
        } else {
            refreshed();
            tap(onScreen("actionOpen"));
            QTRY_VERIFY(m_h->screen() == QStringLiteral("EventDetailPage") && stackSettled());
            QCOMPARE(m_h->currentScreen()->property("eventId").toString(), QStringLiteral("ev1"));
        }
    }

    // New rows above the view must neither move what the user looks at nor rebuild the tile that
    // was there.
    void aRefreshKeepsTheListInPlace()
    {
        // One event in each hour from 00:10 to 15:10: taller than the window.
        QJsonArray events;
        for (int hour = 15; hour >= 0; --hour)
            events << eventItem(QStringLiteral("e%1").arg(hour), "front", todayAt(hour, 10));
        startWorld({ "front", "garage", "yard" }, events);
        m_h->window()->resize(800, 700);
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        auto *list = onScreen("hourList");
        // Asks for more than two window heights of content, so that there is room to scroll with
        // rows left above and below.
        QTRY_VERIFY(list && list->property("contentHeight").toReal() > 2 * list->height());
        // Scrolled down to where e9's tile shows in the middle.
        QVERIFY(QMetaObject::invokeMethod(list,
            "positionViewAtIndex",
            Q_ARG(int, state->rowOfHour(9) + 1),
            Q_ARG(int, 1 /* ListView.Center */)));
        QTRY_VERIFY(onScreen("thumb_e9"));
        // A precondition of the test: more than one full view lies above, so the rows added for
        // 16:00 are inserted out of sight.
        QVERIFY(list->property("contentY").toReal() > list->height());
        QTRY_VERIFY(waitForFrames(m_h->window()));
        // Becomes null if the delegate is destroyed, which is how a rebuilt tile is told from the
        // old one even if a new item took the same address.
        QPointer<QQuickItem> tile = onScreen("thumb_e9");
        const qreal contentY = list->property("contentY").toReal();
        const qreal y = tile->mapToScene(QPointF(0, 0)).y();

        // A new item in a later hour (a header and a row above), and one beside e9 (its row changes).
        events.prepend(eventItem("late", "yard", todayAt(16, 0)));
        events << eventItem("e9b", "garage", todayAt(9, 5));
        m_h->server.script("GET", "/api/events", FakeResponse::json(events));
        state->pullRefresh();
        // The 16 hourly events, the late one and the one beside e9.
        QTRY_COMPARE(state->counts()[ReviewType::Events], 18);
        QTRY_VERIFY(onScreen("thumb_e9b"));
        QTRY_VERIFY(waitForFrames(m_h->window()));
        // The same delegate (its cover not started again), where it was on screen.
        QVERIFY(tile);
        // Identity, place in the scene and scroll offset are each compared. A list that was reset
        // could show the same picture but would fail at least one of them.
        QCOMPARE(onScreen("thumb_e9"), tile.data());
        QCOMPARE(tile->mapToScene(QPointF(0, 0)).y(), y);
        QCOMPARE(list->property("contentY").toReal(), contentY);
    }

    // Two window shapes, as the place of the pill relative to the chips and the hour counts
    // depends on the width.
    void refreshPillClearsEveryText_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("narrow") << QSize(600, 900);
        QTest::newRow("wide") << QSize(1280, 800);
    }
    // While a refresh runs over a shown list, its pill covers no text of the page: not the
    // hour's count under the top right corner, not a chip.
    void refreshPillClearsEveryText()
    {
        QFETCH(QSize, size);
        startWorld();
        m_h->window()->resize(size);
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        QTRY_VERIFY(onScreen("thumb_ev2"));
        // An answer that never comes keeps the refresh running, so the pill stays for as long as
        // the measuring takes.
        FakeResponse stall;
        stall.neverAnswer = true;
        m_h->server.clearScripts();
        m_h->server.script("GET", "/api/events", stall);
        tap(onScreen("refreshButton"));
        QQuickItem *pill = nullptr;
        QTRY_VERIFY((pill = onScreen("refreshPill")));
        // The pointer leaves the button, and its tip with it, before the picture.
        QTest::mouseMove(m_h->window(), QPoint(size.width() / 2, size.height() - 10));
        QTRY_VERIFY(!onScreen("refreshButton")->property("hovered").toBool());
        // The function is called anew at each poll. It walks all visible items and looks for one
        // whose object parent is a tool tip, because a popup's item belongs to the popup as an
        // object but to the window's overlay as a drawn item.
        QTRY_VERIFY([this] {
            QList<QQuickItem *> pending { m_h->window()->contentItem() };
            while (!pending.isEmpty()) {
                QQuickItem *item = pending.takeFirst();
                if (!item->isVisible())
                    continue;
                if (item->parent() && item->parent()->inherits("QQuickToolTip"))
                    return false;
                pending << item->childItems();
            }
            return true;
        }());
        QTRY_VERIFY(waitForFrames(m_h->window()));
        saveShot(QStringLiteral("review-refresh-%1.png").arg(size.width()));
        // Both the pill and the texts are compared in scene coordinates, as they lie in different
        // branches of the item tree.
        const QRectF pillAt = pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height()));
        QList<QQuickItem *> pending { m_h->currentScreen() };
        int texts = 0;
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            // Skipping the pill here, before its children are queued, also leaves out its own
            // text, which it naturally covers.
            if (!item->isVisible() || item == pill)
                continue;
            // Children are queued before the text test so that items inside a text, and inside
            // items without text, are visited too.
            pending << item->childItems();
            if (!item->inherits("QQuickText") || item->property("text").toString().isEmpty())
                continue;
            // What a clipping view around the text leaves of it.
            QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // Each clipping ancestor narrows the rectangle. A count that starts 10 pixels above
            // the edge of a list and is 30 high keeps only its lower 20; one scrolled out
            // completely ends up empty and is passed over.
            for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
                if (up->clip())
                    at &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
            }
            if (at.isEmpty())
                continue;
            ++texts;
            QVERIFY2(!at.intersects(pillAt),
                qPrintable(QStringLiteral("the pill covers \"%1\"").arg(item->property("text").toString())));
        }
        // Makes sure the walk found real texts. With none found, the loop would have nothing to
        // refuse and would pass.
        QVERIFY(texts > 5);
    }

    // A changed cover has to reach the tile already drawn, through the model, without a new
    // delegate.
    void aRefreshedPicturePathReachesItsTile()
    {
        startWorld();
        auto *state = openLoaded(ReviewType::Detections);
        QVERIFY(state);
        QPointer<QQuickItem> tile;
        QTRY_VERIFY((tile = onScreen("thumb_rd3")));
        // Reads the drawn item afresh at each call, so it can be used in a wait. The tile must
        // exist when it is called.
        const auto covers = [&tile] {
            return tile->property("candidates").toStringList();
        };
        // The item names a path only; the page turns it into a full address of the server, so that
        // is what is looked for.
        const QString newPicture = m_h->server.baseUrl().toString() + "/clips/review/rd3-new.webp";
        QVERIFY(!covers().isEmpty());
        QVERIFY(!covers().contains(newPicture));

        // Only the picture the item names in its data changes: the same tile takes it in place.
        QJsonObject changed = review("rd3", "yard", todayAt(14, 2), "detection");
        // Nested JSON objects are copied out, not referenced: the inner object has to be changed
        // and then put back for the change to count.
        QJsonObject data = changed.value("data").toObject();
        data.insert("thumb_path", "/clips/review/rd3-new.webp");
        changed.insert("data", data);
        m_h->server.script("GET",
            "/api/review",
            FakeResponse::json(QJsonArray { review("rd1", "front", todayAt(9, 1), "detection"),
                review("rd2", "garage", todayAt(9, 30), "detection"),
                changed,
                review("ra1", "front", todayAt(15, 0), "alert") }));
        state->pullRefresh();
        QTRY_VERIFY(covers().contains(newPicture));
        QCOMPARE(onScreen("thumb_rd3"), tile.data());
        // rd3 is the newest detection and therefore tile 0. The state and the drawn tile must
        // agree on the candidates.
        QVERIFY(state->tileAt(0).candidates.contains(newPicture));
    }

    // While the page stays open, it asks again by itself at a fixed period, without showing a
    // refresh.
    void silentRequestEvery12Seconds()
    {
        startWorld();
        // Started before the page opens, and so before its timer can run. The time measured is
        // never shorter than the timer's own, which makes the lower bound below valid.
        QElapsedTimer waited;
        waited.start();
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        // From here on, only requests made after the full load are counted.
        m_h->server.clearRequests();
        // The page's requests (other parts of the application ask for events too).
        const auto pageRequests = [this](const QString &path) {
            int n = 0;
            for (const auto &r : m_h->server.requestsTo(path))
                n += r.queryValue("limit") == "800";
            return n;
        };
        bool sawRefreshing = false;
        // The comma runs two things at each poll: it notes whether a visible refresh was going on,
        // then tests for the request. A single look at the end would miss a refresh that came and
        // went.
        QTRY_VERIFY_WITH_TIMEOUT((sawRefreshing |= state->refreshing(), pageRequests("/api/events") >= 1),
            scaledMs(20000));
        // The timer's tick, not an earlier reload, and no visible progress.
        // (A coarse timer may fire up to 5 % early.)
        QVERIFY2(waited.elapsed() >= ReviewEventsPageState::kRefreshMs * 95 / 100,
            qPrintable(QString::number(waited.elapsed())));
        // A tick asks for events and for review items, each once.
        QTRY_COMPARE(pageRequests("/api/review"), 1);
        QTRY_VERIFY(!state->loading());
        QVERIFY(!sawRefreshing);
    }

    // The choice is stored when the button is tapped, survives the page, and shapes the first
    // requests of the next one.
    void showReviewedPreferencePersists()
    {
        startWorld();
        auto *state = openLoaded(ReviewType::Alerts);
        QVERIFY(state);
        QVERIFY(!state->showReviewed());
        // The button shows a crossed eye while reviewed items are hidden, an open one otherwise.
        const auto eye = [this] {
            // The icon's source is a grouped property. QQmlProperty can read such a dotted path,
            // which the plain property() call can't.
            return QQmlProperty::read(onScreen("showReviewedButton"), "icon.source").toUrl().fileName();
        };
        QCOMPARE(eye(), "setup_eye_off.svg");
        tap(onScreen("showReviewedButton"));
        QTRY_VERIFY(state->showReviewed());
        QCOMPARE(storedShowReviewed().toBool(), true);
        QCOMPARE(eye(), "setup_eye.svg");
        // The closed page's state is gone (a new one may take its address): the next reads the
        // stored choice.
        const QPointer<ReviewEventsPageState> closed(state);
        back();
        // The old state has to be destroyed first, or the new page could seem right only because
        // it shares the old one's state.
        QTRY_VERIFY(closed.isNull());
        auto *again = openLoaded(ReviewType::Alerts);
        QVERIFY(again);
        QVERIFY(again->showReviewed());
        // Both review answers are asked for from the start.
        QVERIFY(m_h->server.requestsTo("/api/review").last().hasQuery("reviewed"));
        // Switched back as well, so that the stored value is seen to change in both directions.
        tap(onScreen("showReviewedButton"));
        QTRY_VERIFY(!again->showReviewed());
        QCOMPARE(storedShowReviewed().toBool(), false);
    }

    // Decides which answers count as a failed load. A 404 is taken as an empty day, while a 200
    // whose body isn't readable JSON is a failure.
    void refusedLoadsShowTheErrorCard_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("failed");
        const QByteArray page = "<html><body>Sign in to the guest network</body></html>";
        QTest::newRow("401") << 401 << page << true;
        QTest::newRow("403") << 403 << page << true;
        QTest::newRow("500") << 500 << page << true;
        QTest::newRow("404") << 404 << page << false;
        // A portal's page or garbage with 200 is no empty day.
        QTest::newRow("page with 200") << 200 << page << true;
        QTest::newRow("garbage with 200") << 200 << QByteArray("\x01\x02{[garbage") << true;
    }
    void refusedLoadsShowTheErrorCard()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, failed);
        startWorld();
        // The scripted answers are dropped before the page opens, so that its first load already
        // meets the refusal.
        m_h->server.clearScripts();
        m_h->server.script("GET", "/api/review", FakeResponse::html(body, status));
        // openLoaded() is not used: it waits for loadedOnce(), while here the load is meant to
        // fail.
        auto *state = stateOf(openPage(ReviewType::Alerts));
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading() && !state->syncing(), scaledMs(10000));
        if (failed) {
            QCOMPARE(state->body(), ReviewEventsPageState::Failed);
            // The status is part of the text for the 200 rows too, where the body and not the
            // status is at fault.
            QVERIFY2(state->errorText().contains(QString::number(status)), qPrintable(state->errorText()));
            // A short text: none of the answer's bytes reach the user.
            QVERIFY2(!state->errorText().contains("Sign in") && !state->errorText().contains("garbage"),
                qPrintable(state->errorText()));
            QTRY_VERIFY(onScreen("errorCard") && onScreen("retryButton"));
            // Retry asks again; a good answer then fills the tab.
            m_h->server.clearScripts();
            // The answer is replaced before Retry is tapped, since the tap sends the request at
            // once.
            m_h->server.script("GET",
                "/api/review",
                FakeResponse::json(QJsonArray { review("ra9", "front", todayAt(8), "alert") }));
            tap(onScreen("retryButton"));
            QTRY_COMPARE(state->body(), ReviewEventsPageState::HourList);
            QVERIFY(state->errorText().isEmpty());
        } else {
            // The empty day is shown as such, without an error text.
            QCOMPARE(state->body(), ReviewEventsPageState::Empty);
            QVERIFY(state->errorText().isEmpty());
        }
    }

    // Two loads fail in different ways, and a single text must be chosen: the order of the sources
    // decides, not the order in which the failures become known.
    void theFirstFailingAnswerNamesTheFailure()
    {
        // The events answer is unreadable and the review answer refused: the events answer comes
        // first, though its body is read after the refusal is known.
        startWorld();
        m_h->server.clearScripts();
        // Sent with the default status, so the failure shows only when the body is parsed, whereas
        // the 403 is known from the status alone.
        m_h->server.script("GET", "/api/events", FakeResponse::html("<html>portal</html>"));
        m_h->server.script("GET", "/api/review", FakeResponse::html("<html>no</html>", 403));
        auto *state = stateOf(openPage(ReviewType::Alerts));
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading() && !state->syncing(), scaledMs(10000));
        QCOMPARE(state->body(), ReviewEventsPageState::Failed);
        QVERIFY2(state->errorText().contains("Events") && state->errorText().contains("unreadable answer"),
            qPrintable(state->errorText()));
    }

    // A failure over a list that already has items is shown as a line above them. The full error
    // card is for a page that has nothing to show.
    void aFailedRefreshKeepsTheItemsWithTheError()
    {
        startWorld();
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        QCOMPARE(tileIds(state), (QStringList { "ev2", "ev1" }));
        QVERIFY(!onScreen("refreshErrorLine"));
        m_h->server.clearScripts();
        m_h->server.script("GET", "/api/events", FakeResponse::html("<html>portal</html>"));
        tap(onScreen("refreshButton"));
        QTRY_VERIFY(onScreen("refreshErrorLine"));
        QVERIFY2(onScreen("refreshErrorText")->property("text").toString().contains("unreadable answer"),
            qPrintable(state->errorText()));
        // The body is still the list, and the items are the same as before the failed answer.
        QCOMPARE(state->body(), ReviewEventsPageState::HourList);
        QCOMPARE(tileIds(state), (QStringList { "ev2", "ev1" }));
        // Its Retry asks again; a good answer takes the line away.
        m_h->server.clearScripts();
        m_h->server.script("GET",
            "/api/events",
            FakeResponse::json(QJsonArray { eventItem("ev3", "front", todayAt(7)) }));
        tap(onScreen("refreshRetryButton"));
        // A good answer replaces the list as a whole: ev1 and ev2 are not in it and go.
        QTRY_COMPARE(tileIds(state), QStringList { "ev3" });
        QTRY_VERIFY(!onScreen("refreshErrorLine"));
    }

    // A refused session is renewed without the user: the page logs in again, repeats what was
    // refused and shows no error.
    void aForgottenSessionLogsInAgain()
    {
        startWorld({ "front", "garage", "yard" }, {}, true);
        auto *state = openLoaded(ReviewType::Alerts);
        QVERIFY(state);
        QCOMPARE(tileIds(state), QStringList { "ra1" });
        // The start has logged in already, so the test looks for one login more rather than for a
        // fixed number.
        const int loginsBefore = m_h->server.count("/api/login", "POST");
        // The server restarts with a new secret: the session the page holds is refused from now on.
        m_h->server.invalidateSessions();
        tap(onScreen("refreshButton"));
        QTRY_VERIFY(m_h->server.count("/api/login", "POST") > loginsBefore);
        QTRY_VERIFY(!state->loading() && !state->refreshing() && !state->syncing());
        QVERIFY2(state->errorText().isEmpty(), qPrintable(state->errorText()));
        QVERIFY(!onScreen("refreshErrorLine"));
        // The refused requests were asked again with the new session and answered.
        const auto reviews = m_h->server.requestsTo("/api/review");
        // The cookie of the last request is looked up among the sessions the server knows now. The
        // old one was dropped there, so only a new session can pass.
        QVERIFY(m_h->server.hasSession(reviews.last().cookie("frigate_token").toUtf8()));
        QCOMPARE(tileIds(state), QStringList { "ra1" });
    }

    // One source answers and the other never does. The page must end in an error, not in a spinner
    // that ticks keep alive.
    void aStalledSourceShowsTheErrorWithRetry()
    {
        startWorld();
        // A receive limit a little longer than the refresh period: the timer's tick comes while the
        // first load still waits.
        AppServices::installed()->apiClient()->setTimeouts(std::chrono::milliseconds(4000),
            std::chrono::milliseconds(4000),
            std::chrono::milliseconds(ReviewEventsPageState::kRefreshMs + 2000));
        m_h->server.clearScripts();
        FakeResponse stall;
        stall.neverAnswer = true;
        m_h->server.script("GET", "/api/review", stall);
        m_h->server.script("GET",
            "/api/events",
            FakeResponse::json(QJsonArray { eventItem("ev1", "front", todayAt(10)) }));
        auto *state = stateOf(openPage(ReviewType::Alerts));
        QVERIFY(state);
        // Nothing has been shown yet and the load still waits, so the page shows its spinner.
        QCOMPARE(state->body(), ReviewEventsPageState::Spinner);
        // The limit is the refresh period plus two seconds. Three periods leave room for it, and
        // also show that a tick in between does not start the wait over.
        QTRY_VERIFY_WITH_TIMEOUT(state->body() == ReviewEventsPageState::Failed,
            scaledMs(ReviewEventsPageState::kRefreshMs * 3));
        QVERIFY(!state->errorText().isEmpty());
        QTRY_VERIFY(onScreen("errorCard") && onScreen("retryButton"));
        // The next tick asks again quietly: the error stays on screen while that waits.
        const int asked = m_h->server.count("/api/review");
        QTRY_VERIFY_WITH_TIMEOUT(m_h->server.count("/api/review") > asked,
            scaledMs(ReviewEventsPageState::kRefreshMs + 2000));
        // The condition is written in the negative: it becomes true if the card or its button goes
        // away even for a moment, and it must stay false throughout.
        QVERIFY(staysFalse(
            [&] {
                return state->body() != ReviewEventsPageState::Failed || !onScreen("retryButton");
            },
            scaledMs(2000)));
        m_h->server.clearScripts();
        m_h->server.script("GET",
            "/api/review",
            FakeResponse::json(QJsonArray { review("ra9", "front", todayAt(8), "alert") }));
        tap(onScreen("retryButton"));
        // Retry has to work although the quiet request may still be waiting: its answer fills the
        // tab.
        QTRY_COMPARE(tileIds(state), QStringList { "ra9" });
    }

    // Closing the page while one of its requests is unanswered ends it: the server sees the
    // connection closed.
    void closingThePageEndsItsStalledRequest()
    {
        startWorld();
        // Only this page asks for a camera's motion history here.
        auto stalled = std::make_shared<QList<QPointer<QTcpSocket>>>();
        // The handler shares ownership of the list because it lives in the server, which cleanup()
        // deletes only after the locals of this test are gone. The sockets are held weakly, as
        // they may be deleted when a connection closes.
        m_h->server.streamRoute("GET",
            QStringLiteral("/api/yard/histories"),
            [stalled](const FakeRequest &, QTcpSocket *socket) {
                *stalled << socket; // and never a word
            });
        // A weak pointer, so that the end of the state can be waited for after back().
        QPointer<ReviewEventsPageState> state = stateOf(openPage(ReviewType::Motion));
        QVERIFY(state);
        QTRY_VERIFY(!stalled->isEmpty());
        QVERIFY(state->loading());
        // Makes sure the connections are really open beforehand; otherwise the check at the end
        // would prove nothing.
        for (const auto &socket : std::as_const(*stalled))
            QVERIFY(socket && socket->state() == QAbstractSocket::ConnectedState);
        back();
        QTRY_VERIFY(!state);
        // A socket that was already deleted counts as closed too.
        for (const auto &socket : std::as_const(*stalled))
            QTRY_VERIFY(!socket || socket->state() != QAbstractSocket::ConnectedState);
    }

    // Two loads overlap and the older one answers last. Its result must be dropped.
    void aNewerLoadWins()
    {
        startWorld();
        m_h->server.clearScripts();
        // The page's first events answer is slow and old; every later one is quick. (Other parts of
        // the application ask for events too: the page's requests are told apart by their limit.)
        auto quickOnes = std::make_shared<int>(0);
        // The counter moves only for requests with limit 160, since && stops at the first false
        // part. The first of them gets "old" after 3000 ms; the second, and each request with
        // another limit, gets "new" at once.
        m_h->server.route("GET", "/api/events", [quickOnes](const FakeRequest &r) {
            if (r.queryValue("limit") == "160" && ++*quickOnes == 1)
                return FakeResponse::json(QJsonArray { eventItem("old", "front", todayAt(7)) }).withDelay(3000);
            return FakeResponse::json(QJsonArray { eventItem("new", "front", todayAt(8)) });
        });
        // Opened without a tab and without waiting for the transition, so the refresh can come
        // while the slow request is still open.
        auto *state = stateOf(
            qobject_cast<QQuickItem *>(evaluate("AppNavigator.open('ReviewEventsPage', {})").value<QObject *>()));
        QVERIFY(state);
        // The refresh has to start after the slow request has reached the server, or that request
        // would not be the older one.
        QTRY_COMPARE(*quickOnes, 1);
        state->refreshButton();
        QTRY_COMPARE_WITH_TIMEOUT(tileIds(state), QStringList { "new" }, scaledMs(5000));
        // Watched for longer than the 3000 ms delay, so the old answer arrives while the list is
        // being observed.
        QVERIFY(staysFalse(
            [&] {
                return tileIds(state) != QStringList { "new" };
            },
            scaledMs(3500)));
    }

    // A new page loads in two passes, a short one and a full one. When the second never ends, the
    // time limit must end it and the items of the first stay.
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
        // openLoaded() would wait until syncing() is over, and the state in between is what has to
        // be seen here.
        auto *state = stateOf(openPage(ReviewType::Events));
        QVERIFY(state);
        QTRY_VERIFY2(state->loadedOnce(), qPrintable(state->errorText()));
        // The first pass is shown while the second still waits for its answer.
        QVERIFY(state->syncing());
        QTRY_VERIFY_WITH_TIMEOUT(!state->syncing(), scaledMs(8000));
        QVERIFY(!state->errorText().isEmpty());
        // The first pass's items stay on screen.
        QCOMPARE(state->body(), ReviewEventsPageState::HourList);
        QCOMPARE(tileIds(state), QStringList { "ev1" });
    }

    // The time window is checked in the sheet, applied to the list and the request, and kept when
    // the day changes.
    void timeWindowAndDays()
    {
        startWorld();
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        QCOMPARE(onScreen("timeChip")->property("text").toString(), QStringLiteral("🕒 Time: 00:00-23:59"));
        tap(onScreen("timeChip"));
        QTRY_VERIFY(onScreen("fromField") && popupsSettled(m_h->window()));
        // The fields are filled directly instead of by key presses. A start of 11:00 after an end
        // of 10:00 is refused: the sheet shows an error and no window is set.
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
        // ev1 starts at 10:05 and falls out, ev2 at 11:40 stays.
        QTRY_COMPARE(tileIds(state), QStringList { "ev2" });
        const auto last = m_h->server.requestsTo("/api/events").last();
        QCOMPARE(last.queryValue("after").toLongLong(), qint64(todayAt(11)));

        // The previous day asks for its own calendar day.
        tap(onScreen("prevDayButton"));
        QTRY_VERIFY(!state->refreshing() && state->day() == QDate::currentDate().addDays(-1));
        // The window moves along with the day: the request starts at 11:00 of yesterday. The
        // expected value is built from date and time, not by taking 24 hours off, which would be
        // wrong on a day when the clocks change.
        QCOMPARE(m_h->server.requestsTo("/api/events").last().queryValue("after").toLongLong(),
            QDateTime(QDate::currentDate().addDays(-1), QTime(11, 0)).toSecsSinceEpoch());
    }

    // Follows the choices from the switches to the query of both requests, and back into the sheet
    // when it is opened again.
    void filterSheetChoicesReachTheNextRequest()
    {
        startWorld();
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        tap(onScreen("filtersButton"));
        QTRY_VERIFY(onScreen("reviewFilterAllCameras") && popupsSettled(m_h->window()));
        // Opened on no filter: every camera and label on, each single switch held by "All".
        QVERIFY(onScreen("reviewFilterAllCameras")->property("checked").toBool());
        QVERIFY(onScreen("reviewFilterCamera_garage")->property("checked").toBool());
        // A single switch can't be used until "All" is turned off, so the steps below start with
        // that one each time.
        QVERIFY(!onScreen("reviewFilterCamera_garage")->isEnabled());
        QVERIFY(onScreen("reviewFilterLabel_car") && onScreen("reviewFilterChip_person"));
        // What was seen, never the ids of the review items' events.
        QCOMPARE(state->allLabels(), (QStringList { "car", "motion", "person" }));
        QVERIFY(!onScreen("reviewFilterLabel_1718712345.123456-rd1"));
        saveShot(QStringLiteral("review-filter-sheet.png"));

        // Turning "All" off leaves the single switches on but usable. Switching off front and yard
        // therefore leaves garage as the only choice.
        tapInSheet("reviewFilterAllCameras");
        QTRY_VERIFY(onScreen("reviewFilterCamera_front")->isEnabled());
        tapInSheet("reviewFilterCamera_front");
        tapInSheet("reviewFilterCamera_yard");
        tapInSheet("reviewFilterAllLabels");
        QTRY_VERIFY(onScreen("reviewFilterLabel_car")->isEnabled());
        // The day's labels: car and person from the items, motion from the motion tab.
        tapInSheet("reviewFilterLabel_car");
        tapInSheet("reviewFilterChip_motion");
        // Switch and chip of a label are two views of one choice: motion was turned off by its
        // chip and car by its switch, and each shows in the other.
        QTRY_VERIFY(!onScreen("reviewFilterLabel_motion")->property("checked").toBool());
        QTRY_VERIFY(!onScreen("reviewFilterChip_car")->property("checked").toBool());
        tapInSheet("reviewFilterType_2");
        // Taken before Apply, because the requests of the new filter follow at once.
        const int reviewsBefore = m_h->server.count("/api/review");
        const int eventsBefore = m_h->server.count("/api/events");
        tapInSheet("reviewFilterApply");
        QTRY_VERIFY(!onScreen("reviewFilterSheet") && popupsSettled(m_h->window()));
        QTRY_VERIFY(
            m_h->server.count("/api/review") > reviewsBefore && m_h->server.count("/api/events") > eventsBefore);
        const FakeRequest reviews = m_h->server.requestsTo("/api/review").last();
        // The camera goes out under both names in the review request, while the events request has
        // only the singular forms.
        QCOMPARE(reviews.queryValue("cameras"), QStringLiteral("garage"));
        QCOMPARE(reviews.queryValue("camera"), QStringLiteral("garage"));
        QCOMPARE(reviews.queryValue("labels"), QStringLiteral("person"));
        const FakeRequest events = m_h->server.requestsTo("/api/events").last();
        QCOMPARE(events.queryValue("camera"), QStringLiteral("garage"));
        QCOMPARE(events.queryValue("label"), QStringLiteral("person"));
        QCOMPARE(state->type(), int(ReviewType::Detections));
        QTRY_VERIFY(onScreen("chip_2")->property("highlighted").toBool());

        // The sheet opens again on those choices; Reset clears them and goes back to Events.
        tap(onScreen("filtersButton"));
        QTRY_VERIFY(onScreen("reviewFilterAllCameras") && popupsSettled(m_h->window()));
        QVERIFY(!onScreen("reviewFilterAllCameras")->property("checked").toBool());
        QVERIFY(!onScreen("reviewFilterCamera_front")->property("checked").toBool());
        QVERIFY(onScreen("reviewFilterCamera_garage")->property("checked").toBool());
        QVERIFY(onScreen("reviewFilterType_2")->property("checked").toBool());
        // Taken anew, so that Reset is measured by its own requests and not by those of Apply.
        const int afterApply = m_h->server.count("/api/review");
        tapInSheet("reviewFilterReset");
        QTRY_VERIFY(!onScreen("reviewFilterSheet") && m_h->server.count("/api/review") > afterApply);
        // No filter means that the key is left out, not sent with an empty value.
        QVERIFY(!m_h->server.requestsTo("/api/review").last().hasQuery("cameras"));
        QVERIFY(!m_h->server.requestsTo("/api/events").last().hasQuery("camera"));
        QCOMPARE(state->type(), int(ReviewType::Events));
    }

    // Several chosen cameras must go out as one value. The test would lose items of some cameras
    // if the key were repeated.
    void aFilterOfSeveralCamerasListsEachOnesItems()
    {
        // The server's own review list, which reads "cameras" as one comma-separated value.
        startWorld({ "front", "garage", "yard", "side" }, {}, true, true);
        const QStringList chosen { "front", "garage", "yard" };
        QStringList alerts;
        // The cameras take turns: alert0 is on front, alert1 on garage, alert2 on yard, and alert6
        // on front again. The start times run from 00:10 to 00:16.
        for (int i = 0; i < 7; ++i) {
            alerts << QStringLiteral("alert%1").arg(i);
            m_h->server.addReviewItem(review(alerts.last(), chosen[i % 3], todayAt(0, 10 + i), "alert"));
        }
        m_h->server.addReviewItem(review("elsewhere", "side", todayAt(0, 30), "alert"));
        auto *state = openLoaded(ReviewType::Alerts);
        QVERIFY(state);
        // Seen first without a filter, so that its absence later is the filter's doing.
        QTRY_VERIFY(tileIds(state).contains("elsewhere"));

        tap(onScreen("filtersButton"));
        QTRY_VERIFY(onScreen("reviewFilterAllCameras") && popupsSettled(m_h->window()));
        tapInSheet("reviewFilterAllCameras");
        QTRY_VERIFY(onScreen("reviewFilterCamera_side")->isEnabled());
        tapInSheet("reviewFilterCamera_side");
        const int before = m_h->server.count("/api/review");
        tapInSheet("reviewFilterApply");
        QTRY_VERIFY(!onScreen("reviewFilterSheet") && popupsSettled(m_h->window()));
        QTRY_VERIFY(m_h->server.count("/api/review") > before);
        QCOMPARE(state->selectedCameras(), chosen);
        // The old list may stay on screen until the new answer is in. Waiting for "elsewhere" to
        // go tells the two apart.
        QTRY_VERIFY(!state->refreshing() && !state->syncing() && !tileIds(state).contains("elsewhere"));
        const QStringList shown = tileIds(state);
        for (const QString &id : std::as_const(alerts))
            QVERIFY2(shown.contains(id), qPrintable(shown.join(QLatin1Char(' '))));
        // The other direction: nothing from a camera that was not chosen has remained.
        for (int i = 0; i < state->tileCount(); ++i)
            QVERIFY(chosen.contains(state->tileAt(i).camera));
        const FakeRequest last = m_h->server.requestsTo("/api/review").last();
        int camerasKeys = 0;
        // The query is kept as a list of pairs, so a repeated key would appear twice here and not
        // be merged.
        for (const auto &[key, value] : last.query)
            camerasKeys += key == QLatin1String("cameras");
        QCOMPARE(camerasKeys, 1);
    }

    // The rail covers the 24 hours from top to bottom, and a tap on it brings the section of that
    // hour to the upper part of the list.
    void railTapScrollsToItsHour()
    {
        // Three events in every hour of the day: a list far taller than the window.
        QJsonArray events;
        for (int hour = 23; hour >= 0; --hour) {
            for (const int minute : { 30, 20, 10 })
                events << eventItem(QStringLiteral("e%1_%2").arg(hour).arg(minute), "front", todayAt(hour, minute));
        }
        startWorld({ "front", "garage", "yard" }, events);
        m_h->window()->resize(1200, 800);
        auto *state = openLoaded(ReviewType::Events);
        QVERIFY(state);
        QTRY_VERIFY(onScreen("hourSection_23") && onScreen("hourRail"));
        auto *rail = onScreen("hourRail");
        // The rail marks what the list shows.
        QTRY_COMPARE(rail->property("points").toList().size(), 72);
        QVERIFY(!onScreen("motionChart"));
        saveShot(QStringLiteral("review-rail.png"));

        // The hours go up and down the day, so the list has to jump in both directions. For hour 5
        // the press lies at (5 + 20 / 60.0) / 24, about 0.22 of the rail's height; the division is
        // done in floating point, as whole numbers would give 0 for the minutes.
        for (const int hour : { 5, 20, 8 }) {
            // On the hour's middle mark (hh:20).
            pressAt(rail, 0.8, (hour + 20 / 60.0) / 24);
            QTRY_VERIFY2(sectionPlace(hour) < 0.2, qPrintable(QStringLiteral("hour %1").arg(hour)));
            QVERIFY(sectionPlace(hour) > 0);
            // Two hours away must be out of view. A list that had not moved, or that showed
            // everything, would fail here.
            QVERIFY(qIsNaN(sectionPlace(hour + 2)));
        }
    }

    // The motion tab has a chart in place of the rail. Its selection and the list below follow
    // each other through the selected hour.
    void motionChartHourScrollsToItsSection()
    {
        startWorld();
        m_h->window()->resize(1200, 800);
        auto *state = openLoaded(ReviewType::Motion);
        QVERIFY(state);
        QTRY_VERIFY(state->body() == ReviewEventsPageState::MotionOverview && onScreen("motionChart"));
        QVERIFY(!onScreen("hourRail"));
        auto *chart = onScreen("motionChart");
        // Three cameras with 3 motion entries in each hour give 9 for all 24 hours.
        QTRY_COMPARE(chart->property("counts").value<QList<int>>(), QList<int>(24, 9));
        QCOMPARE(chart->property("selectedHour").toInt(), -1);

        // A tap selects the hour under the pointer and brings its section up.
        pressAt(chart, 4.5 / 24, 0.5);
        QTRY_COMPARE(state->selectedMotionHour(), 4);
        QCOMPARE(chart->property("selectedHour").toInt(), 4);
        QTRY_VERIFY(sectionPlace(4) < 0.2);
        QVERIFY(qIsNaN(sectionPlace(7)));

        // A drag moves the selection along and the list follows.
        pressAt(chart, 9.5 / 24, 0.5, false);
        QTRY_COMPARE(state->selectedMotionHour(), 9);
        QPoint at;
        // One step for each hour, with a check in between, so that an hour skipped during the drag
        // is noticed.
        for (int hour = 10; hour <= 14; ++hour) {
            at = chart->mapToScene(QPointF(chart->width() * (hour + 0.5) / 24, chart->height() / 2)).toPoint();
            QTest::mouseMove(m_h->window(), at);
            QTRY_COMPARE(state->selectedMotionHour(), hour);
        }
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(sectionPlace(14) < 0.2);
        saveShot(QStringLiteral("review-motion-chart.png"));
    }

    // Takes pictures in two languages at two widths, and checks the column layout on the way.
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
                // The two widths lie on both sides of the step from four to five columns.
                QTRY_COMPARE(state->columns(), width >= 1500 ? 5 : 4);
                QTRY_VERIFY(onScreen("thumb_rd3"));
                // The width of a tile when the gaps of 8 pixels between columns are taken off. A
                // list of 1400 pixels with 4 columns gives (1400 - 24) / 4 = 344; a deviation of
                // up to a fifth is accepted.
                const qreal expected = (onScreen("hourList")->width() - (state->columns() - 1) * 8) / state->columns();
                QVERIFY(qAbs(onScreen("thumb_rd3")->width() - expected) < expected * 0.2);
                QTRY_VERIFY(waitForFrames(m_h->window()));
                QVERIFY(m_h->window()->grabWindow().save(
                    dir + QStringLiteral("/review-%1-%2.png").arg(language).arg(width)));
            }
        }
        // The loop ends with Chinese, so the button's text is expected in that language, with the
        // three unmarked detections as its count.
        QTRY_COMPARE(onScreen("markButton")->property("text").toString(),
            QStringLiteral("将这些项目标记为已核查（3）"));
    }
};

// Creates an application object with a GUI, which the window needs. The moc include after it
// belongs to the class with Q_OBJECT being defined in this source and not in a header.
QTEST_MAIN(TestReviewPage)
#include "tst_reviewpage.moc"
