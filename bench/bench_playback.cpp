// The recordings screen's two hot paths against bare anchors in the same run.
// 1. Seeking: a one-hour H.264 recording (320x240, 10 fps, a key frame every second) served by the
//    fake server over HTTP with byte ranges; the player is paused on its first frame, then seeks
//    to 20 fixed points across the hour, each timed from the seek to its own frame drawn: mpv
//    reported the seek done (which it does only after the seek's frame was rendered) at the
//    target's time, and a frame was drawn since the command.
//    Through MpvController + MpvVideoItem in a Qt Quick window against bare libmpv drawing into a
//    plain OpenGL window of the same size; the two sides alternate round by round.
// 2. Painting: the day timeline with 1440 one-minute bars and 500 event marks into a 1200x90
//    image, against bare QPainter calls drawing the same rounded bars and marks; interleaved.
// With --page first, the seeks are the recordings page's instead of an item's alone: the whole
// application on a test world (the fake server in the same process) in a 1920x1080 window, the page
// open on its default range and paused; each seek goes through the page's seek bar (its transport's
// release) and ends as above on the page's video item; each starts on a page at rest (no window
// frame in flight, mpv's redraw of the paused picture done). The anchor is bare libmpv in a window of
// the page's video size, paused on the same clip of the same server. The timeline paint is skipped.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench_playback [--page] [rounds=3] [paints=300]
#include "appentry.h"
#include "barempvwindow.h"
#include "benchsupport.h"
#include "cameradeviceentity.h"
#include "cameraplaybackpagestate.h"
#include "daytimelineitem.h"
#include "fakefrigateserver.h"
#include "mpvcontroller.h"
#include "mpvvideoitem.h"
#include "playertransport.h"
#include "serverthread.h"
#include "shellharness.h"

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <QQuickView>
#include <QScopeGuard>
#include <QTextStream>
#include <QWindow>

