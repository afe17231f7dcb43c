// The event clip: time from opening a 60 s H.264 clip over HTTP (the fake server with its login on,
// the session cookie sent as a header) to its first frame on screen. Through MpvController +
// MpvVideoItem in a Qt Quick window, as the Video tab opens it, against bare libmpv drawing into a
// plain OpenGL window of the same size with the same header. A third side, bare libmpv through the
// loopback MediaRelay, shows what the relay hop costs apart from the item. Each span is split where
// mpv reports the file's header read and the first frame rendered (a second client of the same core
// on every side). Each round runs the sides once, turning which goes first; one warm-up round is
// dropped.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench_eventclip [rounds=10]
#include "appentry.h"
#include "barempvwindow.h"
#include "benchsupport.h"
#include "fakefrigateserver.h"
#include "fakemedia.h"
#include "mediarelay.h"
#include "mpvcontroller.h"
#include "mpvvideoitem.h"
#include "serverthread.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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

} // namespace

int main(int argc, char **argv)
{
    // As the product's host does, before any window exists.
    prepareSceneGraph();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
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
