// The events explorer with 1200 events from the fake server: the time from the list's answer to
// the page's model being ready (wall time, and the UI thread's own CPU time) and to the first drawn
// frame of the grid, the frame rate while the grid scrolls through all tiles (and the UI thread's
// CPU over it), and the cache prune over 2600 files. The floor is a bare QJsonDocument::fromJson
// of the same body, measured in the same run, interleaved with the page's samples.
#include "appentry.h"
#include "appservices.h"
#include "benchsupport.h"
#include "eventspagestate.h"
#include "frigateapiclient.h"
#include "httpconnection.h"
#include "imagecache.h"
#include "testworld.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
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
    width: 1400
    height: 900
    visible: true
    EventsPage {
        objectName: "page"
        anchors.fill: parent
    }
}
)";

QByteArray eventsBody(int count, const QStringList &cameras)
{
    const auto now = double(QDateTime::currentSecsSinceEpoch());
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        const double start = now - 60.0 * i - 0.25;
        list.append(QJsonObject { { "id", QStringLiteral("%1-ev%2").arg(start, 0, 'f', 6).arg(i) },
            { "camera", cameras.at(i % cameras.size()) },
            { "label", i % 3 ? "person" : "car" },
            { "sub_label", i % 4 ? QJsonValue() : QJsonValue("Bob") },
            { "start_time", start },
            { "end_time", start + 12.5 + i % 40 },
            { "has_clip", true },
            { "has_snapshot", true },
            { "zones", QJsonArray { "yard" } },
            { "data", QJsonObject { { "score", 0.8 }, { "top_score", 0.9 }, { "type", "object" } } } });
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Parsed {
    double ms = -1;
    double cpuMs = -1; // this thread's CPU time over the same span
};

Parsed parseMs(const QByteArray &body)
{
    QElapsedTimer t;
    const double cpu = threadCpuMs();
    t.start();
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double cpuMs = threadCpuMs() - cpu;
    return doc.array().size() > 0 ? Parsed { ms, cpuMs } : Parsed {};
}

/// Writes `count` files of 50 KB (sparse) with distinct, older modification times.
void fillCache(const QString &dir, int first, int count)
{
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    for (int i = first; i < first + count; ++i) {
        QFile f(QDir(dir).filePath(QStringLiteral("f%1.jpg").arg(i, 6, 10, QLatin1Char('0'))));
        if (f.open(QIODevice::WriteOnly) && f.resize(qint64(50) * 1024))
            f.setFileTime(base.addSecs(i), QFileDevice::FileModificationTime);
    }
}
} // namespace