#include <atomic>
#include <clocale>
#include <cmath>
#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace
{

constexpr QSize kSize(640, 360);
constexpr int kSeeks = 20;
constexpr double kFrameSeconds = 0.1; // the recording has 10 frames a second

double g_span = 3590.0; // s of the clip the seeks spread over

double seekTarget(int i)
{
    // Spread over the clip, not in order, so no seek lands near the previous one.
    return std::fmod(i * 1621.0 + 37.0, g_span);
}

/// One side's seeks: each from the command to the seek's own frame drawn, and the part of it
/// until mpv reported the seek done (its frame rendered by the render context).
struct Seeks {
    std::vector<double> total;
    std::vector<double> mpvDone;
    std::vector<double> toDraw; ///< to the start of the drawing pass that showed the frame
    int extraFrames = 0; ///< frames drawn for a seek besides its own (a late one, a redraw)
    int windowFrames = 0; ///< window frames drawn from each command to the next (the page only)
};

/// Times each seek from the command until mpv reported the seek done and a frame was drawn since
/// the command. mpv reports it only after the seek's frame was rendered, so a frame of the previous
/// seek (or a redraw) cannot end the wait; the frame's time must be the target's, to the frame.
/// `lastPass` is when the side's last drawing pass began: for the item the scene graph's sync,
/// for bare libmpv its draw.
/// `settled`: no window frame is in flight, so a frame drawn before the command cannot be counted
/// as the seek's.
Seeks timeSeeks(MpvWatch &watch,
    const std::function<int()> &frames,
    const std::function<qint64()> &lastPass,
    const std::function<void(double)> &seek,
    const std::function<bool()> &settled = {})
{
    Seeks out;
    for (int i = 0; i < kSeeks; ++i) {
        if (settled) {
            Bench::waitFor(settled, 5000);
            QCoreApplication::processEvents(); // the counts that the swapped frames posted
        }
        const int before = frames();
        const double target = seekTarget(i);
        watch.arm();
        QElapsedTimer t;
        t.start();
        const qint64 sent = Bench::nowNs();
        seek(target);
        if (!Bench::waitFor(
                [&] {
                    return watch.restarted() && frames() > before;
                },
                10000)) {
            QTextStream(stderr) << "a seek to " << target << " s: " << (watch.restarted() ? "no frame" : "not done")
                                << " after 10 s\n";
            return {};
        }
        out.total.push_back(double(t.nsecsElapsed()) / 1e6);
        out.mpvDone.push_back(watch.restartedMs());
        if (lastPass() > sent)
            out.toDraw.push_back(double(lastPass() - sent) / 1e6);
        const double at = watch.position();
        if (std::abs(at - target) > kFrameSeconds) {
            QTextStream(stderr) << "a seek to " << target << " s showed " << at << " s\n";
            return {};
        }
        // Past mpv's redraw of the paused picture (about 100 ms after a frame): the next seek starts
        // on a page at rest, as a user's does.
        Bench::idle(300);
        out.extraFrames += std::max(0, frames() - before - 1);
    }
    return out;
}

Seeks throughItem(const QString &url)
{
    QQuickView view;
    view.resize(kSize);
    auto *item = new MpvVideoItem(view.contentItem());
    item->setSize(kSize);
    item->setStreamKind(MpvController::Recording);
    view.show();
    Bench::waitFor(
        [&] {
            return view.isExposed();
        },
        5000);
    std::atomic<qint64> lastSync { 0 };
    QObject::connect(
        &view,
        &QQuickWindow::beforeSynchronizing,
        &view,
        [&lastSync] {
            lastSync = Bench::nowNs();
        },
        Qt::DirectConnection);
    MpvController controller(MpvController::Options { 0, false });
    item->setController(&controller);
    controller.open(url);
    if (!Bench::waitFor(
            [&] {
                return item->renderedFrames() > 0;
            },
            30000))
        return {};
    controller.setPaused(true);
    Bench::idle(300);
    MpvWatch watch(controller.handle()->get());
    auto times = timeSeeks(
        watch,
        [&] {
            return item->renderedFrames();
        },
        [&] {
            return lastSync.load();
        },
        [&](double at) {
            controller.seekTo(at);
        });
    item->setController(nullptr);
    return times;
}

Seeks bareLibmpv(const QString &url, QSize size = kSize)
{
    BareWindow window(size);
    if (!window.start() || !window.createRenderContext())
        return {};
    const QByteArray target = url.toUtf8();
    window.command({ "loadfile", target.constData() });
    if (!Bench::waitFor(
            [&] {
                return window.frames() > 0;
            },
            30000))
        return {};
    window.setPaused();
    Bench::idle(300);
    MpvWatch watch(window.mpv());
    return timeSeeks(
        watch,
        [&] {
            return window.frames();
        },
        [&] {
            return window.lastDrawNs();
        },
        [&](double at) {
            const QByteArray where = QByteArray::number(at, 'f', 3);
            window.command({ "seek", where.constData(), "absolute+exact" });
        });
}

/// The recordings page's player, paused, seeking through its seek bar.
Seeks throughPage(CameraPlaybackPageState *state, MpvVideoItem *item, PlayerTransport *transport)
{
    state->player()->setPaused(true);
    Bench::idle(300);
    MpvWatch watch(state->player()->handle()->get());
    std::atomic<qint64> lastSync { 0 };
    std::atomic<int> synced { 0 };
    std::atomic<int> swapped { 0 };
    const auto syncs = QObject::connect(
        item->window(),
        &QQuickWindow::beforeSynchronizing,
        item->window(),
        [&] {
            lastSync = Bench::nowNs();
            ++synced;
        },
        Qt::DirectConnection);
    // The render thread swaps each frame before it syncs the next.
    const auto swaps = QObject::connect(
        item->window(),
        &QQuickWindow::frameSwapped,
        item->window(),
        [&] {
            swapped = synced.load();
        },
        Qt::DirectConnection);
    auto times = timeSeeks(
        watch,
        [&] {
            return item->renderedFrames();
        },
        [&] {
            return lastSync.load();
        },
        [&](double at) {
            transport->seekStarted();
            transport->seekReleased(at * 1000);
        },
        [&] {
            return swapped == synced;
        });
    QObject::disconnect(syncs);
    QObject::disconnect(swaps);
    times.windowFrames = synced; // counted from the first command
    return times;
}

void reportSeeks(QTextStream &out, const char *name, const Seeks &item, const Seeks &bare)
{
    const auto is = Bench::spread(item.total);
    const auto bs = Bench::spread(bare.total);
    out << "seek to the seek's frame drawn (ms), min / median / max over " << item.total.size() << " seeks per side\n"
        << "  " << name << ":   " << Bench::show(is, 1) << "\n"
        << "  bare:   " << Bench::show(bs, 1) << "\n"
        << "  ratio of medians " << name << "/bare: " << QString::number(is.median / bs.median, 'f', 2) << "\n"
        << "of which until the drawing pass that showed the frame began, ms\n"
        << "  " << name << ":   " << Bench::show(Bench::spread(item.toDraw), 1) << "\n"
        << "  bare:   " << Bench::show(Bench::spread(bare.toDraw), 1) << "\n"
        << "and until mpv reported the seek done (its frame rendered), ms\n"
        << "  " << name << ":   " << Bench::show(Bench::spread(item.mpvDone), 1) << "\n"
        << "  bare:   " << Bench::show(Bench::spread(bare.mpvDone), 1) << "\n"
        << "frames drawn besides the seeks' own: " << name << " " << item.extraFrames << ", bare " << bare.extraFrames
        << "\n";
    if (item.windowFrames > 0)
        out << "window frames per seek (the page's whole window, each seek and the 300 ms after it): "
            << QString::number(double(item.windowFrames) / double(item.total.size()), 'f', 2) << "\n";
}

void add(Seeks &into, const Seeks &times)
{
    into.total.insert(into.total.end(), times.total.begin(), times.total.end());
    into.mpvDone.insert(into.mpvDone.end(), times.mpvDone.begin(), times.mpvDone.end());
    into.toDraw.insert(into.toDraw.end(), times.toDraw.begin(), times.toDraw.end());
    into.extraFrames += times.extraFrames;
    into.windowFrames += times.windowFrames;
}

int runPage(int rounds)
{
    QTextStream out(stdout);
    ShellHarness h;
    h.server.setCameras({ QStringLiteral("front") });
    if (!QCoro::waitFor(h.world.repository()->saveServer(h.world.config(false)))) {
        out << "the server could not be stored\n";
        return 1;
    }
    h.start();
    QQuickItem *list = nullptr;
    if (!Bench::waitFor(
            [&] {
                return h.screen() == QLatin1String("HomeShell")
                    && (list = Bench::findByType(h.window(), "CameraPage_"));
            },
            30000)) {
        out << "the shell did not start\n";
        return 1;
    }
    h.window()->resize(1920, 1080);
    QMetaObject::invokeMethod(list,
        "openPlayback",
        Q_ARG(CameraDeviceEntity, CameraDeviceEntity::fromServerName(QStringLiteral("front"))));
    CameraPlaybackPageState *state = nullptr;
    MpvVideoItem *item = nullptr;
    PlayerTransport *transport = nullptr;
    Bench::waitFor(
        [&] {
            if (h.screen() != QLatin1String("CameraPlaybackPage"))
                return false;
            state = h.currentScreen()->property("pageState").value<CameraPlaybackPageState *>();
            item = h.currentScreen()->findChild<MpvVideoItem *>(QStringLiteral("playbackVideo"));
            auto *controls =
                item ? item->parentItem()->findChild<QQuickItem *>(QStringLiteral("playerControls")) : nullptr;
            transport = controls ? controls->property("transport").value<PlayerTransport *>() : nullptr;
            return state && item && transport && !state->loading() && !state->opening()
                && state->player()->isFileLoaded() && item->renderedFrames() > 0 && state->player()->duration() > 30;
        },
        30000);
    if (!transport) {
        out << "the recordings page did not play\n";
        return 1;
    }
    Bench::idle(1000);
    g_span = state->player()->duration() - 10;
    const QString url = state->openedUrl();
    const QSize size = item->size().toSize();
    out << "seeking on the recordings page: window 1920x1080, video " << size.width() << "x" << size.height()
        << ", drawn under the scene: " << (item->drawnUnderScene() ? "yes" : "no") << ", a clip of "
        << QString::number(g_span + 10, 'f', 0) << " s (320x240, 10 fps), " << kSeeks << " seeks per round, " << rounds
        << " rounds per side\n";
    out.flush();
    throughPage(state, item, transport); // warm-up
    bareLibmpv(url, size);
    Seeks page, bare;
    for (int i = 0; i < rounds; ++i) {
        for (int pass = 0; pass < 2; ++pass) {
            const bool pageTurn = (pass == 0) == (i % 2 == 0);
            const Seeks times = pageTurn ? throughPage(state, item, transport) : bareLibmpv(url, size);
            if (times.total.empty()) {
                out << "  round " << i + 1 << (pageTurn ? " page" : " bare")
                    << ": no frame after a seek, or not the seek's\n";
                return 1;
            }
            out << "  round " << i + 1 << (pageTurn ? " page: " : " bare: ")
                << Bench::show(Bench::spread(times.total), 1) << " ms\n";
            out.flush();
            add(pageTurn ? page : bare, times);
        }
    }
    reportSeeks(out, "page", page, bare);
    out << "the page's video drawn under the scene at the end: " << (item->drawnUnderScene() ? "yes" : "no") << "\n";
    return 0;
}

// --- Painting ---

struct Timeline {
    QList<qreal> segments;
    QList<qreal> markers;
};

Timeline busyDay()
{
    Timeline t;
    for (int m = 0; m < 1440; ++m)
        t.segments << m / 1440.0 << (m + 0.6) / 1440.0;
    for (int i = 0; i < 500; ++i)
        t.markers << std::fmod(i * 0.6180339887, 1.0);
    return t;
}

/// The same bars and marks straight through QPainter: the cost of the drawing alone.
void paintBare(QPainter &p, const Timeline &t, qreal width)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x19, 0xA9, 0x74));
    for (qsizetype i = 0; i + 1 < t.segments.size(); i += 2) {
        const qreal x = t.segments[i] * width;
        const qreal w = std::max<qreal>(2, (t.segments[i + 1] - t.segments[i]) * width);
        p.drawRoundedRect(QRectF(x, 31, w, 12), 6, 6);
    }
    p.setBrush(QColor(0xFF, 0x8C, 0x42));
    for (const qreal m : t.markers)
        p.drawRoundedRect(QRectF(m * width - 2.5, 10, 5, 12), 2.5, 2.5);
}

