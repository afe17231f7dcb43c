// The recordings page: a tap on the day timeline, timed from the tap until the tapped moment plays.
// The whole application on a test world (the fake server serves a day of one-minute recordings,
// events every two minutes and one-minute H.264 clips, 320x240 at 10 fps); the page shows
// yesterday with the shortest jump window (a minute around the moment), and each tap lands on a
// new point of the day. The tap reloads the range's two lists, opens the range's clip and seeks to
// the moment; the span ends when mpv reported the moment's frame rendered (its playback restart
// at the moment), the player plays and a frame was drawn since the tap.
// The anchor is bare libmpv drawing into a plain OpenGL window of the video card's size, playing a
// clip, that loads the same range's clip from the same server at the moment (what a player has
// to do at the least), with the same end. The sides alternate tap by tap.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench_recordingstap [taps=10]
#include "barempvwindow.h"
#include "benchsupport.h"
#include "cameradeviceentity.h"
#include "cameraplaybackpagestate.h"
#include "mpvcontroller.h"
#include "mpvvideoitem.h"
#include "shellharness.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include <clocale>
#include <cmath>

namespace
{
qint64 query(const FakeRequest &r, const char *key)
{
    return r.queryValue(QString::fromLatin1(key)).toLongLong();
}

bool settled(const CameraPlaybackPageState *s)
{
    return !s->loading() && !s->opening();
}

// Spread over the day, not in order, and away from its ends.
double tapFraction(int i)
{
    return 0.05 + std::fmod(i * 0.6180339887, 0.9);
}

constexpr double kTolerance = 0.5; // s: a frame or two of a playing 10 fps clip
constexpr int kLimitMs = 20000;

struct Tap {
    double ms = -1;
    double restartMs = -1; // until mpv's report of the moment's frame rendered was heard
};

/// One tap on the page's day timeline.
Tap tapPage(ShellHarness &h, CameraPlaybackPageState *state, QQuickItem *timeline, MpvVideoItem *video, double f)
{
    MpvController *player = state->player();
    MpvWatch watch(player->handle()->get());
    Bench::idle(300);
    const int before = video->renderedFrames();
    watch.arm();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(h.window(),
        Qt::LeftButton,
        {},
        timeline->mapToScene(QPointF(timeline->width() * f, timeline->height() / 2)).toPoint());
    const double target = double(state->rangeStart().msecsTo(state->cursor())) / 1000.0;
    Tap out;
    if (!Bench::waitFor(
            [&] {
                if (out.restartMs < 0 && watch.restartedNear(target, kTolerance))
                    out.restartMs = double(clock.nsecsElapsed()) / 1e6;
                return settled(state) && player->playing() && out.restartMs >= 0 && video->renderedFrames() > before;
            },
            kLimitMs)) {
        QTextStream(stderr) << "page: the tapped moment " << target << " s did not play; at " << player->position()
                            << " s, playing " << player->playing() << "\n";
        return out;
    }
    out.ms = double(clock.nsecsElapsed()) / 1e6;
    return out;
}

/// The same moment's range loaded by bare libmpv, which plays the previous tap's clip meanwhile.
Tap tapBare(BareWindow &window, const QString &base, const QDateTime &day, double f)
{
    const qint64 moment = day.toSecsSinceEpoch() + qint64(f * 86400);
    const QByteArray url =
        QStringLiteral("%1/api/front/start/%2/end/%3/clip.mp4").arg(base).arg(moment - 30).arg(moment + 30).toUtf8();
    const double target = 30;
    MpvWatch watch(window.mpv());
    Bench::idle(300);
    const int before = window.frames();
    watch.arm();
    QElapsedTimer clock;
    clock.start();
    mpv_set_property_string(window.mpv(), "start", "30");
    window.command({ "loadfile", url.constData(), "replace" });
    Tap out;
    if (!Bench::waitFor(
            [&] {
                if (out.restartMs < 0 && watch.restartedNear(target, kTolerance))
                    out.restartMs = double(clock.nsecsElapsed()) / 1e6;
                return out.restartMs >= 0 && window.frames() > before;
            },
            kLimitMs)) {
        QTextStream(stderr) << "bare: the moment did not play; at " << watch.position() << " s\n";
        return out;
    }
    out.ms = double(clock.nsecsElapsed()) / 1e6;
    return out;
}

QQuickItem *cameraPage(ShellHarness &h)
{
    return Bench::findByType(h.window(), "CameraPage_");
}

} // namespace

