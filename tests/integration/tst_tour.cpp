#include "autostreamplayerstate.h"
#include "camerastate.h"
#include "frigateauthimage.h"
#include "homeshellstate.h"
#include "localecontroller.h"
#include "quickwaits.h"
#include "shellharness.h"
#include "themeprefsnotifier.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlExpression>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

namespace
{
// Server names a careless screen would get wrong: markup, a very long name and an id with characters
// that mean something in a URL.
const QString kMarkupCamera = QStringLiteral("<b>yard</b><img src=x>");
const QString kOddCamera = QStringLiteral("side gate #2?x");
QString longCamera()
{
    QString name = QStringLiteral("driveway_");
    while (name.size() < 200)
        name += QStringLiteral("north_corner_");
    return name.left(200);
}

/// Every item under `item` that is drawn (popups live under the window's overlay, in this tree too).
void collectShown(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    out << item;
    for (auto *child : item->childItems())
        collectShown(child, out);
}

/// True when `item` shows something to a user: a text, a picture, a control or an input.
bool showsSomething(QQuickItem *item)
{
    if (item->width() <= 0 || item->height() <= 0)
        return false;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("text").toString().trimmed().isEmpty();
    return item->inherits("QQuickImage") || item->inherits("QQuickAbstractButton")
        || item->inherits("QQuickShapeGenericRenderer");
}
} // namespace

