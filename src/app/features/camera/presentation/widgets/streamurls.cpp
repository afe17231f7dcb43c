#include "streamurls.h"

#include "frigateapiclient.h"
#include "pathsegment.h"

#include <QUrl>

namespace
{

std::optional<QUrl> safeParse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> rtspUrl(const QString &host, const QString &name)
{
    const auto segment = PathSegment::encode(name);
    if (host.isEmpty() || !segment)
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("rtsp"));
    url.setHost(host);
    url.setPort(8554);
    url.setPath(QLatin1Char('/') + *segment, QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

StreamUrls StreamUrls::resolve(const FrigateApiClient *client, const CameraDeviceEntity &camera)
{
    StreamUrls urls;
    if (!client)
        return urls;
    const FrigateServerConfig &config = client->config();
    const auto api = safeParse(config.preferredBase());
    const auto playback = safeParse(config.playbackBaseUrl());
    const QString host = playback ? playback->host() : api ? api->host() : QString();
    QString scheme = playback ? playback->scheme() : api ? api->scheme() : QString();
    if (scheme.isEmpty())
        scheme = QStringLiteral("http");
    const int port = playback ? playback->port() : -1; // the API base's port never counts here

    const QString name = camera.frigateCamera.trimmed();
    urls.main = rtspUrl(host, name);
    urls.sub = rtspUrl(host, name.isEmpty() ? QString() : name + QStringLiteral("_sub"));
    if (const auto stream = PathSegment::encode(name + QStringLiteral("_sub"));
        !host.isEmpty() && !name.isEmpty() && stream) {
        QUrl base;
        base.setScheme(scheme);
        base.setHost(host);
        base.setPort(port);
        urls.hls = base.toString(QUrl::FullyEncoded) + QStringLiteral("/api/go2rtc/streams/") + *stream
            + QStringLiteral("/hls/index.m3u8");
    }
    urls.mjpeg = client->mjpegUrl(name);
    urls.snapshot = client->latestFrameUrl(name);
    return urls;
}

QString StreamUrls::urlFor(StreamMode::Kind kind, bool thumbnail) const
{
    using namespace StreamMode;
    const auto first = [](std::initializer_list<std::optional<QString>> candidates) {
        for (const auto &c : candidates) {
            if (c && !c->isEmpty())
                return *c;
        }
        return QString();
    };
    switch (kind) {
    case Auto:
        return urlFor(pickAuto(thumbnail), thumbnail);
    case Main:
        return first({ main, mjpeg });
    case Sub:
        return first({ sub, hls, mjpeg });
    case Hls:
        return first({ hls });
    case Rtsp:
        return thumbnail ? first({ sub, main }) : first({ main, sub });
    case Mjpeg:
        return mjpeg;
    case Snapshot:
        return snapshot;
    }
    return {};
}

StreamMode::Kind StreamUrls::pickAuto(bool thumbnail) const
{
    using namespace StreamMode;
    const auto has = [](const std::optional<QString> &u) {
        return u && !u->isEmpty();
    };
    if (!mjpeg.isEmpty())
        return Mjpeg;
    if (!snapshot.isEmpty())
        return Snapshot;
    if (has(hls))
        return Hls;
    const Kind firstRtsp = thumbnail ? Sub : Main;
    const Kind secondRtsp = thumbnail ? Main : Sub;
    if (has(firstRtsp == Sub ? sub : main))
        return firstRtsp;
    if (has(secondRtsp == Sub ? sub : main))
        return secondRtsp;
    return Snapshot;
}

std::optional<StreamMode::Kind> StreamUrls::fallbackAfter(StreamMode::Kind failed, bool thumbnail) const
{
    using namespace StreamMode;
    QList<Kind> candidates;
    switch (failed) {
    case Main:
        candidates = { Sub, Hls, Mjpeg };
        break;
    case Sub:
    case Rtsp:
        candidates = { Hls, Mjpeg };
        break;
    case Hls:
        candidates = { Mjpeg };
        break;
    case Mjpeg:
        break;
    case Auto:
    case Snapshot:
        return std::nullopt;
    }
    for (Kind k : candidates) {
        if (!urlFor(k, thumbnail).isEmpty())
            return k;
    }
    return Snapshot;
}

bool StreamUrls::isBirdseye(const CameraDeviceEntity &camera)
{
    const auto is = [](const QString &s) {
        return s.trimmed().toLower() == QLatin1String("birdseye");
    };
    return is(camera.id) || is(camera.name) || is(camera.frigateCamera);
}