int main(int argc, char **argv)
{
    prepareSceneGraph();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int taps = argc > 1 ? std::max(2, atoi(argv[1])) : 10;
    QTextStream out(stdout);

    ShellHarness h;
    h.server.setCameras({ "front" });
    // One ten-second segment a minute, an event every two minutes, one-minute clips.
    h.server.route("GET", "/api/front/recordings", [](const FakeRequest &r) {
        QJsonArray list;
        const qint64 before = std::min(query(r, "before"), QDateTime::currentSecsSinceEpoch());
        for (qint64 t = (query(r, "after") / 60 + 1) * 60; t + 10 <= before && list.size() < 3000; t += 60)
            list << QJsonObject { { "start_time", double(t) }, { "end_time", double(t + 10) } };
        return FakeResponse::json(list);
    });
    h.server.route("GET", "/api/events", [](const FakeRequest &r) {
        QJsonArray list;
        for (qint64 t = query(r, "after") + 30; t < query(r, "before") && list.size() < query(r, "limit"); t += 120) {
            list << QJsonObject { { "id", QStringLiteral("ev%1").arg(t) },
                { "label", "person" },
                { "start_time", double(t) + 0.25 },
                { "score", 0.8125 } };
        }
        return FakeResponse::json(list);
    });
    h.server.setRecordingLength(60);
    if (!QCoro::waitFor(h.world.repository()->saveServer(h.world.config(false)))) {
        out << "the server could not be stored\n";
        return 1;
    }
    h.start();
    if (!Bench::waitFor(
            [&] {
                return h.screen() == QLatin1String("HomeShell") && cameraPage(h);
            },
            30000)) {
        out << "the shell did not start\n";
        return 1;
    }
    QMetaObject::invokeMethod(cameraPage(h),
        "openPlayback",
        Q_ARG(CameraDeviceEntity, CameraDeviceEntity::fromServerName(QStringLiteral("front"))));
    CameraPlaybackPageState *state = nullptr;
    Bench::waitFor(
        [&] {
            if (h.screen() == QLatin1String("CameraPlaybackPage"))
                state = h.currentScreen()->property("pageState").value<CameraPlaybackPageState *>();
            return state && settled(state) && state->player()->isFileLoaded();
        },
        kLimitMs);
    if (!state) {
        out << "the recordings page did not open\n";
        return 1;
    }
    QQuickItem *page = h.currentScreen();
    const QDateTime day(QDate::currentDate().addDays(-1), QTime(0, 0));
    QMetaObject::invokeMethod(page->findChild<QQuickItem *>("previousDay"), "clicked");
    Bench::waitFor(
        [&] {
            return settled(state) && state->rangeStart() == day;
        },
        kLimitMs);
    // The shortest jump window: a minute around the moment, the clip's length.
    QMetaObject::invokeMethod(page->findChild<QQuickItem *>("timelineOptions"), "clicked");
    QQuickItem *chip = nullptr;
    Bench::waitFor(
        [&] {
            return (chip = Bench::findItem(page, QStringLiteral("jump_60"))) && chip->isVisible();
        },
        kLimitMs);
    if (!chip) {
        out << "no jump window chip\n";
        return 1;
    }
    QMetaObject::invokeMethod(chip, "clicked");
    auto *timeline = page->findChild<QQuickItem *>("dayTimeline");
    auto *video = page->findChild<MpvVideoItem *>();
    if (!timeline || !video
        || !Bench::waitFor(
            [&] {
                return state->player()->playing();
            },
            kLimitMs)) {
        out << "the page did not play yesterday\n";
        return 1;
    }
    BareWindow bare(video->size().toSize());
    // Beside the application's window, not over it.
    bare.setPosition(h.window()->x() + h.window()->width(), 0);
    const QString base = h.server.baseUrl().toString();
    if (!bare.start() || !bare.createRenderContext()) {
        out << "the bare player did not start\n";
        return 1;
    }
    const auto report = [&](const char *what, const Tap &t) {
        out << "  " << what << " " << QString::number(t.ms, 'f', 1) << " ms (restart "
            << QString::number(t.restartMs, 'f', 1) << ")\n";
        out.flush();
    };
    out << "a tap on the day timeline until the tapped moment plays: page " << timeline->width() << " px wide, video "
        << video->width() << "x" << video->height() << ", " << taps << " taps per side after one warm-up each\n";
    // Warm-up: the clip made, caches, shaders.
    if (tapBare(bare, base, day, tapFraction(0)).ms < 0 || tapPage(h, state, timeline, video, tapFraction(0)).ms < 0)
        return 1;
    std::vector<double> pageMs, bareMs, pageRestart, bareRestart;
    for (int i = 1; i <= taps; ++i) {
        for (int pass = 0; pass < 2; ++pass) {
            const bool pageTurn = (pass == 0) == (i % 2 == 0);
            const Tap t = pageTurn ? tapPage(h, state, timeline, video, tapFraction(i))
                                   : tapBare(bare, base, day, tapFraction(i));
            if (t.ms < 0)
                return 1;
            report(pageTurn ? "page" : "bare", t);
            (pageTurn ? pageMs : bareMs).push_back(t.ms);
            (pageTurn ? pageRestart : bareRestart).push_back(t.restartMs);
        }
    }
    const auto p = Bench::spread(pageMs);
    const auto b = Bench::spread(bareMs);
    out << "tap to the tapped moment playing (ms), min / median / max\n"
        << "  page:   " << Bench::show(p, 1) << "\n"
        << "  bare:   " << Bench::show(b, 1) << "\n"
        << "  ratio of medians page/bare: " << QString::number(p.median / b.median, 'f', 2) << "\n"
        << "of which until mpv reported the moment's frame rendered, ms\n"
        << "  page:   " << Bench::show(Bench::spread(pageRestart), 1) << "\n"
        << "  bare:   " << Bench::show(Bench::spread(bareRestart), 1) << "\n";
    out.flush();
    return 0;
}
