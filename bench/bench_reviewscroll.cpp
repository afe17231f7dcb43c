// The review list scrolled from top to bottom at a fixed speed: the real ReviewEventsPage, opened
// in the product's own window (start-up, shell, navigation) on a busy day that the fake server
// serves from a thread of its own, against a bare anchor: a plain ListView of the same rows (the
// same heights, the same tiles per row, Rectangles and Text, no pictures) in a window of the same
// size, at the same place. Swaps of the window per second while scrolling; samples interleaved
// after a warm-up, min / median / max per side.
//
//   bench_reviewscroll [samples=5] [items=3000] [px/s=3000] [page|anchor|both=both]
#include "appentry.h"
#include "appservices.h"
#include "benchsupport.h"
#include "revieweventspagestate.h"
#include "reviewroutes.h"
#include "reviewrowsmodel.h"
#include "serverthread.h"
#include "testworld.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTextStream>

#include <atomic>
#include <clocale>
#include <ctime>
#include <functional>
#include <memory>

namespace
{
// Both windows get this size, so the page and the anchor fill the same number of pixels on each
// frame.
constexpr QSize kWindow { 1600, 1000 };

// The root's properties are filled from outside when the window is created, with the geometry
// measured on the page. Each entry of rows carries its height, a header flag, a title and its
// tiles. A delegate holds both the heading and the row of tiles and shows one of them by the flag;
// a header's tile list is whatever its row has.
const QByteArray kAnchor = R"(
import QtQuick
Window {
    id: root
    property var rows: []
    property real tileWidth
    property real tileHeight
    property real gap
    color: "#fbf8fd"
    ListView {
        objectName: "anchorList"
        id: list
        clip: true
        cacheBuffer: 600
        model: root.rows
        delegate: Item {
            id: row
            required property var modelData
            width: list.width
            height: row.modelData.height
            Text {
                visible: row.modelData.header
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                text: row.modelData.title
                font.pixelSize: 22
                font.bold: true
            }
            Row {
                visible: !row.modelData.header
                spacing: root.gap
                Repeater {
                    model: row.modelData.tiles
                    Rectangle {
                        id: tile
                        required property var modelData
                        width: root.tileWidth
                        height: root.tileHeight
                        radius: 16
                        color: "#2d3140"
                        Column {
                            anchors.left: parent.left
                            anchors.bottom: parent.bottom
                            anchors.margins: 12
                            Text { text: tile.modelData.title; color: "white"; font.bold: true; font.pixelSize: 16 }
                            Text { text: tile.modelData.subtitle; color: "white"; font.pixelSize: 13 }
                            Text { text: tile.modelData.caption; color: "white"; font.pixelSize: 12 }
                        }
                    }
                }
            }
        }
    }
}
)";

// Runs js with the window as scope object, so it sees what the window's own QML sees. A script
// error gives an invalid QVariant, which the caller's cast turns into a null pointer.
QVariant evaluate(QQuickWindow *window, const QString &js)
{
    QQmlExpression expression(qmlContext(window), window, js);
    return expression.evaluate();
}

// CPU time of the calling thread alone, so the server's and the render thread's work stay out.
// Only the difference of two readings taken on the same thread means something.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

/// Scrolls `list` from its top to its end at `pxPerSecond`; the window's swaps per second, and the
/// UI thread's CPU time per second of scrolling in `uiMsPerSecond`.
double scrollFps(QQuickItem *list, const std::atomic<int> &swaps, double pxPerSecond, double *uiMsPerSecond)
{
    // Goes back from where the previous sample ended. The start is originY and not 0, because a
    // ListView moves its origin when it re-estimates rows of unequal height.
    list->setProperty("contentY", list->property("originY"));
    // The jump to the top builds rows and draws frames of its own; the pause lets them pass before
    // the counters are read.
    Bench::idle(300);
    const qreal top = list->property("contentY").toReal();
    QElapsedTimer run;
    run.start();
    const double cpuBefore = threadCpuMs();
    const int before = swaps;
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    // Shorter than a 60 Hz frame (16.7 ms), so a new position is ready for each frame.
    step.setInterval(8);
    QObject::connect(&step, &QTimer::timeout, list, [&] {
        // The position follows the elapsed time, not the number of ticks: at 3000 px/s it is 24 px
        // after 8 ms and 1500 px after 500 ms. A late tick jumps further, so a slow side loses
        // frames but still scrolls at the same speed.
        list->setProperty("contentY", top + pxPerSecond * double(run.nsecsElapsed()) / 1e9);
    });
    step.start();
    // The end moves while rows of other heights are made: the view's own flag says when it is reached.
    Bench::waitFor(
        [&] {
            // The minimum of 100 ms keeps a list that is at its end from the outset from finishing
            // at once, which would divide by a time close to zero.
            return list->property("atYEnd").toBool() && run.elapsed() > 100;
        },
        600000);
    step.stop();
    const double seconds = double(run.nsecsElapsed()) / 1e9;
    *uiMsPerSecond = (threadCpuMs() - cpuBefore) / seconds;
    // For example, 600 swaps in 10 s give 60 per second, and 2500 ms of CPU over the same time
    // gives 250 ms per second.
    return double(swaps - before) / seconds;
}

