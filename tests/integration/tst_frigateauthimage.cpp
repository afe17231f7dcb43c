/*
 * Drives image items in a shown window against an in-process fake server, and checks the picture
 * cache both through those items and by itself. Loading tests build a World, script the server's
 * answers, create an item through World::image() and then compare its status, its picture and the
 * server's request counts. Scripts and cache locations are set before the item that needs them,
 * because creating an item can start its request. Three tests use an ImageCache alone: the memory
 * limit, the file names and the pruning. A temporary folder stands in for the cache wherever files
 * are written.
 */
#include "fakefrigateserver.h"
#include "frigateauthimage.h"
#include "imagecache.h"
#include "medianetwork.h"
#include "testworld.h"
#include "waits.h"

#include <QBuffer>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
/// `count` files of `size` bytes (sparse), the first the oldest, a minute apart.
void fill(const QString &dir, int count, qint64 size)
{
    // Ten days back leaves room for the largest set: 2600 files a minute apart span under two
    // days, so even the youngest is about eight days old. theFirstUsePrunes relies on that gap to
    // tell a file touched just now from an untouched one.
    const QDateTime base = QDateTime::currentDateTime().addDays(-10);
    for (int i = 0; i < count; ++i) {
        // The number is padded to five digits, f00000.jpg, f00001.jpg and so on, so that sorting
        // by name is also sorting by age.
        QFile f(QDir(dir).filePath(QStringLiteral("f%1.jpg").arg(i, 5, 10, QLatin1Char('0'))));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size));
        // Set after the resize, which would itself move the modification time to now, and while
        // the file is still open, as setFileTime() requires.
        QVERIFY(f.setFileTime(base.addSecs(60 * i), QFileDevice::FileModificationTime));
    }
}
} // namespace

/// The authenticated image and its disk cache against the fake server, drawn in a real window.
class TestFrigateAuthImage : public QObject
{
    Q_OBJECT

private:
    // A logged-in client, its server, a window and a QML engine, built anew for each test and each
    // data row so that request counts start fresh. The order of members matters: server refers
    // into world, so world comes first, and since destruction runs backwards the window and the
    // items it owns go before the services they were given.
    struct World {
        TestWorld world;
        FakeFrigateServer &server = world.server;
        QQuickWindow window;
        QQmlEngine engine;
        // A QVERIFY inside the constructor would only leave the constructor, so the outcome is
        // kept here and each test checks it before doing anything else.
        bool ready = false;

        World()
        {
            world.withLogin();
            // Logged in as the application would be by the time images show.
            ready = world.start() && QCoro::waitFor(world.client()->loginIfPossible());
            // The window is really shown because errorShown is tied to drawn frames, which an item
            // outside a visible window would not get.
            window.resize(200, 120);
            window.show();
        }
        // Takes a path on the fake server; the overload below takes complete addresses, which is
        // why its callers go through url() themselves.
        FrigateAuthImage *image(const QString &path) { return image(QStringList { url(path) }); }
        FrigateAuthImage *image(const QStringList &candidates,
            ImageCache::Folder folder = ImageCache::NoFolder,
            bool retryOnce = false,
            const QString &cacheKey = {})
        {
            // The component can be local: the item it creates lives on after it.
            QQmlComponent component(&engine);
            component.setData("import App\nFrigateAuthImage { width: 160; height: 90 }", QUrl());
            // beginCreate() holds back componentComplete() until completeCreate(), so services,
            // candidates, folder, retry and key are all in place by then, as properties set in QML
            // would be. Setting them after completion would instead test a change on a finished
            // item.
            auto *item = qobject_cast<FrigateAuthImage *>(component.beginCreate(engine.rootContext()));
            item->setServices(&world.services());
            item->setCandidates(candidates);
            item->setCacheFolder(folder);
            item->setRetryOnce(retryOnce);
            item->setCacheKey(cacheKey);
            component.completeCreate();
            // The visual parent puts the item in the scene so that it is drawn; the QObject parent
            // set next only governs its lifetime.
            item->setParentItem(window.contentItem());
            item->setParent(window.contentItem()); // ends with the window
            return item;
        }
        QString url(const QString &path) const { return server.baseUrl().toString() + path; }
        // The cache belonging to the services handed to the items, so a location set on it applies
        // to what they store and find.
        ImageCache *cache() { return ImageCache::of(&world.services()); }
    };

