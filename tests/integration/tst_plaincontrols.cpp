/*
 * Drives the real application window through one shared harness and checks what the controls draw:
 * text formats, letter case, chip colours and weekday names. Tests find items by object name or
 * class in the visible scene, send mouse clicks at their centres, then poll until the page state
 * or the items have changed. The harness is started once and keeps its state from test to test, so
 * each test has to return to the home shell before it ends. For the player tests, openPlayer() and
 * closePlayer() form that bracket.
 */
#include "autostreamplayerstate.h"
#include "camerapagestate.h"
#include "cameraplayerpagestate.h"
#include "camerastate.h"
#include "homeshellstate.h"
#include "quickwaits.h"
#include "shellharness.h"

#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

namespace
{
// A server name that rich text would read as a picture (once a crash) and bold.
const QString kMarkupCamera = QStringLiteral("<img src=\"x.png\"><b>Yard</b>");

} // namespace

/// How controls show texts, through the screens a user opens: server names as plain text, texts
/// in the case they were written, chips that keep the look of the choice they stand for.
class TestPlainControls : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;

    // QML gives the page's type a generated class name that starts with the component's name and
    // an underscore, so the prefix is matched, not the whole name. The underscore keeps out longer
    // component names that merely begin with CameraPage. Returns null until the page has been
    // created.
    QQuickItem *cameraPage() const
    {
        for (auto *item : m_h->window()->findChildren<QQuickItem *>()) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith("CameraPage_"))
                return item;
        }
        return nullptr;
    }
    // Only the current screen counts, so this is null before the player opens and again once it
    // has closed. Callers that dereference it rely on openPlayer() having waited for it.
    QQuickItem *player() const
    {
        auto *screen = m_h->currentScreen();
        return screen && screen->objectName() == QLatin1String("cameraPlayerPage") ? screen : nullptr;
    }
    HomeShellState *shell() const
    {
        // Items without a pageState property give an invalid variant, and a state of another class
        // does not convert, so both yield null and the search goes on.
        for (auto *item : m_h->window()->findChildren<QQuickItem *>()) {
            if (auto *s = item->property("pageState").value<HomeShellState *>())
                return s;
        }
        return nullptr;
    }
    /// The items on screen, sheets and dialogs included (repeated delegates have no QObject parent).
    static void collect(QQuickItem *item, QList<QQuickItem *> &out)
    {
        // Stopping here drops the whole subtree. That matters for opacity: a child of a fully
        // transparent parent still reports its own opacity of 1, though nothing of it is drawn.
        if (!item->isVisible() || item->opacity() <= 0)
            return;
        out << item;
        for (auto *child : item->childItems())
            collect(child, out);
    }
    QList<QQuickItem *> onScreen() const
    {
        QList<QQuickItem *> out;
        collect(m_h->window()->contentItem(), out);
        return out;
    }
    // Walks the scene afresh on every call, so inside a QTRY macro it notices items that appear or
    // vanish. When several share a name the first in parent-before-child order wins.
    QQuickItem *shown(const QString &name) const
    {
        for (auto *item : onScreen()) {
            if (item->objectName() == name)
                return item;
        }
        return nullptr;
    }
    QList<QQuickItem *> shownItems(const char *className) const
    {
        QList<QQuickItem *> out;
        for (auto *item : onScreen()) {
            // inherits() also accepts subclasses, so asking for QQuickText finds labels too, and
            // QQuickAbstractButton covers the button types derived from it.
            if (item->inherits(className))
                out << item;
        }
        return out;
    }
    void tap(QQuickItem *item)
    {
        // A null item fails here instead of crashing below. The failure returns only from tap(),
        // and the calling test runs on to its next check.
        QVERIFY(item && item->isVisible());
        // The click is sent to the window at the item's centre, not to the item itself: a 100 by
        // 40 item at (20, 30) is clicked at (70, 50). Anything lying on top there gets the click,
        // hence the waits for settled pages and sheets.
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    void shoot(const QString &name)
    {
        // Waits for frames to be drawn first, so the picture shows the state the test has just
        // reached.
        QVERIFY(waitForFrames(m_h->window()));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/plain-controls-shots");
        QDir().mkpath(dir);
        QVERIFY(m_h->window()->grabWindow().save(dir + "/" + name + ".png"));
    }
    /// Every text on screen is plain: none is read as markup.
    void everyShownTextIsPlain()
    {
        for (auto *text : shownItems("QQuickText")) {
            // Format 0 is plain text. A QML Text left at its default detects markup automatically
            // and has another value, so every text must set the format explicitly to pass, even
            // when its present content holds no markup.
            QVERIFY2(text->property("textFormat").toInt() == 0,
                qPrintable(
                    QStringLiteral("%1 \"%2\" (in %3) is not plain text")
                        .arg(QString::fromLatin1(text->metaObject()->className()),
                            text->property("text").toString(),
                            text->parentItem() ? QString::fromLatin1(text->parentItem()->metaObject()->className())
                                               : QString())));
        }
    }
    void openPlayer(const QString &camera)
    {
        CameraState::of(AppServices::installed())->cameraLayoutCountProvider()->value().value()->setCount(1);
        // The QML function is looked up by name at run time, so a changed name or parameter type
        // makes this check fail instead of the build.
        QVERIFY(QMetaObject::invokeMethod(cameraPage(),
            "openCamera",
            Q_ARG(CameraDeviceEntity, CameraDeviceEntity::fromServerName(camera))));
        // The order counts: the page must exist before its state is read, the state must be Ready
        // before its content is there, and the transition must be over before the caller taps
        // anything.
        QTRY_VERIFY(player());
        auto *state = player()->property("pageState").value<CameraPlayerPageState *>();
        QTRY_COMPARE(state->body(), CameraPlayerPageState::Ready);
        QTRY_VERIFY(settled());
    }
    /// No transition runs and no sheet is open (or closing): a tap reaches the page.
    bool settled() const
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        // A missing stack counts as not settled, whereas below a missing player or sheet counts as
        // settled, since then no sheet can be in the way.
        if (!stack || stack->property("busy").toBool())
            return false;
        // Only the camera sheet is looked at. A test that opens another sheet has to close it and
        // wait for it itself.
        auto *sheet = player() ? player()->findChild<QObject *>(QStringLiteral("cameraSheet")) : nullptr;
        return !sheet || !sheet->property("visible").toBool();
    }
    // No cleanup slot runs between tests, so a test that opened the player calls this last.
    // Otherwise the next openPlayer() would find the old page and take it for its own.
    void closePlayer()
    {
        QTRY_VERIFY(settled());
        QTRY_VERIFY(shown(QStringLiteral("playerBackButton")));
        tap(shown(QStringLiteral("playerBackButton")));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AutoStreamPlayerState::setOpenLimitMs(60000);
        m_h = new ShellHarness;
        m_h->server.setCameras({ QStringLiteral("front"), kMarkupCamera });
        m_h->storeServer();
        QSettings prefs(m_h->world.settingsFile(), QSettings::IniFormat);
        // Written before the application starts, and for both cameras because one test switches
        // from the first to the second inside the player. The slash in the markup name acts as a
        // group separator in QSettings, which does no harm as long as the same key is used for
        // reading.
        for (const QString &camera : { QStringLiteral("front"), kMarkupCamera })
            prefs.setValue(QStringLiteral("camera_player.stream_mode.") + camera, QStringLiteral("snapshot"));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        // openPlayer() uses this page without a null check, so it has to exist before the first
        // test runs.
        QTRY_VERIFY(cameraPage());
        m_h->window()->resize(1000, 800);
        // A resize may take effect only later. Waiting for it gives all tests the same layout and
        // keeps click positions from shifting.
        QTRY_COMPARE(m_h->window()->width(), 1000);
    }
    void cleanupTestCase() { delete m_h; }

    // A camera named with markup: its player and the camera sheet open, and the name shows as
    // written, character for character.
    void markupNameShowsAsWritten()
    {
        openPlayer(QStringLiteral("front"));
        tap(shown(QStringLiteral("cameraTitle")));
        // Recognises the entry by its exact text, so a name that had been altered or stripped of
        // its tags would never be found and the wait below would time out.
        const auto markupChoice = [&]() -> QQuickItem * {
            for (auto *item : onScreen()) {
                if (item->objectName().startsWith(QLatin1String("cameraChoice_"))
                    && item->property("text").toString() == kMarkupCamera)
                    return item;
            }
            return nullptr;
        };
        QTRY_VERIFY(markupChoice());
        auto *choice = markupChoice();
        QTRY_VERIFY(waitForFrames(m_h->window()));
        everyShownTextIsPlain();
        shoot(QStringLiteral("camera-sheet"));

        // Choosing it opens its own player with the name in the title.
        tap(choice);
        // The state is fetched once and then polled, so the choice has to arrive in this same
        // state object.
        auto *state = player()->property("pageState").value<CameraPlayerPageState *>();
        QTRY_COMPARE(state->currentCamera().name, kMarkupCamera);
        QTRY_COMPARE(shown(QStringLiteral("playerCameraName"))->property("text").toString(), kMarkupCamera);
        QVERIFY(waitForFrames(m_h->window()));
        everyShownTextIsPlain();
        closePlayer();
    }

    // Buttons, chips and tabs show their texts in the case they were written.
    void textsKeepTheirCase()
    {
        openPlayer(QStringLiteral("front"));
        const auto buttons = shownItems("QQuickAbstractButton");
        // Without this an empty list would let the loop below pass without checking anything.
        QVERIFY(!buttons.isEmpty());
        QStringList texts;
        for (auto *button : buttons) {
            const QFont font = button->property("font").value<QFont>();
            const QString text = button->property("text").toString();
            // Capitalization changes only the drawing: with AllUppercase the text property would
            // still read "Today" while the screen showed "TODAY". That is why the font is checked
            // as well as the text.
            QVERIFY2(font.capitalization() == QFont::MixedCase, qPrintable(text + " is not shown as written"));
            texts << text;
        }
        QVERIFY2(texts.contains(QStringLiteral("Today")) || texts.contains(QStringLiteral("Playback")),
            qPrintable(texts.join(QLatin1String(", "))));
        shoot(QStringLiteral("player-texts"));
        closePlayer();
    }

    // The snapshot action asks where with the save dialog: it opens in the Pictures folder with the
    // snapshot's name, and its buttons read as written.
    void snapshotSaveDialog()
    {
        const QDir pictures(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        // Creates the folder itself if it is missing. The check for written files at the end
        // counts everything in it, so it must hold no files beforehand.
        QVERIFY(pictures.mkpath(QStringLiteral(".")));
        openPlayer(QStringLiteral("front"));
        auto *state = player()->property("pageState").value<CameraPlayerPageState *>();
        // Starts listening before the tap, so that a message sent at any point of the action is
        // counted.
        QSignalSpy messages(state, &CameraPlayerPageState::message);
        tap(shown(QStringLiteral("actionSnapshot")));
        QObject *dialog = nullptr;
        // The assignment is repeated on each try, so the dialog is kept as soon as it shows.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shownFileDialog(m_h->engine.get())), scaledMs(10000));
        QCOMPARE(dialog->property("currentFolder").toUrl().toLocalFile(), pictures.absolutePath());
        auto *field = shown(QStringLiteral("fileNameTextField"));
        QVERIFY(field);
        const QString suggested = field->property("text").toString();
        QVERIFY2(suggested.startsWith(QStringLiteral("front_")) && suggested.endsWith(QStringLiteral(".jpg")),
            qPrintable(suggested));

        QQuickItem *save = nullptr;
        // The lambda is called anew on every retry and walks the current scene, since the buttons
        // may appear later than the dialog. Either caption is accepted for the confirming button.
        QTRY_VERIFY([&] {
            for (auto *button : shownItems("QQuickAbstractButton")) {
                const QString text = button->property("text").toString();
                if (text == QLatin1String("Save") || text == QLatin1String("Open"))
                    save = button;
            }
            return save != nullptr;
        }());
        QTRY_VERIFY(waitForFrames(m_h->window()));
        shoot(QStringLiteral("snapshot-save-dialog"));
        QStringList texts;
        for (auto *button : shownItems("QQuickAbstractButton")) {
            const QString text = button->property("text").toString();
            // Buttons without a caption have no letter case to check.
            if (text.isEmpty())
                continue;
            texts << text;
            QVERIFY2(button->property("font").value<QFont>().capitalization() == QFont::MixedCase,
                qPrintable(text + " is not shown as written"));
        }
        QVERIFY2(texts.contains(QStringLiteral("Cancel")), qPrintable(texts.join(QLatin1String(", "))));

        // Dismissed: nothing is written and nothing said.
        QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
        // The action has to end before the absence of messages and files means anything; checked
        // earlier, both would hold simply because nothing had happened yet.
        QTRY_VERIFY(!state->snapshotBusy());
        QVERIFY(messages.isEmpty());
        QVERIFY(pictures.entryList(QDir::Files).isEmpty());
        closePlayer();
    }

    // Tapping the chosen chip again, or twice, keeps it chosen; another chip takes the choice.
    void chosenChipKeepsItsLook()
    {
        openPlayer(QStringLiteral("front"));
        QTRY_VERIFY(shown(QStringLiteral("todayKind0")));
        auto *first = shown(QStringLiteral("todayKind0"));
        auto *second = shown(QStringLiteral("todayKind1"));
        QTRY_VERIFY(first->property("checked").toBool());
        // Checked after each tap, not only at the end: a chip that merely toggled would go off at
        // the first tap and on again at the second, and a single final check would miss it.
        for (int tapCount = 1; tapCount <= 2; ++tapCount) {
            tap(first);
            // The chip is expected to stay as it is, so a polling check would pass at once.
            // Waiting for frames gives a wrong change time to show.
            QVERIFY(waitForFrames(m_h->window()));
            QVERIFY2(first->property("checked").toBool(), qPrintable(QStringLiteral("after tap %1").arg(tapCount)));
            QVERIFY(!second->property("checked").toBool());
        }
        tap(second);
        QTRY_VERIFY(second->property("checked").toBool());
        QTRY_VERIFY(!first->property("checked").toBool());
        tap(second);
        QVERIFY(waitForFrames(m_h->window()));
        QVERIFY(second->property("checked").toBool());
        tap(first);
        QTRY_VERIFY(first->property("checked").toBool());
        closePlayer();
    }

    // In the stream-mode sheet the chosen chip is filled and its text coloured to match; the
    // others are not.
    void chosenChipStandsOut()
    {
        openPlayer(QStringLiteral("front"));
        auto *state = player()->property("pageState").value<CameraPlayerPageState *>();
        QVERIFY(state);
        const int current = state->currentMode();
        tap(shown(QStringLiteral("streamModeButton")));
        QTRY_VERIFY(shown(QStringLiteral("mode_0")));
        // Waits until the popup has come to rest, so that the colours are not read in the middle
        // of its opening.
        QTRY_VERIFY(popupsSettled(m_h->window()));
        // A missing chip, background or content gives an invalid colour instead of a crash.
        const auto look = [this](int mode) {
            auto *chip = shown(QStringLiteral("mode_%1").arg(mode));
            auto *background = chip ? chip->property("background").value<QQuickItem *>() : nullptr;
            auto *content = chip ? chip->property("contentItem").value<QQuickItem *>() : nullptr;
            return std::pair { background ? background->property("color").value<QColor>() : QColor(),
                content ? content->property("color").value<QColor>() : QColor() };
        };
        const auto chosen = look(current);
        // Picks any mode that is not chosen: with mode 2 current it compares against 0, with mode
        // 0 current against 1. Only the difference is tested, so the check does not depend on
        // particular theme colours.
        const auto other = look(current == 0 ? 1 : 0);
        QVERIFY(chosen.first.isValid() && other.first.isValid());
        QVERIFY2(chosen.first != other.first, qPrintable(chosen.first.name()));
        QVERIFY2(chosen.second != other.second, qPrintable(chosen.second.name()));
        shoot(QStringLiteral("player-mode-chips"));
        auto *sheet = player()->findChild<QObject *>(QStringLiteral("modeSheet"));
        QVERIFY(sheet && QMetaObject::invokeMethod(sheet, "close"));
        // settled() does not watch this sheet, so its disappearance is awaited here before
        // closePlayer() taps the back button.
        QTRY_VERIFY(!shown(QStringLiteral("mode_0")));
        closePlayer();
    }

    // The date picker's header names the weekdays, Monday first, in the app's language.
    void datePickerNamesTheWeekdays()
    {
        QTRY_VERIFY(shell());
        shell()->select(1);
        // The section host takes no input while it cross-fades.
        QTRY_VERIFY(!m_h->window()->findChild<QQuickItem *>(QStringLiteral("sectionHost"))->property("busy").toBool());
        QTRY_VERIFY(shown(QStringLiteral("dayButton")));
        // A click on a disabled button has no effect, and the wait for the picker would then time
        // out.
        QTRY_VERIFY(shown(QStringLiteral("dayButton"))->isEnabled());
        tap(shown(QStringLiteral("dayButton")));
        QTRY_VERIFY(shown(QStringLiteral("weekday0")));
        const QLocale english(QLocale::English);
        for (int day = 0; day < 7; ++day) {
            const auto *label = shown(QStringLiteral("weekday%1").arg(day));
            QVERIFY(label);
            // QLocale counts weekdays from 1 for Monday to 7 for Sunday, while the labels count
            // from 0: weekday0 must read as day 1 and weekday6 as day 7.
            QCOMPARE(label->property("text").toString(), english.dayName(day + 1, QLocale::ShortFormat));
        }
        everyShownTextIsPlain();
        shoot(QStringLiteral("date-picker"));
        QTest::keyClick(m_h->window(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("weekday0")));
        // Undoes the earlier select(1), as the shell is shared with the other tests.
        shell()->select(0);
    }
};

// Runs the private slots in the order they are declared, between initTestCase() and
// cleanupTestCase(). The moc file is included afterwards because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(TestPlainControls)
#include "tst_plaincontrols.moc"