/// A 320x180 camera-like picture (a gradient with a few shapes), as the server's thumbnails are.
QByteArray coverJpeg()
{
    QImage image(320, 180, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 180);
    sky.setColorAt(0, QColor(120, 150, 190));
    sky.setColorAt(1, QColor(70, 80, 60));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(200, 190, 170));
    painter.drawRect(40, 70, 120, 80);
    painter.setBrush(QColor(40, 40, 50));
    painter.drawEllipse(QPoint(230, 120), 24, 40);
    // Painting has to be finished before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

/// The page's rows as plain values for the anchor, with the heights the page's view gives them.
QVariantList anchorRows(const ReviewRowsModel &model, qreal headerHeight, qreal tileRowHeight)
{
    QVariantList rows;
    for (const ReviewRowsModel::Row &row : model.rows()) {
        QVariantList tiles;
        for (const ReviewTile &tile : row.tiles) {
            const ReviewTile shown = tile.shown({});
            tiles << QVariantMap { { "title", shown.title },
                { "subtitle", shown.subtitle },
                { "caption", shown.caption } };
        }
        // Any kind other than Header counts as a row of tiles and takes the tile row height.
        const bool header = row.kind == ReviewRowsModel::Header;
        rows << QVariantMap { { "header", header },
            { "height", header ? headerHeight : tileRowHeight },
            { "title", row.title },
            { "tiles", tiles } };
    }
    return rows;
}
} // namespace

