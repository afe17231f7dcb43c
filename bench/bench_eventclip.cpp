// The event clip: time from opening a 60 s H.264 clip over HTTP (the fake server with its login on,
// the session cookie sent as a header) to its first frame on screen. Through MpvController +
// MpvVideoItem in a Qt Quick window, as the Video tab opens it, against bare libmpv drawing into a
// plain OpenGL window of the same size with the same header. A third side, bare libmpv through the
// loopback MediaRelay, shows what the relay hop costs apart from the item. Each span is split where
// mpv reports the file's header read and the first frame rendered (a second client of the same core
// on every side). Each round runs the sides once, turning which goes first; one warm-up round is
// dropped.
// With --page first, the open is the event detail page's instead: the whole application on a test
// world (the fake server with its login on, in the same process, answering on a thread of its own
// once the page is open) in a 1920x1080 window, the event's page open on its Video tab. Each round
// taps (a mouse click on the window) the page's Refresh, which asks the server for the event's
// detail and then opens its clip, as opening the page does, and the tab's Reopen, which opens the
// clip alone; each is timed from the tap until the clip's first frame is drawn on the page (mpv
// reported the new file's first frame rendered and the page's video item counted a frame since),
// against bare libmpv in a window of the page's video size that loads the same clip again, paused,
// with the same session headers. The sides' order turns round by round.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench_eventclip [--page] [rounds=10]
#include "appentry.h"
#include "barempvwindow.h"
#include "benchsupport.h"
#include "eventclipstate.h"
#include "fakefrigateserver.h"
#include "fakemedia.h"
#include "frigateapiclient.h"
#include "mediarelay.h"
#include "mpvcontroller.h"
#include "mpvvideoitem.h"
#include "serverthread.h"
#include "shellharness.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlExpression>
#include <QQuickView>
#include <QScopeGuard>
#include <QTextStream>

#include <array>
#include <clocale>

