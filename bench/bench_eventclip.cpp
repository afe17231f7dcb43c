// The event clip: time from opening a 60 s H.264 clip over HTTP (the fake server with its login on,
// the session cookie sent as a header) to its first frame on screen. Through MpvController +
// MpvVideoItem in a Qt Quick window, as the Video tab opens it, against bare libmpv drawing into a
// plain OpenGL window of the same size with the same header. Each round runs both sides once,
// alternating which goes first; one warm-up round is dropped.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench_eventclip [rounds=10]
#include "barempvwindow.h"
#include "benchsupport.h"
#include "fakefrigateserver.h"
#include "fakemedia.h"
#include "mpvcontroller.h"
#include "mpvvideoitem.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickView>
#include <QTextStream>

#include <clocale>

namespace
{

constexpr QSize kSize(640, 360);

double throughItem(const QString &url, const QMap<QString, QString> &headers)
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
    MpvController controller(MpvController::Options { 0, false });
    // From here as on the bare side: the render context (made at the item's first render), the open.
    QElapsedTimer t;
    t.start();
    item->setController(&controller);
    controller.setPaused(true); // the tab opens the clip paused on its first frame
    controller.open(url, headers);
    const bool shown = Bench::waitFor(
        [&] {
            return item->renderedFrames() > 0;
        },
        30000);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    item->setController(nullptr);
    return shown ? ms : -1;
}

double bare(const QString &url, const QByteArray &headerLine)
{
    BareWindow window(kSize);
    if (!window.start())
        return -1;
    QElapsedTimer t;
    t.start();
    if (!window.createRenderContext())
        return -1;
    mpv_set_property_string(window.mpv(), "pause", "yes");
    mpv_set_option_string(window.mpv(), "http-header-fields", headerLine.constData());
    const QByteArray target = url.toUtf8();
    window.command({ "loadfile", target.constData() });
    const bool shown = Bench::waitFor(
        [&] {
            return window.frames() > 0;
        },
        30000);
    return shown ? double(t.nsecsElapsed()) / 1e6 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    QTextStream out(stdout);

    FakeFrigateServer server;
    server.setCameras({ QStringLiteral("front") });
    server.setRecordingLength(60);
    server.setAuthEnabled(true);
    if (!server.listen() || server.media()->recording(60).isEmpty()) {
        out << "the fake server or ffmpeg failed\n";
        return 1;
    }
    const QByteArray cookie = "frigate_token=" + server.issueSession();
    // Any event id the server knows.
    const QString url = server.baseUrl().toString() + QStringLiteral("/api/events/%1/clip.mp4");
    QString eventId;
    {
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(server.baseUrl().toString() + QStringLiteral("/api/events")));
        request.setRawHeader("Cookie", cookie);
        QNetworkReply *reply = nam.get(request);
        Bench::waitFor(
            [&] {
                return reply->isFinished();
            },
            10000);
        const auto events = QJsonDocument::fromJson(reply->readAll()).array();
        eventId = events.isEmpty() ? QString() : events.first().toObject().value(QStringLiteral("id")).toString();
        reply->deleteLater();
    }
    if (eventId.isEmpty()) {
        out << "no event\n";
        return 1;
    }
    const QString clip = url.arg(eventId);
    const QMap<QString, QString> headers { { QStringLiteral("Cookie"), QString::fromLatin1(cookie) } };
    const QByteArray headerLine = "Cookie: " + cookie;

    std::vector<double> ours, theirs;
    for (int round = 0; round <= rounds; ++round) {
        double a, b;
        if (round % 2) {
            a = throughItem(clip, headers);
            b = bare(clip, headerLine);
        } else {
            b = bare(clip, headerLine);
            a = throughItem(clip, headers);
        }
        if (a < 0 || b < 0) {
            out << "no first frame in round " << round << "\n";
            return 1;
        }
        if (round == 0)
            continue; // warm-up: ffmpeg's file, the first connection, the shader caches
        ours.push_back(a);
        theirs.push_back(b);
    }
    const auto line = [&](const char *name, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        out << name << " min " << v.front() << " ms, median " << v[v.size() / 2] << " ms, max " << v.back() << " ms\n";
        return v[v.size() / 2];
    };
    const double mine = line("MpvVideoItem", ours);
    const double anchor = line("bare libmpv ", theirs);
    out << "ratio of medians " << mine / anchor << " (target 1.1)\n";
    return 0;
}
