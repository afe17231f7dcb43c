#include "eventdetailpagestate.h"
#include "frigateauthimage.h"
#include "localecontroller.h"
#include "quickwaits.h"
#include "shellharness.h"
#include "units.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QtTest>

/// The event detail screen as a user reaches it: opened by id from the running application,
/// against the fake server with its login on.
class TestEventDetail : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    QString m_person; // a seeded event on "front" with the sub label Bob
    QString m_car;

    QQuickItem *page() const { return m_h->currentScreen(); }
    EventDetailPageState *state() const { return page()->property("pageState").value<EventDetailPageState *>(); }
    QQuickItem *visibleNamed(const QString &name) const
    {
        // Only the open screen's: pages that were closed may linger until their deletion runs.
        const auto items = page()->findChildren<QQuickItem *>(name);
        for (QQuickItem *item : items) {
            if (item->isVisible() && item->window())
                return item;
        }
        return nullptr;
    }
    void tap(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    void tapNamed(const QString &name)
    {
        QQuickItem *item = nullptr;
        QTRY_VERIFY2((item = visibleNamed(name)) && popupsSettled(m_h->window()), qPrintable(name));
        // Layouts settle before a frame is drawn: the tap goes where the item is shown.
        QVERIFY(waitForFrames(m_h->window()));
        tap(item);
    }
    QString textOf(const QString &name) const
    {
        auto *item = visibleNamed(name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    QString snack() const
    {
        auto *item = page()->findChild<QQuickItem *>(QStringLiteral("snackText"));
        return item ? item->property("text").toString() : QString();
    }
    /// Opens the screen the way every opener does, by the event's id.
    EventDetailPageState *open(const QString &id)
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        const QString call = QStringLiteral("AppNavigator.open(\"EventDetailPage\", { eventId: %1 })")
                                 .arg(QString::fromUtf8(QJsonDocument(QJsonArray { id }).toJson(QJsonDocument::Compact))
                                          .mid(1)
                                          .chopped(1));
        QQmlExpression expression(qmlContext(stack), stack, call);
        expression.evaluate();
        if (expression.hasError())
            qWarning() << expression.error();
        // Taps reach the page once the stack's transition has ended.
        if (!QTest::qWaitFor(
                [this, stack] {
                    return m_h->screen() == QLatin1String("EventDetailPage") && !stack->property("busy").toBool();
                },
                scaledMs(15000)))
            return nullptr;
        return state();
    }
    bool ready(EventDetailPageState *s) const
    {
        return QTest::qWaitFor(
            [s] {
                return s->body() == EventDetailPageState::Ready;
            },
            scaledMs(15000));
    }
    void showTab(int index)
    {
        static const char *names[] = { "tabDetails", "tabSnapshot", "tabVideo", "tabLifecycle" };
        tapNamed(QString::fromLatin1(names[index]));
        auto *tabs = visibleNamed(QStringLiteral("eventTabs"));
        QTRY_COMPARE(tabs->property("currentIndex").toInt(), index);
    }
    /// Requests for `path` (decoded), in order.
    QList<FakeRequest> to(const QString &path, const QByteArray &method = {}) const
    {
        return m_h->server.requestsTo(path, method);
    }
    QString eventPath(const QString &id, const QString &tail = {}) const
    {
        return QStringLiteral("/api/events/") + id + tail;
    }
    void shoot(const QString &name)
    {
        QVERIFY(waitForFrames(m_h->window()));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/event-shots");
        QDir().mkpath(dir);
        QVERIFY(m_h->window()->grabWindow().save(dir + "/" + name + ".png"));
    }
    static FrigateAuthImage *firstImage(QQuickItem *item)
    {
        if (auto *image = qobject_cast<FrigateAuthImage *>(item))
            return image;
        for (auto *child : item->childItems()) {
            if (auto *image = firstImage(child))
                return image;
        }
        return nullptr;
    }
    FrigateAuthImage *imageIn(const QString &holder) const
    {
        auto *item = visibleNamed(holder);
        return item ? firstImage(item) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front", "garage" });
        m_h->world.withLogin();
        m_h->storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        auto client = AppServices::installed()->apiClient();
        HttpRequest list;
        list.path = QStringLiteral("/api/events");
        const auto events = QCoro::waitFor(client->requestWithAutoLogin(list));
        QVERIFY(events);
        for (const QJsonValue &e : events->data.toArray()) {
            const QJsonObject o = e.toObject();
            if (o["camera"] == "front" && o["label"] == "person")
                m_person = o["id"].toString();
            if (o["camera"] == "front" && o["label"] == "car")
                m_car = o["id"].toString();
        }
        QVERIFY(!m_person.isEmpty() && !m_car.isEmpty());
    }
    void cleanupTestCase() { delete m_h; }
    void init()
    {
        m_h->window()->resize(700, 900);
        m_h->server.clearScripts();
        m_h->server.clearRequests();
    }
    void cleanup()
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        if (stack->property("depth").toInt() > 1) {
            QQmlExpression pop(qmlContext(stack), stack, QStringLiteral("pop(get(0), StackView.Immediate)"));
            pop.evaluate();
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
    }

    // The facts, the requests' no-cache rule, and the best snapshot taken from the first candidate.
    void showsTheEvent()
    {
        auto *s = open(m_person);
        QVERIFY(s);
        QVERIFY(ready(s));
        QCOMPARE(s->label(), QStringLiteral("person"));
        QCOMPARE(s->subLabel(), QStringLiteral("Bob"));
        QCOMPARE(s->topScoreText(), QStringLiteral("92%")); // data.top_score
        QCOMPARE(s->thumbScoreText(), QStringLiteral("92%")); // no thumb score: the top score
        QCOMPARE(s->camera(), QStringLiteral("front"));
        QCOMPARE(visibleNamed("subLabelRow")->property("value").toString(), QStringLiteral("Bob"));
        const auto fetches = to(eventPath(m_person), "GET");
        QCOMPARE(fetches.size(), 1);
        QCOMPARE(fetches.first().header("Cache-Control"), QByteArray("no-cache"));
        // The snapshot answered with an image: the thumbnail and the recorded frame were not probed
        // (the thumbnail is still fetched by the header image).
        QVERIFY(s->bestSnapshotUrl().contains(QStringLiteral("/snapshot.jpg?_=")));
        QVERIFY(s->hasSnapshot());
        QCOMPARE(m_h->server.count(QStringLiteral("/api/front/recordings/%1/snapshot.jpg")
                                       .arg(s->record().lifeFrameTimes().first(), 0, 'f', 6)),
            0);
        auto *header = imageIn(QStringLiteral("headerImage"));
        QVERIFY(header);
        QTRY_COMPARE_WITH_TIMEOUT(header->status(), FrigateAuthImage::Ready, scaledMs(10000));
        QCOMPARE(header->url(), s->thumbUrl());
        QVERIFY(!visibleNamed("summaryCard")); // narrow
    }

    // A 404 to the direct fetch goes to the client's own fetch; when that fails too the error view
    // shows its text, and Retry runs the whole load again.
    void fallbackAndRetry()
    {
        m_h->server.script("GET", eventPath(m_car), FakeResponse::json(QStringLiteral("gone"), 404), 1);
        auto *s = open(m_car);
        QVERIFY(s && ready(s));
        QCOMPARE(to(eventPath(m_car), "GET").size(), 2);
        QCOMPARE(s->label(), QStringLiteral("car"));

        m_h->server.script("GET", eventPath(m_car), FakeResponse::json(QStringLiteral("gone"), 404));
        tapNamed("refreshButton");
        QTRY_COMPARE(s->body(), EventDetailPageState::Failed);
        QVERIFY2(textOf("errorText").contains(QStringLiteral("404")), qPrintable(textOf("errorText")));
        m_h->server.clearScripts();
        tapNamed("retryButton");
        QVERIFY(ready(s));
        QCOMPARE(s->label(), QStringLiteral("car"));
    }

    // Answers that are no event: a proxy's page, an empty body, a list. An object with missing
    // fields is an event whose values read "-".
    void badEventAnswers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("fails");
        QTest::newRow("html") << FakeResponse::html("<html><body>Portal</body></html>") << true;
        QTest::newRow("empty") << FakeResponse::text("", 200, "application/json") << true;
        QTest::newRow("list") << FakeResponse::json(QJsonArray { 1, 2 }) << true;
        QTest::newRow("garbage") << FakeResponse::text("{\"id\":", 200, "application/json") << true;
        QTest::newRow("missing fields") << FakeResponse::json(QJsonObject { { "id", "x1" } }) << false;
        QTest::newRow("start time as text")
            << FakeResponse::json(QJsonObject { { "id", "x1" }, { "camera", "front" }, { "start_time", "1700000000" } })
            << false;
    }
    void badEventAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, fails);
        m_h->server.script("GET", eventPath("x1"), answer);
        auto *s = open(QStringLiteral("x1"));
        QVERIFY(s);
        QTRY_VERIFY_WITH_TIMEOUT(s->body() != EventDetailPageState::Loading, scaledMs(15000));
        QCOMPARE(s->body() == EventDetailPageState::Failed, fails);
        if (fails) {
            QVERIFY(visibleNamed("retryButton"));
            return;
        }
        QCOMPARE(s->label(), QStringLiteral("-"));
        QCOMPARE(s->topScoreText(), QStringLiteral("-"));
        QCOMPARE(s->thumbScoreText(), QStringLiteral("-"));
        showTab(3);
        QTRY_VERIFY(visibleNamed("lifecycleInsufficient"));
        QVERIFY(!visibleNamed("keyFramePanel"));
        showTab(0);
    }

    // The snapshot choice: a failed snapshot falls to the thumbnail; an HTML page and a redirect
    // are not images and the redirect is not followed; with no image at all Frigate+ is closed.
    void snapshotChoice_data()
    {
        QTest::addColumn<FakeResponse>("snapshot");
        QTest::newRow("404") << FakeResponse::json(QStringLiteral("none"), 404);
        QTest::newRow("text/html") << FakeResponse::html("<html>login</html>");
        QTest::newRow("302") << FakeResponse::text("", 302).withHeader("Location", "/api/lured.jpg");
    }
    void snapshotChoice()
    {
        QFETCH(FakeResponse, snapshot);
        m_h->server.script("GET", eventPath(m_car, "/snapshot.jpg"), snapshot);
        auto *s = open(m_car);
        QVERIFY(s && ready(s));
        QVERIFY2(s->bestSnapshotUrl().contains(QStringLiteral("/thumbnail.jpg?_=")), qPrintable(s->bestSnapshotUrl()));
        QVERIFY(s->hasSnapshot());
        QCOMPARE(m_h->server.count(QStringLiteral("/api/lured.jpg")), 0);
        QVERIFY(!to(eventPath(m_car, "/snapshot.jpg")).isEmpty());
        // The recorded frame, third in line, was not probed.
        const QString frame = QStringLiteral("/api/front/recordings/%1/snapshot.jpg")
                                  .arg(s->record().lifeFrameTimes().first(), 0, 'f', 6);
        QCOMPARE(m_h->server.count(frame), 0);
    }
    void noImageAtAll()
    {
        const auto none = FakeResponse::json(QStringLiteral("none"), 404);
        m_h->server.script("GET", eventPath(m_car, "/snapshot.jpg"), none);
        m_h->server.script("GET", eventPath(m_car, "/thumbnail.jpg"), none);
        auto *probe = open(m_car);
        QVERIFY(probe);
        const QString frame = QStringLiteral("/api/front/recordings/%1/snapshot.jpg");
        // The recorded frame is the last candidate; refuse it too.
        QTRY_VERIFY(!probe->record().isEmpty());
        m_h->server.script("GET",
            frame.arg(probe->record().lifeFrameTimes().first(), 0, 'f', 6),
            FakeResponse::html("x"));
        tapNamed("refreshButton");
        QVERIFY(ready(probe));
        QVERIFY(!probe->hasSnapshot());
        QVERIFY(probe->plusDisabled());
        // The header's thumbnail answered 404: it shows its failure face.
        QTRY_COMPARE_WITH_TIMEOUT(imageIn(QStringLiteral("headerImage"))->status(),
            FrigateAuthImage::Error,
            scaledMs(10000));
        QTRY_VERIFY(visibleNamed("headerImage")->findChild<QQuickItem *>(QStringLiteral("imageFailure"))->isVisible());
        showTab(1);
        QTRY_VERIFY(visibleNamed("noSnapshotWarning"));
        QVERIFY(!visibleNamed("plusYesButton")->isEnabled());
        QVERIFY(!visibleNamed("plusNoButton")->isEnabled());
        QCOMPARE(visibleNamed("snapshotPanel")->property("missingText").toString(), QStringLiteral("No image"));
    }

    // "No" marks a false positive; a 404 to it says so and leaves the buttons usable.
    void falsePositive()
    {
        auto *s = open(m_car);
        QVERIFY(s && ready(s));
        showTab(1);
        m_h->server.script("PUT", eventPath(m_car, "/false_positive"), FakeResponse::text("no such event", 404), 1);
        tapNamed("plusNoButton");
        QTRY_COMPARE(snack(), QStringLiteral("Mark failed (404): no such event"));
        QVERIFY(!s->falsePositive());
        QTRY_VERIFY(visibleNamed("plusNoButton")->isEnabled());

        tapNamed("plusNoButton");
        QTRY_COMPARE(snack(), QStringLiteral("Marked as false positive"));
        const auto marks = to(eventPath(m_car, "/false_positive"), "PUT");
        QCOMPARE(marks.size(), 2);
        QCOMPARE(marks.last().json(), QJsonValue(QJsonObject { { "false_positive", true } }));
        QCOMPARE(marks.last().header("Cache-Control"), QByteArray("no-cache"));
        QVERIFY(ready(s));
        QTRY_VERIFY(s->falsePositive()); // from the reloaded record
    }

    // "Yes" submits; the reload shows the banner and the note, and both buttons stay off. A call
    // made anyway only says it was submitted already.
    void submitToPlus()
    {
        auto *s = open(m_person);
        QVERIFY(s && ready(s));
        showTab(1);
        QCOMPARE(textOf("question"), QStringLiteral("Is this object \"person\"?"));
        tapNamed("plusYesButton");
        QTRY_VERIFY(snack().startsWith(QStringLiteral("Submitted to Frigate+ (plus-")));
        const auto posts = to(eventPath(m_person, "/plus"), "POST");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().json(), QJsonValue(QJsonObject { { "include_annotation", 1 } }));
        QVERIFY(ready(s));
        QTRY_VERIFY(visibleNamed("submittedBanner"));
        QVERIFY(visibleNamed("duplicateNote"));
        QVERIFY(!visibleNamed("plusYesButton")->isEnabled());
        QVERIFY(!visibleNamed("plusNoButton")->isEnabled());
        QCOMPARE(textOf("bannerText"), QStringLiteral("Submitted to Frigate+ (%1)").arg(s->plusId()));
        s->submitToPlus();
        QTRY_COMPARE(snack(), QStringLiteral("Already submitted to Frigate+ (%1)").arg(s->plusId()));
        QCOMPARE(to(eventPath(m_person, "/plus"), "POST").size(), 1);
    }

    // A submission whose answer has no id holds "submitted" until the reload brings the server's.
    void submitWithoutId()
    {
        auto *s = open(m_car);
        QVERIFY(s && ready(s));
        QObject::connect(s, &EventDetailPageState::message, s, [s](const QString &text) {
            if (text == QLatin1String("Submitted to Frigate+"))
                s->setProperty("heldPlusId", s->plusId());
        });
        m_h->server.script("POST",
            eventPath(m_car, "/plus"),
            FakeResponse::json(QJsonObject { { "success", true } }),
            1);
        s->submitToPlus();
        QTRY_COMPARE(s->property("heldPlusId").toString(), QStringLiteral("submitted"));
        QVERIFY(ready(s));
    }

    // The description goes as JSON; a 422 sends the bare text; the answer's body is in the message.
    void descriptionSave()
    {
        auto *s = open(m_car);
        QVERIFY(s && ready(s));
        s->setDescriptionText(QStringLiteral("  "));
        // Newest script first: the 422 answers the first POST, "ok" the second.
        m_h->server.script("POST", eventPath(m_car, "/description"), FakeResponse::text("ok"), 1);
        m_h->server.script("POST", eventPath(m_car, "/description"), FakeResponse::json(QJsonObject {}, 422), 1);
        tapNamed("saveDescriptionButton");
        QTRY_COMPARE(snack(), QStringLiteral("Description saved"));
        auto posts = to(eventPath(m_car, "/description"), "POST");
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts[0].json(), QJsonValue(QJsonObject { { "description", "" } }));
        QVERIFY(posts[0].header("Content-Type").startsWith("application/json"));
        QCOMPARE(posts[1].body, QByteArray());
        QCOMPARE(posts[1].header("Content-Type"), QByteArray("text/plain; charset=utf-8"));
        QVERIFY(ready(s));
        // The reloaded event has no description: the field keeps what the user typed.
        QCOMPARE(s->descriptionText(), QStringLiteral("  "));

        // Saved for real, then a refusal whose body the message quotes.
        s->setDescriptionText(QStringLiteral("Delivery van"));
        tapNamed("saveDescriptionButton");
        QTRY_COMPARE(snack(), QStringLiteral("Description saved"));
        QVERIFY(ready(s));
        QTRY_COMPARE(s->record().description(), QStringLiteral("Delivery van"));
        m_h->server.script("POST", eventPath(m_car, "/description"), FakeResponse::text("read only", 403), 1);
        tapNamed("saveDescriptionButton");
        QTRY_COMPARE(snack(), QStringLiteral("Save failed (403): read only"));
        QCOMPARE(to(eventPath(m_car, "/description"), "POST").size(), 4); // a 403 is not retried
        QVERIFY(!s->savingDescription());

        // A session the server forgot: the save logs in again and is sent once more.
        const int logins = m_h->server.count("/api/login", "POST");
        m_h->server.invalidateSessions();
        s->setDescriptionText(QStringLiteral("Parcel van"));
        tapNamed("saveDescriptionButton");
        QTRY_COMPARE(snack(), QStringLiteral("Description saved"));
        QVERIFY(m_h->server.count("/api/login", "POST") > logins);
        const auto posts401 = to(eventPath(m_car, "/description"), "POST");
        QCOMPARE(posts401.size(), 6);
        QCOMPARE(posts401[5].json(), QJsonValue(QJsonObject { { "description", "Parcel van" } }));
        QTRY_COMPARE(s->record().description(), QStringLiteral("Parcel van"));
    }

    // Clearing the sub label tries the new key, the old key, then a bare text, each only after
    // the one before failed; the dialog stays open until the save has ended.
    void subLabelSave()
    {
        auto *s = open(m_person);
        QVERIFY(s && ready(s));
        tapNamed("editButton");
        auto *dialog = page()->findChild<QObject *>(QStringLiteral("subLabelDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(s->subLabelText(), QStringLiteral("Bob"));
        s->setSubLabelText(QString());
        const QString path = eventPath(m_person, "/sub_label");
        m_h->server.script("POST", path, FakeResponse::text("ok"), 1);
        m_h->server.script("POST", path, FakeResponse::json(QJsonObject { { "detail", "nope" } }, 422), 2);
        tapNamed("subLabelSave");
        QTRY_COMPARE(snack(), QStringLiteral("Sub label saved"));
        const auto posts = to(path, "POST");
        QCOMPARE(posts.size(), 3);
        QCOMPARE(posts[0].json(), QJsonValue(QJsonObject { { "subLabel", QJsonValue() } }));
        QCOMPARE(posts[1].json(), QJsonValue(QJsonObject { { "sub_label", QJsonValue() } }));
        QCOMPARE(posts[2].body, QByteArray());
        QCOMPARE(posts[2].header("Content-Type"), QByteArray("text/plain; charset=utf-8"));
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // The real route takes the new key at once.
        tapNamed("editButton");
        QTRY_VERIFY(dialog->property("opened").toBool());
        s->setSubLabelText(QStringLiteral(" Alice "));
        tapNamed("subLabelSave");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(to(path, "POST").last().json(), QJsonValue(QJsonObject { { "subLabel", "Alice" } }));
        QTRY_COMPARE(s->subLabel(), QStringLiteral("Alice"));
    }

    // Five key frames: Next four times ends at "5 / 5" with Next off; Refresh goes back to the
    // first. A rebuild of the screen fetches no frame again.
    void lifecycle()
    {
        auto *s = open(m_car);
        QVERIFY(s && ready(s));
        showTab(3);
        QTRY_VERIFY(visibleNamed("keyFramePanel"));
        QCOMPARE(textOf("frameCounter"), QStringLiteral("1 / 5"));
        QVERIFY(!visibleNamed("prevFrameButton")->isEnabled());
        const auto frames = [this] {
            int n = 0;
            for (const FakeRequest &r : m_h->server.requests())
                n += r.path.contains(QLatin1String("/recordings/"));
            return n;
        };
        for (int i = 0; i < 4; ++i)
            tapNamed("nextFrameButton");
        QTRY_COMPARE(textOf("frameCounter"), QStringLiteral("5 / 5"));
        QVERIFY(!visibleNamed("nextFrameButton")->isEnabled());
        QVERIFY(visibleNamed("prevFrameButton")->isEnabled());
        const QList<double> times = s->record().lifeFrameTimes();
        QCOMPARE(textOf("frameTime"), EventRecord::fmtDateTime(times.last()));
        QVERIFY(s->lifeFrameUrl().contains(
            QStringLiteral("/api/front/recordings/%1/snapshot.jpg?_=").arg(times.last(), 0, 'f', 6)));
        auto *image = imageIn(QStringLiteral("keyFramePanel"));
        QTRY_COMPARE_WITH_TIMEOUT(image->status(), FrigateAuthImage::Ready, scaledMs(10000));

        // A rebuild (a busy flag going on and off) keeps the frame's URL: nothing is fetched again.
        const int before = frames();
        const QString url = s->lifeFrameUrl();
        m_h->server.script("PUT", eventPath(m_car, "/false_positive"), FakeResponse::text("no", 500), 1);
        s->markFalsePositive();
        QTRY_COMPARE(snack(), QStringLiteral("Mark failed (500): no"));
        QCOMPARE(s->lifeFrameUrl(), url);
        QVERIFY(runQueuedWork());
        QCOMPARE(frames(), before);

        tapNamed("refreshButton");
        QVERIFY(ready(s));
        QTRY_COMPARE(textOf("frameCounter"), QStringLiteral("1 / 5"));
        QVERIFY(!visibleNamed("prevFrameButton")->isEnabled());
    }

    // No camera: no frames, the line instead.
    void lifecycleWithoutCamera()
    {
        m_h->server.script("GET",
            eventPath("nocam"),
            FakeResponse::json(
                QJsonObject { { "id", "nocam" }, { "start_time", 1700000000.0 }, { "end_time", 1700000010.0 } }));
        auto *s = open(QStringLiteral("nocam"));
        QVERIFY(s && ready(s));
        showTab(3);
        QTRY_VERIFY(visibleNamed("lifecycleInsufficient"));
        QCOMPARE(textOf("lifecycleInsufficient"),
            QStringLiteral("Not enough time/camera info to generate lifecycle preview."));
    }

    // A missing clip leaves the screen: details, snapshot and lifecycle work as before.
    void missingClipKeepsTheOtherTabs()
    {
        m_h->server.script("GET", eventPath(m_car, "/clip.mp4"), FakeResponse::json(QStringLiteral("none"), 404));
        auto *s = open(m_car);
        QVERIFY(s && ready(s));
        showTab(2);
        QVERIFY(visibleNamed("videoTab"));
        QCOMPARE(s->body(), EventDetailPageState::Ready);
        showTab(1);
        QTRY_VERIFY(visibleNamed("plusYesButton") && visibleNamed("plusYesButton")->isEnabled());
        showTab(3);
        QTRY_VERIFY(visibleNamed("keyFramePanel"));
    }

    // An id from a notification goes into every path as one segment.
    void idIsOneSegment()
    {
        const QString id = QStringLiteral("a/../b?c");
        m_h->server.script("GET",
            eventPath(id),
            FakeResponse::json(QJsonObject { { "id", id }, { "camera", "front" } }));
        auto *s = open(id);
        QVERIFY(s && ready(s));
        const auto fetches = to(eventPath(id), "GET");
        QVERIFY(!fetches.isEmpty());
        QCOMPARE(fetches.first().rawPath, QStringLiteral("/api/events/a%2F..%2Fb%3Fc"));
        QVERIFY(s->thumbUrl().startsWith(QStringLiteral("/api/events/a%2F..%2Fb%3Fc/thumbnail.jpg?_=")));
        QCOMPARE(m_h->server.count(QStringLiteral("/api/b")), 0);
    }

    // Closing the screen while a save runs: no message afterwards.
    void closingDuringASave()
    {
        auto *s = open(m_car);
        QVERIFY(s && ready(s));
        m_h->server.script("POST", eventPath(m_car, "/description"), FakeResponse::text("late", 500).withDelay(600), 1);
        QSignalSpy messages(s, &EventDetailPageState::message);
        QSignalSpy answered(&m_h->server, &FakeFrigateServer::requestReceived);
        s->saveDescription();
        QTRY_VERIFY(!to(eventPath(m_car, "/description"), "POST").isEmpty());
        cleanup();
        QVERIFY(staysFalse(
            [&] {
                return messages.count() > 0;
            },
            scaledMs(1200)));
    }

    // A label of 10 KB takes one line, cut with "…", in the Details rows and in the Summary.
    void aLongLabelIsCut()
    {
        const QString id = QStringLiteral("1718000000.5-longlabel");
        const QString label = QStringLiteral("person ").repeated(1500);
        const double start = double(QDateTime::currentSecsSinceEpoch() - 120);
        m_h->server.addEvent(QJsonObject { { "id", id },
            { "camera", "front" },
            { "label", label },
            { "start_time", start },
            { "end_time", start + 10 },
            { "has_snapshot", false },
            { "has_clip", false } });
        m_h->window()->resize(1280, 800);
        auto *s = open(id);
        QVERIFY(s && ready(s));
        QTRY_VERIFY(s->tablet() && visibleNamed("summaryCard"));
        for (const char *name : { "labelRow", "summaryLabelRow" }) {
            QQuickItem *row = nullptr;
            QTRY_VERIFY2((row = visibleNamed(QString::fromLatin1(name))), name);
            auto *value = row->findChild<QQuickItem *>(QStringLiteral("value"));
            QVERIFY(value);
            QCOMPARE(value->property("text").toString(), label);
            QTRY_COMPARE(value->property("lineCount").toInt(), 1);
            QVERIFY2(value->property("truncated").toBool(), name);
            QVERIFY2(row->height() < 3 * QFontMetricsF(value->property("font").value<QFont>()).height(), name);
        }
    }

    // The two forms, in English and Traditional Chinese, and the viewer zoomed in.
    void screenshots()
    {
        auto *s = open(m_person);
        QVERIFY(s && ready(s));
        QTRY_COMPARE_WITH_TIMEOUT(imageIn(QStringLiteral("headerImage"))->status(),
            FrigateAuthImage::Ready,
            scaledMs(10000));
        shoot(QStringLiteral("detail-narrow-en"));

        m_h->window()->resize(1280, 800);
        QTRY_VERIFY(s->tablet());
        QTRY_VERIFY(visibleNamed("summaryCard"));
        QTRY_VERIFY(visibleNamed("detailsSnapshotPanel"));
        auto *header = visibleNamed("headerCard");
        auto *rows = visibleNamed("subLabelRow");
        // Wide card: the image stands to the right of the rows.
        QTRY_VERIFY(
            visibleNamed("headerImage")->mapToScene({ 0, 0 }).x() > rows->mapToScene({ 0, 0 }).x() + rows->width() - 1);
        QVERIFY(header);
        QTRY_COMPARE_WITH_TIMEOUT(imageIn(QStringLiteral("detailsSnapshotPanel"))->status(),
            FrigateAuthImage::Ready,
            scaledMs(10000));
        shoot(QStringLiteral("detail-wide-en"));

        auto *controller = m_h->window()->property("localeController").value<LocaleController *>();
        QVERIFY(controller->setLocale(QStringLiteral("zh-Hant")));
        QTRY_COMPARE(textOf("tabLifecycle"), QString::fromUtf8("物件生命週期"));
        shoot(QStringLiteral("detail-wide-zh-hant"));
        m_h->window()->resize(600, 900);
        QTRY_VERIFY(!s->tablet());
        QTRY_VERIFY(!visibleNamed("summaryCard"));
        shoot(QStringLiteral("detail-narrow-zh-hant"));
        // A card too narrow for both: the image stands under the rows.
        m_h->window()->resize(400, 900);
        QTRY_VERIFY(visibleNamed("headerImage")->mapToScene({ 0, 0 }).y()
            > visibleNamed("subLabelRow")->mapToScene({ 0, 0 }).y() + 100);
        QVERIFY(controller->setLocale(QStringLiteral("en")));
        QTRY_COMPARE(textOf("tabLifecycle"), QStringLiteral("Lifecycle"));

        // The viewer: opened by a tap, zoomed by the wheel up to eight times, panned by a drag.
        m_h->window()->resize(1000, 700);
        tapNamed("headerImage");
        auto *viewer = page()->findChild<QObject *>(QStringLiteral("imageViewer"));
        QTRY_VERIFY(viewer->property("opened").toBool());
        auto *image = imageIn(QStringLiteral("viewerImage"));
        QTRY_COMPARE_WITH_TIMEOUT(image->status(), FrigateAuthImage::Ready, scaledMs(10000));
        auto *box = visibleNamed("viewerImage");
        const QPoint centre = box->parentItem()
                                  ->parentItem()
                                  ->mapToScene({ box->parentItem()->parentItem()->width() / 2,
                                      box->parentItem()->parentItem()->height() / 2 })
                                  .toPoint();
        for (int i = 0; i < 4; ++i) {
            QWheelEvent wheel(centre,
                m_h->window()->mapToGlobal(centre),
                {},
                { 0, 120 },
                Qt::NoButton,
                {},
                Qt::NoScrollPhase,
                false);
            QCoreApplication::sendEvent(m_h->window(), &wheel);
        }
        QTRY_VERIFY(viewer->property("zoom").toReal() > 2);
        shoot(QStringLiteral("viewer-zoomed"));
        for (int i = 0; i < 20; ++i) {
            QWheelEvent wheel(centre,
                m_h->window()->mapToGlobal(centre),
                {},
                { 0, 120 },
                Qt::NoButton,
                {},
                Qt::NoScrollPhase,
                false);
            QCoreApplication::sendEvent(m_h->window(), &wheel);
        }
        QTRY_COMPARE(viewer->property("zoom").toReal(), 8.0);
        QQuickItem *flick = box->parentItem()->parentItem();
        const qreal x0 = flick->property("contentX").toReal();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, centre);
        for (int step = 1; step <= 6; ++step)
            QTest::mouseMove(m_h->window(), centre + QPoint(step * 30, 0));
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, centre + QPoint(180, 0));
        QTRY_VERIFY(flick->property("contentX").toReal() < x0);
        // A tap outside the picture closes it.
        const QPoint outside(Units {}.spacingSmall, m_h->window()->height() - Units {}.spacingSmall);
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, outside);
        QTRY_VERIFY(!viewer->property("visible").toBool());
    }
};

QTEST_MAIN(TestEventDetail)
#include "tst_eventdetail.moc"
