#include "fakefrigateserver.h"
#include "frigateauthimage.h"
#include "medianetwork.h"
#include "testworld.h"

#include <QBuffer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

/// The authenticated image against the fake server, drawn in a real window.
class TestFrigateAuthImage : public QObject
{
    Q_OBJECT

private:
    struct World {
        TestWorld world;
        FakeFrigateServer &server = world.server;
        QQuickWindow window;
        QQmlEngine engine;
        bool ready = false;

        World()
        {
            world.withLogin();
            // Logged in as the application would be by the time images show.
            ready = world.start() && QCoro::waitFor(world.client()->loginIfPossible());
            window.resize(200, 120);
            window.show();
        }
        FrigateAuthImage *image(const QString &path)
        {
            QQmlComponent component(&engine);
            component.setData("import App\nFrigateAuthImage { width: 160; height: 90 }", QUrl());
            auto *item = qobject_cast<FrigateAuthImage *>(component.beginCreate(engine.rootContext()));
            item->setServices(&world.services());
            item->setUrl(url(path));
            component.completeCreate();
            item->setParentItem(window.contentItem());
            item->setParent(window.contentItem()); // ends with the window
            return item;
        }
        QString url(const QString &path) const { return server.baseUrl().toString() + path; }
    };

    static QByteArray jpeg(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "JPG");
        return bytes;
    }

private Q_SLOTS:
    void loadsWithTheSessionCookieOnly()
    {
        World w;
        QVERIFY(w.ready);
        w.server.script("GET", "/api/events/e1/snapshot.jpg", FakeResponse::bytes(jpeg(64, 48), "image/jpeg"));
        auto *img = w.image("/api/events/e1/snapshot.jpg");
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
        QTest::newRow("empty 200") << 200 << QByteArray() << "Image load failed: 200";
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
        QSignalSpy shown(img, &FrigateAuthImage::errorShown);
        QTRY_COMPARE(img->status(), FrigateAuthImage::Error);
        QCOMPARE(img->errorText(), error);
        QTRY_VERIFY(shown.count() >= 1);
        // Again after every later frame drawn in that state.
        const auto before = shown.count();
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
        QTRY_COMPARE(w.server.count("/api/slow.jpg"), 1);
        img->setUrl(w.url("/api/fast.jpg"));
        QCOMPARE(img->status(), FrigateAuthImage::Loading);
        QTRY_COMPARE(img->status(), FrigateAuthImage::Ready);
        // The slow request was abandoned with its address, so its answer can never land.
        QTRY_COMPARE(MediaNetwork::openReplies(), 0);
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
        w.server.script("GET", "/api/slow.jpg", FakeResponse::bytes(jpeg(10, 10), "image/jpeg").withDelay(500));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        auto *img = w.image("/api/slow.jpg");
        QTRY_COMPARE(w.server.count("/api/slow.jpg"), 1);
        QCOMPARE(MediaNetwork::openReplies(), 1);
        delete img;
        // The request ends with the item, before the server answers.
        QTRY_COMPARE_WITH_TIMEOUT(MediaNetwork::openReplies(), 0, 400);
        // A new item on the same services still loads.
        w.server.script("GET", "/api/next.jpg", FakeResponse::bytes(jpeg(12, 12), "image/jpeg"));
        auto *next = w.image("/api/next.jpg");
        QTRY_COMPARE(next->status(), FrigateAuthImage::Ready);
    }
};

QTEST_MAIN(TestFrigateAuthImage)
#include "tst_frigateauthimage.moc"
