/*
 * Drives the running app from outside: one harness, with one window and one fake server, serves
 * the whole run, so what a test leaves behind is met by the next. A test typically scripts the
 * server's answers, acts by mouse or through the page's state object, then waits until the model,
 * the tiles on screen or the recorded requests show the result. Scripts must be in place before
 * the action that fetches them, and requests are cleared just before the step whose traffic is
 * counted. The periodic reload is slowed to a minute except where a test is about the timer,
 * because a stray reload would spoil those counts. Page, state and tiles are looked up afresh by
 * the helpers, since leaving the section destroys them.
 */
#include "eventspagestate.h"
#include "fakemedia.h"
#include "frigateauthimage.h"
#include "homeshellstate.h"
#include "quickwaits.h"
#include "shellharness.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QtTest>

namespace
{
// The least an event needs; tests insert duration, score, clip and other fields where they matter.
// `start` is in seconds since the epoch.
QJsonObject ev(const QString &id, const QString &camera, double start, const QString &label = "person")
{
    return { { "id", id }, { "camera", camera }, { "label", label }, { "start_time", start } };
}
// Reads the clock at each call, so two calls with the same argument can differ by a second. A test
// that needs an unchanged event keeps the value in a variable.
double secondsAgo(int seconds)
{
    return static_cast<double>(QDateTime::currentSecsSinceEpoch() - seconds);
}
QString queryOf(const FakeRequest &r, const QString &key)
{
    return r.hasQuery(key) ? r.queryValue(key) : QStringLiteral("<none>");
}
} // namespace

