// The live grid: N = 1, 4, 9, 16 MpvVideoItem tiles (stream kind LiveTile) in one 1920x1080 Qt Quick
// window against N bare libmpv players, each in its own process drawing its own window of the same
// tile size with mpv's own OpenGL output (what `mpv --vo=gpu --profile=low-latency` does). Every
// player plays the same 1280x720 H.264 RTSP stream. For each N the two sides alternate for the given
// number of samples, and the medians are printed side by side with their ratios: CPU per shown
// frame, shown fps per tile, window fps, PSS and threads.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench_grid [seconds=8] [samples=2] [N...]
// (bench_grid --bare URL W H is the bare player that the benchmark starts itself)
// With --page first, a third side joins the two: the real CameraGridPage with N cells (a layout
// the page offers: 4, 9, 12, 14) against the fake server, every tile switched to the camera's
// RTSP sub stream, which the same RTSP source serves on a loopback address at port 8554.
// BENCH_GRID_THREADS=1 prints, for each of our spans, how many cores each kind of thread kept busy.
#include "appentry.h"
#include "appservices.h"
#include "benchsupport.h"
#include "cameragridpagestate.h"
#include "mpvcontroller.h"
#include "mpvvideoitem.h"
#include "testworld.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTextStream>

#include <array>
#include <atomic>
#include <clocale>
#include <cmath>
#include <memory>
#include <mpv/client.h>

namespace
{

constexpr QSize kWindow(1920, 1080);

struct Layout {
    int columns, rows;
    QSize tile;
};

Layout layoutFor(int n)
{
    const int columns = int(std::ceil(std::sqrt(double(n))));
    const int rows = (n + columns - 1) / columns;
    return { columns, rows, QSize(kWindow.width() / columns, kWindow.height() / rows) };
}

struct Sample {
    double cpuPerFrameMs = 0;
    double tileFps = 0; // median over tiles
    double slowestTileFps = 0;
    double windowFps = 0;
    double pssMb = 0;
    int threads = 0;
    bool ok = false;
};

// ---- the bare player (child process) ----

int runBare(const QString &url, int width, int height)
{
    QCoreApplication app(*new int(0), nullptr);
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *mpv = mpv_create();
    const QByteArray geometry = QStringLiteral("%1x%2").arg(width).arg(height).toUtf8();
    for (auto [k, v] : { std::pair { "vo", "gpu" },
             { "hwdec", "no" },
             { "ytdl", "no" },
             { "ao", "null" },
             { "load-scripts", "no" },
             { "rtsp-transport", "tcp" },
             { "profile", "low-latency" },
             { "force-window", "yes" },
             { "gpu-sw", "yes" },
             { "osc", "no" },
             { "border", "no" } })
        mpv_set_option_string(mpv, k, v);
    mpv_set_option_string(mpv, "geometry", geometry.constData());
    if (mpv_initialize(mpv) < 0)
        return 1;
    QTextStream out(stdout);
    // The live stream carries no frame rate mpv can read, so its frame number stays 0; frames shown
    // are the playback position at the source's 25 fps less what mpv dropped.
    const auto frames = [mpv] {
        double position = 0;
        int64_t dropped = 0, decoderDropped = 0;
        mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &position);
        mpv_get_property(mpv, "frame-drop-count", MPV_FORMAT_INT64, &dropped);
        mpv_get_property(mpv, "decoder-frame-drop-count", MPV_FORMAT_INT64, &decoderDropped);
        return qint64(std::llround(position * 25)) - dropped - decoderDropped;
    };
    struct Drainer : QObject {
        std::function<void()> drain;
    } drainer;
    bool ready = false;
    drainer.drain = [&] {
        for (;;) {
            mpv_event *event = mpv_wait_event(mpv, 0);
            if (event->event_id == MPV_EVENT_NONE)
                return;
            if (event->event_id == MPV_EVENT_PLAYBACK_RESTART && !ready) {
                ready = true;
                out << "ready\n";
                out.flush();
            }
        }
    };
    // Called on an mpv thread: only post; the drain runs on this loop.
    mpv_set_wakeup_callback(
        mpv,
        [](void *d) {
            auto *self = static_cast<Drainer *>(d);
            QMetaObject::invokeMethod(
                self,
                [self] {
                    self->drain();
                },
                Qt::QueuedConnection);
        },
        &drainer);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &drainer, [&] {
        std::array<char, 64> line {};
        const ssize_t n = read(0, line.data(), line.size() - 1);
        if (n <= 0 || QByteArray(line.data()).startsWith("quit")) {
            QCoreApplication::quit();
            return;
        }
        // The player's own clock beside its count, so the span is exactly this player's.
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        out << "frames " << frames() << " " << (qint64(now.tv_sec) * 1000000000 + now.tv_nsec) << "\n";
        out.flush();
    });
    const QByteArray target = url.toUtf8();
    std::array<const char *, 3> cmd { "loadfile", target.constData(), nullptr };
    mpv_command_async(mpv, 0, cmd.data());
    const int rc = QCoreApplication::exec();
    mpv_terminate_destroy(mpv);
    return rc;
}

