#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

/// A loopback HTTP relay between libmpv and the server. mpv would send the headers it is given on
/// every request of a file, to whatever origin a redirect or a playlist names; through the relay mpv
/// holds no credentials at all. Each route stands for one origin: the relay adds the route's headers
/// only to requests for that origin, checks the certificate by the route's rule, hands a redirect
/// on that origin back as a relay address, and one to another origin as that bare address (mpv
/// then goes there without credentials). Requests are streamed (ranges, playlists and segments).
///
/// It listens on 127.0.0.1 only, and answers only paths that start with a route's token: 128 random
/// bits, so another local user cannot use it as a proxy carrying our credentials. It runs on a
/// thread of its own, so a busy UI thread never holds up the video. Any thread may call these.
namespace MediaRelay
{
struct Route {
    QUrl origin; ///< scheme, host and port; only these get `headers`
    QList<QPair<QByteArray, QByteArray>> headers;
    bool acceptAnyCertificate = false; ///< the user allowed this server's certificate, whatever it is
};

/// Registers `route` and returns its token; empty when the relay could not listen.
QByteArray addRoute(Route route);
/// Requests with `token` are refused from now on.
void removeRoute(const QByteArray &token);
/// Why the route's last request got no answer from the server (a refused certificate, no
/// connection); empty when every request was answered.
QString lastFailure(const QByteArray &token);
/// The relay address that stands for `target` (on the route's origin) under `token`.
QString addressFor(const QByteArray &token, const QUrl &target);
/// Routes registered, for leak checks.
int routes();
} // namespace MediaRelay
