// Start-up: time from exec to the first drawn frame of the first top-level window (X Damage on the
// window: the first pixels the program put into it after its map), and the resident memory once
// the window has been idle for two seconds, for the product against a Material "hello" window (the
// same program started with --hello: QGuiApplication, QML engine, one ApplicationWindow). The map
// itself is printed too. The sides alternate after a warm-up start of each; prints min / median /
// max and the ratios of the medians.
// A configured start follows: the product on preferences that name the fake server (a process of
// its own, one camera), timed from exec to the window frame that drew the camera page's first live
// picture, which the product reports on its "app.frames" debug category right after that frame's
// swap (off unless the benchmark turns it on).
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench_startup [samples=5] [product binary]
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <array>
#include <vector>

namespace
{

int runHello(int argc, char **argv)
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    visible: true
    width: 1280
    height: 800
    title: "hello"
    Label { anchors.centerIn: parent; text: "Hello" }
})");
    return QGuiApplication::exec();
}

double statusKb(qint64 pid, const char *field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const auto m = QRegularExpression(QStringLiteral("%1:\\s+(\\d+) kB").arg(QLatin1String(field)))
                       .match(QString::fromLatin1(file.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

struct Sample {
    double mappedMs = -1;
    double drawnMs = -1; // the window's first drawn frame
    double frameMs = -1; // the first live frame, for a configured start
    double rssMb = 0;
};

/// With `serverConfig` (the stored form of a server's settings), the product starts configured and
/// the span runs on to its first live frame.
struct Start {
    QString program;
    QStringList args;
    QString serverConfig;
};

/// Starts a program, waits for the first MapNotify of a real top-level window and the first damage
/// to it after that (X events, no polling) and, for a configured start, for the product's line
/// saying the frame with its first live picture was drawn, on its error output.
Sample startOnce(Display *display, int damageEvent, const Start &start)
{
    Sample s;
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True); // drop events from earlier runs
    QTemporaryDir home;
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    // A fresh profile each time, so both start from nothing stored.
    for (const char *var : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        env.insert(QString::fromLatin1(var), home.path());
    const bool toFrame = !start.serverConfig.isEmpty();
    if (toFrame) {
        // Where the product's QSettings keeps its preferences under this profile.
        QSettings(home.filePath(QStringLiteral("Quorvel/Quorvel Nvr.conf")), QSettings::IniFormat)
            .setValue(QStringLiteral("frigate_server_config_v1"), start.serverConfig);
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("app.frames.debug=true"));
    }
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    if (!toFrame)
        child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    QEventLoop loop;
    const auto finished = [&] {
        return s.drawnMs >= 0 && (!toFrame || s.frameMs >= 0);
    };
    QObject::connect(&child, &QProcess::readyReadStandardError, &loop, [&] {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine();
            // The picture tile's line follows its frame's swap; so does the video item's.
            if (s.frameMs < 0
                && (line.contains("picture: first frame drawn") || line.contains("video: first frame shown")))
                s.frameMs = double(clock.nsecsElapsed()) / 1e6;
        }
        if (finished())
            loop.quit();
    });
    Window mapped = 0;
    QSocketNotifier notifier(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                // Watched from its creation, so no drawing after the map can come before the watch.
                // The damage object goes with the window.
                XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
            } else if (event.type == MapNotify && s.mappedMs < 0) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width > 100) {
                    s.mappedMs = double(clock.nsecsElapsed()) / 1e6;
                    mapped = event.xmap.window;
                }
            } else if (event.type == damageEvent + XDamageNotify && s.mappedMs >= 0 && s.drawnMs < 0) {
                const auto *damage = reinterpret_cast<const XDamageNotifyEvent *>(&event);
                if (damage->drawable == mapped) {
                    s.drawnMs = double(clock.nsecsElapsed()) / 1e6;
                    if (finished())
                        loop.quit();
                }
            }
        }
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    child.setReadChannel(QProcess::StandardError);
    clock.start();
    child.start(start.program, start.args);
    loop.exec();
    if (finished()) {
        QEventLoop idle;
        QTimer::singleShot(2000, &idle, &QEventLoop::quit);
        idle.exec();
        s.rssMb = statusKb(child.processId(), "VmRSS") / 1024.0;
    }
    child.terminate();
    if (!child.waitForFinished(5000))
        child.kill();
    XSelectInput(display, root, NoEventMask);
    return s;
}