int main(int argc, char **argv)
{
    // As the product's host does, before any window exists.
    prepareSceneGraph();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    constexpr int kEvents = 1200;
    // More samples for a profile of the reload: `bench_explorer 60`.
    const int kSamples = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 7;
    QTextStream out(stdout);

    TestWorld world;
    const QStringList cameras { "front", "garage", "yard", "porch" };
    world.server.setCameras(cameras);
    const QByteArray body = eventsBody(kEvents, cameras);
    world.server.script("GET", "/api/events", FakeResponse::bytes(body, "application/json"));
    if (!world.start()) {
        out << "fake server did not start\n";
        return 1;
    }
    EventsPageState::setRefreshIntervalForTests(3600 * 1000);
    AppServices::install(&world.services());

    std::vector<double> floor, floorCpu, ready, readyCpu, page, scrollFps, scrollUi, prune, listing;
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("explorer.qml")));
        std::unique_ptr<QObject> root(component.create());
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        if (!window) {
            out << component.errorString();
            return 1;
        }
        auto *pageItem = window->findChild<QQuickItem *>(QStringLiteral("page"));
        auto *state = pageItem->property("pageState").value<EventsPageState *>();
        auto *grid = pageItem->findChild<QQuickItem *>(QStringLiteral("eventGrid"));
        std::atomic<int> swaps { 0 };
        Bench::countSwaps(window, swaps);
        if (!Bench::waitFor(
                [&] {
                    return state->loadedOnce() && state->events()->count() == kEvents;
                },
                20000)) {
            out << "the page did not load\n";
            return 1;
        }

        // The answer's arrival: the connection's network manager reports the reply first.
        QElapsedTimer clock;
        clock.start();
        qint64 answeredAt = 0, loadedAt = 0, drawnAt = 0;
        // With BENCH_SPANS set, each answer-to-ready span goes to that file (monotonic ns, as
        // `perf record -k mono` stamps its samples) and the scroll is left out: a profile of the
        // span alone is cut from a whole run's by these times.
        qint64 answeredNs = 0;
        QFile spans(qEnvironmentVariable("BENCH_SPANS"));
        if (!spans.fileName().isEmpty())
            spans.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The UI thread's own CPU time over the same span: the wall time also holds the waits
        // for the two cores that llvmpipe's threads share with it.
        double answeredCpu = 0, loadedCpu = 0;
        auto *nam = world.client()->connection()->networkAccessManager();
        QObject::connect(nam, &QNetworkAccessManager::finished, [&](QNetworkReply *reply) {
            if (reply->url().path() == QLatin1String("/api/events")) {
                answeredNs = Bench::nowNs();
                answeredAt = clock.nsecsElapsed();
                answeredCpu = threadCpuMs();
            }
        });
        QObject::connect(state, &EventsPageState::loadStateChanged, [&] {
            if (!state->loading() && !state->refreshing() && answeredAt && !loadedAt) {
                loadedAt = clock.nsecsElapsed();
                loadedCpu = threadCpuMs();
                if (spans.isOpen())
                    spans.write(QByteArray::number(answeredNs) + ' ' + QByteArray::number(Bench::nowNs()) + '\n');
            }
        });
        QObject::connect(
            window,
            &QQuickWindow::frameSwapped,
            window,
            [&] {
                if (loadedAt && !drawnAt)
                    drawnAt = clock.nsecsElapsed();
            },
            Qt::QueuedConnection);

        for (int i = 0; i <= kSamples; ++i) {
            const Parsed parsed = parseMs(body);
            answeredAt = loadedAt = drawnAt = 0;
            // A visible reload from a fresh list: the model resets and the grid builds anew.
            state->refresh();
            Bench::waitFor(
                [&] {
                    return drawnAt != 0;
                },
                20000);
            if (i == 0)
                continue; // warm-up
            floor.push_back(parsed.ms);
            floorCpu.push_back(parsed.cpuMs);
            ready.push_back(double(loadedAt - answeredAt) / 1e6);
            readyCpu.push_back(loadedCpu - answeredCpu);
            page.push_back(double(drawnAt - answeredAt) / 1e6);
        }

        // Scrolling the whole grid at 4000 px/s; the window's swaps per second.
        const qreal end = grid->property("contentHeight").toReal() - grid->height();
        for (int round = 0; round < (spans.isOpen() ? 0 : 3); ++round) {
            grid->setProperty("contentY", 0);
            Bench::idle(300);
            QElapsedTimer run;
            run.start();
            const int before = swaps;
            const double cpuBefore = threadCpuMs();
            QTimer step;
            step.setTimerType(Qt::PreciseTimer);
            step.setInterval(8);
            QObject::connect(&step, &QTimer::timeout, [&] {
                grid->setProperty("contentY", std::min(end, 4.0 * qreal(run.elapsed())));
            });
            step.start();
            Bench::waitFor(
                [&] {
                    return grid->property("contentY").toReal() >= end;
                },
                120000);
            step.stop();
            const double seconds = double(run.nsecsElapsed()) / 1e9;
            scrollFps.push_back(double(swaps - before) / seconds);
            scrollUi.push_back((threadCpuMs() - cpuBefore) / seconds);
        }
        out << "scrolled " << end << " px through " << state->events()->count() << " tiles\n";
        root.reset();
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The prune: 2600 files, of which it deletes the 100 oldest; each sample refills them.
    QTemporaryDir dir;
    fillCache(dir.path(), 0, 2600);
    int next = 2600;
    for (int i = 0; i <= kSamples; ++i) {
        QElapsedTimer t;
        t.start();
        const qsizetype listed = QDir(dir.path()).entryInfoList(QDir::Files).size();
        const double list = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        const int deleted = ImageCache::prune(dir.path(), ImageCache::budget(ImageCache::Covers));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (deleted != 100 || listed != 2600)
            out << "prune deleted " << deleted << " of " << listed << "\n";
        fillCache(dir.path(), next, 100);
        next += 100;
        if (i == 0)
            continue;
        prune.push_back(ms);
        listing.push_back(list);
    }

    const auto f = Bench::spread(floor);
    const auto r = Bench::spread(ready);
    const auto p = Bench::spread(page);
    out << "events: " << kEvents << " (" << body.size() / 1024 << " KiB), " << kSamples
        << " samples, min / median / max\n";
    out << "bare QJsonDocument::fromJson ms:        " << Bench::show(f) << "\n";
    const auto fc = Bench::spread(floorCpu);
    out << "  of it the thread's CPU ms:             " << Bench::show(fc) << "\n";
    const auto rc = Bench::spread(readyCpu);
    out << "answer to model ready ms:                " << Bench::show(r) << "\n";
    out << "ratio (median):                          " << QString::number(r.median / f.median, 'f', 2) << "\n";
    out << "  of it the UI thread's CPU ms:          " << Bench::show(rc) << "\n";
    out << "  ratio to the floor's CPU (median):     " << QString::number(rc.median / fc.median, 'f', 2) << "\n";
    out << "answer to first grid frame ms:           " << Bench::show(p) << "\n";
    out << "ratio (median):                          " << QString::number(p.median / f.median, 'f', 2) << "\n";
    out << "scroll fps over 1200 tiles:              " << Bench::show(Bench::spread(scrollFps), 1) << "\n";
    out << "  UI thread's CPU, ms per s of scrolling: " << Bench::show(Bench::spread(scrollUi), 0) << "\n";
    out << "prune of 2600 files (100 deleted) ms:    " << Bench::show(Bench::spread(prune)) << "\n";
    out << "bare listing of the same folder ms:      " << Bench::show(Bench::spread(listing)) << "\n";
    return 0;
}