namespace
{

constexpr QSize kSize(640, 360);

/// One open: to the first frame drawn, and mpv's own marks on the way.
struct Open {
    double total = -1;
    double loaded = -1; ///< the file's header read
    double rendered = -1; ///< the first frame rendered
};

Open throughItem(const QString &url, const QMap<QString, QString> &headers)
{
    QQuickView view;
    view.resize(kSize);
    auto *item = new MpvVideoItem(view.contentItem());
    item->setSize(kSize);
    item->setStreamKind(MpvController::Recording);
    std::atomic<int> swaps { 0 };
    Bench::countSwaps(&view, swaps);
    view.show();
    // The window's first frame (its graphics set-up) is not the clip's: the tab opens in a window
    // that is already drawn, as the bare side's GL context is made before its span.
    Bench::waitFor(
        [&] {
            return swaps > 0;
        },
        5000);
    MpvController controller(MpvController::Options { 0, false });
    MpvWatch watch(controller.handle()->get());
    // From here as on the bare side: the render context (made at the item's first render), the open.
    // The frame's time is taken as it is counted, not when the wait below next looks.
    qint64 shownNs = 0;
    QObject::connect(item, &MpvVideoItem::renderedFramesChanged, item, [&] {
        if (item->renderedFrames() > 0 && shownNs == 0)
            shownNs = Bench::nowNs();
    });
    watch.arm();
    const qint64 startNs = Bench::nowNs();
    item->setController(&controller);
    controller.setPaused(true); // the tab opens the clip paused on its first frame
    controller.open(url, headers);
    const bool shown = Bench::waitFor(
        [&] {
            watch.restarted(); // marks mpv's steps as they come
            return item->renderedFrames() > 0;
        },
        30000);
    const double ms = double(shownNs - startNs) / 1e6;
    watch.restarted();
    item->setController(nullptr);
    return shown ? Open { ms, watch.loadedMs(), watch.restartedMs() } : Open {};
}

Open bare(const QString &url, const QByteArray &headerLine)
{
    BareWindow window(kSize);
    if (!window.start())
        return {};
    MpvWatch watch(window.mpv());
    watch.arm();
    const qint64 startNs = Bench::nowNs();
    if (!window.createRenderContext())
        return {};
    mpv_set_property_string(window.mpv(), "pause", "yes");
    if (!headerLine.isEmpty())
        mpv_set_option_string(window.mpv(), "http-header-fields", headerLine.constData());
    const QByteArray target = url.toUtf8();
    window.command({ "loadfile", target.constData() });
    const bool shown = Bench::waitFor(
        [&] {
            watch.restarted();
            return window.frames() > 0;
        },
        30000);
    const double ms = double(window.firstFrameNs() - startNs) / 1e6;
    watch.restarted();
    return shown ? Open { ms, watch.loadedMs(), watch.restartedMs() } : Open {};
}

/// Bare libmpv given the relay's address for `url`, as MpvController gives it.
Open bareThroughRelay(const QString &url, const QMap<QString, QString> &headers)
{
    MediaRelay::Route route;
    const QUrl parsed(url);
    route.origin = parsed.adjusted(QUrl::RemovePath | QUrl::RemoveQuery);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        route.headers.append({ it.key().toUtf8(), it.value().toUtf8() });
    const QByteArray token = MediaRelay::addRoute(route);
    const Open open = bare(MediaRelay::addressFor(token, parsed), {});
    MediaRelay::removeRoute(token);
    return open;
}

/// A tap on the page (its Refresh: the event's detail request, then the clip's open; or the Video
/// tab's Reopen), timed to the clip's first frame drawn on the page.
Open tapOnPage(EventClipState *clip, QQuickItem *button, MpvVideoItem *item)
{
    MpvWatch watch(clip->player()->handle()->get());
    Bench::idle(300); // mpv's redraw of the paused picture is done
    // The frame's count may reach the UI thread before mpv's restart does: the wait takes the
    // latest count once the restart is heard. A count back to 0 (a new player) is no frame.
    qint64 countedNs = 0;
    qint64 shownNs = 0;
    const auto counted = QObject::connect(item, &MpvVideoItem::renderedFramesChanged, item, [&] {
        if (item->renderedFrames() > 0)
            countedNs = Bench::nowNs();
    });
    watch.arm();
    const qint64 startNs = Bench::nowNs();
    QTest::mouseClick(button->window(),
        Qt::LeftButton,
        {},
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    const bool shown = Bench::waitFor(
        [&] {
            if (shownNs == 0 && countedNs != 0 && watch.restarted())
                shownNs = countedNs;
            return shownNs != 0;
        },
        30000);
    QObject::disconnect(counted);
    return shown ? Open { double(shownNs - startNs) / 1e6, watch.loadedMs(), watch.restartedMs() } : Open {};
}

/// The same clip loaded again, paused, by a bare player that shows it already.
Open reloadBare(BareWindow &window, const QByteArray &url)
{
    MpvWatch watch(window.mpv());
    Bench::idle(300);
    const int before = window.frames();
    qint64 shownNs = 0;
    watch.arm();
    const qint64 startNs = Bench::nowNs();
    window.command({ "loadfile", url.constData(), "replace" });
    const bool shown = Bench::waitFor(
        [&] {
            if (shownNs == 0 && watch.restarted() && window.frames() > before)
                shownNs = window.lastDrawNs();
            return shownNs != 0;
        },
        30000);
    return shown ? Open { double(shownNs - startNs) / 1e6, watch.loadedMs(), watch.restartedMs() } : Open {};
}

int runPage(int rounds)
{
    QTextStream out(stdout);
    ShellHarness h;
    h.server.setCameras({ QStringLiteral("front") });
    h.server.setRecordingLength(60);
    h.world.withLogin();
    {
        auto config = h.world.config(false);
        config.username = QStringLiteral("admin");
        config.password = QStringLiteral("secret");
        if (!QCoro::waitFor(h.world.repository()->saveServer(config))) {
            out << "the server could not be stored\n";
            return 1;
        }
    }
    h.start();
    if (!Bench::waitFor(
            [&] {
                return h.screen() == QLatin1String("HomeShell");
            },
            30000)) {
        out << "the shell did not start\n";
        return 1;
    }
    h.window()->resize(1920, 1080);
    HttpRequest list;
    list.path = QStringLiteral("/api/events");
    const auto events = QCoro::waitFor(AppServices::installed()->apiClient()->requestWithAutoLogin(list));
    const QString eventId =
        events ? events->data.toArray().first().toObject().value(QStringLiteral("id")).toString() : QString();
    if (eventId.isEmpty()) {
        out << "no event\n";
        return 1;
    }
    auto *stack = h.window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
    QQmlExpression(qmlContext(stack),
        stack,
        QStringLiteral("AppNavigator.open(\"EventDetailPage\", { eventId: \"%1\" })").arg(eventId))
        .evaluate();
    QQuickItem *tab = nullptr;
    Bench::waitFor(
        [&] {
            if (h.screen() != QLatin1String("EventDetailPage") || stack->property("busy").toBool())
                return false;
            tab = Bench::findItem(h.currentScreen(), QStringLiteral("tabVideo"));
            return tab && tab->isEnabled();
        },
        20000);
    if (!tab) {
        out << "the event's page did not open\n";
        return 1;
    }
    QTest::mouseClick(h.window(),
        Qt::LeftButton,
        {},
        tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2)).toPoint());
    auto *item = h.currentScreen()->findChild<MpvVideoItem *>(QStringLiteral("clipVideo"));
    auto *reopen = h.currentScreen()->findChild<QQuickItem *>(QStringLiteral("reopenButton"));
    auto *refresh = Bench::findItem(h.currentScreen(), QStringLiteral("refreshButton"));
    EventClipState *clip = nullptr;
    for (QObject *o = item; o && !clip; o = o->parent())
        clip = o->property("clipState").value<EventClipState *>();
    if (!item || !reopen || !refresh || !clip
        || !Bench::waitFor(
            [&] {
                return item->isVisible() && item->renderedFrames() > 0 && !clip->opening();
            },
            30000)) {
        out << "the Video tab showed no clip\n";
        return 1;
    }
    Bench::idle(1000);
    const QByteArray url = clip->url().toUtf8();
    QByteArray headerLine;
    const auto headers = AppServices::installed()->apiClient()->getAuthHeadersFor(clip->url());
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        headerLine += (headerLine.isEmpty() ? "" : ",") + it.key().toUtf8() + ": " + it.value().toUtf8();
    BareWindow bare(item->size().toSize());
    bare.setPosition(h.window()->x() + h.window()->width(), 0);
    if (!bare.start() || !bare.createRenderContext()) {
        out << "the bare player did not start\n";
        return 1;
    }
    mpv_set_property_string(bare.mpv(), "pause", "yes");
    mpv_set_option_string(bare.mpv(), "http-header-fields", headerLine.constData());
    // From here the fake server answers on a thread of its own, as a real server does elsewhere: on
    // the UI thread its answers (the clip's header) queued behind the page's frames.
    ServerThread host;
    QThread *uiThread = h.server.thread();
    h.server.moveToThread(host.thread());
    const auto serverBack = qScopeGuard([&] {
        host.run([&] {
            h.server.moveToThread(uiThread);
        });
    });
    out << "the event's page, window 1920x1080, video " << item->width() << "x" << item->height()
        << ", drawn under the scene: " << (item->drawnUnderScene() ? "yes" : "no")
        << "; a tap on Refresh (the event's detail request, then the clip) and on Reopen, each to the "
           "clip's first frame drawn, "
        << rounds << " rounds after one warm-up\n";
    out.flush();
    // Side 0 the page's Refresh, 1 its Reopen, 2 bare libmpv; the order turns round by round.
    const std::array<const char *, 3> names { "page, Refresh", "page, Reopen", "bare libmpv" };
    std::array<std::vector<Open>, 3> sides;
    for (int round = 0; round <= rounds; ++round) {
        for (int k = 0; k < 3; ++k) {
            const int side = (round + k) % 3;
            const Open o = side == 0 ? tapOnPage(clip, refresh, item)
                : side == 1          ? tapOnPage(clip, reopen, item)
                                     : reloadBare(bare, url);
            if (o.total < 0) {
                out << "no first frame in round " << round << " (" << names[side] << ")\n";
                return 1;
            }
            if (round > 0)
                sides[side].push_back(o);
        }
    }
    const std::vector<Open> &page = sides[1];
    const std::vector<Open> &anchor = sides[2];
    const auto part = [](const std::vector<Open> &v, double Open::*field) {
        std::vector<double> values;
        for (const Open &o : v)
            values.push_back(o.*field);
        return Bench::spread(values);
    };
    out << "tap to first frame drawn, ms: min / median / max over " << rounds << " rounds\n";
    for (int side = 0; side < 3; ++side) {
        out << "  " << names[side] << ": " << Bench::show(part(sides[side], &Open::total), 1) << "\n"
            << "      header read " << Bench::show(part(sides[side], &Open::loaded), 1) << ", first frame rendered "
            << Bench::show(part(sides[side], &Open::rendered), 1) << "\n";
    }
    out << "ratio of medians page/bare: Refresh "
        << QString::number(part(sides[0], &Open::total).median / part(anchor, &Open::total).median, 'f', 2)
        << ", Reopen " << QString::number(part(page, &Open::total).median / part(anchor, &Open::total).median, 'f', 2)
        << " (target 1.1); the page's video drawn under the scene at the end: "
        << (item->drawnUnderScene() ? "yes" : "no") << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As the product's host does, before any window exists.
    prepareSceneGraph();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const bool page = argc > 1 && !qstrcmp(argv[1], "--page");
    if (page) {
        --argc;
        ++argv;
    }
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    if (page)
        return runPage(rounds);
    QTextStream out(stdout);

