// The server status page left open: the real SystemPage, opened through the navigator in a
// 1280x800 window, reloading at its own 5 s tick against the fake server (run as a process of its
// own, with its login on, so its work is not counted here). For each load: the UI thread's CPU from
// the first answer to the state having applied all three (reading the answers, the cards, the
// bindings), the live chart item's repaint timed on its own, the CPU of the thread that drew the
// frame showing the load, the process's CPU from the load's start to that frame (every thread:
// requests, the HTTP thread, the rasteriser), and the wall time from the statistics answer to that
// frame. The bare anchor of the same run is QJsonDocument::fromJson of that very answer, timed right
// after each frame. Between one load's frame and the next load's start: the process's CPU as a share
// of one core, and the window's frames. After every load: VmRSS and RssAnon from /proc.
// `bench_statuspage 6` is a half-minute smoke run; BENCH_STATUS_EVENTS=1 lists what wakes the UI
// thread between loads.
#include "appentry.h"
#include "appservices.h"
#include "benchsupport.h"
#include "frigateapiclient.h"
#include "httpconnection.h"
#include "memorycredentialstore.h"
#include "serverconfignotifier.h"
#include "settingsrepository.h"
#include "systempagestate.h"
#include "trendchartitem.h"

#include <QApplication>
#include <QCoroTask>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTextStream>

#include <atomic>
#include <ctime>
#include <memory>

namespace
{
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls
import App
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    function openStatus() { AppNavigator.open("SystemPage", {}) }
    StackView {
        id: stack
        anchors.fill: parent
        // Where the settings screen stands in the product.
        initialItem: Page {}
        Component.onCompleted: AppNavigator.stack = stack
    }
}
)";

/// CPU time of every thread of this process, in ns: one system call, so reading it costs next
/// to nothing inside the spans it measures.
qint64 processCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 threadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

/// VmRSS and RssAnon of this process, in KiB.
QPair<qint64, qint64> rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    qint64 rss = 0, anon = 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            rss = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        else if (line.startsWith("RssAnon:"))
            anon = line.mid(8).trimmed().split(' ').value(0).toLongLong();
    }
    return { rss, anon };
}

/// The fake server as a process of its own, with its login on.
class FakeServer
{
public:
    bool start(QString *error)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(FAKEFRIGATE_BIN),
            { QStringLiteral("--port"),
                QStringLiteral("0"),
                QStringLiteral("--user"),
                QStringLiteral("admin"),
                QStringLiteral("--password"),
                QStringLiteral("secret") });
        if (!m_process.waitForReadyRead(10000)) {
            *error = QStringLiteral("the fake server did not start");
            return false;
        }
        const auto m =
            QRegularExpression(QStringLiteral("(http://[0-9.]+:\\d+)")).match(QString::fromUtf8(m_process.readAll()));
        if (!m.hasMatch()) {
            *error = QStringLiteral("the fake server named no address");
            return false;
        }
        m_base = m.captured(1);
        return true;
    }
    ~FakeServer()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    QString base() const { return m_base; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QString m_base;
};

/// With BENCH_STATUS_EVENTS set: the events delivered on the UI thread between loads, by type
/// and receiver, to find what wakes an idle page.
class EventCounter : public QObject
{
public:
    bool counting = false;
    QHash<QString, int> counts;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (counting) {
            const QString name = QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char('/')
                + receiver->objectName() + QStringLiteral(" event ") + QString::number(int(event->type()));
            ++counts[name];
        }
        return false;
    }
};

struct Load {
    qint64 startedNs = 0; // wall clock of the load's start
    qint64 startCpu = 0; // process CPU then
    qint64 startUi = 0; // UI thread CPU then
    qint64 answeredNs = 0; // the statistics answer reported by the network manager
    qint64 firstAnswerUi = 0; // UI thread CPU when the first of the three answers was in
    qint64 appliedUi = 0; // UI thread CPU when the state had applied them
    qint64 drawnNs = 0; // the first frame swapped after the load was applied
    qint64 drawnCpu = 0;
    qint64 drawnUi = 0;
    qint64 renderNs = 0; // CPU of the thread that synchronised and rendered that frame
    double anchorMs = 0;
    double chartMs = 0; // the live chart item's paint, timed on its own
    qint64 rss = 0;
    qint64 anon = 0;
    int swaps = 0; // the window's frames so far, at the load's start
};
} // namespace