std::vector<double> timePaints(const std::function<void(QPainter &)> &paint, int count)
{
    QImage image(1200, DayTimelineItem::kHeight, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        image.fill(Qt::transparent);
        QElapsedTimer t;
        t.start();
        {
            QPainter p(&image);
            paint(p);
        }
        out.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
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
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    if (page)
        return runPage(rounds);
    const int paints = argc > 2 ? std::max(10, atoi(argv[2])) : 300;
    QTextStream out(stdout);

    // Painting first: it needs no server.
    const Timeline day = busyDay();
    DayTimelineItem timeline;
    timeline.setWidth(1200);
    timeline.setHeight(DayTimelineItem::kHeight);
    timeline.setSegments(day.segments);
    timeline.setMarkers(day.markers);
    timeline.setValue(0.5);
    timeline.setCursorLabel(QStringLiteral("12:00:00"));
    timeline.setStartLabel(QStringLiteral("00:00"));
    timeline.setEndLabel(QStringLiteral("24:00"));
    auto paintItem = [&](QPainter &p) {
        timeline.paint(&p);
    };
    auto paintAnchor = [&](QPainter &p) {
        paintBare(p, day, 1200);
    };
    timePaints(paintItem, 20); // warm-up: font and glyph caches
    timePaints(paintAnchor, 20);
    std::vector<double> itemPaints;
    std::vector<double> barePaints;
    for (int batch = 0; batch < 10; ++batch) {
        const bool itemFirst = batch % 2 == 0;
        for (int pass = 0; pass < 2; ++pass) {
            const bool itemTurn = (pass == 0) == itemFirst;
            const auto times =
                timePaints(itemTurn ? std::function<void(QPainter &)>(paintItem) : paintAnchor, paints / 10);
            auto &into = itemTurn ? itemPaints : barePaints;
            into.insert(into.end(), times.begin(), times.end());
        }
    }
    const auto ip = Bench::spread(itemPaints);
    const auto bp = Bench::spread(barePaints);
    out << "timeline paint, 1440 bars + 500 marks, 1200 px, " << itemPaints.size() << " paints per side (ms)\n"
        << "  item:   " << Bench::show(ip) << "\n"
        << "  bare:   " << Bench::show(bp) << "\n"
        << "  ratio of medians item/bare: " << QString::number(ip.median / bp.median, 'f', 2) << "\n";
    out.flush();

    ServerThread host;
    FakeFrigateServer *server = nullptr;
    bool listening = false;
    host.run([&] {
        server = new FakeFrigateServer;
        server->setCameras({ QStringLiteral("front") });
        server->setRecordingLength(3600);
        listening = server->listen();
    });
    const auto dropServer = qScopeGuard([&] {
        host.run([&] {
            delete server;
        });
    });
    if (!listening) {
        out << "the fake server could not listen\n";
        return 1;
    }
    const QString url = server->baseUrl().toString() + QStringLiteral("/api/front/start/0/end/3600/clip.mp4");
    out << "seeking: 1 h H.264 320x240 10 fps over HTTP from the fake server, " << kSeeks << " seeks per round, "
        << rounds << " rounds per side\n";
    out.flush();
    throughItem(url); // warm-up: ffmpeg makes the hour, caches, shaders
    bareLibmpv(url);
    Seeks item;
    Seeks bare;
    for (int i = 0; i < rounds; ++i) {
        for (int pass = 0; pass < 2; ++pass) {
            const bool itemTurn = (pass == 0) == (i % 2 == 0);
            const Seeks times = itemTurn ? throughItem(url) : bareLibmpv(url);
            if (times.total.empty()) {
                out << "  round " << i + 1 << (itemTurn ? " item" : " bare")
                    << ": no frame after a seek, or not the seek's\n";
                return 1;
            }
            out << "  round " << i + 1 << (itemTurn ? " item: " : " bare: ")
                << Bench::show(Bench::spread(times.total), 1) << " ms\n";
            out.flush();
            add(itemTurn ? item : bare, times);
        }
    }
    reportSeeks(out, "item", item, bare);
    return 0;
}
