/*
 * Opens the review detail page by id on the running shell and follows an item through loading,
 * playing, marking as viewed, exporting and leaving. A test scripts the server's answer first,
 * since the page loads once it is shown; then ReviewDetailDriver opens it and waits until it
 * settles, the test reads the page state and the server's request log, and back() leaves and
 * returns what the page reported. Shell and server live for the whole class, while window size,
 * scripts and log are reset before each test. The rules for reviewed flags, time ranges and clock
 * texts are checked without the page.
 */
#include "playertransport.h"
#include "reviewdetailharness.h"
#include "waits.h"

#include <QtTest>

namespace
{
QJsonObject item(const QString &id, const QJsonValue &start, const QJsonValue &end, const QString &camera = "front")
{
    QJsonObject o { { "id", id }, { "start_time", start }, { "end_time", end }, { "severity", "alert" } };
    if (!camera.isEmpty())
        o.insert("camera", camera);
    return o;
}
} // namespace

/// The review detail player against the fake server's items and its ffmpeg-made recordings, in a
/// real window.
class TestReviewDetail : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    // Holds a reference to *m_h, so it must go before the harness does.
    std::unique_ptr<ReviewDetailDriver> m_d;

    void scriptItem(const QJsonObject &o)
    {
        m_h->server.script("GET", "/api/review/" + o.value("id").toString(), FakeResponse::json(o));
    }
    /// Leaves through the page's own back button and gives what it reported.
    QList<bool> back()
    {
        // Connected before the click, since the page may finish at once. Every emission adds an
        // entry, so comparing the result with a list of one value also checks that the page
        // reported just once.
        QSignalSpy finished(m_h->currentScreen(), SIGNAL(finished(bool)));
        m_d->click("backButton");
        // The wait sits in a lambda because QTRY_COMPARE_WITH_TIMEOUT leaves with a bare return on
        // failure, which does not compile in a function that returns a list. When it fails, back()
        // still goes on and gives what was reported so far.
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        }();
        QList<bool> out;
        for (const auto &args : finished)
            out << args.at(0).toBool();
        return out;
    }
    void shoot(const QString &name)
    {
        QVERIFY(waitForFrames(m_h->window()));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/reviewdetail-shots");
        QDir().mkpath(dir);
        const QImage shot = m_h->window()->grabWindow();
        QVERIFY(shot.save(dir + "/" + name + ".png"));
        // The test picture is colour bars: the panel shows more than black.
        auto *video = m_h->currentScreen()->findChild<QQuickItem *>("reviewVideo");
        QVERIFY(video);
        const QRect area = video->mapRectToScene(QRectF(0, 0, video->width(), video->height())).toRect();
        int coloured = 0;
        // Every fourth pixel both ways is sampled, so the 51 hits needed below stand for roughly
        // 816 px of picture. A sample counts when red, green and blue add up to more than 120 of
        // 765, which leaves out black and very dark grey such as 40, 40, 40.
        for (int y = area.top(); y < area.bottom(); y += 4) {
            for (int x = area.left(); x < area.right(); x += 4) {
                const QColor c = shot.pixelColor(x, y);
                coloured += c.red() + c.green() + c.blue() > 120;
            }
        }
        QVERIFY2(coloured > 50, qPrintable(QStringLiteral("coloured samples: %1").arg(coloured)));
    }