// The order of the steps matters: the server listens and its record is stored before the
// application starts, and the anchor is built only after the page has shown its list, because it
// copies the page's rows and geometry. Each failed step prints its reason and ends with 1.
int main(int argc, char **argv)
{
    // As the product's host does, before any window exists.
    prepareSceneGraph();
    QGuiApplication app(argc, argv);
    // Comes after the application object, whose constructor takes the locale from the environment
    // on Unix. With "C", the C library's number functions use a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel Nvr Bench"));
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The arguments are positional: choosing a side means giving the three numbers before it as
    // well.
    const int samples = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5;
    const int total = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 3000;
    const double speed = argc > 3 ? QString::fromLatin1(argv[3]).toDouble() : 3000;
    const QString sides = argc > 4 ? QString::fromLatin1(argv[4]) : QStringLiteral("both");
    QTextStream out(stdout);

    const QStringList cameras { "front", "garage", "yard", "porch", "side", "drive", "gate", "back" };
    const auto day = FakeReviewDay::busyDay(QDate::currentDate(), cameras, total);
    ServerThread host;
    FakeFrigateServer *server = nullptr;
    bool listening = false;
    host.run([&] {
        // Created inside the task, and deleted in another one below, so the server lives and dies
        // on the host's thread. The main thread reads server and listening right after run, which
        // relies on the task having ended by then.
        server = new FakeFrigateServer;
        server->setCameras(cameras);
        // The query is not looked at: whatever range or limit is asked for, the whole day is the
        // answer.
        server->route("GET", QStringLiteral("/api/events"), [events = day.events](const FakeRequest &) {
            return FakeResponse::json(events);
        });
        server->route("GET", QStringLiteral("/api/review"), [reviews = day.reviews](const FakeRequest &r) {
            // A request without the parameter gets the unreviewed items, as does "0". An item
            // lacking the flag reads as unreviewed too, so each item is in exactly one of the two
            // answers.
            const bool reviewed = r.queryValue(QStringLiteral("reviewed")) == QLatin1String("1");
            QJsonArray answer;
            for (const auto &v : reviews) {
                if (v.toObject().value(QStringLiteral("has_been_reviewed")).toBool() == reviewed)
                    answer << v;
            }
            return FakeResponse::json(answer);
        });
        server->route("GET", QStringLiteral("/api/([^/]+)/histories"), [motion = day.motion](const FakeRequest &r) {
            // A camera without motion gets an empty array, not an error.
            return FakeResponse::json(motion.value(r.segment(2)));
        });
        // The first cover address of each kind of tile answers, as on a server that has them.
        const auto cover = [jpeg = coverJpeg()](const FakeRequest &) {
            // The picture is encoded once, when the lambda is made, so no request pays for
            // encoding during a sample.
            return FakeResponse::bytes(jpeg, "image/jpeg");
        };
        server->route("GET", QStringLiteral("/api/events/([^/]+)/thumbnail\\.jpg"), cover);
        server->route("GET", QStringLiteral("/clips/review/([^/]+)"), cover);
        server->route("GET", QStringLiteral("/api/([^/]+)/recordings/([^/]+)/snapshot\\.jpg"), cover);
        listening = server->listen();
    });
    // Runs on the early returns too. Locals are destroyed in reverse order, so the engine and the
    // test world go first, then the server, and the host's thread last.
    const auto dropServer = qScopeGuard([&] {
        host.run([&] {
            delete server;
        });
    });
    if (!listening) {
        out << "the fake server did not start\n";
        return 1;
    }

    TestWorld world;
    if (!QCoro::waitFor(world.repository()->saveServer(configFor(server->baseUrl().toString(), false)))) {
        out << "the server record was not saved\n";
        return 1;
    }
    QQmlApplicationEngine engine;
    startApp(engine, new AppServices(world.repositoryFactory()));
    QQuickWindow *window = nullptr;
    const auto screenIs = [&](const QString &name) {
        auto *stack = window ? window->findChild<QQuickItem *>(QStringLiteral("rootStack")) : nullptr;
        auto *item = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        // A QML type's class name carries a generated suffix after an underscore, such as
        // HomeShell_QMLTYPE_12, so only the part before the first underscore is compared. While
        // the stack is busy with a transition, the screen does not count as reached.
        return item && QString::fromLatin1(item->metaObject()->className()).section(QLatin1Char('_'), 0, 0) == name
            && !stack->property("busy").toBool();
    };
    if (!Bench::waitFor(
            [&] {
                // The window is picked up inside the wait, since the engine may have no root
                // object yet; until then screenIs finds no stack and answers false.
                if (!window && !engine.rootObjects().isEmpty())
                    window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
                return screenIs(QStringLiteral("HomeShell"));
            },
            30000)) {
        out << "the shell did not show\n";
        return 1;
    }
    window->resize(kWindow);
    window->setPosition(0, 0);
    auto *page = evaluate(window, QStringLiteral("AppNavigator.open('ReviewEventsPage', {initialType: 0})"))
                     .value<QQuickItem *>();
    auto *state = page ? page->property("pageState").value<ReviewEventsPageState *>() : nullptr;
    if (!state
        || !Bench::waitFor(
            [&] {
                // Loading and syncing must both be over, or a refresh could rebuild rows during a
                // sample. Any body other than the hour list would leave nothing to scroll.
                return screenIs(QStringLiteral("ReviewEventsPage")) && state->loadedOnce() && !state->loading()
                    && !state->syncing() && state->body() == ReviewEventsPageState::HourList;
            },
            30000)) {
        out << "the review list did not load\n";
        return 1;
    }
    auto *list = page->findChild<QQuickItem *>(QStringLiteral("hourList"));
    // The first screen's covers are shown before anything is measured.
    const auto covers = [list](int status) {
        int n = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            // isVisible ignores clipping, so covers in rows built outside the visible area are
            // counted as well.
            if (item->objectName() == QLatin1String("reviewCoverImage") && item->isVisible())
                n += item->property("status").toInt() == status ? 1 : 0;
            for (auto *child : item->childItems())
                walk(child);
        };
        walk(list);
        return n;
    };
    if (!Bench::waitFor(
            [&] {
                return covers(0) == 0 && covers(1) > 0;
            },
            30000)
        || covers(2) > 0) {
        out << "the covers did not show: " << covers(1) << " shown, " << covers(2) << " failed\n";
        return 1;
    }

    // The anchor's rows take the heights the page's view gave its first header and its tile rows.
    qreal headerHeight = 0;
    auto *contentItem = list->property("contentItem").value<QQuickItem *>();
    for (auto *item : list->findChildren<QQuickItem *>()) {
        if (item->objectName().startsWith(QLatin1String("hourSection_")) && item->isVisible()) {
            auto *row = item;
            // Climbs from the named item to the direct child of the content item, which is the
            // whole row, because the row may be higher than the heading in it. The loop ends only
            // there, so a match has to lie below the content item.
            while (row->parentItem() != contentItem)
                row = row->parentItem();
            headerHeight = row->height();
            break;
        }
    }
    const qreal tileHeight = list->property("tileHeight").toReal();
    const qreal gap = list->property("gap").toReal();
    const QPointF at = list->mapToScene({ 0, 0 });
    QQmlComponent component(&engine);
    component.setData(kAnchor, QUrl(QStringLiteral("anchor.qml")));
    // The initial properties are set before the bindings first run, so the window appears with its
    // final size and rows. A tile row's height includes the gap below it.
    std::unique_ptr<QObject> anchorRoot(
        component.createWithInitialProperties({ { "rows", anchorRows(*state->rows(), headerHeight, tileHeight + gap) },
            { "tileWidth", list->property("tileWidth") },
            { "tileHeight", tileHeight },
            { "gap", gap },
            { "width", kWindow.width() },
            { "height", kWindow.height() },
            { "visible", true } }));
    // Null when the QML could not be created; the component then holds the reason.
    auto *anchorWindow = qobject_cast<QQuickWindow *>(anchorRoot.get());
    if (!anchorWindow) {
        out << component.errorString();
        return 1;
    }
    anchorWindow->setPosition(0, 0);
    auto *anchorList = anchorWindow->findChild<QQuickItem *>(QStringLiteral("anchorList"));
    // The anchor list sits directly in its window's content item, so the page list's scene
    // position can be used as it is.
    anchorList->setPosition(at);
    anchorList->setSize(list->size());

    std::atomic<int> pageSwaps { 0 };
    std::atomic<int> anchorSwaps { 0 };
    // Both windows stay open for the whole run, so each needs a counter of its own; a sample reads
    // only that of its side.
    Bench::countSwaps(window, pageSwaps);
    Bench::countSwaps(anchorWindow, anchorSwaps);
    // At rest nothing should be drawn: frames here would be paid while scrolling too.
    const auto restFps = [](const std::atomic<int> &swaps) {
        const int before = swaps;
        Bench::idle(2000);
        return double(swaps - before) / 2.0;
    };
    window->raise();
    // The rows built beyond the screen still get their covers for a second or two: frames, but not
    // at rest yet.
    out << "settling (the first 2 s after the first screen's covers), page window swaps per second: "
        << restFps(pageSwaps) << "\n";
    out << "at rest (the next 6 s), page window swaps per second: " << restFps(pageSwaps) << ", " << restFps(pageSwaps)
        << ", " << restFps(pageSwaps) << "\n";
    out.flush();
    // Any word other than page or anchor runs both sides.
    const bool withPage = sides != QLatin1String("anchor");
    const bool withAnchor = sides != QLatin1String("page");
    std::vector<double> pageFps, anchorFps, pageUi, anchorUi;
    // One round more than asked for: with 5 samples there are six rounds, and round 0 is dropped.
    for (int i = 0; i <= samples; ++i) {
        for (int k = 0; k < 2; ++k) {
            // The side that goes first changes each round: page then anchor in round 0, anchor
            // then page in round 1. A slow drift of the machine thus does not fall on one side
            // only.
            const bool pageTurn = (i + k) % 2 == 0;
            if (pageTurn ? !withPage : !withAnchor)
                continue;
            QQuickWindow *shown = pageTurn ? window : anchorWindow;
            // Both windows lie at the same place, so the measured one has to be on top of the
            // other.
            shown->raise();
            shown->requestActivate();
            double uiMs = 0;
            const double fps =
                pageTurn ? scrollFps(list, pageSwaps, speed, &uiMs) : scrollFps(anchorList, anchorSwaps, speed, &uiMs);
            if (i == 0)
                continue; // the first round warms up: fonts, glyph caches, the pictures' first fetch
            (pageTurn ? pageFps : anchorFps).push_back(fps);
            (pageTurn ? pageUi : anchorUi).push_back(uiMs);
        }
    }

    out << "items: " << total << ", tab Events: " << state->tileCount() << " tiles in " << state->rows()->rowCount()
        << " rows, " << state->columns() << " columns; list " << list->width() << "x" << list->height() << ", scrolled "
        << list->property("contentHeight").toReal() << " px at " << speed << " px/s\n";
    out << samples << " samples after a warm-up, window swaps per second, min / median / max\n";
    const auto p = Bench::spread(pageFps);
    const auto a = Bench::spread(anchorFps);
    if (withPage)
        out << "ReviewEventsPage:        " << Bench::show(p, 1) << "\n";
    if (withAnchor)
        out << "plain ListView (anchor): " << Bench::show(a, 1) << "\n";
    // The anchor is divided by the page, so above 1 the page is slower: medians of 60 and 40 swaps
    // give 1.50.
    if (withPage && withAnchor)
        out << "ratio of the medians:    " << QString::number(a.median / p.median, 'f', 2) << "\n";
    out << "UI thread's CPU, ms per second of scrolling (the rest is the render thread and llvmpipe's):\n";
    if (withPage)
        out << "ReviewEventsPage:        " << Bench::show(Bench::spread(pageUi), 0) << "\n";
    if (withAnchor)
        out << "plain ListView (anchor): " << Bench::show(Bench::spread(anchorUi), 0) << "\n";
    // Destroyed here by hand because anchorSwaps was declared later and would otherwise go before
    // the window it counts for.
    anchorRoot.reset();
    return 0;
}