struct Mark {
    qint64 frames = -1;
    qint64 ns = 0; // CLOCK_MONOTONIC of the child when it counted
    double cpu = 0;
};

/// Asks every child for its frame count at once and waits for all the answers in one pass: each
/// child stamps its count with its own clock, so how long the answers take does not enter a span.
std::vector<Mark> markAll(std::vector<std::unique_ptr<QProcess>> &children)
{
    std::vector<Mark> marks(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->readAll();
        marks[i].cpu = Bench::cpuSeconds(children[i]->processId());
        children[i]->write("mark\n");
    }
    Bench::waitFor(
        [&] {
            bool all = true;
            for (size_t i = 0; i < children.size(); ++i) {
                if (marks[i].frames < 0 && children[i]->canReadLine()) {
                    const QList<QByteArray> fields = children[i]->readLine().trimmed().split(' ');
                    marks[i].frames = fields.value(1).toLongLong();
                    marks[i].ns = fields.value(2).toLongLong();
                }
                all = all && marks[i].frames >= 0;
            }
            return all;
        },
        5000);
    return marks;
}

Sample bareSide(const QString &self, const QString &url, int n, int seconds)
{
    const Layout layout = layoutFor(n);
    std::vector<std::unique_ptr<QProcess>> children(static_cast<size_t>(n));
    for (auto &c : children) {
        c = std::make_unique<QProcess>();
        c->setProcessChannelMode(QProcess::SeparateChannels);
        c->setStandardErrorFile(QProcess::nullDevice());
        c->start(self,
            { QStringLiteral("--bare"),
                url,
                QString::number(layout.tile.width()),
                QString::number(layout.tile.height()) });
    }
    Sample s;
    const bool allReady = Bench::waitFor(
        [&] {
            for (auto &c : children) {
                if (!c->property("ready").toBool() && c->canReadLine() && c->readLine().startsWith("ready"))
                    c->setProperty("ready", true);
                if (!c->property("ready").toBool())
                    return false;
            }
            return true;
        },
        30000);
    std::vector<Mark> m0, m1;
    const auto marked = [](const std::vector<Mark> &marks) {
        return std::all_of(marks.begin(), marks.end(), [](const Mark &m) {
            return m.frames >= 0;
        });
    };
    if (allReady) {
        Bench::idle(1000); // let every window settle after the first frames
        m0 = markAll(children);
        Bench::idle(seconds * 1000);
        m1 = markAll(children);
    }
    if (allReady && marked(m0) && marked(m1)) {
        double cpu = 0;
        qint64 shown = 0;
        std::vector<double> fps;
        for (size_t i = 0; i < children.size(); ++i) {
            cpu += m1[i].cpu - m0[i].cpu;
            const qint64 f = m1[i].frames - m0[i].frames;
            shown += f;
            fps.push_back(double(f) / (double(m1[i].ns - m0[i].ns) / 1e9));
            s.pssMb += Bench::pssMb(children[i]->processId());
            s.threads += Bench::threads(children[i]->processId());
        }
        const auto spread = Bench::spread(fps);
        s.cpuPerFrameMs = shown > 0 ? cpu / double(shown) * 1000 : 0;
        s.tileFps = spread.median;
        s.slowestTileFps = spread.min;
        s.windowFps = spread.median; // each window presents once per frame
        s.ok = true;
    }
    for (auto &c : children) {
        c->write("quit\n");
        if (!c->waitForFinished(5000))
            c->kill();
    }
    return s;
}