/// The whole program, screen by screen, as a user walks it: every section of the shell and every
/// page and sheet they open, in each language and window size, with awkward server names. Any QML
/// warning of the kinds below fails the walk, as does a sheet or dialog that opens empty. Each stop
/// leaves a screenshot in the build tree for a look.
class TestTour : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    QString m_shots;
    int m_stop = 0;

    QQuickWindow *window() const { return m_h->window(); }
    QList<QQuickItem *> shownItems() const
    {
        QList<QQuickItem *> out;
        collectShown(window()->contentItem(), out);
        return out;
    }
    QQuickItem *shown(const QString &name) const
    {
        for (auto *item : shownItems()) {
            if (item->objectName() == name && item->width() > 0 && item->height() > 0)
                return item;
        }
        return nullptr;
    }
    QQuickItem *shownStartingWith(const QString &prefix, const QString &containing = {}) const
    {
        for (auto *item : shownItems()) {
            const QString name = item->objectName();
            if (name.startsWith(prefix) && name.contains(containing) && item->width() > 0 && item->height() > 0)
                return item;
        }
        return nullptr;
    }
    /// The popups (sheets, dialogs, menus) that are open now.
    QList<QObject *> openPopups() const
    {
        QSet<QObject *> seen;
        QList<QObject *> out;
        const auto consider = [&](QObject *o) {
            if (o->inherits("QQuickPopup") && o->property("visible").toBool() && !seen.contains(o)) {
                seen.insert(o);
                out << o;
            }
        };
        for (auto *o : window()->findChildren<QObject *>())
            consider(o);
        for (auto *item : shownItems()) {
            for (auto *o : item->findChildren<QObject *>())
                consider(o);
        }
        return out;
    }
    /// What keeps the screen from settling, or nothing once it has: a page or section still moving
    /// in, a popup opening or fading, a tab bar's underline on its way to its tab.
    QString unsettled() const
    {
        auto *stack = window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        if (!stack)
            return QStringLiteral("no page stack yet");
        if (stack->property("busy").toBool())
            return QStringLiteral("the page stack is moving a page");
        for (const QObject *o : window()->findChildren<QObject *>()) {
            if (o->inherits("QQuickPopup") && o->property("visible").toBool() != o->property("opened").toBool())
                return QStringLiteral("popup \"%1\" (%2) is opening or closing")
                    .arg(o->objectName(), QString::fromLatin1(o->metaObject()->className()));
        }
        // Popups the window does not own (tool tips) are done fading too, and tab bars' underlines
        // have reached their tab: a shot taken sooner shows the old tab marked.
        for (auto *item : shownItems()) {
            if (item->inherits("QQuickPopupItem") && item->opacity() < 1)
                return QStringLiteral("a popup of %1 is fading (opacity %2)")
                    .arg(describe(item->parentItem()), QString::number(item->opacity()));
            if (!item->inherits("QQuickListView") || !item->property("highlightFollowsCurrentItem").toBool())
                continue;
            const auto *mark = item->property("highlightItem").value<QQuickItem *>();
            const auto *current = item->property("currentItem").value<QQuickItem *>();
            const bool across = item->property("orientation").toInt() == Qt::Horizontal;
            if (mark && current) {
                const qreal from = across ? mark->x() : mark->y();
                const qreal to = across ? current->x() : current->y();
                if (qAbs(from - to) > 0.5)
                    return QStringLiteral("the underline of %1 is at %2, its tab at %3")
                        .arg(describe(item), QString::number(from), QString::number(to));
            }
        }
        auto *host = shown(QStringLiteral("sectionHost"));
        if (host && host->property("busy").toBool())
            return QStringLiteral("the section host is changing sections");
        return {};
    }
    bool settled() const { return unsettled().isEmpty(); }
    bool waitSettled() const
    {
        return QTest::qWaitFor(
            [this] {
                return settled();
            },
            scaledMs(5000));
    }
    /// An item as a failure message names it: its name or type, and the named item it is in.
    static QString describe(const QQuickItem *item)
    {
        if (!item)
            return QStringLiteral("(none)");
        QString out =
            item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
        for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (!up->objectName().isEmpty()) {
                out += QStringLiteral(" in ") + up->objectName();
                break;
            }
        }
        return out;
    }
    HomeShellState *shell() const
    {
        for (auto *item : shownItems()) {
            if (auto *s = item->property("pageState").value<HomeShellState *>())
                return s;
        }
        return nullptr;
    }

    void tap(const QString &name)
    {
        QQuickItem *item = nullptr;
        QTRY_VERIFY2((item = shown(name)), qPrintable(name + " is not on screen"));
        QVERIFY2(waitSettled(), qPrintable(QStringLiteral("not settled: ") + unsettled()));
        QTRY_VERIFY2(item->isEnabled(), qPrintable(name + " is disabled"));
        tapItem(item);
    }
    void tapItem(QQuickItem *item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QVERIFY2(window()->contentItem()->contains(centre), qPrintable(item->objectName() + " is outside the window"));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
    void waitScreen(const QString &type)
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), type, scaledMs(10000));
        QVERIFY2(waitSettled(), qPrintable(QStringLiteral("not settled: ") + unsettled()));
    }
    void section(int index)
    {
        QTRY_VERIFY(shell());
        shell()->select(index);
        QVERIFY2(waitSettled(), qPrintable(QStringLiteral("not settled: ") + unsettled()));
        QVERIFY(shell()->selectedIndex() == index);
    }
    void back()
    {
        QVERIFY2(waitSettled(), qPrintable(QStringLiteral("not settled: ") + unsettled()));
        auto *stack = window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        const int depth = stack->property("depth").toInt();
        QVERIFY(depth > 1);
        // The top page's own back button (a page below may hold one of the same name).
        QList<QQuickItem *> onPage;
        collectShown(m_h->currentScreen(), onPage);
        QQuickItem *button = nullptr;
        for (auto *item : onPage) {
            const QString name = item->objectName();
            if (name == u"backButton" || name == u"playerBackButton" || name == u"gridBackButton" || name == u"pageBack"
                || name == u"facesBack" || name == u"classificationBack") {
                button = item;
                break;
            }
        }
        QVERIFY2(button, qPrintable(m_h->screen() + " shows no back button"));
        tapItem(button);
        QTRY_VERIFY(stack->property("depth").toInt() < depth);
        QVERIFY2(waitSettled(), qPrintable(QStringLiteral("not settled: ") + unsettled()));
    }
    /// Opens the popup that `buttonName` opens and waits until it has finished rising.
    void openSheet(const QString &buttonName)
    {
        tap(buttonName);
        QTRY_VERIFY2(!openPopups().isEmpty(), qPrintable(buttonName + " opened nothing"));
        QVERIFY2(waitSettled(), qPrintable(QStringLiteral("not settled: ") + unsettled()));
    }
    void closeSheets()
    {
        for (auto *popup : openPopups())
            QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(openPopups().isEmpty());
        QVERIFY2(waitSettled(), qPrintable(QStringLiteral("not settled: ") + unsettled()));
    }
    /// Every open popup shows something inside its content area.
    void popupsHaveContent()
    {
        for (auto *popup : openPopups()) {
            if (popup->objectName() == u"restartConfirm") {
                // Asked with a title and no body: the title and both buttons are what it shows.
                QVERIFY(!popup->property("title").toString().trimmed().isEmpty());
                auto *footer = popup->property("footer").value<QQuickItem *>();
                QVERIFY(footer);
                QList<QQuickItem *> buttons;
                collectShown(footer, buttons);
                QCOMPARE(std::count_if(buttons.cbegin(),
                             buttons.cend(),
                             [](QQuickItem *b) {
                                 return b->inherits("QQuickAbstractButton") && showsSomething(b);
                             }),
                    2);
                continue;
            }
            auto *content = popup->property("contentItem").value<QQuickItem *>();
            QVERIFY2(content, popup->metaObject()->className());
            QList<QQuickItem *> inside;
            collectShown(content, inside);
            const QRectF area = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
            bool any = false;
            for (auto *item : inside) {
                const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                // A tool tip's content is its text.
                if ((item != content || item->inherits("QQuickText")) && showsSomething(item) && at.intersects(area)) {
                    any = true;
                    break;
                }
            }
            QVERIFY2(any,
                qPrintable(QStringLiteral("%1 \"%2\" opened with nothing in it")
                               .arg(QString::fromLatin1(popup->metaObject()->className()), popup->objectName())));
        }
    }
    /// A server name that holds markup is shown as written wherever it appears, never drawn as
    /// rich text (an image tag in a rich text crashed the program).
    void markupShowsAsWritten()
    {
        for (auto *item : shownItems()) {
            if (!item->inherits("QQuickText") && !item->inherits("QQuickTextEdit"))
                continue;
            const QString text = item->property("text").toString();
            if (!text.contains(QLatin1String("<img")) && !text.contains(QLatin1String("<b>")))
                continue;
            QVERIFY2(item->property("textFormat").toInt() == Qt::PlainText,
                qPrintable(
                    QStringLiteral("\"%1\" (%2 in %3) is drawn as rich text")
                        .arg(text.left(80),
                            item->objectName(),
                            item->parentItem() ? QString::fromLatin1(item->parentItem()->metaObject()->className())
                                               : QString())));
        }
    }
    /// Every player on screen has shown its first picture: a video its first frame, a snapshot or
    /// MJPEG player its first image. One still without after the limit fails the stop with what it
    /// shows instead (its error, or its spinner's text).
    void playersShowPictures()
    {
        const auto waiting = [this] {
            QList<QQuickItem *> out;
            for (auto *item : shownItems()) {
                if (item->width() <= 0 || item->height() <= 0)
                    continue;
                if (item->inherits("MpvVideoItem") && item->property("renderedFrames").toInt() == 0)
                    out << item;
                if (item->inherits("FrameView")) {
                    const auto *source = item->property("source").value<QObject *>();
                    if (source && !source->property("hasPicture").toBool())
                        out << item;
                }
            }
            return out;
        };
        if (QTest::qWaitFor(
                [&] {
                    return waiting().isEmpty();
                },
                scaledMs(30000)))
            return;
        QStringList report;
        const QList<QQuickItem *> items = shownItems();
        for (auto *player : waiting()) {
            const QRectF area = player->mapRectToScene(QRectF(0, 0, player->width(), player->height()));
            QStringList texts;
            if (const auto *source = player->property("source").value<QObject *>())
                texts << source->property("error").toString();
            for (auto *item : items) {
                if (!item->inherits("QQuickText"))
                    continue;
                const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                if (at.intersects(area))
                    texts << item->property("text").toString().simplified();
            }
            texts.removeAll(QString());
            report << QStringLiteral("%1 \"%2\" shows no picture: %3")
                          .arg(QString::fromLatin1(player->metaObject()->className()),
                              player->objectName(),
                              texts.isEmpty() ? QStringLiteral("(nothing said)") : texts.join(QLatin1String(" | ")));
        }
        QFAIL(qPrintable(report.join(QLatin1String("; "))));
    }
    /// A screen that shows a video once it has loaded: its loading mark gone and its player on
    /// screen, or the error it shows instead.
    void playerArrives()
    {
        const auto arrived = [this] {
            if (shown(QStringLiteral("loadingIndicator")))
                return false;
            const auto items = shownItems();
            return std::any_of(items.cbegin(), items.cend(), [](const QQuickItem *item) {
                return item->inherits("MpvVideoItem") && item->width() > 0 && item->height() > 0;
            });
        };
        QVERIFY2(QTest::qWaitFor(arrived, scaledMs(30000)),
            qPrintable(shown(QStringLiteral("loadingIndicator")) ? QStringLiteral("the page is still loading")
                                                                 : QStringLiteral("the page shows no player")));
    }
    /// Where two pictures of the window differ, and the named items there.
    QString whatChanged(const QImage &before, const QImage &after) const
    {
        if (before.size() != after.size())
            return QStringLiteral("the window changed size");
        QRect changed;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
            }
        }
        if (changed.isEmpty())
            return QStringLiteral("nothing on screen changed");
        const qreal dpr = window()->effectiveDevicePixelRatio();
        const QRectF area(changed.x() / dpr, changed.y() / dpr, changed.width() / dpr, changed.height() / dpr);
        QStringList names;
        for (auto *item : shownItems()) {
            if (!item->objectName().isEmpty()
                && item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersects(area))
                names << describe(item);
        }
        return QStringLiteral("changed: %1,%2 %3x%4 over %5")
            .arg(area.x())
            .arg(area.y())
            .arg(area.width())
            .arg(area.height())
            .arg(names.mid(0, 6).join(QLatin1String(", ")));
    }
    /// What on the screen moves for a user: a video or camera picture, a spinner, a blinking caret.
    QString movingForAUser() const
    {
        for (auto *item : shownItems()) {
            if (item->width() <= 0 || item->height() <= 0)
                continue;
            if (item->inherits("MpvVideoItem") || item->inherits("FrameView"))
                return QStringLiteral("a picture");
            if (item->inherits("QQuickBusyIndicator") && item->property("running").toBool())
                return QStringLiteral("a spinner");
            if ((item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
                && item->property("cursorVisible").toBool())
                return QStringLiteral("a caret");
        }
        return {};
    }
    /// One stop: the screen has settled, its players show pictures, its popups are not empty, names
    /// with markup are plain, a page with nothing moving draws nothing, and a screenshot is kept. A
    /// live page (the server's figures, polled) redraws when they come.
    void stop(const QString &name, bool live = false)
    {
        QVERIFY2(waitSettled(), qPrintable(QStringLiteral("not settled: ") + unsettled()));
        playersShowPictures();
        if (QTest::currentTestFailed())
            return;
        // Covers and thumbnails have come (or failed): the shot shows them, and none draws later.
        const auto loadingPictures = [this] {
            int loading = 0;
            for (auto *item : shownItems()) {
                if (item->width() > 0 && item->height() > 0 && item->inherits("FrigateAuthImage")
                    && item->property("status").toInt() == FrigateAuthImage::Loading)
                    ++loading;
            }
            return loading;
        };
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return loadingPictures() == 0;
                     },
                     scaledMs(20000)),
            qPrintable(QStringLiteral("%1 pictures still loading").arg(loadingPictures())));
        QVERIFY(waitForFrames(window()));
        popupsHaveContent();
        markupShowsAsWritten();
        if (!live && openPopups().isEmpty() && movingForAUser().isEmpty()) {
            const QImage before = window()->grabWindow();
            const int frames = framesAtRest(window(), 300, 600);
            QVERIFY2(frames == 0,
                qPrintable(QStringLiteral("%1 drew %2 window frames at rest; %3")
                               .arg(name)
                               .arg(frames)
                               .arg(whatChanged(before, window()->grabWindow()))));
        }
        const QString file =
            QStringLiteral("%1/%2-%3.png").arg(m_shots).arg(++m_stop, 2, 10, QLatin1Char('0')).arg(name);
        QVERIFY2(window()->grabWindow().save(file), qPrintable(file));
    }

