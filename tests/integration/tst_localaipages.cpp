/*
 * Drives the real application window with simulated mouse and key input against a fake server, and
 * checks what the local AI screens show, store and request. One harness, started once, serves the
 * whole run; before each test the model files, their record, the server's scripts and the picker's
 * answer are reset, and afterwards the screen stack goes back to its root. A test opens a screen
 * through the app's own navigator, waits until it has settled, finds items by object name and
 * reads the outcome from the snack text, the info lines or the service. Answers, scripts and
 * installed models must be in place before the tap or the page opening that uses them.
 */
#include "eventdetailpagestate.h"
#include "frigateauthimage.h"
#include "localaiimagedescriptionservice.h"
#include "localaimodelmanagerpagestate.h"
#include "platformservices.h"
#include "preferences.h"
#include "quickwaits.h"
#include "shellharness.h"
#include "tinymodels.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTcpSocket>
#include <QtTest>

namespace
{
/// The desktop's file dialog, answered by the test.
class ScriptedPicker : public FilePickerService
{
public:
    // No value stands for a dialog the user cancelled; init() puts it back to that before each
    // test.
    std::optional<QString> answer;
    // The title and filters are ignored and the coroutine never suspends, so the answer has to be
    // set before the row is tapped.
    QCoro::Task<std::optional<QString>> pickFile(QString, QStringList) override
    {
        // A copy: co_return of a member may move from it.
        std::optional<QString> copy = answer;
        co_return copy;
    }
};
} // namespace

