/*
 * Checks the review list's parts from the outside: each test hands data to one shared QML page
 * through its properties, then reads back the items that appear, the signals they send and the
 * requests the fake server logged. initTestCase starts the shell, logs in and lays the page over
 * the home screen. There is no reset between tests, so what one sets stays until another replaces
 * it, and the tests that count requests clear the log first. Pictures, transitions and repaints
 * arrive later than the call that causes them, so the tests wait for those.
 */
#include "frigateauthimage.h"
#include "localecontroller.h"
#include "quickwaits.h"
#include "reviewthumbcandidates.h"
#include "reviewtimelinerail.h"
#include "shellharness.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QtTest>

#include <functional>

namespace
{
QVariantMap tile(const QStringList &candidates, const QString &title, const QString &subtitle, const QString &caption)
{
    return { { "candidates", candidates }, { "title", title }, { "subtitle", subtitle }, { "caption", caption } };
}

/// Epoch seconds of today's local `h:m`.
qreal localAt(int h, int m)
{
    return QDateTime(QDate::currentDate(), QTime(h, m)).toSecsSinceEpoch();
}
} // namespace

/// The review list's widgets in a real window against the fake server, laid out by a small page
/// as the list lays them out.
class TestReviewWidgets : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    QQuickItem *m_page = nullptr;
    QString m_base;

    /// Items by the visual tree: delegates and the sheet's content have no QObject parent to find.
    static void collect(QQuickItem *root, const std::function<void(QQuickItem *)> &visit)
    {
        visit(root);
        for (auto *child : root->childItems())
            collect(child, visit);
    }
    template<typename T = QQuickItem>
    T *named(const QString &name) const
    {
        // The walk starts at the window's content item, not at m_page, so that the sheet's content
        // is reached as well. The first item with the name that is also a T wins; one of another
        // type leaves found null and the search goes on. Null means that no such item exists right
        // now.
        T *found = nullptr;
        collect(m_h->window()->contentItem(), [&](QQuickItem *item) {
            if (!found && item->objectName() == name)
                found = qobject_cast<T *>(item);
        });
        return found;
    }
    static QString shownUrl(const FrigateAuthImage *cover) { return cover->candidates().value(cover->index()); }
    QList<FrigateAuthImage *> covers() const
    {
        QList<FrigateAuthImage *> out;
        collect(m_page, [&](QQuickItem *item) {
            if (auto *image = qobject_cast<FrigateAuthImage *>(item); image && image->isVisible())
                out << image;
        });
        return out;
    }
    void click(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        // Scrolls the sheet's list until the item is in the middle of it.
        for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (!up->inherits("QQuickFlickable"))
                continue;
            auto *content = up->property("contentItem").value<QQuickItem *>();
            const double y = item->mapToItem(content, QPointF(0, item->height() / 2)).y();
            // Content shorter than the view would make this negative, and std::clamp needs its
            // lower bound not above the upper one; 300 px of content in a 500 px view gives 0, so
            // the list stays at its top.
            const double most = std::max(0.0, up->property("contentHeight").toDouble() - up->height());
            // Example: an item centred at 700 in a 400 px view over 1000 px of content gives 700 -
            // 200 = 500, within the limit of 600. An item near either end stops at that end and is
            // then off the middle.
            up->setProperty("contentY", std::clamp(y - up->height() / 2, 0.0, most));
            break;
        }
        // Taken after the scrolling, since a new contentY moves the item in the scene.
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    void shoot(const QString &name)
    {
        QVERIFY(waitForFrames(m_h->window()));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/review-shots");
        QDir().mkpath(dir);
        QVERIFY(m_h->window()->grabWindow().save(dir + "/" + name + ".png"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_h->world.withLogin();
        m_h->server.setCameras({ "door", "yard", "porch" });
        m_h->storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        auto *services = AppServices::installed();
        QVERIFY(services && services->apiClient());
        // Covers fetch their pictures with the session's cookie, which a later test checks, so the
        // login has to be finished before any of them is made.
        QCoro::waitFor(services->apiClient()->ensureLoggedIn());
        m_base = ReviewThumbCandidates::baseOf(services);
        QCOMPARE(m_base, m_h->server.baseUrl().toString());

        QQmlComponent component(m_h->engine.get(), QUrl("qrc:/reviewtest/ReviewWidgetsTestPage.qml"));
        QObject *made = component.createWithInitialProperties({}, m_h->engine->rootContext());
        QVERIFY2(made, qPrintable(component.errorString()));
        m_page = qobject_cast<QQuickItem *>(made);
        // Two parents for two purposes: the QObject parent ties the page's lifetime to the window,
        // the visual parent makes it appear. The z of 100 lifts it over the shell's own screen, so
        // that it is what the grabs show and the clicks hit.
        m_page->setParent(m_h->window());
        m_page->setParentItem(m_h->window()->contentItem());
        m_page->setSize(m_h->window()->contentItem()->size());
        m_page->setZ(100);
    }
    void cleanupTestCase()
    {
        // The page goes first because it is the window's child: the window would destroy it
        // together with itself, and this delete would then be the second one.
        delete m_page;
        delete m_h;
    }

    void coverWalksToTheFirstPictureThatLoads()
    {
        const QJsonObject event { { "_source", "events" },
            { "id", "abc" },
            { "camera", "door" },
            { "start_time", 123.456 } };
        const QStringList candidates = ReviewThumbCandidates::forItem(event, m_base);
        // Bad answers count as failures too: a page of HTML and bytes that are no picture.
        m_h->server.script("GET", "/api/events/abc/thumbnail.jpg", FakeResponse::html("<html>login</html>"));
        // The content type claims a JPEG, so only decoding the body can show that this answer is
        // no picture and move the cover on.
        m_h->server.script("GET",
            "/api/events/abc/thumbnail.jpeg",
            FakeResponse::bytes("\xff\xd8garbage", "image/jpeg"));
        m_h->server.clearRequests();
        m_page->setProperty("sections",
            QVariantList { QVariantMap { { "title", "1 AM" },
                { "subtitle", "" },
                { "tiles", QVariantList { tile(candidates, "door", "01:02", "person") } } } });
        QTRY_COMPARE(covers().size(), 1);
        auto *cover = covers().first();
        // The rest of the events pictures and the recording frames answer 404; the latest frame is
        // a JPEG.
        QTRY_COMPARE_WITH_TIMEOUT(cover->status(), FrigateAuthImage::Ready, scaledMs(15000));
        QCOMPARE(shownUrl(cover), m_base + "/api/door/latest.jpg");
        QVERIFY(!cover->image().isNull());

        // One at a time, in order, and none after the one that loaded.
        QStringList asked;
        for (const auto &r : m_h->server.requests()) {
            // The camera page under the test page asks for sized frames ("?h=") of its own.
            if ((r.path.startsWith("/api/events/abc") || r.path.startsWith("/api/door/")) && r.rawQuery.isEmpty())
                asked << m_base + r.path;
        }
        // Everything up to and including the latest frame: if that is at index 6, the slice has 7
        // entries. An address left out, asked twice, asked out of turn or asked after the one that
        // loaded makes the lists differ.
        QCOMPARE(asked, candidates.mid(0, candidates.indexOf(m_base + "/api/door/latest.jpg") + 1));
        for (const auto &r : m_h->server.requestsTo("/api/door/latest.jpg")) {
            if (r.rawQuery.isEmpty())
                QVERIFY(!r.cookie("frigate_token").isEmpty());
        }

        // The same list again keeps the cover where it is; another list starts from its first.
        auto *thumb = cover->parentItem();
        // setProperty on an object that does not declare candidates would merely add a dynamic
        // property and change nothing on screen, so the parent is first shown to be the item that
        // has it.
        QVERIFY(thumb && thumb->property("candidates").isValid());
        const auto ownRequests = [&] {
            int n = 0;
            for (const auto &r : m_h->server.requests())
                n += r.rawQuery.isEmpty() && (r.path.startsWith("/api/events/abc") || r.path.startsWith("/api/door/"));
            return n;
        };
        const int before = ownRequests();
        thumb->setProperty("candidates", candidates);
        // That nothing happens cannot be polled for; the frames give a wrongly restarted load time
        // to show up in the URL, the status or the request count.
        QVERIFY(waitForFrames(m_h->window()));
        QCOMPARE(shownUrl(cover), m_base + "/api/door/latest.jpg");
        QCOMPARE(cover->status(), FrigateAuthImage::Ready);
        QCOMPARE(ownRequests(), before);
        // The address now on show comes second here, so a cover that merely kept its picture would
        // be caught by the URL check.
        const QStringList other { m_base + "/api/yard/latest.jpg", m_base + "/api/door/latest.jpg" };
        thumb->setProperty("candidates", other);
        QTRY_COMPARE(cover->status(), FrigateAuthImage::Ready);
        QCOMPARE(shownUrl(cover), other.first());
    }

    void hourGridWithTheRail()
    {
        m_h->server.clearRequests();
        const auto latest = [&](const QString &camera) {
            return QStringList { m_base + "/api/" + camera + "/latest.jpg" };
        };
        const QStringList failing { m_base + "/api/events/gone/thumbnail.jpg",
            m_base + "/api/events/gone/snapshot.jpg" };
        m_page->setProperty("sections",
            QVariantList { QVariantMap { { "title", "5 AM" },
                               { "subtitle", "3 items" },
                               { "tiles",
                                   QVariantList { tile(latest("door"), "door", "05:50", "person · car"),
                                       tile(latest("yard"), "yard", "05:31", ""),
                                       tile(failing, "porch", "05:02", "dog") } } },
                QVariantMap { { "title", "1 AM" },
                    { "subtitle", "" },
                    { "tiles",
                        QVariantList { tile({}, "garage", "01:30", "motion"),
                            tile(latest("porch"), "porch", "01:05", "cat") } } } });
        m_page->setProperty("startTimes",
            QVariant::fromValue(
                QList<qreal> { localAt(1, 5), localAt(1, 30), localAt(5, 2), localAt(5, 31), localAt(5, 50) }));
        QTRY_COMPARE(covers().size(), 4);
        // Every cover has shown its picture, or (the tile whose addresses all fail) its last failure.
        const auto settled = [&] {
            // Kept in a variable because covers() returns a new list each time, and begin and end
            // must belong to the same one. An Error on the first address does not count, as the
            // cover still has the next one to try.
            const auto all = covers();
            return std::all_of(all.begin(), all.end(), [](FrigateAuthImage *c) {
                return c->status() == FrigateAuthImage::Ready
                    || (c->status() == FrigateAuthImage::Error
                        && shownUrl(c).endsWith("/api/events/gone/snapshot.jpg"));
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), scaledMs(15000));
        // The tile without addresses shows its placeholder without asking the server for anything.
        QCOMPARE(m_h->server.count("/"), 0);
        auto *rail = named<ReviewTimelineRail>("hourRail");
        QVERIFY(rail);
        QCOMPARE(rail->points().size(), 5);
        shoot("hour-grid");

        // A press 10 px below the 05:50 mark lies in the 6 o'clock hour and snaps to the mark; 20 px
        // below is too far from every mark.
        QSignalSpy tapped(m_page, SIGNAL(hourTapped(int)));
        // 05:50 is 21000 s into a day of 86400 s, so on a 1000 px rail the mark lies about 243 px
        // from the top.
        const double markY = (5 * 3600 + 50 * 60) / 86400.0 * rail->height();
        // Ten minutes are 1/144 of the height, so 10 px below 05:50 is past 06:00 only on a rail
        // of up to 1440 px. This check makes sure of it; otherwise the 5 expected below could come
        // from the pointer's own hour instead of the snap.
        QVERIFY(ReviewTimelineRail::hourFromY(markY + 10, rail->height()) == 6);
        const auto pressAt = [&](double y) {
            QTest::mouseClick(m_h->window(),
                Qt::LeftButton,
                {},
                rail->mapToScene(QPointF(rail->width() / 2, y)).toPoint());
        };
        pressAt(markY + 10);
        pressAt(markY + 20);
        pressAt(0);
        pressAt(rail->height() - 1);
        QTRY_COMPARE(tapped.count(), 4);
        QCOMPARE(tapped.at(0).first().toInt(), 5);
        QCOMPARE(tapped.at(1).first().toInt(), 6);
        QCOMPARE(tapped.at(2).first().toInt(), 0);
        QCOMPARE(tapped.at(3).first().toInt(), 23);

        // Moving only a middle mark redraws the rail.
        const int drawn = rail->repaints();
        // The list keeps its length and its first and last values; only the third goes from 05:02
        // to 09:02. A rail that compared no more than those would miss the change. The list is
        // also out of order now.
        m_page->setProperty("startTimes",
            QVariant::fromValue(
                QList<qreal> { localAt(1, 5), localAt(1, 30), localAt(9, 2), localAt(5, 31), localAt(5, 50) }));
        QTRY_VERIFY(rail->repaints() > drawn);
    }

    void chartReportsTheHourUnderThePointer()
    {
        // Only hours 7 and 8 have motion, so the picks of 0 and 23 below show that an hour without
        // any can be chosen as well.
        QList<int> counts(24, 0);
        counts[7] = 5;
        counts[8] = 10;
        m_page->setProperty("motionCounts", QVariant::fromValue(counts));
        auto *chart = named("motionChart");
        QVERIFY(chart);
        QSignalSpy picked(chart, SIGNAL(hourPicked(int)));
        const auto at = [&](double x) {
            return chart->mapToScene(QPointF(x, chart->height() / 2)).toPoint();
        };
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at(0));
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at(chart->width() - 2));
        QCOMPARE(picked.count(), 2);
        QCOMPARE(picked.at(0).first().toInt(), 0);
        QCOMPARE(picked.at(1).first().toInt(), 23);
        QCOMPARE(m_page->property("selectedHour").toInt(), 23);

        // A drag across the chart passes every hour, in order.
        picked.clear();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, at(1));
        // Four moves to an hour, so none is jumped over: on a 960 px chart a column is 40 px and a
        // move 10 px, with step 4 at 38 in hour 0 and step 5 at 48 in hour 1. The 2 px taken off
        // keep step 96 inside the chart.
        for (int step = 1; step <= 96; ++step)
            QTest::mouseMove(m_h->window(), at(chart->width() * step / 96.0 - 2));
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, at(chart->width() - 2));
        QList<int> hours;
        for (const auto &args : picked) {
            if (hours.isEmpty() || hours.last() != args.first().toInt())
                hours << args.first().toInt();
        }
        QList<int> everyHour;
        for (int h = 0; h < 24; ++h)
            everyHour << h;
        QCOMPARE(hours, everyHour);
        QCOMPARE(m_page->property("selectedHour").toInt(), 23);
        m_page->setProperty("selectedHour", 8);
        QTRY_VERIFY(!chart->property("growing").toBool());
        shoot("motion-chart");
    }

    void filterSheet()
    {
        auto *sheet = m_page->property("sheet").value<QObject *>();
        QVERIFY(sheet);
        // Arguments in order: cameras, labels, type and a flag that is true after Reset and false
        // after Apply.
        QSignalSpy finished(sheet, SIGNAL(finished(QVariant, QVariant, int, bool)));
        const QVariant allCameras = QStringList { "door", "yard", "porch" };
        const QVariant allLabels = QStringList { "car", "person", "tree" };
        const QVariant noLabels = QStringList {};
        const auto open = [&](const QStringList &selectedCameras) {
            const QVariant selected = selectedCameras;
            // The lists go in as QVariant and the type as int; invokeMethod needs the types the
            // QML function declares and returns false when they do not match.
            QVERIFY(QMetaObject::invokeMethod(sheet,
                "openWith",
                Q_ARG(QVariant, allCameras),
                Q_ARG(QVariant, selected),
                Q_ARG(QVariant, allLabels),
                Q_ARG(QVariant, noLabels),
                Q_ARG(int, 1)));
            // Clicks are aimed at window coordinates, so the sheet must be open and at rest before
            // a test aims at anything in it.
            QTRY_VERIFY(sheet->property("opened").toBool());
            QTRY_VERIFY(popupsSettled(m_h->window()));
        };
        open({});

        // No camera filter: every camera on, but not to be changed one by one.
        for (const QString camera : { "door", "yard", "porch" }) {
            auto *sw = named("reviewFilterCamera_" + camera);
            QVERIFY(sw);
            QVERIFY(sw->property("checked").toBool());
            QVERIFY(!sw->isEnabled());
        }
        // Chips only for the fixed labels present, in their fixed order.
        QVERIFY(named("reviewFilterChip_person") && named("reviewFilterChip_car"));
        QVERIFY(!named("reviewFilterChip_tree"));
        QVERIFY(named("reviewFilterChip_person")->x() < named("reviewFilterChip_car")->x());
        QVERIFY(named("reviewFilterType_1")->property("checked").toBool());
        shoot("filter-sheet");

        // "All Cameras" off, then Apply: every camera, as an explicit choice.
        click(named("reviewFilterAllCameras"));
        QTRY_VERIFY(named("reviewFilterCamera_door")->isEnabled());
        click(named("reviewFilterApply"));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toStringList(), (QStringList { "door", "yard", "porch" }));
        QCOMPARE(finished.at(0).at(1).toStringList(), QStringList());
        QCOMPARE(finished.at(0).at(2).toInt(), 1);
        QCOMPARE(finished.at(0).at(3).toBool(), false);
        QTRY_VERIFY(!sheet->property("visible").toBool());

        // One camera off, a tab chosen, then Reset: cleared filters on the events tab.
        open({ "yard" });
        QVERIFY(named("reviewFilterCamera_door")->isEnabled());
        QVERIFY(!named("reviewFilterCamera_door")->property("checked").toBool());
        // Now no camera is on at all, so the later check on yard can pass only through "All
        // Cameras".
        click(named("reviewFilterCamera_yard"));
        click(named("reviewFilterType_3"));
        QTRY_VERIFY(named("reviewFilterType_3")->property("checked").toBool());
        QVERIFY(!named("reviewFilterType_1")->property("checked").toBool());
        // "All Cameras" back on switches every camera back on.
        click(named("reviewFilterAllCameras"));
        QTRY_VERIFY(named("reviewFilterCamera_yard")->property("checked").toBool());
        // Reset outweighs the choices on show: type 3 is selected and the cameras are on, yet the
        // result has no cameras and type 0.
        click(named("reviewFilterReset"));
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(finished.at(1).at(0).toStringList(), QStringList());
        QCOMPARE(finished.at(1).at(2).toInt(), 0);
        QCOMPARE(finished.at(1).at(3).toBool(), true);
        QTRY_VERIFY(popupsSettled(m_h->window()));

        // Dismissed without a button: nothing comes back.
        open({});
        click(named("reviewFilterAllCameras"));
        // The switch has been changed by now, so the unchanged count shows that closing by Escape
        // drops pending changes rather than applying them.
        QTest::keyClick(m_h->window(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QCOMPARE(finished.count(), 2);
    }

    void emptyStateNamesTheTab()
    {
        m_page->setProperty("emptyType", 3);
        auto *message = named("reviewEmptyMessage");
        QVERIFY(message);
        QTRY_COMPARE(message->property("text").toString(), QStringLiteral("No notifications"));
        m_page->setProperty("emptyType", 0);
        QTRY_COMPARE(message->property("text").toString(), QStringLiteral("No events for this range"));
        shoot("empty-events");

        // The texts follow the language, and a Chinese locale without a script reads Simplified.
        auto *controller = m_h->window()->property("localeController").value<LocaleController *>();
        QVERIFY(controller);
        QVERIFY(controller->setLocale(QStringLiteral("zh-Hant")));
        QTRY_COMPARE(message->property("text").toString(), QString::fromUtf8("該時間範圍內沒有事件"));
        QVERIFY(controller->setLocale(QStringLiteral("zh")));
        m_page->setProperty("emptyType", 1);
        QTRY_COMPARE(message->property("text").toString(), QString::fromUtf8("暂无通知"));
        // Back to English with type 1 still set, which also leaves the shared window in the
        // language that the other texts here are compared in.
        QVERIFY(controller->setLocale(QStringLiteral("en")));
        QTRY_COMPARE(message->property("text").toString(), QStringLiteral("No notifications"));
    }
};

QTEST_MAIN(TestReviewWidgets)
#include "tst_reviewwidgets.moc"
