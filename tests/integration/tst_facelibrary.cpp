// The face library and its add-face dialog as the user reaches them: opened by name from the
// settings, in a real window, against the fake server with its login on.
#include "facelibrarypagestate.h"
#include "frigateauthimage.h"
#include "platformservices.h"
#include "quickwaits.h"
#include "shellharness.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
/// The desktop's file dialog, answered by the test.
class ScriptedPicker : public FilePickerService
{
public:
    // An empty optional plays the user cancelling the dialog. The value stays in force for later
    // calls until a test sets or resets it, and cleanup() resets it after each test.
    std::optional<QString> answer;
    int calls = 0;
    // Ignores both arguments and finishes without waiting, so `answer` has to be set before the
    // tap that opens the picker.
    QCoro::Task<std::optional<QString>> pickFile(QString, QStringList) override
    {
        ++calls;
        co_return answer;
    }
};

// Numbers start at 1 and are padded to two digits: files("f", 12) gives f01.webp to f12.webp, so
// name order and number order agree up to 99.
QStringList files(const QString &prefix, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("%1%2.webp").arg(prefix).arg(i, 2, 10, QLatin1Char('0'));
    return out;
}
} // namespace

// Drives one running shell through all its tests. Each test gives the fake server its faces or a
// scripted answer, opens the page by name, then finds items by objectName and clicks them. It
// checks what is shown as well as what the server was asked. The window, the login and the picker
// are shared, so cleanup() closes the page and resets scripts, answer and window size between
// tests.
class TestFaceLibrary : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    // Not owned: the platform services given to the shell hold the picker, and this pointer only
    // lets tests set its answer and read its call count.
    ScriptedPicker *m_picker = nullptr;
    QTemporaryDir m_dir;

    // Walks the visual tree depth first, parents before their children, and never tests root
    // itself. It follows childItems() rather than QObject children, so delegates made by views are
    // found too. With visibleOnly a hidden item is skipped together with everything below it.
    static void collect(QQuickItem *root, const QString &name, bool visibleOnly, QList<QQuickItem *> &out)
    {
        for (auto *child : root->childItems()) {
            if (visibleOnly && !child->isVisible())
                continue;
            if (child->objectName() == name)
                out << child;
            collect(child, name, visibleOnly, out);
        }
    }
    // A null `under` searches the whole window. Wait for a card before passing it here, because
    // the result of a card lookup that found nothing would widen the search instead of emptying
    // it.
    QList<QQuickItem *> items(const QString &name, QQuickItem *under = nullptr, bool visibleOnly = true) const
    {
        QList<QQuickItem *> out;
        collect(under ? under : m_h->window()->contentItem(), name, visibleOnly, out);
        return out;
    }
    QQuickItem *item(const QString &name, QQuickItem *under = nullptr) const
    {
        const auto found = items(name, under);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Also finds hidden items, for things that must be reached whatever their visibility, such as
    // the page itself or the snack label.
    QQuickItem *anyItem(const QString &name) const
    {
        const auto found = items(name, nullptr, false);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Because hidden items count, a null result means the page has left the visual tree, not
    // merely that another screen covers it.
    QQuickItem *page() const { return anyItem(QStringLiteral("faceLibraryPage")); }
    // Null while no page is open. openPage() waits for it to appear and cleanup() uses it to tell
    // whether there is a page to close.
    FaceLibraryPageState *state() const
    {
        auto *p = page();
        return p ? p->property("pageState").value<FaceLibraryPageState *>() : nullptr;
    }
    // Reads the names from the model, in model order, so cards that are not on screen are
    // included. The page must be open, since state() is dereferenced unchecked.
    QStringList shownNames() const
    {
        QStringList out;
        auto *model = state()->faces();
        for (int i = 0; i < model->rowCount(); ++i)
            out << model->data(model->index(i), FaceCardsModel::NameRole).toString();
        return out;
    }
    QQuickItem *card(const QString &name) const { return item(QStringLiteral("faceCard_") + name); }
    // Runs code in the QML context of the root stack, so names such as AppNavigator resolve as
    // they do for the shell's own QML. A QML error fails the test, though by default QVERIFY2
    // returns only from this helper and not from its caller.
    void evaluate(const QString &code)
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        QQmlExpression expression(qmlContext(stack), stack, code);
        expression.evaluate();
        QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
    }
    // As the settings row does it.
    void openPage()
    {
        evaluate(QStringLiteral("AppNavigator.open(\"FaceLibraryPage\", {})"));
        // The waits go from page created, to page reported as the current screen, to transition
        // finished. Stopping earlier would let a test click items that are still moving. None of
        // them waits for the face list, so tests can look at the loading state.
        QTRY_VERIFY(state());
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("FaceLibraryPage"), scaledMs(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!stackBusy(), scaledMs(5000));
    }
    bool stackBusy() const
    {
        return m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"))->property("busy").toBool();
    }
    // Sends a real click through the window, not a call on the item, so whatever lies on top at
    // that point gets it and a disabled button does not react. Rendering frames first lets pending
    // layout settle before the position is taken.
    void tap(QQuickItem *target)
    {
        QVERIFY(target);
        QVERIFY(target->isVisible());
        QVERIFY(waitForFrames(m_h->window()));
        // The item's centre in scene coordinates: an item 100 by 40 placed at (200, 300) is
        // clicked at (250, 320).
        const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    // Saves a picture for people to look at. The test checks only that it could be written, not
    // what it shows.
    void shoot(const QString &name)
    {
        QVERIFY(waitForFrames(m_h->window()));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/faces-shots");
        QDir().mkpath(dir);
        QVERIFY(m_h->window()->grabWindow().save(dir + "/" + name + ".png"));
    }
    // Works on the path as sent, with its percent encoding intact, which is what the encoding
    // checks need. An empty method matches every request. The trailing slash in "/api/faces/"
    // keeps the plain list request "/api/faces" out of the result.
    QStringList rawPathsStartingWith(const QString &prefix, const QByteArray &method = {}) const
    {
        QStringList out;
        for (const FakeRequest &r : m_h->server.requests()) {
            if (r.rawPath.startsWith(prefix) && (method.isEmpty() || r.method == method))
                out << r.rawPath;
        }
        return out;
    }
    QString snackText() const
    {
        auto *label = anyItem(QStringLiteral("snackText"));
        return label ? label->property("text").toString() : QString();
    }
    // Counts only thumbnails that are visible, so it follows the window width. The card must be on
    // screen already.
    int visibleThumbs(const QString &face) const { return items(QStringLiteral("faceThumb"), card(face)).size(); }
    // Writes a small but genuine JPEG, because the dialog refuses files it cannot read as
    // pictures. Each call overwrites the same file, whose name face.jpg the tests expect in the
    // dialog and in the upload.
    QString jpeg()
    {
        const QString path = m_dir.filePath(QStringLiteral("face.jpg"));
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path, "JPEG");
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        // The server's login and the stored credentials are set up before start(), so the shell
        // can reach HomeShell without the test typing anything.
        m_h->world.withLogin();
        m_h->storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        auto platform = std::make_shared<PlatformServices>();
        auto picker = std::make_unique<ScriptedPicker>();
        // The pointer has to be taken before the move below, which leaves `picker` empty.
        m_picker = picker.get();
        platform->add(std::move(picker));
        m_h->start(platform);
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        // The thumbnail counts depend on this width, so cleanup() restores the same size after
        // every test.
        m_h->window()->resize(1100, 760);
    }
    void cleanup()
    {
        // Runs after failed tests as well, when the page may or may not be open. The stalled-load
        // test closes its page itself, and going back once more would then act on the home screen.
        if (state()) {
            evaluate(QStringLiteral("AppNavigator.back()"));
            QTRY_VERIFY(!page());
            // The next test opens its page on the same stack, so the leaving transition must be
            // over first.
            QTRY_VERIFY_WITH_TIMEOUT(!stackBusy(), scaledMs(5000));
        }
        m_h->server.clearScripts();
        m_picker->answer.reset();
        m_h->window()->resize(1100, 760);
    }
    void cleanupTestCase() { delete m_h; }

    void showsSortedFacesWithTheirThumbnails()
    {
        // The names mix upper and lower case, and the files include a space and accented letters,
        // so that sorting and path encoding are both put to the test. One face has no files at
        // all.
        m_h->server.setFaces({ { QStringLiteral("x2"), files(QStringLiteral("f"), 12) },
            { QStringLiteral("X1"), { QStringLiteral("a b.webp") } },
            { QStringLiteral("x3"), {} },
            { QStringLiteral("Zoë"), { QStringLiteral("é 1.webp") } } });
        // Cleared before the page opens, so every picture request counted later belongs to this
        // visit.
        m_h->server.clearRequests();
        openPage();
        QTRY_COMPARE_WITH_TIMEOUT(state()->status(), FaceLibraryPageState::Ready, scaledMs(10000));
        // The order ignores case. A plain comparison by character code would give X1, Zoë, x2, x3,
        // since capitals come before small letters.
        QCOMPARE(shownNames(), (QStringList { "X1", "x2", "x3", "Zoë" }));

        // Names and files are one encoded segment each.
        QTRY_VERIFY_WITH_TIMEOUT(rawPathsStartingWith("/clips/faces/X1/").contains("/clips/faces/X1/a%20b.webp"),
            scaledMs(10000));
        // Encoding is UTF-8, then percent: ë becomes %C3%AB, é becomes %C3%A9 and the space %20.
        QTRY_VERIFY(rawPathsStartingWith("/clips/faces/Zo%C3%AB/").contains("/clips/faces/Zo%C3%AB/%C3%A9%201.webp"));
        QTRY_VERIFY(card(QStringLiteral("x2")));
        // The label counts all of the face's files, while the card has room for only ten of the
        // twelve.
        QCOMPARE(item(QStringLiteral("faceCount"), card(QStringLiteral("x2")))->property("text").toString(),
            QStringLiteral("12 images"));
        QTRY_COMPARE(visibleThumbs(QStringLiteral("x2")), 10);
        QVERIFY(item(QStringLiteral("addFaceButton")));
        // The pictures arrive (the fake server draws one per file), encoded names included.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Hidden items are included here, and the total is still 12: ten for x2, one for
                // X1, none for x3 and one for Zoë. The two x2 files beyond the tenth therefore
                // have no picture item.
                const auto pictures = items(QStringLiteral("faceThumbImage"), page(), false);
                return pictures.size() == 12 && std::all_of(pictures.cbegin(), pictures.cend(), [](auto *p) {
                    return qobject_cast<FrigateAuthImage *>(p)->status() == FrigateAuthImage::Ready;
                });
            }(),
            scaledMs(15000));
        shoot(QStringLiteral("faces-wide"));

        // A narrow window shows fewer thumbnails, and nothing is fetched again.
        const int fetched = rawPathsStartingWith("/clips/faces/").size();
        m_h->window()->resize(560, 900);
        QTRY_COMPARE(visibleThumbs(QStringLiteral("x2")), 8);
        shoot(QStringLiteral("faces-narrow"));
        m_h->window()->resize(1100, 760);
        QTRY_COMPARE(visibleThumbs(QStringLiteral("x2")), 10);
        // A needless fetch would give no signal to wait for, so a few frames pass to let one start
        // before the counts are compared.
        QVERIFY(waitForFrames(m_h->window()));
        QCOMPARE(rawPathsStartingWith("/clips/faces/").size(), fetched);
    }

    // A 403 means the feature is off and hides the add button, while a 500 is an ordinary failure
    // that leaves adding possible. Each state has its own reload button.
    void failedLoads_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("reloadButton");
        QTest::addColumn<bool>("canAdd");
        QTest::newRow("403: recognition off")
            << 403 << int(FaceLibraryPageState::Disabled) << QStringLiteral("facesDisabledRefresh") << false;
        QTest::newRow("500: load failed")
            << 500 << int(FaceLibraryPageState::Failed) << QStringLiteral("facesRetry") << true;
    }
    void failedLoads()
    {
        QFETCH(int, status);
        QFETCH(int, shown);
        QFETCH(QString, reloadButton);
        QFETCH(bool, canAdd);
        // The faces are set even though the first load fails: they are what the reload gets once
        // the script is cleared.
        m_h->server.setFaces({ { QStringLiteral("bob"), { QStringLiteral("b.webp") } } });
        m_h->server.script("GET", "/api/faces", FakeResponse::json(QJsonObject { { "detail", "no" } }, status));
        openPage();
        QTRY_COMPARE_WITH_TIMEOUT(int(state()->status()), shown, scaledMs(10000));
        QCOMPARE(bool(item(QStringLiteral("addFaceButton"))), canAdd);
        if (status == 500) {
            QCOMPARE(
                item(QStringLiteral("fullStateLine"), item(QStringLiteral("facesError")))->property("text").toString(),
                QStringLiteral("Load failed: Bad response: 500"));
        }
        // The page's own button asks again; the answer replaces the state.
        const int asked = m_h->server.count(QStringLiteral("/api/faces"), "GET");
        m_h->server.clearScripts();
        tap(item(reloadButton));
        QTRY_COMPARE_WITH_TIMEOUT(state()->status(), FaceLibraryPageState::Ready, scaledMs(10000));
        // Exactly one more list request, so a tap neither loads twice nor is answered from what
        // was there before.
        QCOMPARE(m_h->server.count(QStringLiteral("/api/faces"), "GET"), asked + 1);
        QVERIFY(item(QStringLiteral("addFaceButton")));
    }

    void renameSendsOnlyARealChange()
    {
        m_h->server.setFaces({ { QStringLiteral("bob"), { QStringLiteral("b.webp") } } });
        openPage();
        QTRY_VERIFY_WITH_TIMEOUT(card(QStringLiteral("bob")), scaledMs(10000));

        auto rename = [&](const QString &name, const QString &to) {
            // Builds a safely quoted JavaScript string by way of JSON: the name bob becomes
            // ["bob"], and cutting the first and last character leaves "bob" with its quotes.
            // Quotes or backslashes in a name come out escaped.
            evaluate(QStringLiteral("AppNavigator.stack.currentItem.openRename(%1)")
                         .arg(QString::fromUtf8(QJsonDocument(QJsonArray { name }).toJson(QJsonDocument::Compact))
                                  .mid(1)
                                  .chopped(1)));
            QTRY_VERIFY(item(QStringLiteral("renameField")));
            item(QStringLiteral("renameField"))->setProperty("text", to);
            tap(item(QStringLiteral("renameSave")));
            // The dialog closes after every save, including those that send nothing, so this wait
            // holds for unchanged names too.
            QTRY_VERIFY(!item(QStringLiteral("renameField")));
        };
        // The unchanged name, a blank one and the old name with spaces around it all count as no
        // change, which shows that the text is trimmed before it is compared.
        for (const QString &same : { QStringLiteral("bob"), QStringLiteral("   "), QStringLiteral(" bob ") })
            rename(QStringLiteral("bob"), same);
        QVERIFY(waitForFrames(m_h->window()));
        QCOMPARE(rawPathsStartingWith("/api/faces/", "PUT").size(), 0);

        // Through the card's menu, as a user does it.
        tap(item(QStringLiteral("faceMenuButton"), card(QStringLiteral("bob"))));
        QTRY_VERIFY(item(QStringLiteral("faceRename")));
        tap(item(QStringLiteral("faceRename")));
        QTRY_VERIFY(item(QStringLiteral("renameField")));
        QCOMPARE(item(QStringLiteral("renameField"))->property("text").toString(), QStringLiteral("bob"));
        item(QStringLiteral("renameField"))->setProperty("text", QStringLiteral("Robert"));
        tap(item(QStringLiteral("renameSave")));
        QTRY_VERIFY_WITH_TIMEOUT(card(QStringLiteral("Robert")), scaledMs(10000));
        const auto put = m_h->server.requestsTo(QStringLiteral("/api/faces/bob/rename"), "PUT");
        QCOMPARE(put.size(), 1);
        QCOMPARE(put.first().json().toObject().value("new_name").toString(), QStringLiteral("Robert"));
        QTRY_COMPARE(snackText(), QStringLiteral("Renamed successfully: Robert"));

        // A refused rename leaves the face as it was and says so.
        m_h->server.script("PUT", "/api/faces/Robert/rename", FakeResponse::json(QJsonObject {}, 500));
        rename(QStringLiteral("Robert"), QStringLiteral("Rob"));
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QStringLiteral("Rename failed: Bad response: 500"), scaledMs(10000));
        QVERIFY(card(QStringLiteral("Robert")));
        QCOMPARE(shownNames(), QStringList { "Robert" });
    }

    void deleteCountsOnlyOnSuccess()
    {
        m_h->server.setFaces({ { QStringLiteral("ann"), { QStringLiteral("a1.webp"), QStringLiteral("a2.webp") } },
            { QStringLiteral("empty"), {} } });
        openPage();
        QTRY_VERIFY_WITH_TIMEOUT(card(QStringLiteral("ann")), scaledMs(10000));

        // With no images there is nothing to confirm: the request ends in a message and no dialog
        // opens.
        state()->requestDelete(QStringLiteral("empty"));
        QTRY_COMPARE(snackText(), QStringLiteral("There are no images to delete."));
        QVERIFY(!item(QStringLiteral("confirmText")));

        m_h->server.script("POST", "/api/faces/ann/delete", FakeResponse::json(QJsonObject {}, 500));
        state()->requestDelete(QStringLiteral("ann"));
        QTRY_VERIFY(item(QStringLiteral("confirmText")));
        QCOMPARE(item(QStringLiteral("confirmText"))->property("text").toString(),
            QStringLiteral("Delete all 2 images under \"ann\"?\n\nThis action cannot be undone."));
        tap(item(QStringLiteral("confirmAccept")));
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QStringLiteral("Delete failed: Bad response: 500"), scaledMs(10000));
        // The server refused, so the card must still show both images. The count may drop only
        // after a successful answer.
        QCOMPARE(item(QStringLiteral("faceCount"), card(QStringLiteral("ann")))->property("text").toString(),
            QStringLiteral("2 images"));

        // Without the script the fake server handles the delete itself, so the same steps now
        // succeed.
        m_h->server.clearScripts();
        state()->requestDelete(QStringLiteral("ann"));
        QTRY_VERIFY(item(QStringLiteral("confirmText")));
        tap(item(QStringLiteral("confirmAccept")));
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QStringLiteral("Images deleted successfully"), scaledMs(10000));
        // Deleting the images keeps the face: its card stays, with a count of zero.
        QTRY_COMPARE(item(QStringLiteral("faceCount"), card(QStringLiteral("ann")))->property("text").toString(),
            QStringLiteral("0 images"));
    }

    // Both names contain a slash, which has to travel as %2F. Sent as it is, it would split the
    // name into two path segments, and "../x" could even climb out of /api/faces.
    void addFaceCreatesThenRegisters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("segment");
        QTest::newRow("slash") << QStringLiteral("a/b") << QStringLiteral("a%2Fb");
        QTest::newRow("dots") << QStringLiteral("../x") << QStringLiteral("..%2Fx");
    }
    void addFaceCreatesThenRegisters()
    {
        QFETCH(QString, name);
        QFETCH(QString, segment);
        m_h->server.setFaces({});
        openPage();
        QTRY_COMPARE_WITH_TIMEOUT(state()->status(), FaceLibraryPageState::Empty, scaledMs(10000));
        m_h->server.clearRequests();
        tap(item(QStringLiteral("emptyAddFace")));
        QTRY_VERIFY(item(QStringLiteral("addFaceName")));
        // One button serves all steps of the dialog, and only its text and enabled state change,
        // so the pointer stays usable until the dialog closes.
        auto *nextButton = item(QStringLiteral("addFaceNext"));

        item(QStringLiteral("addFaceName"))->setProperty("text", QStringLiteral("   "));
        QVERIFY(!nextButton->isEnabled());
        item(QStringLiteral("addFaceName"))->setProperty("text", name);
        QTRY_VERIFY(nextButton->isEnabled());
        tap(nextButton);

        // A cancelled picker keeps the step closed; a picked file opens it.
        QTRY_VERIFY(item(QStringLiteral("addFaceChoose")));
        tap(item(QStringLiteral("addFaceChoose")));
        QTRY_COMPARE(m_picker->calls > 0, true);
        QVERIFY(waitForFrames(m_h->window()));
        QVERIFY(!nextButton->isEnabled());
        m_picker->answer = jpeg();
        tap(item(QStringLiteral("addFaceChoose")));
        QTRY_COMPARE(item(QStringLiteral("addFaceFileLine"))->property("text").toString(),
            QStringLiteral("Selected file: face.jpg"));
        // Cancelling after a file was chosen must not drop that file, so the button has to stay
        // enabled.
        m_picker->answer.reset();
        tap(item(QStringLiteral("addFaceChoose")));
        QVERIFY(waitForFrames(m_h->window()));
        QTRY_VERIFY(nextButton->isEnabled());
        tap(nextButton);
        QTRY_COMPARE(nextButton->property("text").toString(), QStringLiteral("Finish"));
        // Back and forth keeps the picture.
        tap(item(QStringLiteral("addFaceBack")));
        QTRY_COMPARE(item(QStringLiteral("addFaceFileLine"))->property("text").toString(),
            QStringLiteral("Selected file: face.jpg"));
        tap(nextButton);
        QTRY_COMPARE(nextButton->property("text").toString(), QStringLiteral("Finish"));
        shoot(QStringLiteral("add-face-confirm"));
        tap(nextButton);

        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("addFaceNext")), scaledMs(10000));
        // Compares the whole list in order: create comes before register, each is sent once, and
        // no other POST goes out. For a/b the first path is /api/faces/a%2Fb/create.
        QCOMPARE(rawPathsStartingWith("/api/faces/", "POST"),
            (QStringList { "/api/faces/" + segment + "/create", "/api/faces/" + segment + "/register" }));
        // This lookup takes the name unencoded, unlike the raw paths compared above.
        const auto registered = m_h->server.requestsTo("/api/faces/" + name + "/register", "POST");
        QCOMPARE(registered.size(), 1);
        QVERIFY(registered.first().body.contains("name=\"file\"; filename=\"face.jpg\""));
        // The library reloads with the new face.
        QTRY_VERIFY_WITH_TIMEOUT(card(name), scaledMs(10000));
    }

    // A large photo is decoded at the size its preview shows; a file that is no picture is
    // refused with a message, keeps the step closed and is never uploaded.
    void thePickedPictureIsCheckedAndShownSmall()
    {
        m_h->server.setFaces({});
        openPage();
        QTRY_COMPARE_WITH_TIMEOUT(state()->status(), FaceLibraryPageState::Empty, scaledMs(10000));
        m_h->server.clearRequests();
        tap(item(QStringLiteral("addFaceButton")));
        QTRY_VERIFY(item(QStringLiteral("addFaceName")));
        item(QStringLiteral("addFaceName"))->setProperty("text", QStringLiteral("dora"));
        auto *nextButton = item(QStringLiteral("addFaceNext"));
        QTRY_VERIFY(nextButton->isEnabled());
        tap(nextButton);

        // The name ends in .jpg but the content is text, so only a check that reads the file can
        // refuse it.
        const QString notes = m_dir.filePath(QStringLiteral("notes.jpg"));
        QFile text(notes);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QByteArray("a shopping list, not a picture\n").repeated(40));
        text.close();
        m_picker->answer = notes;
        QTRY_VERIFY(item(QStringLiteral("addFaceChoose")));
        tap(item(QStringLiteral("addFaceChoose")));
        QTRY_VERIFY(item(QStringLiteral("addFaceError")));
        QCOMPARE(item(QStringLiteral("addFaceError"))->property("text").toString(),
            QStringLiteral("notes.jpg is not a picture that can be read. Choose a JPEG, PNG, WebP, BMP or GIF image."));
        QCOMPARE(item(QStringLiteral("addFaceFileLine"))->property("text").toString(),
            QStringLiteral("Please choose a training image"));
        QVERIFY(!nextButton->isEnabled());
        QVERIFY(!item(QStringLiteral("addFacePreview")));

        const QString photo = m_dir.filePath(QStringLiteral("photo.jpg"));
        QImage big(4000, 3000, QImage::Format_RGB32);
        big.fill(Qt::darkYellow);
        QVERIFY(big.save(photo, "JPEG"));
        // Releases the large image, about 48 MB at four bytes a pixel, before the dialog decodes
        // the file.
        big = QImage();
        m_picker->answer = photo;
        tap(item(QStringLiteral("addFaceChoose")));
        QTRY_VERIFY(!item(QStringLiteral("addFaceError")));
        QTRY_VERIFY(nextButton->isEnabled());
        QQuickItem *preview = nullptr;
        // The assignment inside the macro is repeated on every poll, so `preview` holds the item
        // once the wait succeeds.
        QTRY_VERIFY((preview = item(QStringLiteral("addFacePreview"))));
        QTRY_COMPARE_WITH_TIMEOUT(preview->property("status").toInt(), 1, scaledMs(10000)); // Image.Ready
        const qreal ratio = m_h->window()->effectiveDevicePixelRatio();
        // The implicit size reflects the decoded picture in logical units, and multiplying by the
        // device pixel ratio gives pixels. A preview 300 wide at ratio 2 may thus be decoded at up
        // to 601 pixels, far below the photo's 4000. The extra pixel allows for rounding.
        const QSizeF decoded(preview->implicitWidth() * ratio, preview->implicitHeight() * ratio);
        QVERIFY2(decoded.width() <= std::ceil(preview->width() * ratio) + 1 && decoded.height() < 1500,
            qPrintable(QStringLiteral("decoded %1x%2 for %3x%4")
                           .arg(decoded.width())
                           .arg(decoded.height())
                           .arg(preview->width())
                           .arg(preview->height())));
        // The first Back returns from the picture to the name, the second closes the dialog.
        // Nothing may have been posted by then.
        tap(item(QStringLiteral("addFaceBack")));
        tap(item(QStringLiteral("addFaceBack")));
        QTRY_VERIFY(!item(QStringLiteral("addFaceNext")));
        QCOMPARE(rawPathsStartingWith("/api/faces/", "POST"), QStringList());
    }

    void aFailedUploadRetriesOnlyTheRegister()
    {
        m_h->server.setFaces({});
        openPage();
        QTRY_COMPARE_WITH_TIMEOUT(state()->status(), FaceLibraryPageState::Empty, scaledMs(10000));
        m_h->server.clearRequests();
        // The first form is refused as the wrong shape; the second, under "image", fails too.
        m_h->server.script("POST", "/api/faces/carl/register", FakeResponse::json(QJsonObject {}, 422), 1);
        tap(item(QStringLiteral("addFaceButton")));
        QTRY_VERIFY(item(QStringLiteral("addFaceName")));
        item(QStringLiteral("addFaceName"))->setProperty("text", QStringLiteral("carl"));
        auto *nextButton = item(QStringLiteral("addFaceNext"));
        QTRY_VERIFY(nextButton->isEnabled());
        tap(nextButton);
        m_picker->answer = jpeg();
        QTRY_VERIFY(item(QStringLiteral("addFaceChoose")));
        tap(item(QStringLiteral("addFaceChoose")));
        QTRY_VERIFY(nextButton->isEnabled());
        tap(nextButton);
        QTRY_COMPARE(nextButton->property("text").toString(), QStringLiteral("Finish"));
        tap(nextButton);

        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("addFaceError")), scaledMs(10000));
        QVERIFY(item(QStringLiteral("addFaceError"))->property("text").toString().startsWith("Operation failed: "));
        const auto forms = m_h->server.requestsTo(QStringLiteral("/api/faces/carl/register"), "POST");
        QCOMPARE(forms.size(), 2);
        QVERIFY(forms.at(0).body.contains("name=\"file\""));
        QVERIFY(forms.at(1).body.contains("name=\"image\""));
        // The dialog stays on its last step after the failure, so the user can try again without
        // entering anything anew.
        QCOMPARE(nextButton->property("text").toString(), QStringLiteral("Finish"));

        // The face exists now: the next try only uploads.
        tap(nextButton);
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("addFaceNext")), scaledMs(10000));
        QCOMPARE(m_h->server.requestsTo(QStringLiteral("/api/faces/carl/create"), "POST").size(), 1);
        // Two uploads from the first try and one from the second make three, against a single
        // create.
        QCOMPARE(m_h->server.requestsTo(QStringLiteral("/api/faces/carl/register"), "POST").size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(card(QStringLiteral("carl")), scaledMs(10000));
    }

    // Closing the page while the library is unanswered ends the request: the server sees its
    // connection closed. (Last: the stall stays routed.)
    void closingThePageEndsItsStalledLoad()
    {
        // Turns null by itself if the socket is deleted. The route's handler captures this local
        // by reference, so it may run only while this test does, which is one more reason to keep
        // the test last.
        QPointer<QTcpSocket> stalled;
        m_h->server.streamRoute("GET",
            QStringLiteral("/api/faces"),
            [&stalled](const FakeRequest &, QTcpSocket *socket) {
                stalled = socket; // and never a word
            });
        openPage();
        // Guards against a dangling pointer: the page state is expected to be destroyed below, and
        // this becomes null when that happens.
        QPointer<FaceLibraryPageState> s = state();
        QTRY_VERIFY(stalled);
        // The list is still unanswered, so the page must be in its first load, with the connection
        // open, before it is closed. Otherwise the checks that follow would prove nothing.
        QCOMPARE(s->status(), FaceLibraryPageState::FirstLoad);
        QCOMPARE(stalled->state(), QAbstractSocket::ConnectedState);
        evaluate(QStringLiteral("AppNavigator.back()"));
        QTRY_VERIFY(!s);
        // Either outcome shows the request has ended: the socket object is already gone, or it
        // still exists but is no longer connected.
        QTRY_VERIFY(!stalled || stalled->state() != QAbstractSocket::ConnectedState);
    }
};

QTEST_MAIN(TestFaceLibrary)
#include "tst_facelibrary.moc"