    ServerThread host;
    FakeFrigateServer *server = nullptr;
    bool ready = false;
    QByteArray cookie;
    host.run([&] {
        server = new FakeFrigateServer;
        server->setCameras({ QStringLiteral("front") });
        server->setRecordingLength(60);
        server->setAuthEnabled(true);
        ready = server->listen() && !server->media()->recording(60).isEmpty();
        cookie = "frigate_token=" + server->issueSession();
    });
    const auto dropServer = qScopeGuard([&] {
        host.run([&] {
            delete server;
        });
    });
    if (!ready) {
        out << "the fake server or ffmpeg failed\n";
        return 1;
    }
    // Any event id the server knows.
    const QString url = server->baseUrl().toString() + QStringLiteral("/api/events/%1/clip.mp4");
    QString eventId;
    {
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(server->baseUrl().toString() + QStringLiteral("/api/events")));
        request.setRawHeader("Cookie", cookie);
        QNetworkReply *reply = nam.get(request);
        Bench::waitFor(
            [&] {
                return reply->isFinished();
            },
            10000);
        const auto events = QJsonDocument::fromJson(reply->readAll()).array();
        eventId = events.isEmpty() ? QString() : events.first().toObject().value(QStringLiteral("id")).toString();
        reply->deleteLater();
    }
    if (eventId.isEmpty()) {
        out << "no event\n";
        return 1;
    }
    const QString clip = url.arg(eventId);
    const QMap<QString, QString> headers { { QStringLiteral("Cookie"), QString::fromLatin1(cookie) } };
    const QByteArray headerLine = "Cookie: " + cookie;

    // Side 0 the item, 1 bare libmpv, 2 bare libmpv through the relay.
    const std::array<const char *, 3> names { "MpvVideoItem (relay)", "bare libmpv", "bare libmpv via relay" };
    std::array<std::vector<Open>, 3> opens;
    for (int round = 0; round <= rounds; ++round) {
        std::array<Open, 3> got;
        for (int k = 0; k < 3; ++k) {
            const int side = (round + k) % 3;
            got[side] = side == 0 ? throughItem(clip, headers)
                : side == 1       ? bare(clip, headerLine)
                                  : bareThroughRelay(clip, headers);
            if (got[side].total < 0) {
                out << "no first frame in round " << round << " (" << names[side] << ")\n";
                return 1;
            }
        }
        if (round == 0)
            continue; // warm-up: ffmpeg's file, the first connection, the shader caches
        for (int side = 0; side < 3; ++side)
            opens[side].push_back(got[side]);
    }
    const auto part = [&](int side, double Open::*field) {
        std::vector<double> v;
        for (const Open &o : opens[side])
            v.push_back(o.*field);
        return Bench::spread(v);
    };
    out << "open to first frame, ms: min / median / max over " << rounds << " rounds\n";
    for (int side = 0; side < 3; ++side) {
        out << "  " << names[side] << ": " << Bench::show(part(side, &Open::total), 1) << "\n"
            << "      header read " << Bench::show(part(side, &Open::loaded), 1) << ", first frame rendered "
            << Bench::show(part(side, &Open::rendered), 1) << "\n";
    }
    const double mine = part(0, &Open::total).median;
    out << "ratio of medians item/bare " << QString::number(mine / part(1, &Open::total).median, 'f', 2)
        << " (target 1.1); item/bare via relay " << QString::number(mine / part(2, &Open::total).median, 'f', 2)
        << "\n";
    return 0;
}
