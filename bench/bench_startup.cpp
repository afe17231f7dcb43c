// Start-up: time from exec to the first mapped top-level window, and the resident memory once the
// window has been idle for two seconds, for the product against a Material "hello" window (the
// same program started with --hello: QGuiApplication, QML engine, one ApplicationWindow). The two
// alternate after a warm-up start of each; prints min / median / max and the ratios of the medians.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench_startup [samples=5] [product binary]
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <X11/Xlib.h>
#include <algorithm>
#include <vector>

namespace
{

int runHello(int argc, char *argv[])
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
    double rssMb = 0;
};

/// Starts `program`, waits for the first MapNotify of a real top-level window (X events, no polling).
Sample startOnce(Display *display, const QString &program, const QStringList &args)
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
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    QSocketNotifier notifier(ConnectionNumber(display), QSocketNotifier::Read);
    QElapsedTimer clock;
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || s.mappedMs >= 0)
                continue;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width > 100) {
                s.mappedMs = double(clock.nsecsElapsed()) / 1e6;
                loop.quit();
            }
        }
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    clock.start();
    child.start(program, args);
    loop.exec();
    if (s.mappedMs >= 0) {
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
    const QString product = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(QUORVEL_NVR_BIN);
    const QString self = QCoreApplication::applicationFilePath();
    startOnce(display, product, {}); // warm-up: page cache, font cache, shader cache
    startOnce(display, self, { QStringLiteral("--hello") });
    std::vector<double> appMs, appRss, helloMs, helloRss;
    for (int i = 0; i < samples; ++i) {
        for (int pass = 0; pass < 2; ++pass) {
            const bool appTurn = (pass == 0) == (i % 2 == 0);
            const Sample s =
                appTurn ? startOnce(display, product, {}) : startOnce(display, self, { QStringLiteral("--hello") });
            if (s.mappedMs < 0) {
                out << (appTurn ? "the product" : "the hello window") << " mapped no window within 30 s\n";
                return 1;
            }
            (appTurn ? appMs : helloMs).push_back(s.mappedMs);
            (appTurn ? appRss : helloRss).push_back(s.rssMb);
            out << QStringLiteral("  sample %1 %2: mapped after %3 ms, RSS %4 MB\n")
                       .arg(i + 1)
                       .arg(appTurn ? QStringLiteral("product") : QStringLiteral("hello  "))
                       .arg(s.mappedMs, 0, 'f', 0)
                       .arg(s.rssMb, 0, 'f', 0);
            out.flush();
        }
    }
    const auto row = [&](const char *name, const std::vector<double> &a, const std::vector<double> &b) {
        const Spread x = spread(a), y = spread(b);
        out << QStringLiteral("%1 %2 / %3 / %4    %5 / %6 / %7    %8\n")
                   .arg(QLatin1String(name), -22)
                   .arg(x.min, 0, 'f', 0)
                   .arg(x.median, 0, 'f', 0)
                   .arg(x.max, 0, 'f', 0)
                   .arg(y.min, 0, 'f', 0)
                   .arg(y.median, 0, 'f', 0)
                   .arg(y.max, 0, 'f', 0)
                   .arg(x.median / y.median, 0, 'f', 2);
    };
    out << "\nmin / median / max      product            Material hello     ratio of medians\n";
    row("mapped window, ms", appMs, helloMs);
    row("idle RSS, MB", appRss, helloRss);
    XCloseDisplay(display);
    return 0;
}