struct Spread {
    double min, median, max;
};

Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return { v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.back() };
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && !qstrcmp(argv[1], "--hello"))
        return runHello(argc, argv);
    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTextStream out(stdout);
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        out << "no X display: run under xvfb-run\n";
        return 1;
    }
    // An input-only window (Qt makes some) cannot be watched for damage: that error is no fault.
    XSetErrorHandler([](Display *, XErrorEvent *) {
        return 0;
    });
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        out << "the X server has no Damage extension\n";
        return 1;
    }
    const QString product = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(QUORVEL_NVR_BIN);
    const QString self = QCoreApplication::applicationFilePath();

    // The configured start's server: one camera, no login, as a process of its own.
    QProcess server;
    server.start(QStringLiteral(FAKEFRIGATE_BIN),
        { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--cameras"), QStringLiteral("front") });
    const auto listening = server.waitForReadyRead(10000)
        ? QRegularExpression(QStringLiteral("listening on (http://\\S+)")).match(QString::fromUtf8(server.readAll()))
        : QRegularExpressionMatch();
    if (!listening.hasMatch()) {
        out << "the fake server did not start\n";
        return 1;
    }
    const QString serverConfig = QStringLiteral("{\"httpBase\":\"%1\"}").arg(listening.captured(1));

    enum Side { FirstRun, Configured, Hello };
    const std::array<Start, 3> starts {
        { { product, {}, {} }, { product, {}, serverConfig }, { self, { QStringLiteral("--hello") }, {} } }
    };
    const std::array<const char *, 3> names { "first run ", "configured", "hello     " };
    for (const Start &start : starts)
        startOnce(display, damageEvent, start); // warm-up: page cache, font cache, shader cache, the server's media
    std::array<std::vector<double>, 3> mapped, drawn, rss;
    std::vector<double> frame;
    for (int i = 0; i < samples; ++i) {
        // A new order each sample, so a change in the machine's load hits every side alike.
        for (int k = 0; k < 3; ++k) {
            const int side = (i + k) % 3;
            const Sample s = startOnce(display, damageEvent, starts[side]);
            if (s.drawnMs < 0 || (side == Configured && s.frameMs < 0)) {
                out << names[side] << ": no drawn window or no live frame within 30 s\n";
                return 1;
            }
            mapped[side].push_back(s.mappedMs);
            drawn[side].push_back(s.drawnMs);
            rss[side].push_back(s.rssMb);
            if (side == Configured)
                frame.push_back(s.frameMs);
            out << QStringLiteral("  sample %1 %2: mapped after %3 ms, first frame drawn after %4 ms%5, RSS %6 MB\n")
                       .arg(i + 1)
                       .arg(QLatin1String(names[side]))
                       .arg(s.mappedMs, 0, 'f', 0)
                       .arg(s.drawnMs, 0, 'f', 0)
                       .arg(side == Configured
                               ? QStringLiteral(", first live picture drawn after %1 ms").arg(s.frameMs, 0, 'f', 0)
                               : QString())
                       .arg(s.rssMb, 0, 'f', 0);
            out.flush();
        }
    }
    const auto row = [&](const char *name, const std::vector<double> &a, const std::vector<double> &b) {
        const Spread x = spread(a), y = spread(b);
        out << QStringLiteral("%1 %2 / %3 / %4    %5 / %6 / %7    %8\n")
                   .arg(QLatin1String(name), -24)
                   .arg(x.min, 0, 'f', 0)
                   .arg(x.median, 0, 'f', 0)
                   .arg(x.max, 0, 'f', 0)
                   .arg(y.min, 0, 'f', 0)
                   .arg(y.median, 0, 'f', 0)
                   .arg(y.max, 0, 'f', 0)
                   .arg(x.median / y.median, 0, 'f', 2);
    };
    out << "\nmin / median / max      product            Material hello     ratio of medians\n";
    row("first run: drawn, ms", drawn[FirstRun], drawn[Hello]);
    row("first run: mapped, ms", mapped[FirstRun], mapped[Hello]);
    row("first run: idle RSS, MB", rss[FirstRun], rss[Hello]);
    row("configured: drawn, ms", drawn[Configured], drawn[Hello]);
    row("configured: live frame", frame, drawn[Hello]);
    row("configured: RSS, MB", rss[Configured], rss[Hello]);
    server.terminate();
    server.waitForFinished(3000);
    XCloseDisplay(display);
    return 0;
}