int main(int argc, char **argv)
{
    // As the product's host does, before any window exists.
    prepareSceneGraph();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // As the product's host: Qt Charts, were it used, draws through Graphics View.
    QApplication app(argc, argv);
    const int loads = argc > 1 ? std::max(3, QByteArray(argv[1]).toInt()) : 120;
    // For hunting growth only: many loads in little time (the figures then are not the page's).
    if (const int ms = qEnvironmentVariableIntValue("BENCH_STATUS_INTERVAL_MS"); ms > 0)
        SystemPageState::setRefreshIntervalForTests(ms);
    constexpr int kWarmUp = 2; // the first load builds every delegate; not counted in the costs
    QTextStream out(stdout);

    FakeServer server;
    QString error;
    if (!server.start(&error)) {
        out << error << "\n";
        return 1;
    }
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    auto store = std::make_shared<MemoryCredentialStore>();
    AppServices services([store, settings] {
        return std::make_shared<SettingsRepository>(store, settings);
    });
    FrigateServerConfig config;
    config.httpBase = server.base();
    config.username = QStringLiteral("admin");
    config.password = QStringLiteral("secret");
    if (!QCoro::waitFor(services.serverConfigNotifier()->save(config)) || !services.apiClient()) {
        out << "no client on the fake server\n";
        return 1;
    }
    AppServices::install(&services);

    std::vector<Load> done;
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("statuspage.qml")));
        std::unique_ptr<QObject> root(component.create());
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        if (!window) {
            out << component.errorString();
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        Load current;
        bool running = false;
        std::atomic<bool> applied { false };
        std::atomic<bool> inFrame { false };
        std::atomic<qint64> frameStart { 0 };
        std::atomic<qint64> frameCpu { 0 };
        std::atomic<bool> drawn { false };
        QByteArray answer;
        std::atomic<int> swaps { 0 };
        Bench::countSwaps(window, swaps);
        int loadSwaps = 0, quietSwaps = 0, quietStartSwaps = 0;
        EventCounter events;
        if (qEnvironmentVariableIsSet("BENCH_STATUS_EVENTS"))
            app.installEventFilter(&events);
        qint64 quietStartNs = 0, quietStartCpu = 0;

        auto *nam = services.apiClient()->connection()->networkAccessManager();
        QObject::connect(nam, &QNetworkAccessManager::finished, [&](QNetworkReply *reply) {
            if (running && !current.firstAnswerUi)
                current.firstAnswerUi = threadCpuNs();
            if (running && reply->url().path() == QLatin1String("/api/stats")) {
                current.answeredNs = clock.nsecsElapsed();
                // The connection reads the body after this: peeking leaves it in place.
                answer = reply->peek(reply->bytesAvailable());
            }
        });
        // The frame: synchronising (the chart's item and every changed text) and rendering, on
        // whichever thread the render loop uses.
        QObject::connect(
            window,
            &QQuickWindow::beforeSynchronizing,
            window,
            [&] {
                if (applied && !inFrame) {
                    inFrame = true;
                    frameStart = threadCpuNs();
                }
            },
            Qt::DirectConnection);
        QObject::connect(
            window,
            &QQuickWindow::frameSwapped,
            window,
            [&] {
                if (inFrame && !drawn) {
                    frameCpu = threadCpuNs() - frameStart;
                    drawn = true;
                }
            },
            Qt::DirectConnection);

        QMetaObject::invokeMethod(root.get(), "openStatus");
        QQuickItem *page = nullptr;
        Bench::waitFor(
            [&] {
                page = Bench::findItem(window->contentItem(), QStringLiteral("systemPage"));
                return page != nullptr;
            },
            10000);
        auto *state = page ? page->property("pageState").value<SystemPageState *>() : nullptr;
        if (!state) {
            out << "the status page did not open\n";
            return 1;
        }
        TrendChartItem *chart = nullptr;
        // The first load starts before these connections can see it: its figures are warm-up.
        const auto begin = [&] {
            current = Load {};
            current.startedNs = clock.nsecsElapsed();
            current.startCpu = processCpuNs();
            current.startUi = threadCpuNs();
            current.swaps = swaps;
            running = true;
        };
        begin();
        QObject::connect(state, &SystemPageState::loadStarted, [&] {
            if (!running)
                begin();
        });
        QObject::connect(state, &SystemPageState::loadFinished, [&] {
            current.appliedUi = threadCpuNs();
            applied = true;
            if (!chart)
                chart = qobject_cast<TrendChartItem *>(Bench::findItem(page, QStringLiteral("trendChart")));
        });
        QObject::connect(
            window,
            &QQuickWindow::frameSwapped,
            window,
            [&] {
                if (!drawn || !running)
                    return;
                current.drawnNs = clock.nsecsElapsed();
                current.drawnCpu = processCpuNs();
                current.drawnUi = threadCpuNs();
                current.renderNs = frameCpu;
                running = false;
                applied = false;
                inFrame = false;
                drawn = false;
                // The anchor, interleaved: the same answer through a bare parse.
                QElapsedTimer t;
                t.start();
                const QJsonDocument doc = QJsonDocument::fromJson(answer);
                current.anchorMs = doc.isObject() ? double(t.nsecsElapsed()) / 1e6 : -1;
                // The chart's repaint on its own: the live item painting its series into an image of
                // its size, as its scene graph node has it do on every load.
                if (chart && chart->width() > 0) {
                    QImage image((chart->size() * window->devicePixelRatio()).toSize(),
                        QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(window->devicePixelRatio());
                    image.fill(Qt::transparent);
                    t.restart();
                    QPainter painter(&image);
                    painter.setRenderHint(QPainter::Antialiasing, chart->antialiasing());
                    chart->paint(&painter);
                    painter.end();
                    current.chartMs = double(t.nsecsElapsed()) / 1e6;
                }
                const auto [rss, anon] = rssKiB();
                current.rss = rss;
                current.anon = anon;
                done.push_back(current);
                // The quiet span starts here: the next load's start closes it.
                quietStartNs = clock.nsecsElapsed();
                quietStartCpu = processCpuNs();
                quietStartSwaps = swaps;
                events.counting = done.size() > size_t(kWarmUp);
            },
            Qt::QueuedConnection);

        out << "fake server " << server.base() << ", " << loads << " loads at the page's own "
            << SystemPageState::kRefreshMs / 1000 << " s tick\n";
        out.flush();
        // Quiet spans: from one load's frame to the next load's start.
        std::vector<double> quietPercent;
        qint64 quietNs = 0, quietCpu = 0;
        QObject::connect(state, &SystemPageState::loadStarted, [&] {
            events.counting = false;
            if (done.empty())
                return;
            // `begin` ran just before this (connected first) and read the clocks.
            const qint64 spanNs = current.startedNs - quietStartNs;
            const qint64 cpu = current.startCpu - quietStartCpu;
            if (done.size() > size_t(kWarmUp)) {
                quietPercent.push_back(100.0 * double(cpu) / double(spanNs));
                quietNs += spanNs;
                quietCpu += cpu;
                quietSwaps += swaps - quietStartSwaps;
                loadSwaps += quietStartSwaps - done.back().swaps;
            }
        });
        const qint64 runStartCpu = processCpuNs();
        const qint64 runStartNs = clock.nsecsElapsed();
        // No polling here: a timer of the harness's own would wake the process between loads.
        QEventLoop wait;
        QTimer::singleShot((loads + 4) * (SystemPageState::kRefreshMs + 2000), &wait, &QEventLoop::quit);
        QObject::connect(
            window,
            &QQuickWindow::frameSwapped,
            &wait,
            [&] {
                if (int(done.size()) >= loads)
                    wait.quit();
            },
            Qt::QueuedConnection);
        if (int(done.size()) < loads)
            wait.exec();
        const bool finished = int(done.size()) >= loads;
        const double runPercent =
            100.0 * double(processCpuNs() - runStartCpu) / double(clock.nsecsElapsed() - runStartNs);
        if (!finished)
            out << "only " << done.size() << " loads were shown\n";
        if (done.size() <= size_t(kWarmUp)) {
            out << "too few loads to measure\n";
            return 1;
        }

        std::vector<double> tickCpu, tickUi, render, toFrame, anchor, apply, chartPaint;
        for (size_t i = kWarmUp; i < done.size(); ++i) {
            const Load &l = done[i];
            tickCpu.push_back(double(l.drawnCpu - l.startCpu) / 1e6);
            tickUi.push_back(double(l.drawnUi - l.startUi) / 1e6);
            render.push_back(double(l.renderNs) / 1e6);
            toFrame.push_back(double(l.drawnNs - l.answeredNs) / 1e6);
            anchor.push_back(l.anchorMs);
            apply.push_back(double(l.appliedUi - l.firstAnswerUi) / 1e6);
            chartPaint.push_back(l.chartMs);
        }
        const auto a = Bench::spread(anchor);
        const auto c = Bench::spread(tickCpu);
        out << "points: CPU " << state->cpuPointCount() << ", memory " << state->memPointCount() << "\n";
        out << "answer: " << answer.size() << " bytes of /api/stats\n";
        out << "per load, " << tickCpu.size() << " loads after " << kWarmUp << " warm-up, min / median / max\n";
        out << "  anchor: bare QJsonDocument::fromJson, ms       " << Bench::show(a) << "\n";
        out << "  answers in to state applied, UI thread CPU ms   " << Bench::show(Bench::spread(apply)) << "\n";
        out << "  the chart's repaint (2 series), ms             " << Bench::show(Bench::spread(chartPaint)) << "\n";
        out << "  the frame (sync, chart repaint, render, swap),\n";
        out << "    CPU of the thread that drew it, ms           " << Bench::show(Bench::spread(render)) << "\n";
        out << "  load start to frame, process CPU ms            " << Bench::show(c) << "\n";
        out << "    of which the UI thread, ms                   " << Bench::show(Bench::spread(tickUi)) << "\n";
        out << "  statistics answer to frame, wall ms            " << Bench::show(Bench::spread(toFrame)) << "\n";
        out << "  ratio of medians, load CPU / anchor            " << QString::number(c.median / a.median, 'f', 1)
            << "\n";
        out << "between loads, % of one core, " << quietPercent.size()
            << " spans: " << Bench::show(Bench::spread(quietPercent), 3) << ", all spans together "
            << QString::number(quietNs ? 100.0 * double(quietCpu) / double(quietNs) : 0, 'f', 3) << "\n";
        out << "window frames: " << loadSwaps << " in the loads, " << quietSwaps << " between them\n";
        out << "whole run, % of one core: " << QString::number(runPercent, 'f', 3) << "\n";
        for (auto it = events.counts.cbegin(); it != events.counts.cend(); ++it)
            out << "  event between loads: " << it.key() << " x" << it.value() << "\n";
        out << "RSS after load n (KiB): n, VmRSS, RssAnon\n";
        for (size_t i = 0; i < done.size(); ++i) {
            const size_t n = i + 1;
            if (n == 1 || n % 10 == 0 || n == 61 || n == done.size())
                out << "  " << n << ", " << done[i].rss << ", " << done[i].anon << "\n";
        }
        // Growth once both series are full (the 61st load on), as a least-squares slope.
        if (done.size() > 70) {
            double sx = 0, sy = 0, sxx = 0, sxy = 0, n = 0;
            for (size_t i = 60; i < done.size(); ++i) {
                const auto x = double(i + 1);
                const auto y = double(done[i].anon);
                sx += x, sy += y, sxx += x * x, sxy += x * y, n += 1;
            }
            const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
            out << "RssAnon from load 61 to " << done.size() << ": " << done.back().anon - done[60].anon
                << " KiB, slope " << QString::number(slope, 'f', 2) << " KiB per load\n";
        }
        root.reset();
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    return 0;
}
