// One live RTSP stream (1280x720 H.264, 25 fps, 2 Mbit/s) through MpvVideoItem in a Qt Quick window,
// once drawn under the scene (the item's default where its place allows) and once forced through its
// framebuffer (APP_VIDEO_UNDERLAY=0), and through bare libmpv drawing into a plain OpenGL window of
// the same size. After a warm-up run of each, the three paths take turns for N samples; each sample
// opens the stream afresh, waits for the first frame, then measures the process CPU and the frames
// shown over S seconds. Prints min / median / max per path and the ratios of the medians.
// With --page first, the item is the one of the real live player page instead: the whole
// application on a test world in a 1920x1080 window, the page opened on a camera's main stream
// (the RTSP source at the fake server's address), drawn by mpv's software renderer (its default on a
// software OpenGL) and through OpenGL (APP_VIDEO_SOFTWARE_LIVE=0); bare libmpv gets a window of the
// page's video size. The CPU is the whole process's, the shell's included.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench_videoitem [--page] [seconds=6] [samples=5] [live|tile|recording]
#include "appentry.h"
#include "barempvwindow.h"
#include "benchsupport.h"
#include "cameradeviceentity.h"
#include "mpvcontroller.h"
#include "mpvvideoitem.h"
#include "shellharness.h"
#include "streammode.h"

#include <QGuiApplication>
#include <QQmlExpression>
#include <QQuickView>
#include <QSettings>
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

/// The live player page of the whole application, opened on camera "front" from the camera list
/// and closed again after the sample.
Sample throughPage(ShellHarness &h, int seconds, bool software, QSize *videoSize, bool *inSoftware)
{
    if (software)
        qunsetenv("APP_VIDEO_SOFTWARE_LIVE");
    else
        qputenv("APP_VIDEO_SOFTWARE_LIVE", "0");
    std::atomic<int> swaps { 0 };
    const auto counting = QObject::connect(
        h.window(),
        &QQuickWindow::frameSwapped,
        h.window(),
        [&swaps] {
            ++swaps;
            Bench::wake();
        },
        Qt::DirectConnection);
    QQuickItem *list = Bench::findByType(h.window(), "CameraPage_");
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(list,
        "openCamera",
        Q_ARG(CameraDeviceEntity, CameraDeviceEntity::fromServerName(QStringLiteral("front"))));
    MpvVideoItem *item = nullptr;
    const bool shown = Bench::waitFor(
        [&] {
            if (h.screen() != QLatin1String("CameraPlayerPage"))
                return false;
            for (auto *video : Bench::visibleItems<MpvVideoItem>(h.currentScreen())) {
                if (video->renderedFrames() > 0)
                    item = video;
            }
            return item != nullptr;
        },
        20000);
    Sample s;
    if (shown) {
        s.firstFrameMs = double(clock.elapsed());
        // The page's transition and the cover's fade end, as a user watching would see.
        Bench::idle(1500);
        *videoSize = item->size().toSize();
        *inSoftware = item->drawnInSoftware() && !item->drawnUnderScene();
        const double first = s.firstFrameMs;
        s = measure(
            [&] {
                return item->renderedFrames();
            },
            [&] {
                return swaps.load();
            },
            seconds);
        s.firstFrameMs = first;
    } else {
        QTextStream(stderr) << "the player page showed no frame within 20 s\n";
    }
    auto *stack = h.window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
    QQmlExpression(qmlContext(stack), stack, QStringLiteral("pop(get(0), StackView.Immediate)")).evaluate();
    Bench::waitFor(
        [&] {
            return h.screen() == QLatin1String("HomeShell");
        },
        10000);
    Bench::idle(500); // the page's player closes
    QObject::disconnect(counting);
    return s;
}

