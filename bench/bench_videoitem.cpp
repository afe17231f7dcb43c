// One live RTSP stream (1280x720 H.264, 25 fps, 2 Mbit/s) through MpvVideoItem in a Qt Quick window,
// once drawn under the scene (the item's default where its place allows) and once forced through its
// framebuffer (APP_VIDEO_UNDERLAY=0), and through bare libmpv drawing into a plain OpenGL window of
// the same size. After a warm-up run of each, the three paths take turns for N samples; each sample
// opens the stream afresh, waits for the first frame, then measures the process CPU and the frames
// shown over S seconds. Prints min / median / max per path and the ratios of the medians.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench_videoitem [seconds=6] [samples=5] [live|tile|recording]
#include "appentry.h"
#include "barempvwindow.h"
#include "benchsupport.h"
#include "mpvcontroller.h"
#include "mpvvideoitem.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QTextStream>

#include <array>
#include <atomic>
#include <clocale>

namespace
{

constexpr QSize kSize(1280, 720);

struct Sample {
    double firstFrameMs = -1;
    double cpuPerSecond = 0;
    double cpuPerFrame = 0;
    double fps = 0;
    double windowFps = 0; // frames the window drew
};

Sample measure(const std::function<int()> &frames, const std::function<int()> &windowFrames, int seconds)
{
    Sample s;
    const double cpu0 = Bench::cpuSeconds(QCoreApplication::applicationPid());
    const int frames0 = frames();
    const int window0 = windowFrames();
    QElapsedTimer wall;
    wall.start();
    Bench::idle(seconds * 1000);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const double cpu = Bench::cpuSeconds(QCoreApplication::applicationPid()) - cpu0;
    const int shown = frames() - frames0;
    s.cpuPerSecond = cpu / elapsed;
    s.cpuPerFrame = shown > 0 ? cpu / shown : 0;
    s.fps = shown / elapsed;
    s.windowFps = (windowFrames() - window0) / elapsed;
    return s;
}

Sample throughItem(const QString &url, int seconds, MpvController::StreamKind kind, bool underlay)
{
    if (underlay)
        qunsetenv("APP_VIDEO_UNDERLAY");
    else
        qputenv("APP_VIDEO_UNDERLAY", "0");
    QQuickView view;
    view.resize(kSize);
    auto *item = new MpvVideoItem(view.contentItem());
    item->setSize(kSize);
    item->setStreamKind(kind);
    view.show();
    Bench::waitFor(
        [&] {
            return view.isExposed();
        },
        5000);
    MpvController controller(MpvController::Options { 25165824, false });
    std::atomic<int> swaps { 0 };
    Bench::countSwaps(&view, swaps);
    // From here as on the bare side: the render context (made at the item's first render), the open.
    QElapsedTimer clock;
    clock.start();
    item->setController(&controller);
    controller.open(url);
    const bool shown = Bench::waitFor(
        [&] {
            return item->renderedFrames() > 0;
        },
        20000);
    const double first = shown ? double(clock.elapsed()) : -1;
    Sample s = measure(
        [&] {
            return item->renderedFrames();
        },
        [&] {
            return swaps.load();
        },
        seconds);
    s.firstFrameMs = first;
    item->setController(nullptr);
    return s;
}

Sample bareLibmpv(const QString &url, int seconds)
{
    // mpv's own low-latency profile and no scripts: the cheapest sound way to show a live stream.
    BareWindow window(kSize, { { "rtsp-transport", "tcp" }, { "profile", "low-latency" } });
    if (!window.start())
        return {};
    QElapsedTimer clock;
    clock.start();
    if (!window.createRenderContext())
        return {};
    const QByteArray target = url.toUtf8();
    window.command({ "loadfile", target.constData() });
    const bool shown = Bench::waitFor(
        [&] {
            return window.frames() > 0;
        },
        20000);
    const double first = shown ? double(clock.elapsed()) : -1;
    Sample s = measure(
        [&] {
            return window.frames();
        },
        [&] {
            return window.frames(); // one swap per frame
        },
        seconds);
    s.firstFrameMs = first;
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the product's host does, before any window exists.
    prepareSceneGraph();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 6;
    const int samples = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const QString kindName = argc > 3 ? QString::fromLatin1(argv[3]) : QStringLiteral("live");
    const auto kind = kindName == QLatin1String("tile") ? MpvController::LiveTile
        : kindName == QLatin1String("recording")        ? MpvController::Recording
                                                        : MpvController::Live;
    QTextStream out(stdout);

    Bench::Source source;
    QString error;
    if (!source.start(600, &error)) {
        out << error << "\n";
        return 1;
    }
    out << "stream: 1280x720 H.264 25 fps 2 Mbit/s over RTSP, windows 1280x720, item kind " << kindName << ", "
        << seconds << " s per sample, " << samples << " samples per path\n";
    out.flush();

    // warm-up: caches, shader compilation, the RTSP server's pipeline
    throughItem(source.url(), 2, kind, false);
    throughItem(source.url(), 2, kind, true);
    bareLibmpv(source.url(), 2);
    std::vector<Sample> item, underlay, bare;
    const std::array<const char *, 3> names { "fbo", "underlay", "bare" };
    for (int i = 0; i < samples; ++i) {
        // Each sample takes the paths in another order, so a drift in the machine's load hits each alike.
        for (int pass = 0; pass < 3; ++pass) {
            const int path = (pass + i) % 3;
            const Sample s =
                path == 2 ? bareLibmpv(source.url(), seconds) : throughItem(source.url(), seconds, kind, path == 1);
            (path == 0 ? item : path == 1 ? underlay : bare).push_back(s);
            out << QStringLiteral(
                "  sample %1 %2: first frame %3 ms, CPU %4 s/s, %5 ms CPU/frame, %6 fps, window %7 fps\n")
                       .arg(i + 1)
                       .arg(QLatin1String(names[size_t(path)]), -8)
                       .arg(s.firstFrameMs, 0, 'f', 0)
                       .arg(s.cpuPerSecond, 0, 'f', 3)
                       .arg(s.cpuPerFrame * 1000, 0, 'f', 2)
                       .arg(s.fps, 0, 'f', 1)
                       .arg(s.windowFps, 0, 'f', 1);
            out.flush();
        }
    }
    const auto column = [](const std::vector<Sample> &v, double Sample::*field, double scale = 1) {
        std::vector<double> out;
        out.reserve(v.size());
        for (const Sample &s : v)
            out.push_back(s.*field * scale);
        return Bench::spread(out);
    };
    out << "\nmin / median / max           item, framebuffer         item, underlay            bare libmpv             "
           " "
           " ratios of medians (framebuffer, underlay)\n";
    const auto row = [&](const char *name, double Sample::*field, double scale, int decimals) {
        const auto a = column(item, field, scale);
        const auto u = column(underlay, field, scale);
        const auto b = column(bare, field, scale);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(QLatin1String(name), -28)
                   .arg(Bench::show(a, decimals), -25)
                   .arg(Bench::show(u, decimals), -25)
                   .arg(Bench::show(b, decimals), -25)
                   .arg(b.median > 0 ? a.median / b.median : 0, 0, 'f', 2)
                   .arg(b.median > 0 ? u.median / b.median : 0, 0, 'f', 2);
    };
    row("CPU s per second of video", &Sample::cpuPerSecond, 1, 3);
    row("CPU ms per shown frame", &Sample::cpuPerFrame, 1000, 2);
    row("first frame ms", &Sample::firstFrameMs, 1, 0);
    row("shown fps", &Sample::fps, 1, 1);
    row("window fps", &Sample::windowFps, 1, 1);
    return 0;
}