// ---- our side ----

/// One measurement window over items already showing frames, after a second's settling: CPU per
/// shown frame of this process, tile and window frame rates, memory and threads.
Sample measureItems(const std::vector<MpvVideoItem *> &items, const std::atomic<int> &swaps, int seconds)
{
    Sample s;
    Bench::idle(1000);
    const qint64 pid = QCoreApplication::applicationPid();
    const double cpu0 = Bench::cpuSeconds(pid);
    const bool breakdown = qEnvironmentVariableIntValue("BENCH_GRID_THREADS") == 1;
    const auto threads0 = breakdown ? Bench::threadCpu() : std::map<QString, double> {};
    const int swaps0 = swaps.load();
    std::vector<int> f0;
    f0.reserve(items.size());
    for (auto *i : items)
        f0.push_back(i->renderedFrames());
    QElapsedTimer wall;
    wall.start();
    Bench::idle(seconds * 1000);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const double cpu = Bench::cpuSeconds(pid) - cpu0;
    if (breakdown) {
        // Where the process's CPU went, by thread name, in cores busy over the span.
        QTextStream err(stderr);
        err << "    threads (" << items.size() << " tiles), cores busy:";
        for (const auto &[name, total] : Bench::threadCpu()) {
            const double used = total - (threads0.count(name) ? threads0.at(name) : 0.0);
            if (used / elapsed >= 0.01)
                err << " " << name << " " << QString::number(used / elapsed, 'f', 2);
        }
        err << "\n";
    }
    qint64 shown = 0;
    std::vector<double> fps;
    for (size_t k = 0; k < items.size(); ++k) {
        const int f = items[k]->renderedFrames() - f0[k];
        shown += f;
        fps.push_back(double(f) / elapsed);
    }
    const auto spread = Bench::spread(fps);
    s.cpuPerFrameMs = shown > 0 ? cpu / double(shown) * 1000 : 0;
    s.tileFps = spread.median;
    s.slowestTileFps = spread.min;
    s.windowFps = (swaps.load() - swaps0) / elapsed;
    s.pssMb = Bench::pssMb(pid);
    s.threads = Bench::threads(pid);
    s.ok = true;
    return s;
}

Sample ourSide(const QString &url, int n, int seconds)
{
    const Layout layout = layoutFor(n);
    QQuickView view;
    view.resize(kWindow);
    std::vector<MpvVideoItem *> items;
    std::vector<std::unique_ptr<MpvController>> players;
    for (int i = 0; i < n; ++i) {
        auto *item = new MpvVideoItem(view.contentItem());
        item->setStreamKind(MpvController::LiveTile);
        item->setPosition(
            QPoint((i % layout.columns) * layout.tile.width(), (i / layout.columns) * layout.tile.height()));
        item->setSize(layout.tile);
        items.push_back(item);
    }
    view.show();
    std::atomic<int> swaps { 0 };
    Bench::countSwaps(&view, swaps);
    Bench::waitFor(
        [&] {
            return view.isExposed();
        },
        5000);
    for (auto *item : items) {
        players.push_back(std::make_unique<MpvController>(MpvController::Options { 25165824, false }));
        item->setController(players.back().get());
        players.back()->open(url);
    }
    Sample s;
    const bool allShown = Bench::waitFor(
        [&] {
            return std::all_of(items.begin(), items.end(), [](MpvVideoItem *i) {
                return i->renderedFrames() > 0;
            });
        },
        30000);
    if (allShown)
        s = measureItems(items, swaps, seconds);
    for (auto *item : items)
        item->setController(nullptr);
    players.clear();
    return s;
}

// ---- the real grid page ----

const char *kPageScene = R"(
import QtQuick
import QtQuick.Controls
import App

ApplicationWindow {
    required property int cells
    width: 1920
    height: 1080
    visible: true

    CameraGridPage {
        objectName: "page"
        anchors.fill: parent
        cellCount: cells
    }
}
)";