    static QByteArray jpeg(int w, int h) { return encoded(w, h, "JPG"); }
    static QByteArray encoded(int w, int h, const char *format)
    {
        // A single flat red, so that a test can still recognise the picture after lossy encoding
        // and conversion, as theExportsFolder does.
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, format);
        return bytes;
    }

private Q_SLOTS:
    void loadsWithTheSessionCookieOnly()
    {
        World w;
        QVERIFY(w.ready);
        w.server.script("GET", "/api/events/e1/snapshot.jpg", FakeResponse::bytes(jpeg(64, 48), "image/jpeg"));
        auto *img = w.image("/api/events/e1/snapshot.jpg");
        // Compared without waiting: the item is already loading when image() returns, before the
        // event loop has run.
        QCOMPARE(img->status(), FrigateAuthImage::Loading);
        QTRY_COMPARE(img->status(), FrigateAuthImage::Ready);
        QCOMPARE(img->image().size(), QSize(64, 48));
        const auto seen = w.server.requestsTo("/api/events/e1/snapshot.jpg").first();
        QVERIFY(!seen.cookie("frigate_token").isEmpty());
        QVERIFY(seen.header("Authorization").isEmpty()); // the request hook keeps Basic credentials off
    }

    void failuresShowTheErrorView_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("not found") << 404 << QByteArray("nope") << "Image load failed: 404";
        // A success status with nothing to decode is still a failure, and the text then carries
        // the 200.
        QTest::newRow("empty 200") << 200 << QByteArray() << "Image load failed: 200";
        // The redirect must end as an error of its own; the check on /elsewhere.jpg at the end of
        // the test shows that it was not followed.
        QTest::newRow("redirect") << 302 << QByteArray() << "Image load failed: 302";
    }
    void failuresShowTheErrorView()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        World w;
        QVERIFY(w.ready);
        auto answer = FakeResponse::bytes(body, "image/jpeg", status);
        if (status == 302)
            answer.withHeader("Location", "/elsewhere.jpg");
        w.server.script("GET", "/api/x.jpg", answer);
        auto *img = w.image("/api/x.jpg");
        // Attached before the event loop runs again, so the first errorShown cannot slip by
        // between creation and spying.
        QSignalSpy shown(img, &FrigateAuthImage::errorShown);
        QTRY_COMPARE(img->status(), FrigateAuthImage::Error);
        QCOMPARE(img->errorText(), error);
        QTRY_VERIFY(shown.count() >= 1);
        // Again after every later frame drawn in that state.
        const auto before = shown.count();
        // Asks for another frame with nothing else changed. The count has to grow beyond the value
        // just read, so a signal sent once on entering the error state would not pass.
        img->update();
        QTRY_VERIFY(shown.count() > before);
        QCOMPARE(w.server.count("/elsewhere.jpg"), 0);
    }

    void aNewUrlLoadsAnewAndDropsTheOldAnswer()
    {
        World w;
        QVERIFY(w.ready);
        w.server.script("GET", "/api/slow.jpg", FakeResponse::bytes(jpeg(10, 10), "image/jpeg").withDelay(600));
        w.server.script("GET", "/api/fast.jpg", FakeResponse::bytes(jpeg(30, 20), "image/jpeg"));
        auto *img = w.image("/api/slow.jpg");
        // Waits until the server has the slow request, so that the address changes with a request
        // truly in flight and not before it was sent.
        QTRY_COMPARE(w.server.count("/api/slow.jpg"), 1);
        img->setUrl(w.url("/api/fast.jpg"));
        // The status falls back to Loading within setUrl() itself, with no turn of the event loop
        // in between.
        QCOMPARE(img->status(), FrigateAuthImage::Loading);
        QTRY_COMPARE(img->status(), FrigateAuthImage::Ready);
        // The slow request was abandoned with its address, so its answer can never land.
        QTRY_COMPARE(MediaNetwork::openReplies(), 0);
        // The two pictures differ in size on purpose: 30 x 20 can only be the fast one, 10 x 10
        // would be the abandoned one.
        QCOMPARE(img->image().size(), QSize(30, 20));
        // A size change keeps the picture.
        img->setWidth(50);
        QCOMPARE(img->status(), FrigateAuthImage::Ready);
        QCOMPARE(w.server.count("/api/fast.jpg"), 1);
    }

    void goingAwayMidRequestIsQuiet()
    {
        World w;
        QVERIFY(w.ready);
        // Slow enough that the test sees the request open however busy the machine.
        w.server.script("GET",
            "/api/slow.jpg",
            FakeResponse::bytes(jpeg(10, 10), "image/jpeg").withDelay(scaledMs(5000)));
        // From here on a warning of any text fails the test. It is set after the World is up, so
        // that only the item's life and end are held to it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        auto *img = w.image("/api/slow.jpg");
        QTRY_COMPARE(w.server.count("/api/slow.jpg"), 1);
        QCOMPARE(MediaNetwork::openReplies(), 1);
        // Deleting the item also takes it out of the window's children, so it is not deleted
        // twice. The wait that follows allows 2000 ms against an answer delayed by 5000 ms, both
        // scaled alike, so the count can reach zero only by the request being given up.
        delete img;
        // The request ends with the item, before the server answers.
        QTRY_COMPARE_WITH_TIMEOUT(MediaNetwork::openReplies(), 0, scaledMs(2000));
        // A new item on the same services still loads.
        w.server.script("GET", "/api/next.jpg", FakeResponse::bytes(jpeg(12, 12), "image/jpeg"));
        auto *next = w.image("/api/next.jpg");
        QTRY_COMPARE(next->status(), FrigateAuthImage::Ready);
    }

    // Each candidate answers from its list in turn, the last answer for ever after: "jpeg", "junk"
    // (bytes that are no picture), "drop" (the connection closes unanswered) or an HTTP status.
    void walksTheCandidates_data()
    {
        QTest::addColumn<QList<QStringList>>("answers");
        QTest::addColumn<bool>("retryOnce");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("index");
        // How often each candidate's path was requested, in candidate order: { 2, 0 } means the
        // first was asked twice and the second not at all.
        QTest::addColumn<QList<int>>("asked");
        using Answers = QList<QStringList>;
        using Asked = QList<int>;
        // Statuses travel through the data table as int, which needs no metatype registration; the
        // comparison casts the item's status the same way.
        const auto ready = int(FrigateAuthImage::Ready);
        const auto error = int(FrigateAuthImage::Error);
        QTest::newRow("404, then the next")
            << Answers { { "404" }, { "jpeg" } } << false << ready << 1 << Asked { 1, 1 };
        QTest::newRow("refused, then the next")
            << Answers { { "403" }, { "jpeg" } } << false << ready << 1 << Asked { 1, 1 };
        QTest::newRow("no picture, then the next")
            << Answers { { "junk" }, { "jpeg" } } << false << ready << 1 << Asked { 1, 1 };
        QTest::newRow("503, then the next")
            << Answers { { "503" }, { "jpeg" } } << false << ready << 1 << Asked { 1, 1 };
        // When all fail, the index stays on the last candidate tried, 2 of 0 to 2, and does not
        // run past the end.
        QTest::newRow("every candidate fails")
            << Answers { { "404" }, { "junk" }, { "500" } } << false << error << 2 << Asked { 1, 1, 1 };
        QTest::newRow("retrying: 503 once, the retry answers")
            << Answers { { "503", "jpeg" }, { "jpeg" } } << true << ready << 0 << Asked { 2, 0 };
        QTest::newRow("retrying: dropped once, the retry answers")
            << Answers { { "drop", "jpeg" }, { "jpeg" } } << true << ready << 0 << Asked { 2, 0 };
        // The retry belongs to each candidate and comes before moving on, and a 404 is retried
        // just like a 503 or a dropped connection.
        QTest::newRow("retrying: 404 twice, then the next")
            << Answers { { "404" }, { "jpeg" } } << true << ready << 1 << Asked { 2, 1 };
        QTest::newRow("retrying: every candidate fails")
            << Answers { { "404" }, { "junk" }, { "500" } } << true << error << 2 << Asked { 2, 2, 2 };
        // With nothing to try the item goes to Error instead of staying in Loading, with the index
        // at 0.
        QTest::newRow("none") << Answers {} << false << error << 0 << Asked {};
    }
    void walksTheCandidates()
    {
        QFETCH(QList<QStringList>, answers);
        QFETCH(bool, retryOnce);
        QFETCH(int, status);
        QFETCH(int, index);
        QFETCH(QList<int>, asked);
        World w;
        QVERIFY(w.ready);
        QStringList candidates;
        for (int i = 0; i < answers.size(); ++i) {
            const QString path = QStringLiteral("/api/walk/c%1.jpg").arg(i);
            candidates << w.url(path);
            // Each candidate has its own counter. It sits behind a shared pointer because the
            // handler's captures are const, yet the count must carry over from one request to the
            // next.
            auto served = std::make_shared<int>(0);
            // The route is a regular expression, so the path is escaped to keep its dot from
            // matching other characters.
            w.server.route("GET",
                QRegularExpression::escape(path),
                [answer = answers.at(i), served](const FakeRequest &) {
                    // Counts the request and stops at the last entry. With { "503", "jpeg" } the
                    // positions are 0, 1, then min(2, 1) = 1: one 503, then pictures from there
                    // on.
                    const QString kind = answer.at(std::min<qsizetype>((*served)++, answer.size() - 1));
                    if (kind == "jpeg")
                        return FakeResponse::bytes(jpeg(40, 30), "image/jpeg");
                    // Labelled image/jpeg like a real one, so the content type cannot give it
                    // away; only decoding shows that it is no picture.
                    if (kind == "junk")
                        return FakeResponse::bytes("\xff\xd8 not a picture \xff\xd9", "image/jpeg");
                    if (kind == "drop") {
                        FakeResponse dropped = FakeResponse::text({});
                        dropped.closeWithoutAnswer = true;
                        return dropped;
                    }
                    // What remains is a status written as text, so "404" answers with 404.
                    return FakeResponse::text("no", kind.toInt());
                });
        }
        auto *img = w.image(candidates, ImageCache::NoFolder, retryOnce);
        // Longer than the usual wait, since in the slowest row three candidates each sit through a
        // retry delay before the walk ends.
        QTRY_COMPARE_WITH_TIMEOUT(int(img->status()), status, scaledMs(10000));
        QCOMPARE(img->index(), index);
        QCOMPARE(img->image().isNull(), status != FrigateAuthImage::Ready);
        // Counted by path, so a request and its retry add up even where their queries differ.
        for (int i = 0; i < asked.size(); ++i)
            QCOMPARE(w.server.count(QStringLiteral("/api/walk/c%1.jpg").arg(i)), asked.at(i));
        QCOMPARE(w.server.count("/"), 0); // no empty address asked for
    }

    // A retry waits, and with attempts marked every request says which one it is.
    void aRetryWaitsAndMarksItsAttempt()
    {
        World w;
        QVERIFY(w.ready);
        // The newest script answers first.
        w.server.script("GET", "/api/mark/a.jpg", FakeResponse::bytes(jpeg(8, 8), "image/jpeg"));
        // The closing 1 limits this script to one use: the first request gets the 503, and the
        // retry falls through to the picture scripted before it.
        w.server.script("GET", "/api/mark/a.jpg", FakeResponse::text("busy", 503), 1);
        QElapsedTimer clock;
        QList<qint64> at;
        // Notes when each request reaches the server. The first one starts the clock and is
        // entered as 0, so the second entry is the gap between them; requests for other paths are
        // left out.
        connect(&w.server, &FakeFrigateServer::requestReceived, this, [&](const FakeRequest &r) {
            if (r.path == "/api/mark/a.jpg")
                at << (at.isEmpty() ? (clock.start(), 0) : clock.elapsed());
        });
        auto *img = w.image({ w.url("/api/mark/a.jpg") }, ImageCache::NoFolder, true);
        QTRY_COMPARE(img->status(), FrigateAuthImage::Ready);
        const auto seen = w.server.requestsTo("/api/mark/a.jpg");
        QCOMPARE(seen.size(), 2);
        // Only the last number moves between the two requests, from 0 for the first attempt to 1
        // for the retry.
        QCOMPARE(seen.at(0).rawQuery, "t=0-0");
        QCOMPARE(seen.at(1).rawQuery, "t=0-1");
        // The times are taken on arrival at the server, not when the item starts its wait, so the
        // gap may come out slightly short; 50 ms is allowed for that.
        QVERIFY2(at.at(1) >= FrigateAuthImage::kRetryDelayMs - 50, qPrintable(QString::number(at.at(1))));
    }

    // Shown pictures go to the folder under the names earlier versions gave them; the next item
    // showing one asks the server nothing, and a broken file is fetched anew.
    void theCoversFolder()
    {
        World w;
        QVERIFY(w.ready);
        QTemporaryDir dir;
        w.cache()->setLocation(ImageCache::Covers, dir.path());
        w.server.script("GET", "/api/events/e1/thumbnail.jpg", FakeResponse::bytes(jpeg(20, 10), "image/jpeg"));
        const QString url = w.url("/api/events/e1/thumbnail.jpg");
        auto *first = w.image({ url }, ImageCache::Covers);
        QTRY_COMPARE(first->status(), FrigateAuthImage::Ready);
        // No cache key was given, so the file is named after the hash of the address.
        const QString file = dir.filePath(ImageCache::fnv64(url) + ".jpg");
        // The file may be written after the picture shows, hence the wait. A missing file has size
        // 0, so this covers its existence too.
        QTRY_VERIFY(QFileInfo(file).size() > 0);
        // Hidden files are listed as well, so a partial write left under a dotted name would be
        // found.
        QVERIFY(QDir(dir.path()).entryList({ "*.tmp" }, QDir::Files | QDir::Hidden).isEmpty());

        auto *second = w.image({ url }, ImageCache::Covers);
        QTRY_COMPARE(second->status(), FrigateAuthImage::Ready);
        QCOMPARE(second->image().size(), QSize(20, 10));
        QCOMPARE(w.server.count("/api/events/e1/thumbnail.jpg"), 1);

        // Damages the stored file in place. Covers have no memory to fall back on, so the third
        // item has to meet the broken file on disk.
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("\xff\xd8 cut");
        broken.close();
        auto *third = w.image({ url }, ImageCache::Covers);
        QTRY_COMPARE(third->status(), FrigateAuthImage::Ready);
        // One request for the first item and one after the broken file, none for the second item.
        QCOMPARE(w.server.count("/api/events/e1/thumbnail.jpg"), 2);
        // The fetched picture has replaced the broken file, so later items can be served from disk
        // again.
        QVERIFY(!QImage(file).isNull());
    }

    // A folder that cannot be made still lets the picture show.
    void anUnwritableFolderStillShows()
    {
        World w;
        QVERIFY(w.ready);
        QTemporaryDir dir;
        // A plain file where the folder should be makes creating it fail whatever rights the test
        // runs with, which removing write permission would not do for an administrator.
        QFile blocker(dir.filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        w.cache()->setLocation(ImageCache::Covers, blocker.fileName());
        w.server.script("GET", "/api/events/e2/thumbnail.jpg", FakeResponse::bytes(jpeg(9, 9), "image/jpeg"));
        // This also demands the warning: Qt Test fails a test in which an announced message never
        // appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Picture cache folder cannot be created"));
        auto *img = w.image({ w.url("/api/events/e2/thumbnail.jpg") }, ImageCache::Covers);
        QTRY_COMPARE(img->status(), FrigateAuthImage::Ready);
        QVERIFY(!w.cache()->find(ImageCache::Covers, w.url("/api/events/e2/thumbnail.jpg")));
    }

    // A picture the server makes after a walk failed shows on reload, also when the reload comes
    // while that walk is still under way; a picture shown is not asked for again. After a failed
    // walk the error stays while the reload walks: the picture is the one change.
    void reloadWalksAgainOnlyWithoutAPicture_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("after a failed walk") << "failed";
        QTest::newRow("during the walk") << "walking";
        QTest::newRow("with a picture shown") << "shown";
    }
    void reloadWalksAgainOnlyWithoutAPicture()
    {
        QFETCH(QString, when);
        World w;
        QVERIFY(w.ready);
        const QString path = "/clips/export/r1.webp";
        const auto made = FakeResponse::bytes(jpeg(10, 10), "image/jpeg");
        if (when == "shown")
            w.server.script("GET", path, made);
        else
            w.server.script("GET", path, FakeResponse::html("not yet", 404).withDelay(when == "walking" ? 400 : 0));
        auto *img = w.image(path);
        if (when == "shown") {
            QTRY_COMPARE(img->status(), FrigateAuthImage::Ready);
            // Reloading with a picture shown must change nothing. The status is compared at once,
            // and then the request count is watched for a while, since a stray request would only
            // reach the server later.
            img->reload();
            QCOMPARE(img->status(), FrigateAuthImage::Ready);
            QVERIFY(staysFalse(
                [&] {
                    return w.server.count(path) != 1;
                },
                scaledMs(300)));
            return;
        }
        // Brings the item to the moment under test: a finished walk for "failed", or a request
        // that has arrived but whose 404 is still held back for 400 ms for "walking".
        if (when == "failed")
            QTRY_COMPARE(img->status(), FrigateAuthImage::Error);
        else
            QTRY_COMPARE(w.server.count(path), 1);
        const auto before = img->status();
        // Created just before reload(), so that only changes from there on are counted.
        QSignalSpy changes(img, &FrigateAuthImage::statusChanged);
        img->reload();
        QCOMPARE(img->status(), before);
        // Swapped after reload(), so the picture exists only for the second request; the first has
        // already reached the server and belongs to the 404.
        w.server.clearScripts();
        w.server.script("GET", path, made);
        QTRY_COMPARE(img->status(), FrigateAuthImage::Ready);
        QCOMPARE(w.server.count(path), 2);
        // One change, from Error or Loading straight to Ready. In the "walking" case this also
        // rules out a passing Error when the first walk's 404 comes in.
        QCOMPARE(changes.count(), 1);
    }

    // An export's picture is kept as PNG under its id, whichever candidate and format gave it; the
    // next item of that id shows it in its first frame from memory, and a picture an older version
    // left in another format is converted without asking the server.
    void theExportsFolder()
    {
        World w;
        QVERIFY(w.ready);
        QTemporaryDir dir;
        w.cache()->setLocation(ImageCache::Exports, dir.path());
        // An HTML page with 200 and a redirect are no pictures; the third candidate is.
        w.server.script("GET", "/clips/export/t1.jpg", FakeResponse::html("<html>not an image</html>"));
        w.server.script("GET",
            "/clips/export/t1.jpeg",
            FakeResponse::bytes(jpeg(8, 8), "image/jpeg", 302).withHeader("Location", "/x"));
        w.server.script("GET", "/clips/export/t1.webp", FakeResponse::bytes(encoded(24, 16, "WEBP"), "image/webp"));
        const QStringList candidates { w.url("/clips/export/t1.jpg"),
            w.url("/clips/export/t1.jpeg"),
            w.url("/clips/export/t1.webp") };
        // The key t1 names the stored file, so which of the three addresses delivered the picture
        // leaves no trace in the name.
        auto *first = w.image(candidates, ImageCache::Exports, false, QStringLiteral("t1"));
        QTRY_COMPARE(first->status(), FrigateAuthImage::Ready);
        QCOMPARE(first->index(), 2);
        QFile stored(dir.filePath("exp_t1.png"));
        QTRY_VERIFY(stored.exists());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // Naming the format makes this a check of the content: WEBP bytes merely saved under a
        // .png name would not decode.
        const QImage png = QImage::fromData(stored.readAll(), "PNG");
        QCOMPARE(png.size(), QSize(24, 16));
        // The picture went through lossy WEBP, so red is compared with some tolerance rather than
        // as exactly 255.
        QVERIFY(png.pixelColor(5, 5).red() > 240);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "exp_t1.png" });

        // Another row of the same export, its record changed since.
        auto *again =
            w.image({ w.url("/clips/export/elsewhere.png") }, ImageCache::Exports, false, QStringLiteral("t1"));
        // Compared without waiting, which only a picture taken from memory during creation can
        // satisfy. Its one address is different from the earlier three, so the match comes from
        // the key.
        QCOMPARE(again->status(), FrigateAuthImage::Ready);
        QCOMPARE(again->image().size(), QSize(24, 16));
        QCOMPARE(w.server.count("/clips/export/t1.webp"), 1);
        QCOMPARE(w.server.count("/clips/export/elsewhere.png"), 0);

        // Written straight into the folder, past the cache, so this id has a file on disk but
        // nothing in memory.
        QFile older(dir.filePath("exp_m1.webp"));
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write(encoded(12, 6, "WEBP"));
        older.close();
        auto *converted = w.image({ w.url("/clips/export/m1.webp") }, ImageCache::Exports, false, QStringLiteral("m1"));
        QTRY_COMPARE(converted->status(), FrigateAuthImage::Ready);
        QCOMPARE(converted->image().size(), QSize(12, 6));
        QCOMPARE(w.server.count("/clips/export/m1.webp"), 0);
        // The PNG may be written after the converted picture is already showing, so it is waited
        // for.
        QTRY_VERIFY(QFileInfo::exists(dir.filePath("exp_m1.png")));
        QCOMPARE(QImage(dir.filePath("exp_m1.png"), "PNG").size(), QSize(12, 6));
        QVERIFY(older.exists()); // the user's older file stays

        // Forgotten (the export was deleted): memory, its PNG and the older file go.
        w.cache()->forget(ImageCache::Exports, QStringLiteral("m1"));
        // Memory is asked separately, because a picture left there would still show after its
        // files were gone.
        QVERIFY(!w.cache()->recall(ImageCache::Exports, QStringLiteral("m1")));
        // Both m1 files are gone while t1 remains, so forgetting one id leaves the others alone.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "exp_t1.png" });
    }

    // Memory keeps the pictures stored last, however often an older one was shown since; a
    // folder without a memory keeps none.
    void theExportsMemoryKeepsTheLastStored()
    {
        // No location is set, as remember() and recall() are tested on memory alone.
        ImageCache cache;
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const int limit = ImageCache::budget(ImageCache::Exports).inMemory;
        // Pins the limit that the keys below are built on: k0 to k79 fill the memory, and k80 is
        // the first one too many.
        QCOMPARE(limit, 80);
        for (int i = 0; i < limit; ++i)
            cache.remember(ImageCache::Exports, QStringLiteral("k%1").arg(i), picture);
        // In a memory ordered by last use this read would save k0, and k1 would be pushed out
        // instead. The checks below expect the opposite: k80 displaces k0, and k1 stays.
        QVERIFY(cache.recall(ImageCache::Exports, QStringLiteral("k0"))); // a read keeps its place
        cache.remember(ImageCache::Exports, QStringLiteral("k%1").arg(limit), picture);
        QVERIFY(!cache.recall(ImageCache::Exports, QStringLiteral("k0")));
        QVERIFY(cache.recall(ImageCache::Exports, QStringLiteral("k1")));
        QVERIFY(cache.recall(ImageCache::Exports, QStringLiteral("k%1").arg(limit)));
        cache.remember(ImageCache::Covers, QStringLiteral("k0"), picture);
        QVERIFY(!cache.recall(ImageCache::Covers, QStringLiteral("k0")));
    }

    // The file names users' folders already hold: covers by the hash of their address, exports
    // by their id.
    void names_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        const auto covers = int(ImageCache::Covers);
        const auto exports = int(ImageCache::Exports);
        // The hash is written as a signed number, so a negative one gets a leading minus before
        // its hexadecimal digits.
        QTest::newRow("negative hash") << covers << "abc"
                                       << "-18e05de6fabea8b5.jpg";
        // Filled with leading zeros to sixteen digits, here by a single 0.
        QTest::newRow("padded") << covers << "10"
                                << "07f89207b4ba08a4.jpg";
        // The extension comes from the address, in lower case. For this row and the three after it
        // only the ending is given, as the hash is covered above.
        QTest::newRow("png") << covers << "http://h/api/events/x/thumbnail.PNG"
                             << ".png";
        QTest::newRow("webp") << covers << "http://h/api/events/x/thumbnail.webp"
                              << ".webp";
        // With no extension in the path the name falls back to .jpg; the query plays no part in
        // choosing it.
        QTest::newRow("query") << covers << "http://h/api/yard/snapshot?timestamp=1"
                               << ".jpg";
        QTest::newRow("query after .jpg") << covers << "http://h/api/yard/snapshot.jpg?timestamp=1"
                                          << ".jpg";
        QTest::newRow("cover without a key") << covers << ""
                                             << "";
        // Characters other than letters, digits and the hyphen become an underscore and their
        // hexadecimal code. The underscore is escaped as well, which keeps names apart: "a/b"
        // gives a_2Fb, while an id that is literally "a_2Fb" gives a_5F2Fb.
        QTest::newRow("export id") << exports << "front_abc-1"
                                   << "exp_front_5Fabc-1.png";
        QTest::newRow("export id with a slash and a blank") << exports << "cam/2024 01"
                                                            << "exp_cam_2F2024_2001.png";
        // Dots and slashes are escaped too, so the id stays a single file name and cannot lead out
        // of the folder.
        QTest::newRow("export id that looks like a path") << exports << "../x.webp"
                                                          << "exp__2E_2E_2Fx_2Ewebp.png";
        QTest::newRow("export without an id") << exports << ""
                                              << "";
    }
    void names()
    {
        QFETCH(int, folder);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QTemporaryDir dir;
        ImageCache cache;
        cache.setLocation(ImageCache::Folder(folder), dir.path());
        const QString file = cache.fileFor(ImageCache::Folder(folder), key);
        // An empty key has no file: the result is an empty path, not a name made from nothing.
        if (name.isEmpty()) {
            QCOMPARE(file, QString());
            return;
        }
        QCOMPARE(QFileInfo(file).path(), dir.path());
        // Compared by ending, so a row can give a whole name or just an extension.
        QVERIFY2(QFileInfo(file).fileName().endsWith(name), qPrintable(file));
    }

    // The first use of a folder in a run: stale partial writes go, then the oldest files beyond
    // the folder's budget.
    void theFirstUsePrunes_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<int>("files");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("stale");
        QTest::addColumn<int>("deleted");
        const auto covers = int(ImageCache::Covers);
        // 2600 files of 50 KiB come to about 127 MiB, within the size limit, so only the count is
        // exceeded: 100 go and 2500 stay. In the row by size each file has 157286 bytes, of which
        // 1466 fit into 220 MiB, so 2000 - 1466 = 534 go.
        QTest::newRow("covers: over by count") << covers << 2600 << qint64(50 * 1024) << 0 << 100;
        // 2000 files of 150 KiB hold 300 MiB: 220 MiB stay.
        QTest::newRow("covers: over by size") << covers << 2000 << qint64(300LL * 1024 * 1024 / 2000) << 0 << 534;
        // The deleted count includes the stale writes: three here, with none of the ten pictures
        // touched.
        QTest::newRow("covers: within, stale writes") << covers << 10 << qint64(1024) << 3 << 3;
        // One picture per export, however many: only the stale writes go.
        const auto exports = int(ImageCache::Exports);
        // About 254 MiB in 2600 files would break both limits for covers; here they all stay.
        QTest::newRow("exports: no limit, stale writes") << exports << 2600 << qint64(100 * 1024) << 2 << 2;
    }
    void theFirstUsePrunes()
    {
        QFETCH(int, folder);
        QFETCH(int, files);
        QFETCH(qint64, size);
        QFETCH(int, stale);
        QFETCH(int, deleted);
        QTemporaryDir dir;
        fill(dir.path(), files, size);
        for (int i = 0; i < stale; ++i) {
            // These are the newest files in the folder, yet they count as stale, because they were
            // there before this cache first used it.
            QFile partial(dir.filePath(QStringLiteral("p%1.jpg.tmp").arg(i)));
            QVERIFY(partial.open(QIODevice::WriteOnly));
        }
        const auto which = ImageCache::Folder(folder);
        ImageCache cache;
        cache.setLocation(which, dir.path());
        QCOMPARE(cache.dir(which), dir.path());
        // Waits for the pruning to finish, so the folder can be listed right after without racing
        // it.
        QCOMPARE(cache.pruned(which).result(), deleted);
        // Sorted by name, which for the numbered files means oldest first. With 534 deleted and
        // none stale, the first one left must be f00534.jpg; where only stale writes went, it is
        // f00000.jpg.
        const QFileInfoList left = QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(left.size(), files + stale - deleted);
        // The oldest went, and none of the stale ones stayed.
        QCOMPARE(left.first().fileName(), QStringLiteral("f%1.jpg").arg(deleted - stale, 5, 10, QLatin1Char('0')));
        qint64 total = 0;
        for (const QFileInfo &info : left)
            total += info.size();
        const auto budget = ImageCache::budget(which);
        // A file limit of 0 means no limit, so there is nothing to hold the exports to.
        if (budget.maxFiles > 0)
            QVERIFY(left.size() <= budget.maxFiles && total <= budget.maxBytes);
        // A hit counts as a use: the file becomes the newest.
        const QString oldest = left.first().filePath();
        // Asked before the file exists, so that the hit below can only come from the renamed file.
        QVERIFY(cache.find(which, QStringLiteral("x")) == std::nullopt);
        // Renaming keeps the old modification time, days in the past. Finding it within the last
        // minute afterwards therefore shows that find() renewed it.
        QVERIFY(QFile::rename(oldest, cache.fileFor(which, QStringLiteral("x"))));
        QVERIFY(cache.find(which, QStringLiteral("x")));
        QVERIFY(QFileInfo(cache.fileFor(which, QStringLiteral("x"))).lastModified()
            > QDateTime::currentDateTime().addSecs(-60));
    }
};

// Creates the GUI application that the window and the QML engine need, then runs the slots. The
// moc output is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestFrigateAuthImage)
#include "tst_frigateauthimage.moc"