/// The Explore section as a user reaches it: the shell's third section against the fake server
/// (auth on), its filters, tiles, covers, the detail screen it opens, deleting and the face search.
class TestExplorer : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    // Holds the pictures for the face search; the directory goes away with the test object.
    QTemporaryDir m_files;
    // Set by a test that leaves the page running on a fast timer. cleanup() then restores the slow
    // interval and recreates the page, even if the test stopped halfway.
    bool m_fastTimer = false;

    // A type defined in QML gets a generated class name that begins with its file's name, hence
    // the match by prefix. Returns null while another section is shown.
    QQuickItem *page() const
    {
        for (auto *item : m_h->window()->findChildren<QQuickItem *>()) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith("EventsPage_"))
                return item;
        }
        return nullptr;
    }
    // Null while there is no page. Tests dereference it directly, which holds because
    // initTestCase() and reopenSection() wait until the page is there.
    EventsPageState *state() const
    {
        auto *p = page();
        return p ? p->property("pageState").value<EventsPageState *>() : nullptr;
    }
    // Several items have a `pageState` property of different types; value<>() gives null for a
    // state of another class, so the search passes over the Explore page's own.
    HomeShellState *shell() const
    {
        for (auto *item : m_h->window()->findChildren<QQuickItem *>()) {
            if (auto *s = item->property("pageState").value<HomeShellState *>())
                return s;
        }
        return nullptr;
    }
    /// Views' delegates are no QObject children: searches the visual tree.
    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        // Depth first, the root itself included, and the first match wins. Hidden items are found
        // too, so callers check visibility themselves. `root` must not be null.
        if (root->objectName() == name)
            return root;
        for (auto *child : root->childItems()) {
            if (auto *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    // Appends to `out` without clearing it, in tree order, and goes on below a match.
    static void collectThumbs(QQuickItem *root, QList<FrigateAuthImage *> &out)
    {
        if (auto *thumb = qobject_cast<FrigateAuthImage *>(root))
            out << thumb;
        for (auto *child : root->childItems())
            collectThumbs(child, out);
    }
    // Reaches items below the page only. The contents of sheets lie elsewhere in the window, so
    // tests look for those from the window's content item.
    QQuickItem *named(const QString &name) const { return findItem(page(), name); }
    // A popup is a QObject but no visual item, so it is found through object ownership and not
    // with findItem(). Its contents are items, its `opened` and `visible` are read from here.
    QObject *popup(const char *name) const { return page()->findChild<QObject *>(name); }
    QList<FakeRequest> listRequests() const { return m_h->server.requestsTo("/api/events", "GET"); }
    // Reads the model in row order, so it can be right before the view has made the tiles; tests
    // that touch a tile wait for it separately.
    QStringList shownIds() const
    {
        QStringList ids;
        for (const QJsonObject &e : state()->events()->events())
            ids << e.value("id").toString();
        return ids;
    }
    // Clicks the middle of the item through the window, so whatever lies on top there gets the
    // click. A failed QVERIFY here marks the test failed but returns from this helper alone; the
    // caller goes on.
    void tap(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    /// Serves `events` as the list and waits until the page shows it.
    void serve(const QJsonArray &events)
    {
        // Scripted without a count, so this answer also meets later list requests, until another
        // script replaces it or cleanup() clears it.
        m_h->server.script("GET", "/api/events", FakeResponse::json(events));
        // Taken before refresh(), because neither half of the wait is enough alone: the flags can
        // read idle before the load has begun, and the request count rises before the answer
        // reaches the page.
        const int before = static_cast<int>(listRequests().size());
        state()->refresh();
        QTRY_VERIFY(listRequests().size() > before && !state()->loading() && !state()->refreshing());
    }
    // Null until the view has made a delegate for the event, and findItem() cannot start from
    // null. Tests therefore wait for the tile before they look inside it.
    QQuickItem *tile(const QString &id) const { return named("eventTile_" + id); }
    // Gives "<hidden>" when the chip is missing or invisible, else the text of its first direct
    // child that has a `text` property. An empty result means the chip is shown but holds no such
    // child.
    QString chip(const QString &id, const char *name) const
    {
        auto *c = findItem(tile(id), QString::fromLatin1(name));
        if (!c || !c->isVisible())
            return QStringLiteral("<hidden>");
        for (auto *child : c->childItems()) {
            if (child->property("text").isValid())
                return child->property("text").toString();
        }
        return {};
    }
    // Overwrites the same file at each call; an empty path means it could not be saved.
    QString pictureFile()
    {
        const QString path = m_files.filePath("face.png");
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image.save(path) ? path : QString();
    }
    /// Recreates the page (leaving the section and coming back), so it starts anew.
    void reopenSection()
    {
        // The old page must be gone before the section is chosen again: its state has loaded once
        // already, so the waits below would pass on it at once. Tests that change the refresh
        // interval call this afterwards, so that the new page is made with it.
        shell()->select(0);
        QTRY_VERIFY(!page());
        shell()->select(2);
        QTRY_VERIFY(state() && state()->loadedOnce());
        // The section host takes no input while it cross-fades.
        QTRY_VERIFY(!findItem(m_h->window()->contentItem(), "sectionHost")->property("busy").toBool());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        // Set before the page exists. With a minute between reloads, the list requests a test
        // counts come from its own actions.
        EventsPageState::setRefreshIntervalForTests(60000);
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front", "garage", "yard" });
        m_h->world.withLogin();
        m_h->storeServer("admin", "secret");
        m_h->start();
        // Starting and logging in may take longer than the default wait allows, hence the wider
        // limit.
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        m_h->window()->resize(1400, 900);
        QTRY_VERIFY(shell());
        shell()->select(2);
        QTRY_VERIFY(state());
        QTRY_VERIFY(state()->loadedOnce());
        // Nothing is scripted yet, so these are the fake server's own events.
        QVERIFY(state()->events()->count() > 0);
        QCOMPARE(m_h->server.count("/api/version", "GET") >= 1, true);
    }
    // Runs after each data row as well as each plain test. The scripts go so that the next one
    // starts with the fake's own answers, and the popups must settle so that a closing sheet does
    // not take its clicks.
    void cleanup()
    {
        if (m_fastTimer) {
            m_fastTimer = false;
            EventsPageState::setRefreshIntervalForTests(60000);
            reopenSection();
        }
        m_h->server.clearScripts();
        QTRY_VERIFY(popupsSettled(m_h->window()));
    }
    // Also runs when initTestCase() failed before the harness was made; deleting null does
    // nothing.
    void cleanupTestCase() { delete m_h; }

    // With the fake's own events, every tile in view shows its picture at each width.
    void screenshotsShowPictures_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("699") << 699 << 2;
        QTest::newRow("1000") << 1000 << 4;
        QTest::newRow("1400") << 1400 << 5;
    }
    void screenshotsShowPictures()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        m_h->window()->resize(width, 800);
        QTRY_COMPARE(state()->columns(), columns);
        // Keeps the covers that lie wholly inside the window; one cut off at the edge does not
        // count. Evaluated anew at each call, because a resize moves tiles and can replace them.
        const auto inView = [&] {
            QList<FrigateAuthImage *> out;
            const QRectF window(0, 0, m_h->window()->width(), m_h->window()->height());
            QList<FrigateAuthImage *> thumbs;
            collectThumbs(page(), thumbs);
            for (auto *thumb : std::as_const(thumbs)) {
                const QRectF area = thumb->mapRectToScene(QRectF(0, 0, thumb->width(), thumb->height()));
                if (thumb->isVisible() && window.contains(area))
                    out << thumb;
            }
            return out;
        };
        // Asks for at least one full row, for example four covers at width 1000. Without it the
        // next wait could pass on an empty list, for which all_of is true.
        QTRY_VERIFY_WITH_TIMEOUT(inView().size() >= columns, scaledMs(20000));
        const auto allShown = [&] {
            const QList<FrigateAuthImage *> thumbs = inView();
            return std::all_of(thumbs.cbegin(), thumbs.cend(), [](FrigateAuthImage *t) {
                return t->status() == FrigateAuthImage::Ready;
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allShown(), scaledMs(15000));
        // Ready means the picture is loaded, not that it has been drawn, so frames are let through
        // before the window is grabbed.
        QVERIFY(waitForFrames(m_h->window()));
        const QImage shot = m_h->window()->grabWindow();
        // The fake's pictures are colour bars: the middle of each cover is coloured.
        for (FrigateAuthImage *thumb : inView()) {
            const QPointF mid = thumb->mapToScene(QPointF(thumb->width() / 2, thumb->height() / 2));
            // The item's position is in logical units and the grabbed image in device pixels: at a
            // ratio of 2, the point (100, 50) is pixel (200, 100).
            const QColor c = shot.pixelColor((mid * shot.devicePixelRatio()).toPoint());
            // The spread between the strongest and weakest channel tells colour from grey. A grey
            // of (60, 60, 60) gives 0 and fails, (0, 139, 139) gives 139 and passes.
            QVERIFY2(std::max({ c.red(), c.green(), c.blue() }) - std::min({ c.red(), c.green(), c.blue() }) >= 40,
                qPrintable(c.name()));
        }
        // One picture per width stays in the build directory for a look by eye; mkpath() also
        // succeeds when the directory exists.
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/explore-shots");
        QDir().mkpath(dir);
        QVERIFY(shot.save(QStringLiteral("%1/explore-%2.png").arg(dir).arg(width)));
        // Back to the size from initTestCase(), in which the other tests click.
        m_h->window()->resize(1400, 900);
    }

    void queryFollowsTheCameras()
    {
        // A single camera can be named in the request, so the server does the narrowing. No day is
        // chosen yet, hence no `after`.
        state()->setCameras({ "front" });
        QTRY_VERIFY(!state()->loading() && !state()->refreshing());
        FakeRequest last = listRequests().last();
        QCOMPARE(queryOf(last, "camera"), "front");
        QCOMPARE(queryOf(last, "limit"), "1200");
        QCOMPARE(queryOf(last, "after"), "<none>");
        QCOMPARE(state()->cameraButtonText(), "front");

        // Two cameras: no camera parameter, the answer narrowed here.
        state()->setCameras({ "front", "yard" });
        QTRY_VERIFY(!state()->loading() && !state()->refreshing());
        last = listRequests().last();
        QCOMPARE(queryOf(last, "camera"), "<none>");
        QCOMPARE(state()->cameraButtonText(), "2 CAMERAS");
        QSet<QString> cameras;
        for (const QJsonObject &e : state()->events()->events())
            cameras << e.value("camera").toString();
        // Compared as a set, so order and number do not matter, but both cameras must occur and no
        // third one may slip through.
        QCOMPARE(cameras, (QSet<QString> { "front", "yard" }));

        // A day: its local midnight to the next.
        const QDate today = QDate::currentDate();
        state()->pickDay(today.year(), today.month(), today.day());
        QTRY_VERIFY(!state()->refreshing());
        last = listRequests().last();
        // The end is the start of the next day, not this start plus 86400 seconds: a day on which
        // the clocks change has 23 or 25 hours.
        QCOMPARE(queryOf(last, "after"), QString::number(today.startOfDay().toSecsSinceEpoch()));
        QCOMPARE(queryOf(last, "before"), QString::number(today.addDays(1).startOfDay().toSecsSinceEpoch()));
        // The page is shared with the tests that follow, so both filters are taken off again.
        state()->clearDate();
        state()->setCameras({});
        QTRY_VERIFY(!state()->refreshing());
    }

    // Turning on the last camera still off empties the choice: all cameras, no filter.
    void cameraSheetEveryCameraMeansAll()
    {
        tap(named("cameraPill"));
        QObject *sheet = popup("cameraSheet");
        // `opened` turns true when the opening animation is over; before that the options are
        // still moving and a click could miss them.
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(state()->sheetOptions(), (QStringList { "front", "garage", "yard" }));
        // An open sheet pauses the periodic reload; coveredPageSendsNothing() checks what follows
        // from that.
        QVERIFY(state()->paused());
        for (const char *camera : { "front", "garage" }) {
            auto *option = findItem(page()->window()->contentItem(), QString("cameraOption_") + camera);
            tap(option);
        }
        // Two of three cameras are a real choice, so "all" is unchecked. The tap on yard would
        // make it three of three, and the choice becomes empty instead.
        QCOMPARE(state()->sheetChosen().size(), 2);
        auto *all = findItem(page()->window()->contentItem(), "cameraSheetAll");
        QVERIFY(!all->property("checked").toBool());
        tap(findItem(page()->window()->contentItem(), "cameraOption_yard"));
        QVERIFY(state()->sheetChosen().isEmpty());
        QVERIFY(all->property("checked").toBool());
        tap(findItem(page()->window()->contentItem(), "cameraSheetApply"));
        // Waits on `visible` and not on `opened`, since a popup stays visible until its closing
        // animation has ended.
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QCOMPARE(state()->cameraButtonText(), "All Cameras");
        QTRY_VERIFY(!state()->refreshing());
        QCOMPARE(queryOf(listRequests().last(), "camera"), "<none>");
    }

    void labelCaseCounts()
    {
        // The scripted answer is the same whatever the query says, so any narrowing seen below is
        // done by the page itself.
        serve({ ev("a", "front", secondsAgo(60), "dog"),
            ev("b", "front", secondsAgo(120), "Dog"),
            ev("c", "yard", secondsAgo(180), "person") });
        QCOMPARE(shownIds(), (QStringList { "a", "b", "c" }));
        tap(named("labelToggle_dog"));
        QTRY_VERIFY(!state()->refreshing());
        // The label is sent to the server and applied again to the answer, case included: of
        // "dog", "Dog" and "person" only event a remains.
        QCOMPARE(queryOf(listRequests().last(), "label"), "dog");
        QCOMPARE(shownIds(), (QStringList { "a" }));
        // A second tap on the same label takes the filter off.
        tap(named("labelToggle_dog"));
        QTRY_COMPARE(shownIds(), (QStringList { "a", "b", "c" }));
        QCOMPARE(queryOf(listRequests().last(), "label"), "<none>");
    }

    void tilesShowTheirChips()
    {
        // 3725 seconds are 1 h 2 min 5 s, and the chip shows the largest unit alone: "1h". The
        // score 0.871 is rounded to two digits. A `has_clip` of 0 outweighs the clip path, so no
        // clip chip appears.
        QJsonObject hours = ev("hours", "front", secondsAgo(10));
        hours.insert("duration", 3725);
        hours.insert("score", 0.871);
        hours.insert("has_clip", 0);
        hours.insert("clip_path", "/x.mp4");
        // 61.5 seconds give "1m". Without `has_clip` the clip path is enough for the chip, and the
        // blanks around the sub label are trimmed.
        QJsonObject minutes = ev("minutes", "front", secondsAgo(20));
        minutes.insert("duration", 61.5);
        minutes.insert("clip_path", "/y.mp4");
        minutes.insert("sub_label", " Bob ");
        // The duration is no number, so it is worked out from the end minus the start, here 30
        // seconds. The empty camera name shows as a dash.
        QJsonObject fromTimes = ev("times", "", secondsAgo(30));
        fromTimes.insert("duration", "abc");
        fromTimes.insert("end_time", secondsAgo(30) + 30);
        // A start time that is no number gives a dash for the time and no duration chip, but the
        // event still gets its tile.
        QJsonObject noTime { { "id", "notime" }, { "camera", "yard" }, { "start_time", "yesterday" } };
        // Six objects become four tiles: the one with a blank id is dropped, and so is the second
        // "hours". The first of the two is kept, as its chips show below.
        serve({ hours, minutes, fromTimes, noTime, QJsonObject { { "id", "  " } }, QJsonObject { { "id", "hours" } } });
        QCOMPARE(shownIds(), (QStringList { "hours", "minutes", "times", "notime" }));
        QTRY_VERIFY(tile("notime"));
        QCOMPARE(chip("hours", "durationChip"), "1h");
        QCOMPARE(chip("hours", "scoreChip"), "0.87");
        QCOMPARE(chip("hours", "clipChip"), "<hidden>");
        QCOMPARE(chip("minutes", "durationChip"), "1m");
        QCOMPARE(chip("minutes", "clipChip"), "clip");
        QCOMPARE(chip("minutes", "subLabelPill"), "Bob");
        QCOMPARE(chip("times", "durationChip"), "30s");
        QCOMPARE(chip("notime", "durationChip"), "<hidden>");
        QCOMPARE(findItem(tile("notime"), "tileTime")->property("text").toString(), "—");
        QCOMPARE(findItem(tile("times"), "tileCamera")->property("text").toString(), "—");
        // The clock may pass a minute between serving and checking. An event served with 11:59:59
        // is then expected at 12:00, so the time one minute earlier, from 70 seconds ago, is
        // accepted too.
        const QString hhmm = QDateTime::fromSecsSinceEpoch(qint64(secondsAgo(10))).toString("HH:mm");
        QVERIFY(findItem(tile("hours"), "tileTime")->property("text").toString() == hhmm
            || findItem(tile("hours"), "tileTime")->property("text").toString()
                == QDateTime::fromSecsSinceEpoch(qint64(secondsAgo(70))).toString("HH:mm"));
    }

    // A refresh compares each event with the one shown: a change deep in an event (its data's
    // score, its sub label) reaches that tile, which stays the same delegate; the same answer again
    // changes no tile.
    void refreshChangesATileInPlace()
    {
        // Puts score and sub label one level down, inside `data`. A null `subLabel` stands for an
        // event without one.
        const auto withData = [](const QString &id, double start, double score, const QJsonValue &subLabel) {
            QJsonObject e = ev(id, "front", start);
            e.insert("data", QJsonObject { { "score", score }, { "sub_label", subLabel }, { "type", "object" } });
            return e;
        };
        // Held in one variable so that the repeated answer is equal to the first; a fresh clock
        // reading could differ by a second and count as a change.
        const double start = secondsAgo(40);
        serve({ withData("kept", start, 0.5, QJsonValue()), withData("moved", start - 5, 0.6, QJsonValue()) });
        QTRY_VERIFY(tile("kept") && tile("moved"));
        // A QPointer turns null when its delegate is destroyed, so a tile made anew cannot pass
        // for the old one, even at the same address.
        QPointer<QQuickItem> kept = tile("kept");
        QPointer<QQuickItem> moved = tile("moved");
        QCOMPARE(chip("moved", "scoreChip"), "0.60");
        QSignalSpy changed(state()->events(), &QAbstractItemModel::dataChanged);

        // The same values in newly parsed objects: the comparison has to go by content for no
        // signal to come.
        serve({ withData("kept", start, 0.5, QJsonValue()), withData("moved", start - 5, 0.6, QJsonValue()) });
        QCOMPARE(changed.size(), 0);

        serve({ withData("kept", start, 0.5, QJsonValue()), withData("moved", start - 5, 0.75, "Ann") });
        QTRY_COMPARE(chip("moved", "scoreChip"), "0.75");
        QCOMPARE(chip("moved", "subLabelPill"), "Ann");
        // Score and sub label changed together, yet one signal covers them, and it names row 1
        // alone; row 0 has not changed.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toModelIndex().row(), 1);
        QCOMPARE(tile("kept"), kept.data());
        QCOMPARE(tile("moved"), moved.data());
    }

    // The timer reloads on its own, but not while the detail screen or a sheet covers the page;
    // closing the detail screen reloads once.
    void coveredPageSendsNothing()
    {
        // The page has to be recreated for the interval to take effect. Two further requests
        // without any action show that the timer repeats. After that it is slowed again, so the
        // rest of the test can count its own requests.
        EventsPageState::setRefreshIntervalForTests(150);
        reopenSection();
        int before = static_cast<int>(listRequests().size());
        QTRY_VERIFY(listRequests().size() >= before + 2);
        EventsPageState::setRefreshIntervalForTests(60000);
        reopenSection();
        // A reload of the fast timer may still be under way.
        QTRY_VERIFY(!state()->loading() && !state()->refreshing());

        serve({ ev("open-me", "front", secondsAgo(5)) });
        QTRY_VERIFY(tile("open-me"));
        tap(tile("open-me"));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("EventDetailPage"));
        QCOMPARE(m_h->currentScreen()->property("eventId").toString(), "open-me");
        QTRY_VERIFY(state()->covered());
        // Cleared once the page knows it is covered, so that loads from before that moment are not
        // counted.
        m_h->server.clearRequests();
        // Stands in for the timer, whose own next turn is a minute away.
        state()->tick();
        // That nothing is sent can be seen only over a stretch of time, so the condition is
        // watched for a while and not checked once.
        QVERIFY(staysFalse(
            [&] {
                return !listRequests().isEmpty();
            },
            scaledMs(400)));
        tap(findItem(m_h->currentScreen(), "backButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        // The first wait finds the reload that follows closing; the watch after it would catch a
        // second one.
        QTRY_COMPARE(listRequests().size(), 1);
        QVERIFY(staysFalse(
            [&] {
                return listRequests().size() > 1;
            },
            scaledMs(400)));
        QVERIFY(!state()->covered());

        // A sheet covers the page too.
        tap(named("cameraPill"));
        QTRY_VERIFY(popup("cameraSheet")->property("opened").toBool());
        m_h->server.clearRequests();
        state()->tick();
        QVERIFY(staysFalse(
            [&] {
                return !listRequests().isEmpty();
            },
            scaledMs(300)));
        tap(findItem(page()->window()->contentItem(), "cameraSheetCancel"));
        QTRY_VERIFY(!state()->paused());
        // Closing a sheet does not reload the list, unlike leaving the detail screen. The tick
        // that follows loads again, which shows that the pause has ended.
        QVERIFY(listRequests().isEmpty());
        state()->tick();
        QTRY_COMPARE(listRequests().size(), 1);
    }

    void returningFromAnEventKeepsTheTiles()
    {
        // Coming back from an event reloads the list: a newer event comes first, the tiles that
        // stay keep their delegates (their covers are not started again) and the grid its place.
        serve({ ev("a", "front", secondsAgo(10)), ev("b", "yard", secondsAgo(20)) });
        QTRY_VERIFY(tile("a") && tile("b"));
        QPointer<QQuickItem> keptA = tile("a");
        QPointer<QQuickItem> keptB = tile("b");
        // Scripted before the detail screen is opened, so the reload on coming back already finds
        // the longer list.
        m_h->server.script("GET",
            "/api/events",
            FakeResponse::json(QJsonArray { ev("new", "garage", secondsAgo(1)),
                ev("a", "front", secondsAgo(10)),
                ev("b", "yard", secondsAgo(20)) }));
        tap(tile("a"));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("EventDetailPage"));
        QTRY_VERIFY(state()->covered());
        // Waits for the screen change to finish, because the back button belongs to a screen that
        // is still moving in.
        QTRY_VERIFY(!m_h->window()->findChild<QQuickItem *>("rootStack")->property("busy").toBool());
        tap(findItem(m_h->currentScreen(), "backButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QTRY_COMPARE(shownIds(), (QStringList { "new", "a", "b" }));
        QTRY_VERIFY(tile("new"));
        // The reloaded events carry freshly read start times, so their data may have changed by a
        // second. They are the same events by id, and that is what must keep their delegates.
        QVERIFY(keptA && keptB);
        QCOMPARE(tile("a"), keptA.data());
        QCOMPARE(tile("b"), keptB.data());
    }

    // Hidden or suspended stops the timer; coming back reloads and starts it again.
    void pauseAndResume()
    {
        EventsPageState::setRefreshIntervalForTests(150);
        // Set before the first check, so that cleanup() restores the slow timer wherever this test
        // stops.
        m_fastTimer = true;
        reopenSection();
        QVERIFY(state()->timerRunning());
        // The window system may report real state changes meanwhile, so the timer itself is read.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
        // The signal is emitted by hand and its receivers in this thread run before it returns, so
        // no wait is needed.
        QVERIFY(!state()->timerRunning());
        QSignalSpy sent(state(), &EventsPageState::requestSent);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // Checked before the event loop runs again, so the timer cannot have added a request: this
        // one is the reload on coming back. The later wait for a second one shows the timer at
        // work.
        QCOMPARE(sent.count(), 1);
        QVERIFY(state()->timerRunning());
        QTRY_VERIFY(sent.count() >= 2);
    }

    void deleting_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("message");
        // A first answer of 401 (the session the server forgot) before `status`.
        QTest::addColumn<bool>("refusedFirst");
        // Deletes sent: a 401 is tried once more after a fresh login.
        QTest::addColumn<int>("sent");
        QTest::newRow("200") << 200 << true << "Event deleted" << false << 1;
        // An event the server does not know is gone either way, so 404 counts as deleted.
        QTest::newRow("404") << 404 << true << "Event deleted" << false << 1;
        QTest::newRow("403") << 403 << false << R"(Delete failed: {"detail":"Forbidden"})" << false << 1;
        // Refused both times: one attempt, a fresh login, one more attempt, then the failure with
        // the body of the last answer.
        QTest::newRow("401") << 401 << false << R"(Delete failed: {"detail":"Forbidden"})" << false << 2;
        // The single 401 is used up by the first attempt and the retry gets the 200, which makes
        // two deletes and one login.
        QTest::newRow("401 then 200") << 200 << true << "Event deleted" << true << 2;
    }
    void deleting()
    {
        QFETCH(int, status);
        QFETCH(bool, removed);
        QFETCH(QString, message);
        QFETCH(bool, refusedFirst);
        QFETCH(int, sent);
        // The blank in the id makes the encoding visible: scripts and lookups use the plain path,
        // while the request line must carry "a%20b".
        const QString id = "1718.5-a b";
        serve({ ev(id, "front", secondsAgo(5)), ev("stays", "yard", secondsAgo(50)) });
        QTRY_VERIFY(tile(id));
        m_h->server.script("DELETE",
            "/api/events/" + id,
            FakeResponse::json(QJsonObject { { "detail", "Forbidden" } }, status));
        // The count of 1 lets this answer be used once; after it the lasting script above applies.
        if (refusedFirst)
            m_h->server.script("DELETE",
                "/api/events/" + id,
                FakeResponse::json(QJsonObject { { "detail", "Unauthorized" } }, 401),
                1);
        // After the deletion the server no longer lists it, unless it refused.
        m_h->server.script("GET",
            "/api/events",
            FakeResponse::json(removed
                    ? QJsonArray { ev("stays", "yard", secondsAgo(50)) }
                    : QJsonArray { ev(id, "front", secondsAgo(5)), ev("stays", "yard", secondsAgo(50)) }));
        // From here on the recorded requests are those the deletion causes.
        m_h->server.clearRequests();

        QQuickItem *t = tile(id);
        const QPoint at = t->mapToScene(QPointF(t->width() / 2, t->height() / 3)).toPoint();
        // A long press opens the sheet, so the button stays down until the sheet is open and is
        // released afterwards.
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, at);
        QObject *sheet = popup("deleteSheet");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, at);
        QCOMPARE(state()->deleteCamera(), "front");
        auto *snack = named("snackText");
        // Emptied first, because the row before may have left the same message, and the wait below
        // would pass on it.
        snack->setProperty("text", QString());
        tap(findItem(page()->window()->contentItem(), "deleteConfirm"));
        QTRY_COMPARE(snack->property("text").toString(), message);
        QCOMPARE(m_h->server.requestsTo("/api/events/" + id, "DELETE").size(), sent);
        // Each delete beyond the first needs a fresh login: one sent means no login, two mean one.
        QCOMPARE(m_h->server.requestsTo("/api/login", "POST").size(), sent - 1);
        QCOMPARE(m_h->server.requestsTo("/api/events/" + id, "DELETE").first().rawPath, "/api/events/1718.5-a%20b");
        QTRY_VERIFY(!state()->refreshing());
        QTRY_COMPARE(shownIds().contains(id), !removed);
        // A refused delete leaves the list as it is and does not reload it.
        if (!removed)
            QVERIFY(listRequests().isEmpty());
        // A tile that is gone passes; one that stays must lose its mark, or it would look as if it
        // were still being deleted.
        QTRY_VERIFY(tile(id) ? !tile(id)->property("deleting").toBool() : true);
    }

    // An id that cannot name a path segment is never sent; the message says why.
    void deletingAnIdNoPathCanName()
    {
        // In a URL a "." segment means the current directory, so "/api/events/." would be resolved
        // to "/api/events/" and no longer name an event.
        serve({ ev(".", "front", secondsAgo(5)), ev("stays", "yard", secondsAgo(50)) });
        QTRY_VERIFY(tile("."));
        m_h->server.clearRequests();
        QQuickItem *t = tile(".");
        const QPoint at = t->mapToScene(QPointF(t->width() / 2, t->height() / 3)).toPoint();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, at);
        QObject *sheet = popup("deleteSheet");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, at);
        auto *snack = named("snackText");
        snack->setProperty("text", QString());
        tap(findItem(page()->window()->contentItem(), "deleteConfirm"));
        QTRY_COMPARE(snack->property("text").toString(),
            QStringLiteral("Delete failed: FrigateApiException: Invalid path segment: \".\""));
        QVERIFY(tile("."));
        QCOMPARE(m_h->server.requestsTo("/api/events/.", "DELETE").size(), 0);
        QTRY_VERIFY(!tile(".")->property("deleting").toBool());
    }

    // A refresh that puts a new event above the pressed one while the delete sheet is open: the
    // delete still goes to the event that was pressed.
    void deleteFollowsItsEventThroughARefresh()
    {
        // The pressed event sits in row 1. After the refresh row 1 holds "older" from the yard, so
        // a delete that remembered the row would hit the wrong event.
        serve({ ev("older", "yard", secondsAgo(50)), ev("oldest", "front", secondsAgo(90)) });
        QTRY_VERIFY(tile("oldest"));
        QQuickItem *t = tile("oldest");
        const QPoint at = t->mapToScene(QPointF(t->width() / 2, t->height() / 3)).toPoint();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, at);
        QObject *sheet = popup("deleteSheet");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, at);

        m_h->server.script("GET",
            "/api/events",
            FakeResponse::json(QJsonArray { ev("newest", "garage", secondsAgo(5)),
                ev("older", "yard", secondsAgo(50)),
                ev("oldest", "front", secondsAgo(90)) }));
        // A direct refresh() loads although the open sheet pauses the page; it is tick() that the
        // pause holds back.
        state()->refresh();
        QTRY_COMPARE(shownIds().value(0), QStringLiteral("newest"));
        QVERIFY(sheet->property("opened").toBool());
        // Still the camera of "oldest"; the event now in its old row is from the yard.
        QCOMPARE(state()->deleteCamera(), "front");

        m_h->server.script("DELETE", "/api/events/oldest", FakeResponse::json(QJsonObject {}, 200));
        m_h->server.clearRequests();
        tap(findItem(page()->window()->contentItem(), "deleteConfirm"));
        QTRY_COMPARE(m_h->server.requestsTo("/api/events/oldest", "DELETE").size(), 1);
        QVERIFY(m_h->server.requestsTo("/api/events/older", "DELETE").isEmpty());
        QVERIFY(m_h->server.requestsTo("/api/events/newest", "DELETE").isEmpty());
    }

    void listRefusedOrGarbage()
    {
        // Gives the page something to lose: this event must outlast each failure below.
        serve({ ev("kept", "front", secondsAgo(5)) });
        m_h->server.script("GET", "/api/events", FakeResponse::json(QJsonObject { { "detail", "Forbidden" } }, 403));
        state()->refresh();
        QTRY_VERIFY(!state()->errorText().isEmpty());
        QVERIFY2(state()->errorText().contains("403"), qPrintable(state()->errorText()));
        QTRY_VERIFY2(named("errorCard") && named("errorCard")->isVisible(),
            qPrintable(QStringLiteral("%1 %2").arg(bool(named("errorCard"))).arg(state()->errorText())));
        QCOMPARE(shownIds(), (QStringList { "kept" }));

        // An HTML page or garbage with status 200 is no empty day: a short error, nothing of the
        // answer's bytes, and the list on screen stays.
        for (const QByteArray &body : { QByteArray("<html>busy</html>"), QByteArray("\x01{[garbage") }) {
            m_h->server.script("GET", "/api/events", FakeResponse::html(body));
            state()->refresh();
            QTRY_VERIFY(!state()->refreshing() && state()->errorText().contains("unreadable answer"));
            // "busy" and "garbage" occur in the two bodies, so either word in the message would
            // mean that part of the answer got into it.
            QVERIFY2(!state()->errorText().contains("busy") && !state()->errorText().contains("garbage"),
                qPrintable(state()->errorText()));
            QVERIFY(named("errorCard")->isVisible());
            QCOMPARE(shownIds(), (QStringList { "kept" }));
        }
        // Over an empty day the error takes the place of "No events for this range".
        m_h->server.script("GET", "/api/events", FakeResponse::json(QJsonArray {}));
        // An empty array is a valid answer: it clears the error and brings up the placeholder.
        // That is the state the next failure has to replace.
        state()->refresh();
        QTRY_VERIFY(state()->errorText().isEmpty() && named("noEventsPlaceholder")->isVisible());
        m_h->server.script("GET", "/api/events", FakeResponse::html("<html>busy</html>"));
        state()->refresh();
        QTRY_VERIFY(!state()->errorText().isEmpty() && !state()->refreshing());
        QVERIFY(named("errorCard")->isVisible());
        QVERIFY(!named("noEventsPlaceholder")->isVisible());
    }

    // Only the newest load changes the page, whatever order the answers come in.
    void laterLoadWins_data()
    {
        QTest::addColumn<int>("slowStatus");
        QTest::newRow("older list arrives last") << 200;
        QTest::newRow("older failure arrives last") << 500;
    }
    void laterLoadWins()
    {
        QFETCH(int, slowStatus);
        serve({ ev("start", "front", secondsAgo(5)) });
        m_h->server.clearRequests();
        // Slow and used once, so it falls to the first load alone.
        m_h->server.script("GET",
            "/api/events",
            FakeResponse::json(QJsonArray { ev("older", "front", secondsAgo(5)) }, slowStatus).withDelay(1200),
            1);
        state()->refresh();
        // The slow request must have reached the server before the script is replaced; otherwise
        // the first load could get the quick answer.
        QTRY_COMPARE(listRequests().size(), 1);
        // For every later request, not once: the page's own periodic refresh may come during the check.
        m_h->server.script("GET", "/api/events", FakeResponse::json(QJsonArray { ev("newer", "yard", secondsAgo(9)) }));
        state()->refresh();
        QTRY_COMPARE(shownIds(), (QStringList { "newer" }));
        // Watches for 2000 ms against a delay of 1200, so the late answer arrives during the
        // watch. Neither its list nor its failure may show.
        QVERIFY(staysFalse(
            [&] {
                return shownIds() != QStringList { "newer" } || !state()->errorText().isEmpty();
            },
            scaledMs(2000)));
    }

    // A cover whose first candidate fails in any way falls to the next, and nothing of the
    // failure stays in the cache.
    void coverFallsThrough_data()
    {
        QTest::addColumn<QString>("fault");
        // Four kinds of failure: an error status, a page instead of a picture, no bytes at all,
        // and a JPEG cut in half. The last three come with a success status, so the status alone
        // cannot tell them.
        QTest::newRow("404") << "404";
        QTest::newRow("html") << "html";
        QTest::newRow("empty") << "empty";
        QTest::newRow("truncated") << "truncated";
    }
    void coverFallsThrough()
    {
        QFETCH(QString, fault);
        // The time in the id makes the cover's address new in each run and row, so an earlier
        // picture in the cache cannot answer for it.
        const QString id = "1718.5-cover" + fault + QString::number(QDateTime::currentMSecsSinceEpoch());
        const QString path = "/api/events/" + id + "/thumbnail.jpg";
        const QByteArray jpeg = m_h->server.media()->latestFrame(0, 180);
        // Makes sure there is a real picture to cut, so that its half is a broken JPEG and not
        // next to nothing.
        QVERIFY(jpeg.size() > 1000);
        FakeResponse bad = fault == "404" ? FakeResponse::json(QJsonObject { { "detail", "Not Found" } }, 404)
            : fault == "html"             ? FakeResponse::html("<html>login</html>")
            : fault == "empty"            ? FakeResponse::bytes({}, "image/jpeg")
                                          : FakeResponse::bytes(jpeg.left(jpeg.size() / 2), "image/jpeg");
        // Only the first candidate is scripted to fail; the next one gets the fake server's own
        // picture.
        m_h->server.script("GET", path, bad);
        serve({ ev(id, "front", secondsAgo(5)) });
        QTRY_VERIFY(tile(id));
        auto *thumb = qobject_cast<FrigateAuthImage *>(findItem(tile(id), "coverThumb"));
        QVERIFY(thumb);
        QTRY_COMPARE(thumb->status(), FrigateAuthImage::Ready);
        // Index 1 is the second candidate. The failed one was asked for once and not tried again.
        QCOMPARE(thumb->index(), 1);
        QCOMPARE(m_h->server.count(path, "GET"), 1);
        ImageCache *covers = ImageCache::of(state()->services());
        // The failed address must have no entry, or a later look at the event could be served the
        // failure from the cache.
        QVERIFY(!covers->find(ImageCache::Covers, thumb->candidates().first()));
        QVERIFY(covers->find(ImageCache::Covers, thumb->candidates().at(1)));
    }

    // A shown cover is its picture alone; one that no candidate answers shows the broken-picture
    // icon in its place.
    void aCoverWithoutAPictureShowsItsIcon()
    {
        const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
        const QString lost = "1718.5-lost" + stamp;
        const QString shown = "1718.5-shown" + stamp;
        const FakeResponse missing = FakeResponse::json(QJsonObject { { "detail", "Not Found" } }, 404);
        // Closes each way to a picture: three thumbnail formats and two snapshot addresses. The
        // camera has a name of its own, so the missing snapshots do not touch the other tile.
        for (const char *ext : { "jpg", "png", "webp" })
            m_h->server.script("GET", "/api/events/" + lost + "/thumbnail." + ext, missing);
        m_h->server.script("GET", "/api/lostcam/snapshot.jpg", missing);
        m_h->server.script("GET", "/api/lostcam/snapshot", missing);
        serve({ ev(lost, "lostcam", secondsAgo(5)), ev(shown, "front", secondsAgo(6)) });
        QTRY_VERIFY(tile(lost) && tile(shown));

        auto *failed = qobject_cast<FrigateAuthImage *>(findItem(tile(lost), "coverThumb"));
        QVERIFY(failed);
        // The error comes once no candidate is left, not at the first failure.
        QTRY_COMPARE(failed->status(), FrigateAuthImage::Error);
        QQuickItem *icon = findItem(tile(lost), "coverPlaceholder");
        QVERIFY(icon);
        QTRY_VERIFY(icon->isVisible());

        auto *good = qobject_cast<FrigateAuthImage *>(findItem(tile(shown), "coverThumb"));
        QVERIFY(good);
        QTRY_COMPARE(good->status(), FrigateAuthImage::Ready);
        QQuickItem *hidden = findItem(tile(shown), "coverPlaceholder");
        // Over a good cover the icon may be hidden or not exist at all; both are right.
        QVERIFY(!hidden || !hidden->isVisible());
    }

    void faceSearch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("score");
        // The first field name is refused with 422, and the retry gets the fake server's own
        // answer, which is bob.
        QTest::newRow("422 then image") << 422 << QByteArray() << "Result: bob"
                                        << "Confidence: 92.3%";
        // A null name is passed over for `match`. The confidence is a fraction written as text:
        // "0.5" becomes 50.0%.
        QTest::newRow("null name") << 200 << QByteArray(R"({"name": null, "match": "guest", "confidence": "0.5"})")
                                   << "Result: guest"
                                   << "Confidence: 50.0%";
        // An empty name, unlike null, is an answer: `face` is not consulted and nobody is
        // recognized.
        QTest::newRow("empty name") << 200 << QByteArray(R"({"name": "", "face": "guest"})")
                                    << "No registered face recognized"
                                    << "";
        QTest::newRow("list") << 200 << QByteArray(R"([{"name": "bob"}])") << "No registered face recognized"
                              << "";
        QTest::newRow("plain text") << 200 << QByteArray("bob") << "No registered face recognized"
                                    << "";
    }
    void faceSearch()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, score);
        const QString file = pictureFile();
        QVERIFY(!file.isEmpty());
        // Limited to one use so that the second upload gets through to the fake server's own
        // answer.
        if (status == 422)
            m_h->server.script("POST", "/api/faces/recognize", FakeResponse::json(QJsonObject {}, 422), 1);
        else
            m_h->server.script("POST",
                "/api/faces/recognize",
                body.startsWith('{') || body.startsWith('[') ? FakeResponse::bytes(body, "application/json")
                                                             : FakeResponse::text(body));
        m_h->server.clearRequests();
        QVERIFY(state()->beginSearch());
        // One search at a time: a second start is turned down while the first is under way.
        QVERIFY(!state()->beginSearch());
        state()->searchByImage(QUrl::fromLocalFile(file));
        QObject *sheet = popup("faceSheet");
        QTRY_VERIFY(sheet->property("opened").toBool());
        const auto posts = m_h->server.requestsTo("/api/faces/recognize", "POST");
        // The first upload names its form field "file". A 422 leads to one more with the field
        // "image", so that row sends two.
        QCOMPARE(posts.size(), status == 422 ? 2 : 1);
        QVERIFY(posts.first().body.contains("name=\"file\""));
        if (status == 422)
            QVERIFY(posts.last().body.contains("name=\"image\""));
        auto *content = page()->window()->contentItem();
        QCOMPARE(findItem(content, "faceTitle")->property("text").toString(), title);
        auto *scoreLine = findItem(content, "faceScore");
        // A hidden score line counts as an empty text, whatever it still holds.
        QCOMPARE(scoreLine->isVisible() ? scoreLine->property("text").toString() : QString(), score);
        auto *onlyPerson = findItem(content, "faceOnlyPerson");
        QCOMPARE(onlyPerson->property("enabled").toBool(), !score.isEmpty() || title.startsWith("Result"));
        // The search lasts until the result sheet is closed, not just until the answer is in.
        QVERIFY(state()->searching());
        tap(findItem(content, "faceClose"));
        QTRY_VERIFY(!state()->searching());
        // Closing leaves the label filter alone; the other button, tested below, sets it.
        QCOMPARE(state()->labelFilter(), "");
    }

    void faceSearchOnlyPersonAndFailures()
    {
        QVERIFY(state()->beginSearch());
        state()->searchByImage(QUrl::fromLocalFile(pictureFile()));
        QTRY_VERIFY(popup("faceSheet")->property("opened").toBool());
        m_h->server.clearRequests();
        tap(findItem(page()->window()->contentItem(), "faceOnlyPerson"));
        QTRY_VERIFY(!state()->searching());
        // The button closes the result and filters the list by "person", and the filter also goes
        // out with the next request.
        QCOMPARE(state()->labelFilter(), "person");
        QTRY_VERIFY(!listRequests().isEmpty());
        QCOMPARE(queryOf(listRequests().last(), "label"), "person");
        state()->setQuickLabel("person");
        QTRY_VERIFY(!state()->refreshing());

        // An error status is a failure, not "no face".
        auto *snack = named("snackText");
        // Scripted without a count, so a retry would be refused as well.
        m_h->server.script("POST",
            "/api/faces/recognize",
            FakeResponse::json(QJsonObject { { "detail", "Unauthorized" } }, 401));
        QVERIFY(state()->beginSearch());
        state()->searchByImage(QUrl::fromLocalFile(pictureFile()));
        QTRY_COMPARE(snack->property("text").toString(), R"(Upload recognition failed: {"detail":"Unauthorized"})");
        // A failure ends the search by itself: no sheet opens, and the message is all the user
        // sees.
        QVERIFY(!state()->searching());
        QVERIFY(!popup("faceSheet")->property("visible").toBool());

        // A picture that cannot be read.
        QVERIFY(state()->beginSearch());
        // No such file is ever written, so the search has to fail on reading it.
        state()->searchByImage(QUrl::fromLocalFile(m_files.filePath("missing.png")));
        QTRY_VERIFY(snack->property("text").toString().startsWith("Upload recognition failed: "));
        QVERIFY(!snack->property("text").toString().contains("Unauthorized"));
        QVERIFY(!state()->searching());
    }
};

// The class is declared in a source file and not in a header, so its moc output has to be included
// below for the Q_OBJECT code to be compiled.
QTEST_MAIN(TestExplorer)
#include "tst_explorer.moc"