Sample pageSide(const Bench::CameraSource &source, int n, int seconds, QSize *tile)
{
    Sample s;
    TestWorld world;
    QStringList cameras;
    for (int i = 0; i < n; ++i)
        cameras << QStringLiteral("cam%1").arg(i);
    world.server.setCameras(cameras);
    if (!world.start(QHostAddress(source.address)))
        return s;
    AppServices::install(&world.services());
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(kPageScene, QUrl(QStringLiteral("page.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties({ { QStringLiteral("cells"), n } }));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        if (!window) {
            QTextStream(stderr) << component.errorString();
            return s;
        }
        std::atomic<int> swaps { 0 };
        Bench::countSwaps(window, swaps);
        auto *state = window->findChild<QQuickItem *>(QStringLiteral("page"))
                          ->property("gridState")
                          .value<CameraGridPageState *>();
        // The tile menu's switch: each tile to the camera's RTSP sub stream.
        Bench::waitFor(
            [&] {
                return state->body() == CameraGridPageState::Ready;
            },
            10000);
        for (const QString &camera : cameras)
            state->toggleStreamKind(camera);
        std::vector<MpvVideoItem *> items;
        const bool allShown = Bench::waitFor(
            [&] {
                items = Bench::visibleItems<MpvVideoItem>(window->contentItem());
                return int(items.size()) == n && std::all_of(items.begin(), items.end(), [](MpvVideoItem *i) {
                    return i->renderedFrames() > 0;
                });
            },
            30000);
        if (allShown) {
            *tile = items.front()->size().toSize();
            s = measureItems(items, swaps, seconds);
        }
        root.reset();
        // What the page left to deleteLater goes with its engine.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 5 && !qstrcmp(argv[1], "--bare"))
        return runBare(QString::fromUtf8(argv[2]), atoi(argv[3]), atoi(argv[4]));

    const bool withPage = argc >= 2 && !qstrcmp(argv[1], "--page");
    if (withPage) {
        for (int i = 1; i + 1 < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    }
    // As the product's host does, before any window exists.
    prepareSceneGraph();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
    const int samples = argc > 2 ? std::max(1, atoi(argv[2])) : 2;
    std::vector<int> counts;
    for (int i = 3; i < argc; ++i)
        counts.push_back(std::max(1, atoi(argv[i])));
    if (counts.empty())
        counts = withPage ? std::vector<int> { 4, 9, 14 } : std::vector<int> { 1, 4, 9, 16 };
    QTextStream out(stdout);
    Bench::Source source;
    QString error;
    if (!source.start(600, &error)) {
        out << error << "\n";
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    out << "stream: 1280x720 H.264 25 fps 2 Mbit/s over RTSP; window 1920x1080; " << seconds << " s per sample, "
        << samples << " samples per side; medians\n";
    out.flush();
    Bench::CameraSource pageSource;
    QStringList subStreams;
    for (int i = 0; i < *std::max_element(counts.begin(), counts.end()); ++i)
        subStreams << QStringLiteral("/cam%1_sub").arg(i);
    if (withPage && !pageSource.start(source.clip(), subStreams)) {
        out << "the RTSP source for the page did not start\n";
        return 1;
    }
    ourSide(source.url(), 1, 2); // warm-up
    bareSide(self, source.url(), 1, 2);
    QSize pageTile;
    if (withPage)
        pageSide(pageSource, 4, 2, &pageTile);

    out << "\n  N  tile      side  CPU ms/frame  tile fps (slowest)  window fps  PSS MB  threads\n";
    for (const int n : counts) {
        std::vector<Sample> ours, bare, page;
        const int sides = withPage ? 3 : 2;
        for (int i = 0; i < samples; ++i) {
            // Each sample takes the sides in another order, so a change of load hits each in turn.
            for (int pass = 0; pass < sides; ++pass) {
                const int side = (pass + i) % sides;
                if (side == 0) {
                    if (const Sample s = ourSide(source.url(), n, seconds); s.ok)
                        ours.push_back(s);
                } else if (side == 1) {
                    if (const Sample s = bareSide(self, source.url(), n, seconds); s.ok)
                        bare.push_back(s);
                } else if (const Sample s = pageSide(pageSource, n, seconds, &pageTile); s.ok) {
                    page.push_back(s);
                }
            }
        }
        const auto median = [](const std::vector<Sample> &v, auto field) {
            std::vector<double> values;
            values.reserve(v.size());
            for (const Sample &s : v)
                values.push_back(double(s.*field));
            return Bench::spread(values).median;
        };
        const Layout layout = layoutFor(n);
        const QString tile = QStringLiteral("%1x%2").arg(layout.tile.width()).arg(layout.tile.height());
        const auto line = [&](const QString &side,
                              double cpu,
                              double fps,
                              double slowest,
                              double window,
                              double pss,
                              double threads) {
            out << QStringLiteral("%1  %2 %3 %4 %5 %6 %7 %8\n")
                       .arg(n, 3)
                       .arg(tile, -9)
                       .arg(side, -5)
                       .arg(cpu, 13, 'f', 2)
                       .arg(QStringLiteral("%1 (%2)").arg(fps, 0, 'f', 1).arg(slowest, 0, 'f', 1), 19)
                       .arg(window, 11, 'f', 1)
                       .arg(pss, 7, 'f', 0)
                       .arg(threads, 8, 'f', 0);
        };
        if (ours.empty() || bare.empty()) {
            out << QStringLiteral("%1  a side did not show every tile within 30 s\n").arg(n, 3);
            continue;
        }
        const std::array<double, 2> c { median(ours, &Sample::cpuPerFrameMs), median(bare, &Sample::cpuPerFrameMs) };
        const std::array<double, 2> f { median(ours, &Sample::tileFps), median(bare, &Sample::tileFps) };
        const std::array<double, 2> sl { median(ours, &Sample::slowestTileFps), median(bare, &Sample::slowestTileFps) };
        const std::array<double, 2> w { median(ours, &Sample::windowFps), median(bare, &Sample::windowFps) };
        const std::array<double, 2> p { median(ours, &Sample::pssMb), median(bare, &Sample::pssMb) };
        const std::array<double, 2> t { median(ours, &Sample::threads), median(bare, &Sample::threads) };
        if (withPage && page.empty())
            out << QStringLiteral("%1  the page did not show every tile within 30 s\n").arg(n, 3);
        if (!page.empty()) {
            const double pc = median(page, &Sample::cpuPerFrameMs);
            const double pw = median(page, &Sample::windowFps);
            out << QStringLiteral("%1  %2 %3 %4 %5 %6 %7 %8\n")
                       .arg(n, 3)
                       .arg(QStringLiteral("%1x%2").arg(pageTile.width()).arg(pageTile.height()), -9)
                       .arg(QStringLiteral("page"), -5)
                       .arg(pc, 13, 'f', 2)
                       .arg(QStringLiteral("%1 (%2)")
                                .arg(median(page, &Sample::tileFps), 0, 'f', 1)
                                .arg(median(page, &Sample::slowestTileFps), 0, 'f', 1),
                           19)
                       .arg(pw, 11, 'f', 1)
                       .arg(median(page, &Sample::pssMb), 7, 'f', 0)
                       .arg(median(page, &Sample::threads), 8, 'f', 0);
            out << QStringLiteral("     page / bare CPU per frame %1, page / tiles %2\n")
                       .arg(pc / median(bare, &Sample::cpuPerFrameMs), 0, 'f', 2)
                       .arg(pc / median(ours, &Sample::cpuPerFrameMs), 0, 'f', 2);
        }
        line(QStringLiteral("ours"), c[0], f[0], sl[0], w[0], p[0], t[0]);
        line(QStringLiteral("bare"), c[1], f[1], sl[1], w[1], p[1], t[1]);
        out << QStringLiteral("%1  %2 %3 %4 %5 %6 %7 %8\n")
                   .arg(QString(), 3)
                   .arg(QString(), -9)
                   .arg(QStringLiteral("ratio"), -5)
                   .arg(c[0] / c[1], 13, 'f', 2)
                   .arg(QStringLiteral("%1").arg(f[0] / f[1], 0, 'f', 2), 19)
                   .arg(w[0] / w[1], 11, 'f', 2)
                   .arg(p[0] / p[1], 7, 'f', 2)
                   .arg(t[0] / t[1], 8, 'f', 2);
        out.flush();
    }
    return 0;
}