Sample bareLibmpv(const QString &url, int seconds, QSize size = kSize)
{
    // mpv's own low-latency profile and no scripts: the cheapest sound way to show a live stream.
    BareWindow window(size, { { "rtsp-transport", "tcp" }, { "profile", "low-latency" } });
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

/// The figures of `sides` (named in `names`), min / median / max, and each side's ratio of medians
/// to the last side's (bare libmpv).
void report(QTextStream &out, const std::vector<std::vector<Sample>> &sides, const std::vector<QString> &names)
{
    const auto column = [](const std::vector<Sample> &v, double Sample::*field, double scale) {
        std::vector<double> values;
        values.reserve(v.size());
        for (const Sample &s : v)
            values.push_back(s.*field * scale);
        return Bench::spread(values);
    };
    out << QStringLiteral("\n%1").arg(QStringLiteral("min / median / max"), -28);
    for (const QString &name : names)
        out << QStringLiteral(" %1").arg(name, -25);
    out << " ratios of medians to the last\n";
    const auto row = [&](const char *name, double Sample::*field, double scale, int decimals) {
        out << QStringLiteral("%1").arg(QLatin1String(name), -28);
        std::vector<Bench::Spread> spreads;
        for (const auto &side : sides) {
            spreads.push_back(column(side, field, scale));
            out << QStringLiteral(" %1").arg(Bench::show(spreads.back(), decimals), -25);
        }
        for (size_t i = 0; i + 1 < spreads.size(); ++i)
            out << QStringLiteral(" %1").arg(spreads.back().median > 0 ? spreads[i].median / spreads.back().median : 0,
                0,
                'f',
                2);
        out << "\n";
    };
    row("CPU s per second of video", &Sample::cpuPerSecond, 1, 3);
    row("CPU ms per shown frame", &Sample::cpuPerFrame, 1000, 2);
    row("first frame ms", &Sample::firstFrameMs, 1, 0);
    row("shown fps", &Sample::fps, 1, 1);
    row("window fps", &Sample::windowFps, 1, 1);
}

void printSample(QTextStream &out, int i, const QString &name, const Sample &s)
{
    out << QStringLiteral("  sample %1 %2: first frame %3 ms, CPU %4 s/s, %5 ms CPU/frame, %6 fps, window %7 fps\n")
               .arg(i + 1)
               .arg(name, -14)
               .arg(s.firstFrameMs, 0, 'f', 0)
               .arg(s.cpuPerSecond, 0, 'f', 3)
               .arg(s.cpuPerFrame * 1000, 0, 'f', 2)
               .arg(s.fps, 0, 'f', 1)
               .arg(s.windowFps, 0, 'f', 1);
    out.flush();
}

/// --page: the live player page drawn by mpv's software renderer and through OpenGL against bare libmpv.
int runPage(const Bench::Source &source, int seconds, int samples)
{
    QTextStream out(stdout);
    Bench::CameraSource camera;
    if (!camera.start(source.clip(), { QStringLiteral("/front"), QStringLiteral("/front_sub") })) {
        out << "the camera's RTSP source did not start\n";
        return 1;
    }
    ShellHarness h;
    h.server.close();
    if (!h.server.listen(QHostAddress(camera.address))) {
        out << "the fake server could not listen\n";
        return 1;
    }
    h.server.setCameras({ QStringLiteral("front") });
    {
        QSettings prefs(h.world.settingsFile(), QSettings::IniFormat);
        prefs.setValue(QStringLiteral("camera_player.stream_mode.front"), StreamMode::name(StreamMode::Main));
        prefs.setValue(QStringLiteral("camera.layout_count"), 1); // a tap opens the player, not the grid
    }
    if (!QCoro::waitFor(h.world.repository()->saveServer(h.world.config(false)))) {
        out << "the server could not be stored\n";
        return 1;
    }
    h.start();
    if (!Bench::waitFor(
            [&] {
                return h.screen() == QLatin1String("HomeShell") && Bench::findByType(h.window(), "CameraPage_");
            },
            30000)) {
        out << "the shell did not start\n";
        return 1;
    }
    h.window()->resize(1920, 1080);
    Bench::idle(1000);
    const QString url = QStringLiteral("rtsp://%1:8554/front").arg(camera.address);
    QSize videoSize;
    bool inSoftware = false;
    // warm-up: caches, shaders, the page's QML
    throughPage(h, 2, false, &videoSize, &inSoftware);
    throughPage(h, 2, true, &videoSize, &inSoftware);
    if (videoSize.isEmpty()) {
        out << "the player page showed no video\n";
        return 1;
    }
    bareLibmpv(url, 2, videoSize);
    out << "the live player page, window 1920x1080, video " << videoSize.width() << "x" << videoSize.height()
        << " (bare libmpv's window the same), drawn by mpv's software renderer by default: "
        << (inSoftware ? "yes" : "no") << ", " << seconds << " s per sample, " << samples << " samples per side\n";
    out.flush();
    std::vector<std::vector<Sample>> sides(3);
    const std::vector<QString> names { QStringLiteral("page, OpenGL"),
        QStringLiteral("page, software"),
        QStringLiteral("bare libmpv") };
    for (int i = 0; i < samples; ++i) {
        for (int pass = 0; pass < 3; ++pass) {
            const int side = (pass + i) % 3;
            bool software = false;
            const Sample s = side == 2 ? bareLibmpv(url, seconds, videoSize)
                                       : throughPage(h, seconds, side == 1, &videoSize, &software);
            sides[size_t(side)].push_back(s);
            const bool wrongPath = side < 2 && software != (side == 1);
            printSample(out, i, names[size_t(side)] + (wrongPath ? QStringLiteral(" (other path!)") : QString()), s);
        }
    }
    report(out, sides, names);
    return 0;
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
    if (page)
        return runPage(source, seconds, samples);
    out << "stream: 1280x720 H.264 25 fps 2 Mbit/s over RTSP, windows 1280x720, item kind " << kindName << ", "
        << seconds << " s per sample, " << samples << " samples per path\n";
    out.flush();

    // warm-up: caches, shader compilation, the RTSP server's pipeline
    throughItem(source.url(), 2, kind, false);
    throughItem(source.url(), 2, kind, true);
    bareLibmpv(source.url(), 2);
    std::vector<std::vector<Sample>> sides(3);
    const std::vector<QString> names { QStringLiteral("item, framebuffer"),
        QStringLiteral("item, underlay"),
        QStringLiteral("bare libmpv") };
    for (int i = 0; i < samples; ++i) {
        // Each sample takes the paths in another order, so a drift in the machine's load hits each alike.
        for (int pass = 0; pass < 3; ++pass) {
            const int path = (pass + i) % 3;
            const Sample s =
                path == 2 ? bareLibmpv(source.url(), seconds) : throughItem(source.url(), seconds, kind, path == 1);
            sides[size_t(path)].push_back(s);
            printSample(out, i, names[size_t(path)], s);
        }
    }
    report(out, sides, names);
    return 0;
}
