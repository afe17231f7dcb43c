// The classification manager as the user reaches it: opened by name from the settings screen, in
// a real window, against the fake server with its login on.
#include "classificationmanagerpagestate.h"
#include "frigateauthimage.h"
#include "homeshellstate.h"
#include "localecontroller.h"
#include "quickwaits.h"
#include "shellharness.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlExpression>
#include <QtTest>

namespace
{
using Datasets = QMap<QString, QMap<QString, QStringList>>;
using TrainFiles = QMap<QString, QStringList>;

// Both texts are compared word for word with what the page shows, so they hold only while the
// interface is in English. A test that changes the language has to set it back.
const QString kAdminText =
    QStringLiteral("Your account does not have permission to access Classification. An admin account is required.");
const QString kHtmlText = QStringLiteral(
    "Frigate returned an HTML page instead of API data. Check your server address, reverse proxy, or API path.");
} // namespace

// All tests share one window, one fake server and one logged-in session, built once in
// initTestCase(). Each test starts from data seeded by init(), opens the page itself, and leaves
// it to cleanup() to pop the page and drop scripted answers. The helpers use QVERIFY and QTRY
// macros, which on failure return only from the helper, not from the test that called it. That is
// why callers check QTest::currentTestFailed() before they touch state(), which may be null then.
class TestClassificationPage : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;

    // Walks the visual children depth first and lists a parent before its descendants, so the
    // first match is the outermost, earliest one. The root itself is never tested against the
    // name.
    static void collect(QQuickItem *root, const QString &name, bool visibleOnly, QList<QQuickItem *> &out)
    {
        for (auto *child : root->childItems()) {
            // Skipping a hidden item skips its whole subtree too. Nothing visible is lost, because
            // QQuickItem::isVisible() is already false for anything under a hidden parent.
            if (visibleOnly && !child->isVisible())
                continue;
            if (child->objectName() == name)
                out << child;
            collect(child, name, visibleOnly, out);
        }
    }
    // Searches afresh on each call, since a refresh may replace the delegates. A null `under`
    // means the whole window, so a nested lookup is confined to its container only if that
    // container was found.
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
    // Looks among hidden items as well, so the page counts as present for as long as it is in the
    // window's item tree. cleanup() relies on this when it waits for the page to be gone.
    QQuickItem *page() const
    {
        const auto found = items(QStringLiteral("classificationManagerPage"), nullptr, false);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Null while no page is in the tree. trainIds() and categoryLines() dereference the result
    // unchecked, so they may be called only after a successful open.
    ClassificationManagerPageState *state() const
    {
        auto *p = page();
        return p ? p->property("pageState").value<ClassificationManagerPageState *>() : nullptr;
    }
    QStringList trainIds() const
    {
        QStringList out;
        for (const auto &row : state()->trainImages()->rows())
            out << row.imageId;
        return out;
    }
    // Flattens each category to one "name:id,id" string so that order, names and contents are
    // compared in one step. With the seeded data, B gives "B:B1.png,B2.png" and the empty category
    // a gives "a:".
    QStringList categoryLines() const
    {
        QStringList out;
        for (const auto &row : state()->categories()->rows())
            out << row.name + QLatin1Char(':') + row.imageIds.join(QLatin1Char(','));
        return out;
    }
    QString text(const QString &name) const
    {
        auto *found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<none>");
    }
    // The label is looked up inside the named box because the error, notice and sheet boxes share
    // the same inner label name. A missing box reads as an empty string, so compare against real
    // text to prove that the box is there.
    QString innerText(const QString &box) const
    {
        auto *found = item(box);
        auto *label = found ? item(QStringLiteral("inlineBoxText"), found) : nullptr;
        return label ? label->property("text").toString() : QString();
    }
    // Clicks and screenshots wait for this to turn false, so that they don't land in the middle of
    // a page change.
    bool stackBusy() const
    {
        return m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"))->property("busy").toBool();
    }
    void evaluate(const QString &code)
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        // Evaluated in the stack's own QML context, so that names visible there, such as
        // AppNavigator, resolve as they do for the application's code.
        QQmlExpression expression(qmlContext(stack), stack, code);
        expression.evaluate();
        QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
    }
    // Clicks the centre of an item with a real mouse event, so whatever lies on top at that point
    // receives it. Pending frames and popups are waited for first, because the position is read
    // from the current layout.
    void tap(QQuickItem *target)
    {
        QVERIFY(target);
        QVERIFY(target->isVisible());
        QVERIFY(waitForFrames(m_h->window()));
        QTRY_VERIFY(popupsSettled(m_h->window()));
        // A row below the fold is scrolled into view first.
        if (auto *body = item(QStringLiteral("classificationBody")); body && body->isAncestorOf(target)) {
            auto *content = body->property("contentItem").value<QQuickItem *>();
            // Mapped to the content item rather than the viewport, so the value doesn't change
            // with the current scroll position.
            const qreal y = target->mapToItem(content, QPointF(0, 0)).y();
            const qreal most = qMax(0.0, body->property("contentHeight").toReal() - body->height());
            // Aims to put the target a third of the way down, clamped to the scroll range. With a
            // body 600 high and content 2000 high, `most` is 1400: a target at 900 scrolls to 700,
            // while one at 100 would give -100 and stays at 0.
            body->setProperty("contentY", qBound(0.0, y - body->height() / 3, most));
            QVERIFY(waitForFrames(m_h->window()));
        }
        // Worked out only after the scrolling and the frame wait, since both move the item in the
        // scene.
        const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    // Waits for the item to appear and then looks it up again, as the wait macro yields no
    // pointer. If it never appears, the macro returns before the tap.
    void tapNamed(const QString &name, QQuickItem *under = nullptr)
    {
        QTRY_VERIFY2(item(name, under), qPrintable(name));
        tap(item(name, under));
    }
    void typeInto(const QString &field, const QString &value)
    {
        auto *input = item(field);
        QVERIFY(input);
        tap(input);
        QTRY_VERIFY(input->hasActiveFocus());
        // Selecting everything and deleting it first makes the typed value replace the old text,
        // which matters for the model field because the page fills it on loading.
        QTest::keyClick(m_h->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_h->window(), Qt::Key_Backspace);
        // Keys are sent one by one so that the field's own input handling runs. The conversion
        // restricts `value` to Latin-1 characters.
        for (const QChar c : value)
            QTest::keyClick(m_h->window(), c.toLatin1());
    }
    // From the shell's Settings section, through its row, as the user does.
    void openFromSettings()
    {
        m_h->currentScreen()->property("pageState").value<HomeShellState *>()->select(4);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("settingsList")), scaledMs(10000));
        auto *list = item(QStringLiteral("settingsList"));
        // The row is far down the list, and a list builds only the rows near what it shows: the
        // user scrolls down to it.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // This lambda has a side effect on purpose: the wait macro calls it repeatedly,
                // and each call that doesn't find the row scrolls a little further.
                if (item(QStringLiteral("settingsRow_classification")))
                    return true;
                const qreal bottom = qMax(0.0, list->property("contentHeight").toReal() - list->height());
                // Half a view per step lets successive views overlap, so no row is jumped over.
                // The bottom limit stops the list from being pushed past its end.
                list->setProperty("contentY", qMin(bottom, list->property("contentY").toReal() + list->height() / 2));
                return false;
            }(),
            scaledMs(10000));
        auto *row = item(QStringLiteral("settingsRow_classification"));
        auto *content = list->property("contentItem").value<QQuickItem *>();
        // The row may exist while still outside the visible part, since lists build some rows
        // beyond their edges. It has to be scrolled here because tap() scrolls only inside
        // classificationBody.
        list->setProperty("contentY",
            qBound(0.0,
                row->mapToItem(content, QPointF(0, 0)).y() - list->height() / 3,
                qMax(0.0, list->property("contentHeight").toReal() - list->height())));
        tap(row);
        QTRY_VERIFY(state());
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("ClassificationManagerPage"), scaledMs(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!stackBusy(), scaledMs(5000));
    }
    // Opens the page by name without passing through the settings. It returns once the stack is at
    // rest, but the page may still be loading, which suits tests that act during a load.
    void openPage()
    {
        evaluate(QStringLiteral("AppNavigator.open(\"ClassificationManagerPage\", {})"));
        QTRY_VERIFY(state());
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("ClassificationManagerPage"), scaledMs(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!stackBusy(), scaledMs(5000));
    }
    void openLoaded()
    {
        openPage();
        if (QTest::currentTestFailed())
            return;
        // Without the check above, a failed open would lead to a null state() being dereferenced
        // here.
        QTRY_VERIFY_WITH_TIMEOUT(!state()->loading(), scaledMs(30000));
    }
    // Lists the recorded requests whose undecoded path starts with the prefix, so encoded names
    // such as "a%2Fb" can be checked as sent. Being a prefix match, ".../Alpha/train" also takes
    // in ".../Alpha/train/delete". An empty method matches any method.
    QList<FakeRequest> sent(const QString &rawPrefix, const QByteArray &method = {}) const
    {
        QList<FakeRequest> out;
        for (const FakeRequest &r : m_h->server.requests()) {
            if (r.rawPath.startsWith(rawPrefix) && (method.isEmpty() || r.method == method))
                out << r;
        }
        return out;
    }
    QString snackText() const
    {
        // This page's own: the pages under it in the stack have snack bars of their own.
        if (!page())
            return {};
        const auto found = items(QStringLiteral("snackText"), page(), false);
        return found.isEmpty() ? QString() : found.first()->property("text").toString();
    }
    // The names are picked to expose mistakes: "b" and "B" differ only in case, "a" is an empty
    // category, and "t 2.webp" holds a space that must be encoded in a path. Seeding before each
    // test also undoes earlier deletes and moves.
    void seedTwoModels()
    {
        m_h->server.setClassification(
            Datasets { { QStringLiteral("zeta"), { { QStringLiteral("z"), { QStringLiteral("z1.png") } } } },
                { QStringLiteral("Alpha"),
                    { { QStringLiteral("b"), { QStringLiteral("b1.png") } },
                        { QStringLiteral("B"), { QStringLiteral("B1.png"), QStringLiteral("B2.png") } },
                        { QStringLiteral("a"), {} } } } },
            TrainFiles { { QStringLiteral("Alpha"), { QStringLiteral("t1.webp"), QStringLiteral("t 2.webp") } },
                { QStringLiteral("zeta"), { QStringLiteral("zt.webp") } } });
    }
    // Waits for the page change, a drawn frame and the popups, so the picture isn't taken halfway
    // through a transition. The folder is created first because saving an image doesn't create
    // missing folders.
    void shoot(const QString &name)
    {
        QTRY_VERIFY(!stackBusy());
        QVERIFY(waitForFrames(m_h->window()));
        QTRY_VERIFY(popupsSettled(m_h->window()));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/classification-shots");
        QDir().mkpath(dir);
        QVERIFY(m_h->window()->grabWindow().save(dir + "/" + name + ".png"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_h->world.withLogin();
        // Classification is offered by servers of 0.17.1 and later.
        m_h->server.setVersion(QStringLiteral("0.17.1-abc"));
        // Plain http only, as the settings screen shows it: the page builds its client from those
        // fields, and a record that also names the built-in https address would be read as https.
        auto config = m_h->world.config(true);
        config.httpsBase.clear();
        // The server record must be stored before start(), so that the shell finds it and goes to
        // HomeShell. waitFor() runs the coroutine to its end before the next line.
        QVERIFY(QCoro::waitFor(m_h->world.repository()->saveServer(config)));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        m_h->window()->resize(1100, 800);
    }
    void init() { seedTwoModels(); }
    // Runs after each test, and is also called by hand within one test to start over with a new
    // page. The page is popped only if it is open, since a test may fail before opening it.
    void cleanup()
    {
        if (state()) {
            evaluate(QStringLiteral("AppNavigator.back()"));
            QTRY_VERIFY(!page());
            QTRY_VERIFY_WITH_TIMEOUT(!stackBusy(), scaledMs(5000));
        }
        // Scripted answers would otherwise carry over into the next test.
        m_h->server.clearScripts();
        m_h->window()->resize(1100, 800);
    }
    void cleanupTestCase() { delete m_h; }

    // With two models the first in sorted order is put into the field, its chip chosen and its
    // lists loaded, pictures included.
    void opensFromSettingsAndLoadsTheFirstModel()
    {
        m_h->server.clearRequests();
        openFromSettings();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!state()->loading(), scaledMs(30000));
        // The suggestions are in sorted order, and it is the first of them, Alpha, that the page
        // loads unasked.
        QCOMPARE(state()->suggestions(), (QStringList { "Alpha", "zeta" }));
        QCOMPARE(state()->fieldText(), QStringLiteral("Alpha"));
        QCOMPARE(text(QStringLiteral("modelField")), QStringLiteral("Alpha"));
        QVERIFY(item(QStringLiteral("modelChip_Alpha"))->property("checked").toBool());
        QVERIFY(!item(QStringLiteral("modelChip_zeta"))->property("checked").toBool());
        QCOMPARE(trainIds(), (QStringList { "t1.webp", "t 2.webp" }));
        // The order is by character code, capitals first: B, then a, then b. The empty category
        // keeps its row instead of being dropped.
        QCOMPARE(categoryLines(), (QStringList { "B:B1.png,B2.png", "a:", "b:b1.png" }));
        // Only the chosen model's lists are fetched; the other model's are left until it is
        // picked.
        QCOMPARE(sent("/api/classification/zeta/").size(), 0);
        QCOMPARE(state()->errorText(), QString());
        QVERIFY(!item(QStringLiteral("statusNotice")));
        // The page's own session: its requests carry a login of its own.
        QVERIFY(state()->pageClient() && state()->pageClient() != AppServices::installed()->apiClient());

        // Train pictures, names as one encoded segment each, arrive drawn.
        QTRY_VERIFY_WITH_TIMEOUT(!sent("/clips/Alpha/train/t%202.webp", "GET").isEmpty(), scaledMs(10000));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Two pictures are expected here, the train images t1.webp and "t 2.webp", because
                // the categories are still closed and show no dataset pictures. The count is
                // checked too, since all_of() is true for an empty list.
                const auto pictures = items(QStringLiteral("classificationThumbImage"), page());
                return pictures.size() == 2 && std::all_of(pictures.cbegin(), pictures.cend(), [](auto *p) {
                    return static_cast<FrigateAuthImage *>(p)->status() == FrigateAuthImage::Ready;
                });
            }(),
            scaledMs(10000));
        // A category opens to its pictures.
        tapNamed(QStringLiteral("categoryHeader"), item(QStringLiteral("categoryTile_B")));
        // The tile is looked up again on each try, so the check also holds if it is rebuilt while
        // it opens.
        QTRY_COMPARE(items(QStringLiteral("datasetThumb"), item(QStringLiteral("categoryTile_B"))).size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!sent("/clips/Alpha/dataset/B/B2.png", "GET").isEmpty(), scaledMs(10000));
    }

    // A slower load of the model chosen before never fills the lists of the one chosen now.
    void aSlowerEarlierLoadNeverFillsTheChosenModel()
    {
        // The delayed answer names a category, "old", that the seeded data doesn't have, so any
        // leak into the lists would show. It is served once, and the delay leaves time to choose
        // the other model meanwhile.
        m_h->server.script("GET",
            QStringLiteral("/api/classification/Alpha/dataset"),
            FakeResponse::json(QJsonObject { { "categories", QJsonObject { { "old", QJsonArray { "o.png" } } } } })
                .withDelay(scaledMs(1500)),
            1);
        // Not openLoaded(), which would wait until the slow load had ended and leave nothing to
        // overtake.
        openPage();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("modelChip_zeta")), scaledMs(30000));
        tapNamed(QStringLiteral("modelChip_zeta"));
        QTRY_VERIFY_WITH_TIMEOUT(!state()->loading(), scaledMs(30000));
        QCOMPARE(categoryLines(), QStringList { "z:z1.png" });
        QCOMPARE(trainIds(), QStringList { "zt.webp" });
        QCOMPARE(text(QStringLiteral("modelField")), QStringLiteral("zeta"));
        // The slow answer comes and goes without a trace.
        QVERIFY(staysFalse(
            [&] {
                // The watch runs for 2500 against an answer delayed by 1500, both scaled alike, so
                // it covers the moment when the late answer arrives. A return to the loading state
                // would count as a trace as well.
                return categoryLines() != QStringList { "z:z1.png" } || state()->loading();
            },
            scaledMs(2500)));
    }

    // Categorize sends {"image","category"}; after a 422 once more with {"image_id","category"}.
    void categorizeRetriesWithTheOtherKeysAfter422()
    {
        openLoaded();
        if (QTest::currentTestFailed())
            return;
        // Only the first POST gets the 422. The second reaches the fake server's normal handling,
        // which really moves the image, so the refresh at the end has something to show.
        m_h->server.script("POST",
            QStringLiteral("/api/classification/Alpha/dataset/categorize"),
            FakeResponse::json(QJsonObject { { "detail", "unprocessable" } }, 422),
            1);
        m_h->server.clearRequests();
        tapNamed(QStringLiteral("categorizeButton"), item(QStringLiteral("trainRow_t1.webp")));
        QTRY_VERIFY(item(QStringLiteral("categoryField")));
        QCOMPARE(text(QStringLiteral("categorizeImageName")), QStringLiteral("t1.webp"));
        // Blanks only: nothing is sent.
        typeInto(QStringLiteral("categoryField"), QStringLiteral("   "));
        tapNamed(QStringLiteral("categorizeMove"));
        QTRY_COMPARE(innerText(QStringLiteral("categorizeError")), QStringLiteral("Category cannot be empty."));
        // The request log was cleared after the page had loaded, so an empty result here proves
        // that the blank category never left the page.
        QCOMPARE(sent("/api/classification/Alpha/dataset/categorize").size(), 0);

        // The blanks around the name are there to be trimmed: both requests must carry plain
        // "Robin".
        typeInto(QStringLiteral("categoryField"), QStringLiteral("  Robin "));
        tapNamed(QStringLiteral("categorizeMove"));
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("categoryField")), scaledMs(10000));
        const auto posts = sent("/api/classification/Alpha/dataset/categorize", "POST");
        // Exactly two: one try with each set of keys, and no third.
        QCOMPARE(posts.size(), 2);
        const QJsonObject first = posts.at(0).json().toObject();
        const QJsonObject second = posts.at(1).json().toObject();
        QCOMPARE(first.value("image").toString(), QStringLiteral("t1.webp"));
        QCOMPARE(first.value("category").toString(), QStringLiteral("Robin"));
        QVERIFY(!first.contains("image_id"));
        QCOMPARE(second.value("image_id").toString(), QStringLiteral("t1.webp"));
        QCOMPARE(second.value("category").toString(), QStringLiteral("Robin"));
        QVERIFY(!second.contains("image"));
        QTRY_COMPARE(snackText(), QStringLiteral("Moved \"t1.webp\" to \"Robin\"."));
        // The refresh shows the image in its new category.
        QTRY_COMPARE_WITH_TIMEOUT(trainIds(), QStringList { "t 2.webp" }, scaledMs(10000));
        QVERIFY(categoryLines().contains(QStringLiteral("Robin:t1.webp")));
    }

    // A failed categorize keeps the sheet open with the friendly text and the typed category.
    void aFailedCategorizeKeepsTheSheet()
    {
        openLoaded();
        if (QTest::currentTestFailed())
            return;
        m_h->server.script("POST",
            QStringLiteral("/api/classification/Alpha/dataset/categorize"),
            FakeResponse::json(QJsonObject { { "message", "nope" } }, 404));
        tapNamed(QStringLiteral("categorizeButton"), item(QStringLiteral("trainRow_t1.webp")));
        QTRY_VERIFY(item(QStringLiteral("categoryField")));
        typeInto(QStringLiteral("categoryField"), QStringLiteral("Robin"));
        tapNamed(QStringLiteral("categorizeMove"));
        QTRY_COMPARE_WITH_TIMEOUT(innerText(QStringLiteral("categorizeError")),
            QStringLiteral("Classification API not found (404)."),
            scaledMs(10000));
        // The typed category and an enabled button together let the user try again without
        // starting over.
        QCOMPARE(text(QStringLiteral("categoryField")), QStringLiteral("Robin"));
        QVERIFY(item(QStringLiteral("categorizeMove"))->isEnabled());
        QCOMPARE(trainIds(), (QStringList { "t1.webp", "t 2.webp" }));
        // Escape dismisses the sheet, so that cleanup() doesn't have to pop the page with it still
        // open.
        QTest::keyClick(m_h->window(), Qt::Key_Escape);
        QTRY_VERIFY(!item(QStringLiteral("categoryField")));
    }

    // A dataset answer that is an HTML page shows the HTML text and notice; the lists empty.
    void anHtmlDatasetShowsTheHtmlNotice()
    {
        m_h->server.script("GET",
            QStringLiteral("/api/classification/Alpha/dataset"),
            FakeResponse::html("<!DOCTYPE html><html><body>Portal</body></html>"));
        openLoaded();
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(innerText(QStringLiteral("errorBox")), kHtmlText);
        QCOMPARE(state()->notice(), ClassificationManagerPageState::HtmlNotice);
        QCOMPARE(innerText(QStringLiteral("statusNotice")), kHtmlText);
        // The train answer isn't scripted and has two images, yet the list ends up empty: one bad
        // answer of the pair empties both lists.
        QCOMPARE(state()->trainImages()->rowCount(), 0);
        QVERIFY(item(QStringLiteral("noTrainImages")));
        QVERIFY(item(QStringLiteral("noCategories")));
    }

    // A bare 403 shows the admin text without the admin notice; a server that names the admin
    // role shows the notice too.
    void aForbiddenLoadShowsTheAdminText()
    {
        m_h->server.script("GET",
            QStringLiteral("/api/classification/Alpha/train"),
            FakeResponse::json(QJsonObject { { "message", "Forbidden" } }, 403));
        openLoaded();
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(innerText(QStringLiteral("errorBox")), kAdminText);
        QCOMPARE(state()->notice(), ClassificationManagerPageState::NoNotice);
        // Closes the page and drops the 403 on the train path, so that the second half starts with
        // a new page and only its own scripted failure.
        cleanup();

        // Here the failing request is the one behind the suggestions, so no chips appear and no
        // model is chosen for the user.
        m_h->server.script("GET",
            QStringLiteral("/api/classification/attributes"),
            FakeResponse::json(QJsonObject { { "message", "Access denied" } }, 403));
        openPage();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!state()->loading(), scaledMs(30000));
        QCOMPARE(innerText(QStringLiteral("errorBox")), kAdminText);
        QCOMPARE(state()->notice(), ClassificationManagerPageState::NoNotice);
        QVERIFY(item(QStringLiteral("noSuggestionsChip")));
        // The user can still type a model and load it.
        typeInto(QStringLiteral("modelField"), QStringLiteral("zeta"));
        tapNamed(QStringLiteral("loadButton"));
        // The dataset requests aren't scripted, so typing a known model still works, and the
        // successful load clears the earlier error.
        QTRY_COMPARE_WITH_TIMEOUT(categoryLines(), QStringList { "z:z1.png" }, scaledMs(10000));
        QCOMPARE(state()->errorText(), QString());
    }

    // Typed names reach the server as one segment; "." and ".." are refused before any request.
    void typedNamesAreOneSegment()
    {
        openLoaded();
        if (QTest::currentTestFailed())
            return;
        m_h->server.clearRequests();
        // A raw slash would split the name into two path segments and address something else.
        // Encoded, "a/b" travels as "a%2Fb".
        typeInto(QStringLiteral("modelField"), QStringLiteral("a/b"));
        tapNamed(QStringLiteral("loadButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!sent("/api/classification/a%2Fb/train").isEmpty(), scaledMs(10000));
        QTRY_VERIFY(!sent("/api/classification/a%2Fb/dataset").isEmpty());
        QTRY_VERIFY(!state()->loading());
        // The typed name matches no suggestion, so the chip of the model loaded before must not
        // stay checked.
        QVERIFY(!item(QStringLiteral("modelChip_Alpha"))->property("checked").toBool());

        m_h->server.clearRequests();
        // Percent-encoding leaves dots as they are, so ".." would still mean the parent folder in
        // a URL path. It therefore has to be refused rather than encoded.
        typeInto(QStringLiteral("modelField"), QStringLiteral(".."));
        tapNamed(QStringLiteral("loadButton"));
        QTRY_VERIFY(!state()->errorText().isEmpty());
        QCOMPARE(categoryLines(), QStringList {});
        QCOMPARE(sent("/api/classification/").size(), 0);

        // Allowed, unlike "..": with its slash encoded the whole name is the single segment
        // "..%2Fx", which is not a step to the parent.
        typeInto(QStringLiteral("modelField"), QStringLiteral("../x"));
        tapNamed(QStringLiteral("loadButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!sent("/api/classification/..%2Fx/train").isEmpty(), scaledMs(10000));
    }

    // A delete counts only on a 2xx answer: on a failure the image stays and the failure shows.
    void deletesCountOnlyOnSuccess()
    {
        openLoaded();
        if (QTest::currentTestFailed())
            return;
        // Fails once only, so the later delete of the same image in this test gets the server's
        // normal handling.
        m_h->server.script("POST",
            QStringLiteral("/api/classification/Alpha/train/delete"),
            FakeResponse::json(QJsonObject { { "message", "boom" } }, 500),
            1);
        tapNamed(QStringLiteral("deleteTrainButton"), item(QStringLiteral("trainRow_t1.webp")));
        QTRY_COMPARE(text(QStringLiteral("confirmText")), QStringLiteral("Delete \"t1.webp\" from train images?"));
        tapNamed(QStringLiteral("confirmAccept"));
        // The client's own text for a server failure.
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QStringLiteral("Bad response: 500"), scaledMs(10000));
        QCOMPARE(trainIds(), (QStringList { "t1.webp", "t 2.webp" }));

        // Cancelled: nothing is sent.
        m_h->server.clearRequests();
        tapNamed(QStringLiteral("deleteTrainButton"), item(QStringLiteral("trainRow_t1.webp")));
        QTRY_VERIFY(item(QStringLiteral("confirmCancel")));
        tapNamed(QStringLiteral("confirmCancel"));
        QTRY_VERIFY(!item(QStringLiteral("confirmCancel")));
        QCOMPARE(sent("/api/classification/Alpha/train/delete").size(), 0);

        // Succeeded: the server really deletes it (it reads "ids") and the refresh shows that.
        tapNamed(QStringLiteral("deleteTrainButton"), item(QStringLiteral("trainRow_t1.webp")));
        tapNamed(QStringLiteral("confirmAccept"));
        QTRY_COMPARE_WITH_TIMEOUT(trainIds(), QStringList { "t 2.webp" }, scaledMs(10000));
        QTRY_COMPARE(snackText(), QStringLiteral("Deleted train image."));

        // The category must be opened first, as its pictures and their delete buttons are reached
        // only in the open tile.
        tapNamed(QStringLiteral("categoryHeader"), item(QStringLiteral("categoryTile_B")));
        tapNamed(QStringLiteral("deleteDatasetButton"), item(QStringLiteral("datasetImage_B2.png")));
        QTRY_COMPARE(text(QStringLiteral("confirmText")), QStringLiteral("Delete \"B2.png\" from \"B\"?"));
        tapNamed(QStringLiteral("confirmAccept"));
        QTRY_COMPARE_WITH_TIMEOUT(categoryLines(), (QStringList { "B:B1.png", "a:", "b:b1.png" }), scaledMs(10000));
        QTRY_COMPARE(snackText(), QStringLiteral("Deleted dataset image."));
    }

    // Training: the button reads "Training..." and stays disabled until the answer.
    void trainingStartsOnConfirmation()
    {
        openLoaded();
        if (QTest::currentTestFailed())
            return;
        m_h->server.clearRequests();
        // The delay keeps the request pending long enough for the checks on the button's text and
        // disabled state to see it.
        m_h->server.script("POST",
            QStringLiteral("/api/classification/Alpha/train"),
            FakeResponse::json(QJsonObject { { "success", true } }).withDelay(scaledMs(800)),
            1);
        tapNamed(QStringLiteral("trainButton"));
        QTRY_COMPARE(text(QStringLiteral("confirmText")),
            QStringLiteral("Train \"Alpha\" now?\n\nThis may temporarily use more CPU / system resources."));
        tapNamed(QStringLiteral("confirmAccept"));
        QTRY_VERIFY(state()->training());
        QCOMPARE(text(QStringLiteral("trainButton")), QStringLiteral("Training..."));
        QVERIFY(!item(QStringLiteral("trainButton"))->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QStringLiteral("Training started for \"Alpha\"."), scaledMs(10000));
        // Checked without waiting, so the training flag must already be down by the time the
        // message shows.
        QVERIFY(!state()->training());
        // One confirmation makes one POST. The method is given because loading the train images
        // uses the same path with GET.
        QCOMPARE(m_h->server.count(QStringLiteral("/api/classification/Alpha/train"), "POST"), 1);
    }

    // With no models the page says so and both sections show their empty states.
    void noModelsShowsTheNotice()
    {
        // Replaces what init() has just seeded, and must come before the page opens and asks for
        // the models.
        m_h->server.setClassification({}, {});
        openLoaded();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(item(QStringLiteral("noSuggestionsChip")));
        QCOMPARE(innerText(QStringLiteral("statusNotice")),
            QStringLiteral("No classification models are configured on this server."));
        QVERIFY(item(QStringLiteral("noTrainImages")));
        QCOMPARE(text(QStringLiteral("sectionCount")), QStringLiteral("0"));
        // Load with an empty field: the name is asked for, nothing is sent.
        m_h->server.clearRequests();
        tapNamed(QStringLiteral("loadButton"));
        QTRY_COMPARE(innerText(QStringLiteral("errorBox")),
            QStringLiteral("Please enter a classification model name."));
        QCOMPARE(sent("/api/classification/").size(), 0);
    }

    // For a person to look at: the page with pictures, wide and narrow, in English and
    // Traditional Chinese.
    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        // The row name also becomes the file name of the picture, so it has to be unique and fit
        // for a file name.
        QTest::newRow("en-wide") << "en" << QSize(1280, 860);
        QTest::newRow("en-narrow") << "en" << QSize(420, 860);
        QTest::newRow("zh-Hant-wide") << "zh-Hant" << QSize(1280, 860);
        QTest::newRow("zh-Hant-narrow") << "zh-Hant" << QSize(420, 860);
    }
    void screenshots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        auto *locale = m_h->window()->property("localeController").value<LocaleController *>();
        QVERIFY(locale->setLocale(language));
        m_h->window()->resize(size);
        // A window system may apply a new size later, so the page is opened only once the window
        // reports it.
        QTRY_COMPARE(m_h->window()->size(), size);
        openLoaded();
        if (QTest::currentTestFailed())
            return;
        tapNamed(QStringLiteral("categoryHeader"), item(QStringLiteral("categoryTile_B")));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto pictures = items(QStringLiteral("classificationThumbImage"), page());
                // Four pictures: the two train images plus B1.png and B2.png from the category
                // just opened.
                return pictures.size() == 4 && std::all_of(pictures.cbegin(), pictures.cend(), [](auto *p) {
                    return static_cast<FrigateAuthImage *>(p)->status() == FrigateAuthImage::Ready;
                });
            }(),
            scaledMs(10000));
        // Shows that the translation really took effect, as otherwise the picture would be English
        // under a Chinese name.
        if (language != QLatin1String("en"))
            QCOMPARE(text(QStringLiteral("loadButton")), QStringLiteral("載入"));
        shoot(QString::fromLatin1(QTest::currentDataTag()));
        // The language belongs to the shared window and cleanup() doesn't reset it, while the
        // other tests compare English text.
        QVERIFY(locale->setLocale(QStringLiteral("en")));
    }
};

// Generates main(), which runs the private slots in the order they are declared, with
// initTestCase() first. The .moc include below is needed because the Q_OBJECT class lives in this
// source file and not in a header.
QTEST_MAIN(TestClassificationPage)
#include "tst_classificationpage.moc"