// The model manager page and the event detail's description button, in the running application
// against the fake server, with models written at test time.
class TestLocalAiPages : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    // Not owned: the PlatformServices object holds the picker, and this pointer is kept to change
    // its answer during a test.
    ScriptedPicker *m_picker = nullptr;
    // Holds both the files the tests pick and the service's own data directory, and is deleted
    // with the test object.
    QTemporaryDir m_docs;
    QString m_person;
    // The QPointer turns null by itself when the socket is destroyed, so it never dangles after a
    // download has ended.
    QPointer<QTcpSocket> m_held; // a download the test holds open

    LocalAiImageDescriptionService *service() const
    {
        return LocalAiImageDescriptionService::of(AppServices::installed());
    }
    QQuickItem *page() const { return m_h->currentScreen(); }
    // Gives null when there is no page, or when its pageState is not convertible to S, so callers
    // check the result before use.
    template<typename S>
    S *stateOf() const
    {
        return page() ? page()->property("pageState").value<S *>() : nullptr;
    }
    // Finds an item the user could see: isVisible() also takes hidden parents into account, and an
    // item outside a window is passed over. Null therefore means "not shown", which many checks
    // rely on; use anyNamed() when a hidden item counts too.
    QQuickItem *named(const QString &name) const
    {
        const auto items = page()->findChildren<QQuickItem *>(name);
        for (QQuickItem *item : items) {
            if (item->isVisible() && item->window())
                return item;
        }
        return nullptr;
    }
    // Searched as a QObject because a Qt Quick popup is not a QQuickItem, so named() could not
    // find it.
    QObject *dialog() const
    {
        auto *found = page()->findChild<QObject *>(QStringLiteral("deleteModelDialog"));
        // QVERIFY expands to a plain return on failure, which does not compile in a function that
        // returns a value; the lambda gives it a void scope. The failure is still recorded and
        // null is returned.
        [&] {
            QVERIFY(found);
        }();
        return found;
    }
    QQuickItem *anyNamed(const QString &name) const { return page()->findChild<QQuickItem *>(name); }
    // Runs code in the QML context of the root stack, so names visible there, such as
    // AppNavigator, resolve as they do in the app. A failed check returns from this helper alone;
    // the calling test goes on unless it checks something itself.
    void evaluate(const QString &code)
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        QQmlExpression expression(qmlContext(stack), stack, code);
        expression.evaluate();
        QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
    }
    // The screen name alone is not enough: a StackView is busy while its transition runs, and
    // items are still moving then, so a click position worked out at that time could miss.
    bool stackSettled(const QString &screen) const
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        return m_h->screen() == screen && !stack->property("busy").toBool();
    }
    // Clicks the centre of a visible item with a real mouse event, so the tap passes through the
    // same hit testing as a user's. It waits for the item and for popups to settle, scrolls if
    // needed, and computes the position last, because scrolling changes it.
    void tapNamed(const QString &name)
    {
        QQuickItem *item = nullptr;
        // The item is looked up again on each poll, so one that is replaced while the page updates
        // is not held on to.
        QTRY_VERIFY2((item = named(name)) && popupsSettled(m_h->window()), qPrintable(name));
        QVERIFY(waitForFrames(m_h->window()));
        // Bring it into view when it sits inside the page's list.
        if (auto *flick = anyNamed(QStringLiteral("localAiList"))) {
            const QPointF inList = item->mapToItem(flick, QPointF(0, 0));
            // Scrolls so that the item lands 40 below the top of the list. With a list 800 high,
            // contentY 0 and a 50 high item at 900, 950 exceeds 800 and contentY becomes 0 + 900 -
            // 40 = 860. For an item above the view inList.y() is negative and the same sum scrolls
            // back, stopping at 0.
            if (inList.y() < 0 || inList.y() + item->height() > flick->height()) {
                const qreal contentY = flick->property("contentY").toReal();
                flick->setProperty("contentY", std::max<qreal>(0, contentY + inList.y() - 40));
                // Rendering has to catch up before the position is mapped below, or the click
                // could go to the old place.
                QVERIFY(waitForFrames(m_h->window()));
            }
        }
        // A disabled item would swallow or ignore the click, and the test would then fail later on
        // a less telling wait.
        QVERIFY(item->isEnabled());
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    // Types the text key by key instead of setting the property, so that the field's own input
    // handling takes part. The old content is selected and deleted first, so an empty text just
    // clears the field. Characters must be Latin-1, as toLatin1() turns others into 0.
    void setField(const QString &name, const QString &text)
    {
        auto *field = named(name);
        QVERIFY(field);
        field->forceActiveFocus();
        QVERIFY(QMetaObject::invokeMethod(field, "selectAll"));
        QTest::keyClick(m_h->window(), Qt::Key_Delete);
        for (const QChar c : text)
            QTest::keyClick(m_h->window(), c.toLatin1());
        QTRY_COMPARE(field->property("text").toString(), text);
    }
    // Reads the text even if the snack is hidden. An empty string can mean that the page has no
    // such item or that nothing has been said yet.
    QString snack() const
    {
        auto *item = anyNamed(QStringLiteral("snackText"));
        return item ? item->property("text").toString() : QString();
    }
    // Hidden lines are left out, and the rest keep the order of the object tree; the import test
    // relies on the name coming first.
    QStringList infoLines() const
    {
        QStringList out;
        for (auto *item : page()->findChildren<QQuickItem *>(QStringLiteral("infoLine"))) {
            if (item->isVisible())
                out << item->property("text").toString();
        }
        return out;
    }
    // Saves a picture for people to look at. Nothing compares it with a reference, so the test
    // fails here only if no frame arrives or the file cannot be written.
    void shoot(const QString &name)
    {
        QVERIFY(waitForFrames(m_h->window()));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/localai-shots");
        QDir().mkpath(dir);
        QVERIFY(m_h->window()->grabWindow().save(dir + "/" + name + ".png"));
    }
    // Returns null on a timeout, with the screen that was reached in the log. The state is read
    // after the wait because until then currentScreen() may still be the page before.
    LocalAiModelManagerPageState *openManager()
    {
        // As the settings row does.
        evaluate(QStringLiteral("AppNavigator.open(\"LocalAiModelManagerPage\", {})"));
        if (!QTest::qWaitFor(
                [this] {
                    return stackSettled(QStringLiteral("LocalAiModelManagerPage"));
                },
                scaledMs(10000))) {
            qWarning() << "not settled:" << m_h->screen();
            return nullptr;
        }
        return stateOf<LocalAiModelManagerPageState>();
    }
    // Waits twice: first for the page to settle on the stack, then for its body to become Ready,
    // since the event's data arrives after the page does. The id is pasted into a quoted script
    // string, so it must contain no quotes or backslashes.
    EventDetailPageState *openEvent(const QString &id)
    {
        evaluate(QStringLiteral("AppNavigator.open(\"EventDetailPage\", { eventId: \"%1\" })").arg(id));
        if (!QTest::qWaitFor(
                [this] {
                    return stackSettled(QStringLiteral("EventDetailPage"));
                },
                scaledMs(10000))) {
            qWarning() << "not settled:" << m_h->screen();
            return nullptr;
        }
        auto *s = stateOf<EventDetailPageState>();
        if (!s
            || !QTest::qWaitFor(
                [s] {
                    return s->body() == EventDetailPageState::Ready;
                },
                scaledMs(15000)))
            return nullptr;
        return s;
    }
    // Puts a model in place through the service, without the manager page. Call it before
    // openEvent(), so the detail page finds the model when it opens. The labels file has three
    // lines, one for each of the model's three outputs.
    void installModel(const QString &mode)
    {
        const QString dir = service()->modelDirectory();
        QVERIFY(QDir().mkpath(dir));
        LocalAiModelInfo info;
        info.name = QStringLiteral("Colours");
        info.modelPath = QDir(dir).filePath(QStringLiteral("colours.tflite"));
        info.labelsPath = QDir(dir).filePath(QStringLiteral("colours_labels.txt"));
        info.mode = mode;
        QVERIFY(TinyModels::write(info.modelPath, TinyModels::averagePoolClassifier(TinyModels::Kind::Float32)));
        QVERIFY(TinyModels::write(*info.labelsPath, "person\ncar\ndog\n"));
        QVERIFY(service()->saveModelInfo(info));
    }
    // Follows childItems(), the visual tree, and not QObject children: an item shown on the page
    // can have its QObject parent elsewhere, and findChildren() would not reach it.
    static void collectImages(QQuickItem *item, QList<FrigateAuthImage *> &out)
    {
        if (auto *image = qobject_cast<FrigateAuthImage *>(item))
            out << image;
        for (auto *child : item->childItems())
            collectImages(child, out);
    }
    /// Whether a picture of the screen has reached `status`.
    bool anyImage(FrigateAuthImage::Status status) const
    {
        QList<FrigateAuthImage *> images;
        collectImages(page(), images);
        return std::any_of(images.cbegin(), images.cend(), [status](FrigateAuthImage *image) {
            return image->isVisible() && image->status() == status;
        });
    }
    // Picks the .jpg paths from the server's log in their logged order. The log covers everything
    // since the last clearRequests(), so a test clears it just before the action it wants to
    // measure.
    QList<FakeRequest> imageRequests() const
    {
        QList<FakeRequest> out;
        for (const FakeRequest &r : m_h->server.requests()) {
            if (r.path.endsWith(QLatin1String(".jpg")))
                out << r;
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_docs.isValid());
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front", "garage" });
        m_h->world.withLogin();
        m_h->storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        auto platform = std::make_shared<PlatformServices>();
        auto picker = std::make_unique<ScriptedPicker>();
        // Taken before the move below, after which the unique_ptr is empty.
        m_picker = picker.get();
        platform->add(std::move(picker));
        m_h->start(platform);
        // The first screen must be up before service() and the API client are used, as both are
        // reached through the installed AppServices.
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        // Points the service at the temporary directory, so that the model files init() deletes
        // are the tests' own.
        service()->setDataDirectory(m_docs.path());
        auto client = AppServices::installed()->apiClient();
        HttpRequest list;
        list.path = QStringLiteral("/api/events");
        // waitFor() runs an event loop until the request has finished, so the client and server
        // can make progress while this line blocks.
        const auto events = QCoro::waitFor(client->requestWithAutoLogin(list));
        QVERIFY(events);
        // There is no break, so with several matching events the last one in the answer is used.
        // The front camera matters: the expected descriptions begin with "the front door camera".
        for (const QJsonValue &e : events->data.toArray()) {
            const QJsonObject o = e.toObject();
            if (o["camera"] == "front" && o["label"] == "person")
                m_person = o["id"].toString();
        }
        QVERIFY(!m_person.isEmpty());
        // A download the test finishes when it chooses: the headers and a first part now.
        for (const bool sized : { false, true }) {
            const QString path = sized ? QStringLiteral("/files/sized.tflite") : QStringLiteral("/files/slow.tflite");
            // The handler runs later, during a test, so the loop variable is captured by value.
            // Without a Content-Length the client learns the end of the body from the connection
            // closing, which is why the tests finish by disconnecting.
            m_h->server.streamRoute("GET", path, [this, sized](const FakeRequest &, QTcpSocket *socket) {
                const QByteArray model = TinyModels::averagePoolClassifier(TinyModels::Kind::UInt8);
                QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
                if (sized)
                    head += "Content-Length: " + QByteArray::number(model.size()) + "\r\n";
                // head already ends in one line break, so the extra one makes the blank line that
                // closes the headers. The first 64 bytes of the body follow.
                socket->write(head + "\r\n" + model.left(64));
                // The unsent bytes travel with the socket as a dynamic property, so the test needs
                // nothing but m_held to finish the answer.
                socket->setProperty("rest", model.mid(64));
                m_held = socket;
            });
        }
    }
    void cleanupTestCase() { delete m_h; }
    // Runs before each test and each data row. The model files and their record go together, since
    // either one left behind would make the next test start with half a model. installModel()
    // creates the directory again.
    void init()
    {
        m_h->window()->resize(700, 900);
        m_h->server.clearScripts();
        m_h->server.clearRequests();
        QDir(service()->modelDirectory()).removeRecursively();
        AppServices::installed()->preferences()->removeValue(
            QString::fromLatin1(LocalAiImageDescriptionService::kRecordKey));
        m_picker->answer.reset();
    }
    // Qt Test calls this after a failed test as well, so a page left open cannot leak into the
    // next one. Popping to the first item without a transition leaves no animation to wait for.
    void cleanup()
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        if (stack->property("depth").toInt() > 1) {
            QQmlExpression pop(qmlContext(stack), stack, QStringLiteral("pop(get(0), StackView.Immediate)"));
            pop.evaluate();
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
    }

    void managerWithoutModel()
    {
        auto *s = openManager();
        QVERIFY(s);
        QTRY_VERIFY(named(QStringLiteral("noModelText")));
        // The text and the loading indicator exclude each other: once the page knows there is no
        // model, loading must have ended.
        QVERIFY(!named(QStringLiteral("localAiLoading")));
        QVERIFY(!named(QStringLiteral("enabledSwitch"))->property("checked").toBool());
        QVERIFY(!named(QStringLiteral("enabledSwitch"))->isEnabled());
        // The advanced mode is the preselected one even with no model, though it cannot be changed
        // until there is one.
        QVERIFY(named(QStringLiteral("advancedRadio"))->property("checked").toBool());
        QVERIFY(!named(QStringLiteral("advancedRadio"))->isEnabled());
        QVERIFY(!named(QStringLiteral("importLabelsRow"))->isEnabled());
        QVERIFY(!named(QStringLiteral("deleteRow"))->isEnabled());
        QVERIFY(named(QStringLiteral("importModelRow"))->isEnabled());
        QVERIFY(named(QStringLiteral("downloadButton"))->isEnabled());
        shoot(QStringLiteral("manager-empty"));

        // A cancelled dialog, then an empty address: the service's messages.
        tapNamed(QStringLiteral("importModelRow"));
        // init() left the picker without an answer, which the service reports as no model
        // selected.
        QTRY_COMPARE(snack(), QStringLiteral("Exception: No model selected"));
        // The button is enabled with an empty address on purpose of the check above; the address
        // is tested when the download is asked for.
        tapNamed(QStringLiteral("downloadButton"));
        QTRY_COMPARE(snack(), QStringLiteral("Exception: Model URL is empty"));
        QVERIFY(named(QStringLiteral("noModelText")));
    }

    // Wide, the form stands in the middle within the page's body limits; filled fields keep
    // their names above them; the three file rows line up.
    void managerLayoutWideAndNarrow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280") << QSize(1280, 800);
        QTest::newRow("600") << QSize(600, 900);
    }
    void managerLayoutWideAndNarrow()
    {
        QFETCH(QSize, size);
        m_h->window()->resize(size);
        // A window's resize is carried out by the platform and may arrive later, so the layout is
        // measured only once the new size is in effect.
        QTRY_COMPARE(m_h->window()->size(), size);
        auto *s = openManager();
        QVERIFY(s);
        QTRY_VERIFY(named(QStringLiteral("noModelText")));
        // Both fields are filled before anything is measured, because the labels have to stay
        // above fields that hold text.
        setField(QStringLiteral("urlField"), QStringLiteral("https://example.org/m.tflite"));
        setField(QStringLiteral("inputSizeField"), QStringLiteral("300"));

        auto *list = named(QStringLiteral("localAiList"));
        QVERIFY(list);
        const QRectF body = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        const qreal window = m_h->window()->width();
        // Allows one pixel for rounding: in a window 1280 wide the list's centre must lie between
        // 639 and 641.
        QVERIFY2(qAbs(body.center().x() - window / 2) <= 1,
            qPrintable(QStringLiteral("body %1..%2 in %3").arg(body.left()).arg(body.right()).arg(window)));
        if (size.width() >= 1280)
            QVERIFY2(body.width() > 760, qPrintable(QString::number(body.width())));

        for (const char *name : { "nameField", "urlField", "labelsUrlField", "inputSizeField" }) {
            auto *field = named(QLatin1String(name));
            auto *label = named(QLatin1String(name) + QStringLiteral("Label"));
            QVERIFY2(field && label, name);
            // The labels address is the one field that may be empty here; the name is not typed by
            // this test, so it must come prefilled.
            QVERIFY2(!field->property("text").toString().isEmpty() || QLatin1String(name) == "labelsUrlField", name);
            QVERIFY(!label->property("text").toString().isEmpty());
            const QRectF f = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
            const QRectF l = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
            // In scene coordinates the label must end at or above the field's top and start no
            // further left than the field, each with one pixel to spare.
            QVERIFY2(l.bottom() <= f.top() + 1 && l.left() >= f.left() - 1, name);
        }

        QList<qreal> titles;
        QList<qreal> icons;
        for (const char *name : { "importModelRow", "importLabelsRow", "deleteRow" }) {
            auto *row = named(QLatin1String(name));
            QVERIFY2(row, name);
            auto *title = row->findChild<QQuickItem *>(QStringLiteral("fileRowTitle"));
            auto *icon = row->findChild<QQuickItem *>(QStringLiteral("fileRowIcon"));
            QVERIFY2(title && icon, name);
            titles << title->mapToScene(QPointF(0, 0)).x();
            icons << icon->mapToScene(QPointF(0, 0)).x();
        }
        QCOMPARE(titles.at(1), titles.at(0));
        QCOMPARE(titles.at(2), titles.at(0));
        QCOMPARE(icons.at(1), icons.at(0));
        QCOMPARE(icons.at(2), icons.at(0));
        shoot(QStringLiteral("manager-") + QString::fromLatin1(QTest::currentDataTag()));
    }

    void importWithTypedSizesAndDelete()
    {
        const QString picked = m_docs.filePath(QStringLiteral("Picked.tflite"));
        QVERIFY(TinyModels::write(picked, TinyModels::averagePoolClassifier(TinyModels::Kind::UInt8)));
        auto *s = openManager();
        QVERIFY(s);
        m_picker->answer = picked;
        // Text that is not a number does not stop the import: the size falls back to 224 x 224, as
        // the info line below shows.
        setField(QStringLiteral("inputSizeField"), QStringLiteral("abc"));
        tapNamed(QStringLiteral("importModelRow"));
        QTRY_COMPARE(snack(), QStringLiteral("Model imported"));
        QTRY_VERIFY(infoLines().contains(u"Input size：224 x 224"_qs));
        setField(QStringLiteral("inputSizeField"), QStringLiteral("300"));
        tapNamed(QStringLiteral("importModelRow"));
        // Waits for the info line and not the snack, which may still read "Model imported" from
        // the first import and would match at once.
        QTRY_VERIFY2(infoLines().contains(u"Input size：300 x 300"_qs),
            qPrintable(snack() + " | " + infoLines().join(" | ") + " | " + s->property("inputSizeText").toString()));
        QCOMPARE(infoLines().first(), u"Name：Frigate Local Image AI"_qs);
        // The file is stored under a fixed name, not as Picked.tflite, so a second import takes
        // the place of the first.
        QVERIFY(infoLines().contains(u"Model：frigate_local_image_ai.tflite"_qs));
        QVERIFY(infoLines().contains(u"Labels：Not imported"_qs));
        QVERIFY(named(QStringLiteral("enabledSwitch"))->property("checked").toBool());

        tapNamed(QStringLiteral("templateRadio"));
        QTRY_VERIFY(infoLines().contains(u"Description mode：Detailed template mode (stable)"_qs));
        tapNamed(QStringLiteral("enabledSwitch"));
        QTRY_VERIFY(infoLines().contains(u"Status：Disabled"_qs));
        // Switching off does not delete: the model's record can still be loaded below, but the
        // service no longer offers it for use.
        QVERIFY(!service()->hasEnabledVisionModel());
        shoot(QStringLiteral("manager-model"));

        // Delete asks first; Cancel keeps everything.
        const QString model = service()->loadModelInfo()->modelPath;
        tapNamed(QStringLiteral("deleteRow"));
        QTRY_VERIFY(dialog()->property("visible").toBool());
        QVERIFY(QMetaObject::invokeMethod(dialog(), "reject"));
        QTRY_VERIFY(!dialog()->property("visible").toBool());
        QVERIFY(QFileInfo::exists(model));
        tapNamed(QStringLiteral("deleteRow"));
        QTRY_VERIFY(dialog()->property("visible").toBool());
        QVERIFY(QMetaObject::invokeMethod(dialog(), "accept"));
        QTRY_COMPARE(snack(), QStringLiteral("Local model deleted"));
        QVERIFY(!QFileInfo::exists(model));
        QTRY_VERIFY(named(QStringLiteral("noModelText")));
    }

    // A labels file must fit the model's outputs (3 here), or have one more line for a background
    // the model does not give; any other count is refused and the earlier labels stay.
    void labelsMustFitTheModel()
    {
        const QString picked = m_docs.filePath(QStringLiteral("Picked.tflite"));
        QVERIFY(TinyModels::write(picked, TinyModels::averagePoolClassifier(TinyModels::Kind::Float32)));
        auto *s = openManager();
        QVERIFY(s);
        m_picker->answer = picked;
        tapNamed(QStringLiteral("importModelRow"));
        QTRY_COMPARE(snack(), QStringLiteral("Model imported"));
        struct Case {
            QByteArray text;
            bool accepted;
        };
        // The order matters: two refusals while no labels are stored, two accepted files, then a
        // refusal that must leave the second accepted file alone. The first text also shows that a
        // final newline adds no label, as a third one would have been accepted.
        const QList<Case> cases {
            { "red\ngreen\n", false },
            { "red\ngreen\nblue\nyellow\nblack\n", false },
            { "0 background\n1 red\n2 green\n3 blue\n", true },
            { "red\n\ngreen\nblue", true },
            { "red\n", false },
        };
        // The text of the last accepted file; while it is empty, the record must have no labels
        // path.
        QByteArray kept;
        for (const Case &c : cases) {
            const QString labels = m_docs.filePath(QStringLiteral("labels.txt"));
            QVERIFY(TinyModels::write(labels, c.text));
            m_picker->answer = labels;
            // Two accepted cases in a row give the same message, so the old one is wiped to make
            // sure the wait below sees a new one.
            anyNamed(QStringLiteral("snackText"))->setProperty("text", QString());
            tapNamed(QStringLiteral("importLabelsRow"));
            // Counted with the service's own parser, so the expected message follows its rules for
            // line ends and blank lines.
            const QString count = QString::number(LocalAiImageDescriptionService::labelsOf(c.text).size());
            QTRY_COMPARE(snack(),
                c.accepted ? QStringLiteral("Labels file imported")
                           : QStringLiteral("Exception: The labels file has %1 labels, but the model gives 3 "
                                            "classes. Choose the labels file that belongs to this model.")
                                 .arg(count));
            if (c.accepted)
                kept = c.text;
            const auto stored = service()->loadModelInfo()->labelsPath;
            QCOMPARE(stored.has_value(), !kept.isEmpty());
            if (stored) {
                QFile file(*stored);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), kept);
            }
        }
        // The background line names nothing: output 1 is green.
        QCOMPARE(LocalAiImageDescriptionService::pickPrediction({ 0.1f, 0.9f, 0.2f },
                     LocalAiImageDescriptionService::labelsOf("background\nred\ngreen\nblue"))
                     .label,
            QStringLiteral("green"));
    }

    void downloadProgress_data()
    {
        QTest::addColumn<bool>("sized");
        QTest::newRow("with a length: a bar") << true;
        QTest::newRow("without a length: only the spinner") << false;
    }
    void downloadProgress()
    {
        QFETCH(bool, sized);
        auto *s = openManager();
        QVERIFY(s);
        const QString url = m_h->server.baseUrl().toString() + (sized ? "/files/sized.tflite" : "/files/slow.tflite");
        setField(QStringLiteral("urlField"), url);
        // Plain http: the page warns.
        QVERIFY(named(QStringLiteral("plainHttpWarning")));
        // Forgets the socket of the row before, so that the wait below ends with this download's
        // connection.
        m_held = nullptr;
        tapNamed(QStringLiteral("downloadButton"));
        QTRY_VERIFY_WITH_TIMEOUT(m_held, scaledMs(5000));
        QTRY_VERIFY(named(QStringLiteral("downloadSpinner")));
        // A second download cannot be started while one is running.
        QVERIFY(!named(QStringLiteral("downloadButton"))->isEnabled());
        if (sized) {
            // Qt reports progress at most every 300 ms: the answer trickles in until it does.
            QByteArray rest = m_held->property("rest").toByteArray();
            QVERIFY(QTest::qWaitFor(
                [&] {
                    // One byte goes out per poll, and at least one is held back, so the download
                    // cannot complete while the test is still waiting for the bar.
                    if (rest.size() > 1) {
                        m_held->write(rest.left(1));
                        rest.remove(0, 1);
                    }
                    return named(QStringLiteral("downloadProgress")) != nullptr;
                },
                scaledMs(10000)));
            // What is left goes back to the socket, so both rows can share the ending below
            // without sending any byte twice.
            m_held->setProperty("rest", rest);
            const qreal value = named(QStringLiteral("downloadProgress"))->property("value").toReal();
            QVERIFY2(value > 0 && value < 1, qPrintable(QString::number(value)));
            shoot(QStringLiteral("manager-downloading"));
        } else {
            // With no total there is no fraction to show, so the bar must stay away for the whole
            // period, not just at the first look.
            QVERIFY(staysFalse(
                [this] {
                    return named(QStringLiteral("downloadProgress")) != nullptr;
                },
                scaledMs(300)));
        }
        m_held->write(m_held->property("rest").toByteArray());
        // Pending bytes are still sent before the connection closes. For the answer without a
        // length, this close is what completes the download.
        m_held->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(snack(), QStringLiteral("Model downloaded to this device"), scaledMs(5000));
        QVERIFY(!named(QStringLiteral("downloadProgress")));
        QVERIFY(named(QStringLiteral("downloadButton"))->isEnabled());
        QTRY_VERIFY(infoLines().contains(u"Model：frigate_local_image_ai.tflite"_qs));
    }

    void eventDetailWithoutModelHasNoButton()
    {
        auto *s = openEvent(m_person);
        QVERIFY(s);
        // Watches for a while, because a button that appeared late would slip past a single check.
        QVERIFY(staysFalse(
            [this] {
                return named(QStringLiteral("generateDescriptionButton")) != nullptr;
            },
            scaledMs(300)));
    }

    void eventDetailDescribesTheShownImage()
    {
        installModel(QStringLiteral("template"));
        auto *s = openEvent(m_person);
        QVERIFY(s);
        QTRY_VERIFY(named(QStringLiteral("generateDescriptionButton")));
        // The header image has loaded: its bytes are described, nothing is fetched again.
        QTRY_VERIFY_WITH_TIMEOUT(anyImage(FrigateAuthImage::Ready), scaledMs(8000));
        // Drops the requests made while the page loaded, so any image request found afterwards
        // comes from generating the description.
        m_h->server.clearRequests();
        tapNamed(QStringLiteral("generateDescriptionButton"));
        QTRY_COMPARE_WITH_TIMEOUT(snack(),
            QStringLiteral("Local AI generated a description. Please review and save it."),
            scaledMs(10000));
        // The opening words are those of the template mode; the rest is left open here.
        QVERIFY(s->descriptionText().startsWith(QStringLiteral("the front door camera detected a person ")));
        QVERIFY(imageRequests().isEmpty());
        QVERIFY(!s->generatingDescription());
        shoot(QStringLiteral("event-described"));
    }

    void eventDetailDownloadsWhenNothingWasShown()
    {
        installModel(QStringLiteral("advanced"));
        // The header picture fails, so no bytes are held.
        const QString thumb = QStringLiteral("/api/events/%1/thumbnail.jpg").arg(m_person);
        const QString snapshot = QStringLiteral("/api/events/%1/snapshot.jpg").arg(m_person);
        m_h->server.script("GET", thumb, FakeResponse::text("missing", 404));
        auto *s = openEvent(m_person);
        QVERIFY(s);
        QTRY_VERIFY(named(QStringLiteral("generateDescriptionButton")));
        QTRY_VERIFY_WITH_TIMEOUT(anyImage(FrigateAuthImage::Error), scaledMs(8000));
        // Now the first candidates answer 404, and the thumbnail a JPEG typed as raw bytes.
        m_h->server.clearScripts();
        // The fake server is scripted by path, so the host and query are cut off. An event may
        // have no best snapshot, and then there is nothing to script.
        const QString best = QUrl(s->bestSnapshotUrl()).path();
        if (!best.isEmpty())
            m_h->server.script("GET", best, FakeResponse::text("gone", 404));
        m_h->server.script("GET", snapshot, FakeResponse::text("gone", 404));
        // A real JPEG, made in memory. Served as application/octet-stream, it must be accepted for
        // its content despite the general type.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        TinyModels::image(QColor(20, 30, 240)).save(&buffer, "JPEG");
        m_h->server.script("GET", thumb, FakeResponse::bytes(jpeg, "application/octet-stream"));
        m_h->server.clearRequests();
        s->setDescriptionText(QStringLiteral("kept until replaced"));
        tapNamed(QStringLiteral("generateDescriptionButton"));
        QTRY_COMPARE_WITH_TIMEOUT(snack(),
            QStringLiteral("Local AI generated a description. Please review and save it."),
            scaledMs(10000));
        QVERIFY(s->descriptionText().startsWith(QStringLiteral("the front door camera captured person activity ")));
        // The paths show the fallback at work: the snapshot is asked for and refused, then the
        // thumbnail is used, and no image is fetched after it.
        QStringList order;
        for (const FakeRequest &r : imageRequests())
            order << r.path;
        // indexOf() gives -1 for a path that was not requested, and -1 would pass the comparison,
        // so presence is checked first.
        QVERIFY2(order.indexOf(snapshot) >= 0 && order.indexOf(snapshot) < order.indexOf(thumb),
            qPrintable(order.join(' ')));
        QCOMPARE(order.last(), thumb);

        // Nothing usable anywhere: the failure message, and the editor keeps its text.
        m_h->server.clearScripts();
        const QStringList candidates = s->aiImageCandidates();
        // Makes sure the loop below really scripts several addresses; with an empty list the test
        // would prove nothing about refused images.
        QVERIFY(candidates.size() >= 3);
        for (const QString &candidate : candidates)
            m_h->server.script("GET", QUrl(candidate).path(), FakeResponse::html("<html>login</html>"));
        s->setDescriptionText(QStringLiteral("kept"));
        tapNamed(QStringLiteral("generateDescriptionButton"));
        QTRY_COMPARE_WITH_TIMEOUT(snack(),
            QStringLiteral("Local AI generation failed: Image download failed"),
            scaledMs(15000));
        QCOMPARE(s->descriptionText(), QStringLiteral("kept"));
    }
};

// The class is declared in a .cpp, so the moc output has to be included after it, or its
// meta-object would be undefined at link time.
QTEST_MAIN(TestLocalAiPages)
#include "tst_localaipages.moc"