private Q_SLOTS:
    void reviewedRule_data()
    {
        // The rows fix an order of precedence: the first top-level key that is present decides,
        // even when its value says no, and data.reviewed is looked at only when none is there. A
        // boolean counts as it is; a time of 0, blank text or null means not reviewed.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reviewed");
        QTest::newRow("has_been_reviewed true") << QByteArray(R"({"has_been_reviewed":true})") << true;
        QTest::newRow("a false bool wins over reviewed_time")
            << QByteArray(R"({"has_been_reviewed":false,"reviewed_time":"2024-01-01"})") << false;
        QTest::newRow("reviewed bool") << QByteArray(R"({"reviewed":true,"reviewed_at":0})") << true;
        QTest::newRow("reviewed_time 0") << QByteArray(R"({"reviewed_time":0})") << false;
        QTest::newRow("reviewed_at text") << QByteArray(R"({"reviewed_at":" 2024-05-01 "})") << true;
        QTest::newRow("reviewed_at blank text")
            << QByteArray(R"({"reviewed_at":"  ","data":{"reviewed":true}})") << false;
        QTest::newRow("first present key decides") << QByteArray(R"({"reviewed_at":null,"review_time":5})") << false;
        QTest::newRow("data.reviewed") << QByteArray(R"({"data":{"reviewed":true}})") << true;
        QTest::newRow("nothing") << QByteArray(R"({"data":{"reviewed":"yes"}})") << false;
    }
    void reviewedRule()
    {
        QFETCH(QByteArray, json);
        QTEST(ReviewDetailPageState::isReviewed(QJsonDocument::fromJson(json).object()), "reviewed");
    }
    void ranges_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<qint64>("clipStart");
        QTest::addColumn<qint64>("clipEnd");
        QTest::addColumn<qint64>("exportStart");
        QTest::addColumn<qint64>("exportEnd");
        // Both ranges round outwards to whole seconds, 100.4 down to 100 and 112.2 up to 113. The
        // export keeps that, while the clip adds a second on either side: 99 to 114.
        QTest::newRow("fractions") << 100.4 << 112.2 << 99LL << 114LL << 100LL << 113LL;
        // The clip's extra second would start it at -1, so the start is held at 0.
        QTest::newRow("near zero") << 0.5 << 0.7 << 0LL << 2LL << 0LL << 1LL;
        // An end before the start is not swapped with it: the export becomes the one second after
        // the start, 200 to 201, and the clip reaches one second further back, 199 to 201.
        QTest::newRow("reversed") << 200.0 << 100.0 << 199LL << 201LL << 200LL << 201LL;
    }
    void ranges()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        const auto clip = ReviewDetailPageState::clipRange(start, end);
        const auto exp = ReviewDetailPageState::exportRange(start, end);
        QTEST(clip.start, "clipStart");
        QTEST(clip.end, "clipEnd");
        QTEST(exp.start, "exportStart");
        QTEST(exp.end, "exportEnd");
    }
    void clockTexts()
    {
        QCOMPARE(PlayerTransport::fmtClock(0), QStringLiteral("00:00"));
        // Part seconds are cut off, not rounded: 65.999 s reads as 65 s.
        QCOMPARE(PlayerTransport::fmtClock(65'999), QStringLiteral("01:05"));
        QCOMPARE(PlayerTransport::fmtClock(3'725'000), QStringLiteral("1:02:05"));
    }

    void initTestCase()
    {
        // Qt Test calls this before any test function, wherever it is declared, so the rule checks
        // above also wait for the shell to come up.
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front" });
        m_h->server.setAuthEnabled(true);
        m_h->server.setCredentials("admin", "secret");
        // The recordings served are 6 s long whatever range is asked for, which is why the
        // duration check further down expects 00:06 for a clip over 99 to 114.
        m_h->server.setRecordingLength(6);
        m_h->storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        m_d = std::make_unique<ReviewDetailDriver>(ReviewDetailDriver { *m_h });
    }
    void init()
    {
        m_h->window()->resize(1200, 800);
        // A script left behind, such as the refused mark, would answer the next test's requests
        // too, and an old log would spoil the exact counts.
        m_h->server.clearScripts();
        m_h->server.clearRequests();
    }
    void cleanup()
    {
        // A failed check returns from the test before its own back(), leaving the page on the
        // stack; the next test must start from HomeShell.
        if (m_h->screen() == QLatin1String("ReviewDetailPage"))
            back();
    }
    void cleanupTestCase()
    {
        m_d.reset();
        delete m_h;
    }

    void playsTheClipMarksOnceExportsAndReturnsReviewed()
    {
        scriptItem(item("R", 100.4, 112.2));
        QVERIFY(m_d->open("R"));
        auto *s = m_d->state();
        QVERIFY(m_d->settled());
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->isFileLoaded(), scaledMs(20000));
        QVERIFY2(s->errorText().isEmpty(), qPrintable(s->errorText()));

        // The clip over 99..114 first, with the session's cookie and the Basic credentials.
        QCOMPARE(s->candidateUrls().size(), 3);
        QVERIFY(s->candidateUrls().at(1).endsWith("/api/front/start/99/end/114/preview.mp4"));
        QVERIFY(s->candidateUrls().at(2).endsWith("/api/review/R/preview"));
        const auto clips = m_h->server.requestsTo("/api/front/start/99/end/114/clip.mp4");
        QVERIFY(!clips.isEmpty());
        QVERIFY(!clips.first().cookie("frigate_token").isEmpty());
        QCOMPARE(clips.first().header("Authorization"), "Basic " + QByteArray("admin:secret").toBase64());
        QCOMPARE(s->currentUrl(), s->candidateUrls().first());

        // Marked viewed once, also after Refresh.
        auto marks = m_h->server.requestsTo("/api/reviews/viewed", "POST");
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.first().json().toObject().value("ids").toArray(), QJsonArray { "R" });
        QVERIFY(s->reviewed());
        m_d->click("refreshButton");
        // Without this wait settled() could return at once, as the item from the first load may
        // still satisfy it.
        QTRY_VERIFY(s->loading());
        QVERIFY(m_d->settled());
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->isFileLoaded(), scaledMs(20000));
        // The scripted item still carries no reviewed key on the second load, so it is the page
        // that remembers having sent the mark.
        QCOMPARE(m_h->server.requestsTo("/api/reviews/viewed", "POST").size(), 1);
        QCOMPARE(m_h->server.count("/api/review/R"), 2);

        // The duration arrives and the bar follows the player.
        auto *controls = m_h->currentScreen()->findChild<QObject *>("playerControls");
        QVERIFY(controls);
        auto *transport = controls->property("transport").value<PlayerTransport *>();
        QVERIFY(transport);
        QTRY_VERIFY_WITH_TIMEOUT(transport->canSeek(), scaledMs(10000));
        QCOMPARE(transport->durationText(), QStringLiteral("00:06"));
        shoot("review-detail-wide");

        // Export the item's own seconds.
        QSignalSpy messages(s, &ReviewDetailPageState::message);
        m_d->click("exportButton");
        QTRY_COMPARE(messages.size(), 1);
        const auto exports = m_h->server.requestsTo("/api/export/front/start/100/end/113", "POST");
        QCOMPARE(exports.size(), 1);
        const QJsonObject body = exports.first().json().toObject();
        QCOMPARE(body.value("name").toString(), QStringLiteral("review_R"));
        QCOMPARE(body.value("playback").toString(), QStringLiteral("realtime"));
        QCOMPARE(body.value("source").toString(), QStringLiteral("recordings"));
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Starting export of recording."));

        // The narrow form with the picture still there.
        m_h->window()->resize(600, 900);
        QTRY_COMPARE(s->body(), ReviewDetailPageState::Narrow);
        QTRY_VERIFY(m_h->currentScreen()->findChild<QQuickItem *>("narrowBody")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->isFileLoaded(), scaledMs(20000));
        shoot("review-detail-narrow");

        QCOMPARE(back(), QList<bool> { true });
    }

    void aRefusedMarkStaysUnreviewedAndIsNotSentAgain()
    {
        scriptItem(item("U", 100.0, 103.0));
        m_h->server.script("POST",
            "/api/reviews/viewed",
            FakeResponse::json(QJsonObject { { "success", false }, { "message", "Unauthorized" } }, 401));
        QVERIFY(m_d->open("U"));
        auto *s = m_d->state();
        QVERIFY(m_d->settled());
        QVERIFY(!s->reviewed());
        QCOMPARE(m_h->server.requestsTo("/api/reviews/viewed", "POST").size(), 1);
        m_d->click("refreshButton");
        QTRY_VERIFY(s->loading());
        QVERIFY(m_d->settled());
        // The attempt counts, not its success: the item is still not reviewed, yet Refresh sends
        // no second mark.
        QCOMPARE(m_h->server.requestsTo("/api/reviews/viewed", "POST").size(), 1);
        QCOMPARE(back(), QList<bool> { false });
    }

    void anItemAlreadyReviewedSendsNoMark()
    {
        QJsonObject o = item("V", 100.0, 103.0);
        o.insert("has_been_reviewed", true);
        scriptItem(o);
        QVERIFY(m_d->open("V"));
        QVERIFY(m_d->settled());
        QVERIFY(m_d->state()->reviewed());
        QCOMPARE(m_h->server.requestsTo("/api/reviews/viewed", "POST").size(), 0);
        // True although this page sent nothing: what it reports is the item's state, not whether
        // the page changed it.
        QCOMPARE(back(), QList<bool> { true });
    }

    void badItemsShowTheErrorCard_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("not found") << FakeResponse::json(QJsonObject { { "message", "Review item not found" } }, 404)
                                   << "404";
        QTest::newRow("html") << FakeResponse::html("<html><body>proxy</body></html>") << "";
        QTest::newRow("garbage") << FakeResponse::text("{not json") << "";
    }
    void badItemsShowTheErrorCard()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, error);
        m_h->server.script("GET", "/api/review/B", answer);
        QVERIFY(m_d->open("B"));
        auto *s = m_d->state();
        QVERIFY(m_d->settled());
        QCOMPARE(s->body(), ReviewDetailPageState::Error);
        QVERIFY(!s->errorText().isEmpty());
        QVERIFY2(s->errorText().contains(error), qPrintable(s->errorText()));
        QTRY_VERIFY(m_h->currentScreen()->findChild<QQuickItem *>("errorCard")->isVisible());
        // Nothing to export, nothing marked; Retry loads again.
        QVERIFY(!s->canExport());
        QCOMPARE(m_h->server.requestsTo("/api/reviews/viewed", "POST").size(), 0);
        m_d->click("retryButton");
        // Waited for before settled(), since the old error text would satisfy that at once if
        // Retry had not begun its load yet.
        QTRY_COMPARE(m_h->server.count("/api/review/B"), 2);
        QVERIFY(m_d->settled());
        QCOMPARE(back(), QList<bool> { false });
    }

    void withoutCameraOnlyTheReviewPreviewAndNoExport()
    {
        // No camera, no numeric times: the item's own id (not the page's) names the preview, an
        // item the fake server does not hold, so playing fails and the page stays usable.
        QJsonObject o { { "id", "other-id" }, { "start_time", "100" }, { "end_time", 110 } };
        m_h->server.script("GET", "/api/review/N", FakeResponse::json(o));
        QVERIFY(m_d->open("N"));
        auto *s = m_d->state();
        QVERIFY(m_d->settled());
        // The start is text and only the end is a number, so no numeric range can be formed; the
        // preview by id is the one address that needs neither times nor a camera.
        QCOMPARE(s->candidateUrls().size(), 1);
        QVERIFY(s->candidateUrls().first().endsWith("/api/review/other-id/preview"));
        QTRY_VERIFY(s->errorText().startsWith("Play failed: "));
        QCOMPARE(s->body(), ReviewDetailPageState::Error);
        m_d->click("refreshButton");
        QTRY_VERIFY(s->loading());
        QVERIFY(m_d->settled());
        QTRY_VERIFY(s->errorText().startsWith("Play failed: "));
        QCOMPARE(back(), QList<bool> { true });
    }

    void allCandidatesFailingSayPlayFailed()
    {
        // A camera the fake does not know: clip and preview answer 404, the review preview too.
        scriptItem(item("F", 100.0, 104.0, "garage"));
        QVERIFY(m_d->open("F"));
        auto *s = m_d->state();
        QVERIFY(m_d->settled());
        QTRY_VERIFY(s->errorText().startsWith("Play failed: "));
        QCOMPARE(s->candidateUrls().size(), 3);
        // At least one request per address: each was really tried before the page gave up, and the
        // player may ask for the same one more than once.
        for (const QString &url : s->candidateUrls())
            QVERIFY2(m_h->server.count(QUrl(url).path()) > 0, qPrintable(url));
        QCOMPARE(back(), QList<bool> { true });
    }

    // The page tells a user what was seen, where and when, in either form; the server's ids
    // (the item's, and the events' under "detections") appear nowhere on it.
    void showsWhatWasSeenNotTheIds()
    {
        QJsonObject o = item("1718000000.5-k3x9q", 100.0, 104.0);
        o.insert("data",
            QJsonObject { { "objects", QJsonArray { "person", "car" } },
                { "detections", QJsonArray { "1718000000.4-ev7", "1718000001.1-ev8" } } });
        scriptItem(o);
        const auto shownTexts = [this] {
            QStringList texts;
            QList<QQuickItem *> pending { m_h->currentScreen() };
            while (!pending.isEmpty()) {
                // Taking from the front and appending the children goes through the tree level by
                // level. A hidden item is skipped with everything below it, so the form not in use
                // adds no text.
                QQuickItem *item = pending.takeFirst();
                if (!item->isVisible())
                    continue;
                const QVariant text = item->property("text");
                if (text.isValid() && !text.toString().isEmpty())
                    texts << text.toString();
                pending << item->childItems();
            }
            return texts.join(QLatin1Char('\n'));
        };
        for (const QSize size : { QSize(1200, 800), QSize(600, 900) }) {
            m_h->window()->resize(size);
            QVERIFY(m_d->open(o.value("id").toString()));
            QVERIFY(m_d->settled());
            QTRY_VERIFY(shownTexts().contains(QLatin1String("car, person")));
            const QString texts = shownTexts();
            QVERIFY2(texts.contains(QLatin1String("front")), qPrintable(texts));
            for (const char *id : { "k3x9q", "ev7", "ev8" })
                QVERIFY2(!texts.contains(QLatin1String(id)), qPrintable(texts));
            back();
        }
    }

    // On a wide window the video takes its whole column, and the columns share the width 7 to 4.
    void theVideoFillsItsColumn_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1600 wide") << QSize(1600, 1000);
        QTest::newRow("wide and low") << QSize(1600, 500);
        QTest::newRow("just wide") << QSize(960, 800);
    }
    void theVideoFillsItsColumn()
    {
        QFETCH(QSize, size);
        scriptItem(item("W", 100.0, 104.0));
        m_h->window()->resize(size);
        QVERIFY(m_d->open("W"));
        QVERIFY(m_d->settled());
        auto *page = m_h->currentScreen();
        auto *panel = page->findChild<QQuickItem *>("playerPanel");
        auto *column = page->findChild<QQuickItem *>("playerColumn");
        auto *details = page->findChild<QQuickItem *>("detailsColumn");
        QVERIFY(panel && column && details);
        QTRY_VERIFY(column->isVisible() && column->width() > 0);
        QTRY_COMPARE(qRound(column->width() * 4), qRound(details->width() * 7));
        // As wide as the column, unless the column is too low for that width at 16:9.
        const qreal room = column->property("availableWidth").toReal();
        // The width a 16:9 picture has at the column's full height; 270 px of height give 480 px.
        // The panel takes the smaller of this and the column's width, so with 900 px of room it
        // would be 480 by 270.
        const qreal low = column->property("availableHeight").toReal() * 16 / 9;
        QTRY_COMPARE(qRound(panel->width()), qRound(qMin(room, low)));
        QCOMPARE(qRound(panel->height()), qRound(panel->width() * 9 / 16));
        // If the column had no height, both sides of the comparisons above would be 0 and still
        // agree, so a real size is demanded too.
        QVERIFY2(panel->width() > 400, qPrintable(QString::number(panel->width())));
        // The 500 px high window is left out, because there the height may be what limits the
        // panel.
        if (size.height() >= 800)
            QVERIFY2(panel->width() >= room - 1, qPrintable(QStringLiteral("%1 of %2").arg(panel->width()).arg(room)));
        QTRY_VERIFY_WITH_TIMEOUT(m_d->state()->player()->isFileLoaded(), scaledMs(20000));
        shoot(QStringLiteral("review-detail-%1x%2").arg(size.width()).arg(size.height()));
        back();
        m_h->window()->resize(1200, 800);
    }

    void theIdGoesIntoPathsEncoded()
    {
        // Sent as they are, these characters would break an address: the slash starts a new path
        // segment and the question mark ends the path.
        const QString id = "a/b c?";
        scriptItem(item(id, 100.0, 102.0));
        QVERIFY(m_d->open(id));
        QVERIFY(m_d->settled());
        const auto gets = m_h->server.requestsTo("/api/review/" + id);
        QCOMPARE(gets.size(), 1);
        // rawPath keeps the escapes as sent, while requestsTo above is asked with the decoded
        // form. A second encoding would show as %252F.
        QCOMPARE(gets.first().rawPath, QStringLiteral("/api/review/a%2Fb%20c%3F"));
        const QUrl preview(m_d->state()->candidateUrls().last());
        // path() decodes by default, which would hide whether the address was encoded, so the
        // fully encoded form is asked for.
        QCOMPARE(preview.path(QUrl::FullyEncoded), QStringLiteral("/api/review/a%2Fb%20c%3F/preview"));
        back();
    }
};

QTEST_MAIN(TestReviewDetail)
#include "tst_reviewdetail.moc"