#define STEP(call)                                                                                                     \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

    void tourCameras()
    {
        section(0);
        QTRY_VERIFY(shownStartingWith(QStringLiteral("cameraCard")));
        STEP(stop("cameras"));
        const QStringList modes { "camera.modeList", "camera.modeLargeList", "camera.modeGrid" };
        for (const QString &mode : modes) {
            STEP(openSheet("viewModeButton"));
            STEP(stop("view-mode-sheet"));
            STEP(tap("viewMode_" + mode));
            QTRY_VERIFY(openPopups().isEmpty());
            STEP(stop("cameras-" + mode.section(u'.', 1)));
        }
        STEP(tap("bellButton"));
        STEP(waitScreen("NotificationInboxPage"));
        STEP(stop("inbox"));
        STEP(back());
    }
    void tourPlayer()
    {
        CameraState::of(AppServices::installed())->cameraLayoutCountProvider()->value().value()->setCount(1);
        STEP(tap("cameraCard"));
        STEP(waitScreen("CameraPlayerPage"));
        STEP(stop("player-today"));
        STEP(openSheet("cameraTitle"));
        STEP(stop("player-camera-sheet"));
        STEP(closeSheets());
        STEP(openSheet("streamModeButton"));
        STEP(stop("player-stream-mode-sheet"));
        STEP(closeSheets());
        for (const char *tab : { "tabPtz", "tabTalk", "tabToday" }) {
            STEP(tap(QString::fromLatin1(tab)));
            QTRY_VERIFY(shown(QString::fromLatin1(tab))->property("checked").toBool());
            STEP(stop(QStringLiteral("player-") + QString::fromLatin1(tab).mid(3).toLower()));
        }

        // Recordings, from the player's action bar.
        STEP(tap("actionPlayback"));
        STEP(waitScreen("CameraPlaybackPage"));
        STEP(stop("recordings"));
        STEP(openSheet("toolsButton"));
        STEP(stop("recordings-tools-sheet"));
        STEP(closeSheets());
        STEP(openSheet("exportButton"));
        STEP(stop("recordings-export-dialog"));
        STEP(closeSheets());
        STEP(back());

        // A layout of several cameras replaces the player with the grid.
        STEP(openSheet("actionLayout"));
        STEP(stop("player-layout-sheet"));
        STEP(tap("layout_4"));
        STEP(waitScreen("CameraGridPage"));
        STEP(stop("grid-4"));
        for (const int count : { 9, 2 }) {
            STEP(openSheet("layoutButton"));
            STEP(stop("grid-layout-sheet"));
            STEP(tap(QStringLiteral("layoutChip_%1").arg(count)));
            QTRY_VERIFY(openPopups().isEmpty());
            STEP(stop(QStringLiteral("grid-%1").arg(count)));
        }
        STEP(back());
        QCOMPARE(m_h->screen(), QStringLiteral("HomeShell"));
        CameraState::of(AppServices::installed())->cameraLayoutCountProvider()->value().value()->setCount(1);
    }
    void tourReview()
    {
        STEP(section(1));
        QTRY_VERIFY_WITH_TIMEOUT(shownStartingWith("thumb_") || shown("emptyState") || shown("errorCard"),
            scaledMs(10000));
        if (!shownStartingWith("thumb_")) {
            // Just after midnight the server's items are yesterday's.
            STEP(tap("prevDayButton"));
            QTRY_VERIFY_WITH_TIMEOUT(shownStartingWith("thumb_"), scaledMs(10000));
        }
        STEP(stop("review-events"));
        STEP(tap("chip_3"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("motionChart") || shownStartingWith("motion_"), scaledMs(10000));
        STEP(stop("review-motion"));
        STEP(tap("chip_1"));
        QTRY_VERIFY_WITH_TIMEOUT(shownStartingWith("thumb_", QStringLiteral("-rv")), scaledMs(10000));
        STEP(stop("review-alerts"));
        STEP(openSheet("filtersButton"));
        STEP(stop("review-filter-sheet"));
        STEP(closeSheets());
        STEP(openSheet("dayButton"));
        STEP(stop("review-date-picker"));
        STEP(closeSheets());
        STEP(openSheet("timeChip"));
        STEP(stop("review-time-sheet"));
        STEP(closeSheets());
        QQuickItem *thumb = nullptr;
        QTRY_VERIFY((thumb = shownStartingWith("thumb_", QStringLiteral("-rv"))));
        STEP(tapItem(thumb));
        STEP(waitScreen("ReviewDetailPage"));
        STEP(playerArrives());
        STEP(stop("review-player"));
        STEP(back());
    }
    void tourExplore()
    {
        STEP(section(2));
        QTRY_VERIFY_WITH_TIMEOUT(shownStartingWith("eventTile_"), scaledMs(20000));
        STEP(stop("explore"));
        STEP(openSheet("cameraPill"));
        STEP(stop("explore-camera-sheet"));
        STEP(closeSheets());
        STEP(openSheet("datePill"));
        STEP(stop("explore-date-picker"));
        STEP(closeSheets());
        // A long press asks to delete the event.
        auto *tile = shownStartingWith("eventTile_");
        const QPoint at = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint();
        QTest::mousePress(window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(!openPopups().isEmpty());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
        QVERIFY2(waitSettled(), qPrintable(QStringLiteral("not settled: ") + unsettled()));
        STEP(stop("explore-delete-sheet"));
        STEP(closeSheets());

        QTRY_VERIFY((tile = shownStartingWith("eventTile_")));
        STEP(tapItem(tile));
        STEP(waitScreen("EventDetailPage"));
        for (const char *tab : { "tabDetails", "tabSnapshot", "tabVideo", "tabLifecycle" }) {
            STEP(tap(QString::fromLatin1(tab)));
            QTRY_VERIFY(shown(QString::fromLatin1(tab))->property("checked").toBool());
            STEP(stop(QStringLiteral("event-") + QString::fromLatin1(tab).mid(3).toLower()));
        }
        STEP(back());
    }
    void tourExports()
    {
        STEP(section(3));
        QTRY_VERIFY_WITH_TIMEOUT(shown("exportOpen"), scaledMs(10000));
        STEP(stop("exports"));
        STEP(tap("exportOpen"));
        STEP(waitScreen("ExportPlayerPage"));
        STEP(playerArrives());
        STEP(stop("export-player"));
        STEP(back());
    }
    /// Scrolls the settings list until the row of `key` is in the middle of the view, as a user
    /// scrolls to it (the list builds only the rows near what it shows).
    void revealRow(const QString &key)
    {
        const QString name = QStringLiteral("settingsRow_") + key;
        auto *list = shown(QStringLiteral("settingsList"));
        QVERIFY(list);
        QTRY_VERIFY2(
            [&] {
                if (shown(name))
                    return true;
                const qreal bottom = qMax(0.0, list->property("contentHeight").toReal() - list->height());
                const qreal y = list->property("contentY").toReal();
                list->setProperty("contentY", y >= bottom ? 0.0 : qMin(bottom, y + list->height() / 2));
                return false;
            }(),
            qPrintable(name + " is not in the settings list"));
        auto *row = shown(name);
        auto *content = list->property("contentItem").value<QQuickItem *>();
        list->setProperty("contentY",
            qBound(0.0,
                row->mapToItem(content, QPointF(0, 0)).y() - list->height() / 3,
                qMax(0.0, list->property("contentHeight").toReal() - list->height())));
        QVERIFY2(waitSettled(), qPrintable(QStringLiteral("not settled: ") + unsettled()));
    }
    /// Taps a settings row and stops at the sheet or dialog it opens, then closes it.
    void settingsSheet(const QString &key, const QString &stopName)
    {
        STEP(revealRow(key));
        STEP(openSheet(QStringLiteral("settingsRow_") + key));
        STEP(stop(stopName));
        STEP(closeSheets());
    }
    /// Taps a settings row, stops at the page it opens and at each of `tabs`, then goes back.
    void settingsPage(const QString &key, const QString &type, const QString &stopName, const QStringList &tabs = {})
    {
        STEP(revealRow(key));
        STEP(tap(QStringLiteral("settingsRow_") + key));
        STEP(waitScreen(type));
        const bool live = type == QLatin1String("SystemPage");
        STEP(stop(stopName, live));
        for (const QString &tab : tabs) {
            STEP(tap(tab));
            QTRY_VERIFY(shown(tab)->property("checked").toBool());
            STEP(stop(stopName + u'-' + tab, live));
        }
        STEP(back());
        QCOMPARE(m_h->screen(), QStringLiteral("HomeShell"));
    }
    void tourSettings()
    {
        STEP(section(4));
        QTRY_VERIFY_WITH_TIMEOUT(shown("settingsList"), scaledMs(10000));
        STEP(stop("settings"));
        STEP(settingsSheet("serverAddress", "settings-server-editor"));
        STEP(settingsSheet("mqtt", "settings-mqtt-editor"));
        STEP(settingsSheet("exit", "settings-logout-confirm"));
        STEP(settingsSheet("language", "settings-language-sheet"));
        STEP(settingsSheet("theme", "settings-theme-sheet"));
        STEP(settingsSheet("notifyMode", "settings-notify-mode-sheet"));
        STEP(settingsSheet("cache", "settings-cache-confirm"));
        STEP(settingsPage("status", "SystemPage", "status", { "tabStorage", "tabCameras", "tabGeneral" }));
        STEP(settingsPage("logs", "LogsPage", "logs", { "logsTab_1", "logsTab_2", "logsTab_0" }));
        STEP(tourFaces());
        STEP(settingsPage("classification", "ClassificationManagerPage", "classification"));
        STEP(settingsPage("localModels", "LocalAiModelManagerPage", "local-models"));
        STEP(settingsPage("about", "AboutAppPage", "about"));
        STEP(settingsSheet("restart", "settings-restart-confirm"));
        STEP(section(0));
    }
    void tourFaces()
    {
        STEP(revealRow("faces"));
        STEP(tap("settingsRow_faces"));
        STEP(waitScreen("FaceLibraryPage"));
        QTRY_VERIFY_WITH_TIMEOUT(shownStartingWith("faceCard_"), scaledMs(10000));
        STEP(stop("faces"));
        STEP(openSheet("addFaceButton"));
        STEP(stop("faces-add-dialog"));
        STEP(closeSheets());
        STEP(openSheet("faceMenuButton"));
        STEP(tap("faceRename"));
        QTRY_VERIFY(shown("renameField"));
        STEP(stop("faces-rename-dialog"));
        STEP(closeSheets());
        STEP(back());
    }

    /// Hovers `item` until its tool tip is up, and stops there.
    void stopAtTip(QQuickItem *item, const QString &name)
    {
        QVERIFY(item);
        QTest::mouseMove(window(), item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        const auto tipShown = [this] {
            const auto items = shownItems();
            return std::any_of(items.cbegin(), items.cend(), [](const QQuickItem *item) {
                return item->inherits("QQuickPopupItem") && item->parent() && item->parent()->inherits("QQuickToolTip")
                    && item->opacity() >= 1;
            });
        };
        QTRY_VERIFY2(tipShown(), qPrintable(name + ": no tool tip"));
        STEP(stop(name));
        QTest::mouseMove(window(), QPoint(window()->width() / 2, window()->height() - 2));
    }
    /// The screens a dark theme got wrong before, in the dark: the expanded sidebar and its tips, the
    /// fullscreen player and its stream chip, the exports and their player, and the settings' pages.
    void tourDark()
    {
        QVERIFY(window()->property("themePrefs").value<ThemePrefsNotifier *>()->setMode(ThemeMode::Dark));
        STEP(section(0));
        QTRY_VERIFY(shownStartingWith(QStringLiteral("cameraCard")));
        shell()->toggleSidebar();
        QTRY_VERIFY(shell()->sidebarExpanded() && shown("sidebar")->width() > 200);
        STEP(stop("dark-sidebar"));
        // Expanded, every entry shows its section's name beside its icon.
        int named = 0;
        for (auto *item : shownItems()) {
            if (item->objectName() != u"sectionEntry")
                continue;
            auto *name = item->findChild<QQuickItem *>(QStringLiteral("plainLabel"));
            QVERIFY(name);
            QCOMPARE(name->property("text").toString(), item->property("label").toString());
            QVERIFY2(name->isVisible() && name->width() >= name->implicitWidth() && name->width() > 0,
                qPrintable(item->property("label").toString() + QStringLiteral(" is not shown")));
            ++named;
        }
        QCOMPARE(named, 5);
        QQuickItem *entry = nullptr;
        for (auto *item : shownItems()) {
            if (item->objectName() == u"sectionEntry" && item->property("index").toInt() == 2)
                entry = item;
        }
        STEP(stopAtTip(entry, "dark-sidebar-tip"));
        shell()->toggleSidebar();
        QTRY_VERIFY(!shell()->sidebarExpanded());

        STEP(tap("cameraCard"));
        STEP(waitScreen("CameraPlayerPage"));
        STEP(tap("actionFullscreen"));
        STEP(waitScreen("CameraFullscreenPage"));
        STEP(stopAtTip(shown("exitFullscreenButton"), "dark-fullscreen"));
        STEP(tap("exitFullscreenButton"));
        STEP(waitScreen("CameraPlayerPage"));
        STEP(back());

        STEP(section(3));
        QTRY_VERIFY_WITH_TIMEOUT(shown("exportOpen"), scaledMs(10000));
        STEP(stop("dark-exports"));
        STEP(tap("exportOpen"));
        STEP(waitScreen("ExportPlayerPage"));
        STEP(playerArrives());
        STEP(stop("dark-export-player"));
        STEP(back());

        STEP(section(4));
        QTRY_VERIFY_WITH_TIMEOUT(shown("settingsList"), scaledMs(10000));
        STEP(stop("dark-settings"));
        STEP(settingsPage("logs", "LogsPage", "dark-logs"));
        STEP(revealRow("faces"));
        STEP(tap("settingsRow_faces"));
        STEP(waitScreen("FaceLibraryPage"));
        QTRY_VERIFY_WITH_TIMEOUT(shownStartingWith("faceCard_"), scaledMs(10000));
        STEP(stop("dark-faces"));
        STEP(back());
        STEP(settingsPage("classification", "ClassificationManagerPage", "dark-classification"));
        STEP(settingsPage("about", "AboutAppPage", "dark-about"));
        // No row leads to the page of a setting still to come today; it is opened as a row would.
        QQmlExpression open(qmlContext(window()),
            window(),
            QStringLiteral("AppNavigator.open('SettingsPendingPage', { pageTitle: 'Pending' })"));
        open.evaluate();
        QVERIFY2(!open.hasError(), qPrintable(open.error().toString()));
        STEP(waitScreen("SettingsPendingPage"));
        STEP(stop("dark-pending"));
        STEP(back());
        STEP(section(0));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AutoStreamPlayerState::setOpenLimitMs(60000);
    }

    void tour_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        for (const QString language : { "en", "zh-Hant" }) {
            for (const QSize size : { QSize(1600, 1000), QSize(600, 900) }) {
                QTest::addRow("%s-%dx%d", qPrintable(language), size.width(), size.height())
                    << language << size << false;
            }
        }
        // The dark theme at one size, over the screens it is most likely to get wrong.
        QTest::addRow("en-dark-1280x800") << QStringLiteral("en") << QSize(1280, 800) << true;
    }
    void tour()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        // With every library kept mapped (the sanitizer runs' leak-check preload) a later start-up in
        // the same process hangs before its first stop; the suite's own runs go without it.
        if (!qEnvironmentVariableIsEmpty("APP_TEST_PRELOAD")
            && (dark || !(language == QLatin1String("en") && size.width() >= 1000)))
            QSKIP("a later start-up hangs with every library kept mapped; run the suite without the preload");
        for (const char *pattern : { "TypeError",
                 "ReferenceError",
                 "Binding loop",
                 "Cannot create children",
                 "Unable to assign",
                 // A reply aborted while Qt's network thread had its answer on the way.
                 "this method must only be called once" })
            QTest::failOnWarning(QRegularExpression(QString::fromLatin1(pattern)));

        m_stop = 0;
        // Two runs of one build tree side by side keep their shots apart, with their homes.
        const QString homes = qEnvironmentVariable("APP_TEST_HOME_ROOT");
        m_shots = QStringLiteral("%1/tour-shots/%2%3-%4x%5")
                      .arg(homes.isEmpty() ? QStringLiteral(TEST_BUILD_DIR) : homes,
                          language,
                          dark ? QStringLiteral("-dark") : QString())
                      .arg(size.width())
                      .arg(size.height());
        QDir(m_shots).removeRecursively();
        QVERIFY(QDir().mkpath(m_shots));

        m_h = new ShellHarness;
        const QStringList cameras { QStringLiteral("front"), kMarkupCamera, longCamera(), kOddCamera };
        const auto cleanup = qScopeGuard([this] {
            delete m_h;
            m_h = nullptr;
        });
        m_h->server.setCameras(cameras);
        m_h->server.setFaces({ { kMarkupCamera, { QStringLiteral("a.webp") } },
            { longCamera(), {} },
            { QStringLiteral("ana"), { QStringLiteral("b.webp"), QStringLiteral("c.webp") } } });
        m_h->storeServer();
        // Snapshots for the live players: the tour looks at screens, not at decoders.
        {
            QSettings prefs(m_h->world.settingsFile(), QSettings::IniFormat);
            for (const QString &camera : cameras)
                prefs.setValue(QStringLiteral("camera_player.stream_mode.") + camera, QStringLiteral("snapshot"));
        }
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QVERIFY(window()->property("localeController").value<LocaleController *>()->setLocale(language));
        window()->resize(size);
        QTRY_COMPARE(window()->size(), size);
        auto *list = CameraState::of(AppServices::installed())->camerasProvider();
        // The fake server answers on this thread: a cold first start on a busy machine can keep it
        // from answering within the receive limit, and the page then shows the error with Retry.
        // Retry, as a user would, and say what happened if the list still does not come.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QTest::qWaitFor(
                [list] {
                    return !list->loading();
                },
                scaledMs(20000));
            if (!list->hasError())
                break;
            qWarning("camera list: %s; retrying", qPrintable(list->errorText()));
            list->invalidate();
        }
        QTRY_VERIFY2_WITH_TIMEOUT(list->value().has_value() && list->value()->size() == cameras.size(),
            qPrintable(QStringLiteral("camera list: status %1, error \"%2\", %3 cameras")
                           .arg(int(list->status()))
                           .arg(list->errorText())
                           .arg(list->value() ? list->value()->size() : -1)),
            scaledMs(10000));

        if (dark) {
            STEP(tourDark());
            return;
        }
        STEP(tourCameras());
        STEP(tourPlayer());
        STEP(tourReview());
        STEP(tourExplore());
        STEP(tourExports());
        STEP(tourSettings());
    }
};

QTEST_MAIN(TestTour)
#include "tst_tour.moc"
