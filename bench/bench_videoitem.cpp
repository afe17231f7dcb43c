// One live RTSP stream (1280x720 H.264, 25 fps, 2 Mbit/s) through MpvVideoItem in a Qt Quick window
// and through bare libmpv drawing into a plain OpenGL window of the same size. After a warm-up run of
// each, the two paths alternate for N samples; each sample opens the stream afresh, waits for the
// first frame, then measures the process CPU and the frames shown over S seconds. Prints
// min / median / max per path and the ratios of the medians.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench_videoitem [seconds=6] [samples=5] [live|tile|recording]
#include "benchsupport.h"
#include "mpvcontroller.h"
#include "mpvvideoitem.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickView>
#include <QTextStream>
#include <QWindow>

#include <atomic>
#include <clocale>
#include <mpv/client.h>
#include <mpv/render_gl.h>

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

Sample throughItem(const QString &url, int seconds, MpvController::StreamKind kind)
{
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
    item->setController(&controller);
    std::atomic<int> swaps { 0 };
    Bench::countSwaps(&view, swaps);
    QElapsedTimer clock;
    clock.start();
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

/// Bare libmpv the way its own examples draw: a window, a GL context, render on each update.
class BareWindow : public QWindow
{
public:
    BareWindow()
    {
        setSurfaceType(QWindow::OpenGLSurface);
        resize(kSize);
    }
    ~BareWindow() override
    {
        if (m_render) {
            m_gl.makeCurrent(this);
            mpv_render_context_free(m_render);
        }
        if (m_mpv)
            mpv_terminate_destroy(m_mpv);
    }
    bool start()
    {
        show();
        m_gl.create();
        if (!Bench::waitFor(
                [this] {
                    return isExposed();
                },
                5000))
            return false;
        m_gl.makeCurrent(this);
        m_mpv = mpv_create();
        // mpv's own low-latency profile and no scripts: the cheapest sound way to show a live stream.
        for (auto [k, v] : { std::pair { "vo", "libmpv" },
                 { "hwdec", "no" },
                 { "ytdl", "no" },
                 { "ao", "null" },
                 { "load-scripts", "no" },
                 { "rtsp-transport", "tcp" },
                 { "profile", "low-latency" } })
            mpv_set_option_string(m_mpv, k, v);
        mpv_initialize(m_mpv);
        mpv_opengl_init_params init { [](void *, const char *name) -> void * {
                                         return reinterpret_cast<void *>(
                                             QOpenGLContext::currentContext()->getProcAddress(name));
                                     },
            nullptr };
        mpv_render_param create[] = { { MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL) },
            { MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init },
            { MPV_RENDER_PARAM_INVALID, nullptr } };
        if (mpv_render_context_create(&m_render, m_mpv, create) < 0)
            return false;
        mpv_render_context_set_update_callback(
            m_render,
            [](void *self) {
                auto *w = static_cast<BareWindow *>(self);
                if (!w->m_queued.exchange(true))
                    QMetaObject::invokeMethod(
                        w,
                        [w] {
                            w->draw();
                        },
                        Qt::QueuedConnection);
            },
            this);
        return true;
    }
    void open(const QString &url)
    {
        const QByteArray target = url.toUtf8();
        const char *cmd[] = { "loadfile", target.constData(), nullptr };
        mpv_command_async(m_mpv, 0, cmd);
    }
    int frames() const { return m_frames; }

private:
    void draw()
    {
        m_queued = false;
        if (!(mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME))
            return;
        m_gl.makeCurrent(this);
        mpv_opengl_fbo target { 0, width(), height(), 0 };
        int flipY = 1;
        int block = 0;
        mpv_render_param params[] = { { MPV_RENDER_PARAM_OPENGL_FBO, &target },
            { MPV_RENDER_PARAM_FLIP_Y, &flipY },
            { MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block },
            { MPV_RENDER_PARAM_INVALID, nullptr } };
        mpv_render_context_render(m_render, params);
        m_gl.swapBuffers(this);
        ++m_frames;
    }

    QOpenGLContext m_gl;
    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    std::atomic<bool> m_queued { false };
    int m_frames = 0;
};

Sample bareLibmpv(const QString &url, int seconds)
{
    BareWindow window;
    if (!window.start())
        return {};
    QElapsedTimer clock;
    clock.start();
    window.open(url);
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
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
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

    throughItem(source.url(), 2, kind); // warm-up: caches, shader compilation, the RTSP server's pipeline
    bareLibmpv(source.url(), 2);
    std::vector<Sample> item, bare;
    for (int i = 0; i < samples; ++i) {
        // Alternate which path goes first, so a drift in the machine's load hits both alike.
        for (int pass = 0; pass < 2; ++pass) {
            const bool itemTurn = (pass == 0) == (i % 2 == 0);
            const Sample s = itemTurn ? throughItem(source.url(), seconds, kind) : bareLibmpv(source.url(), seconds);
            (itemTurn ? item : bare).push_back(s);
            out << QStringLiteral(
                "  sample %1 %2: first frame %3 ms, CPU %4 s/s, %5 ms CPU/frame, %6 fps, window %7 fps\n")
                       .arg(i + 1)
                       .arg(itemTurn ? QStringLiteral("item") : QStringLiteral("bare"), -4)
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
        for (const Sample &s : v)
            out.push_back(s.*field * scale);
        return Bench::spread(out);
    };
    out << "\nmin / median / max           MpvVideoItem              bare libmpv               ratio of medians\n";
    const auto row = [&](const char *name, double Sample::*field, double scale, int decimals) {
        const auto a = column(item, field, scale);
        const auto b = column(bare, field, scale);
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(QLatin1String(name), -28)
                   .arg(Bench::show(a, decimals), -25)
                   .arg(Bench::show(b, decimals), -25)
                   .arg(b.median > 0 ? a.median / b.median : 0, 0, 'f', 2);
    };
    row("CPU s per second of video", &Sample::cpuPerSecond, 1, 3);
    row("CPU ms per shown frame", &Sample::cpuPerFrame, 1000, 2);
    row("first frame ms", &Sample::firstFrameMs, 1, 0);
    row("shown fps", &Sample::fps, 1, 1);
    row("window fps", &Sample::windowFps, 1, 1);
    return 0;
}
