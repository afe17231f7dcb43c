#pragma once

#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>

#include <functional>
#include <memory>

class FrigateApiClient;
class QNetworkAccessManager;
class QNetworkReply;
class QObject;

/// The one HTTP stack of every media request (still frames, MJPEG streams, authorised images),
/// beside the API client's own connection: requests share connections to the server instead of
/// each player keeping a manager, a connection pool and a thread of its own. UI thread only.
namespace MediaNetwork
{
/// An endless stream holds one connection for as long as it runs, and a manager opens at most six
/// connections to one server; streams therefore get managers of their own, this many per manager,
/// so they never queue behind each other or hold up still frames.
constexpr int kStreamsPerManager = 6;

/// A GET for `url` with the client's media headers (credentials only for the server's own host),
/// no caching, and no redirect to another origin while it carries credentials.
QNetworkRequest request(const FrigateApiClient *client, const QString &url);
/// Sends a short request (a still frame, an image) on the shared manager; accepts any certificate
/// when the client's configuration allows it. Counted until the reply is destroyed.
QNetworkReply *get(const FrigateApiClient *client, const QNetworkRequest &request);
/// Sends an endless request (an MJPEG stream) on a stream manager with a free connection.
QNetworkReply *getStream(const FrigateApiClient *client, const QNetworkRequest &request);

/// Ends every connection of the media stack, idle ones kept for reuse included; running streams
/// end too and their players reconnect.
void closeAllConnections();
/// The manager of short requests.
QNetworkAccessManager *shared();
/// The manager that sent `reply`.
QNetworkAccessManager *managerOf(const QNetworkReply *reply);
/// Stream managers made so far.
int streamManagers();
/// Media replies alive in the process, for leak checks.
int openReplies();
/// Ends when `reply` finishes, and also when it goes away unfinished (its manager with it):
/// awaiting only its signal would then wait for ever.
QCoro::Task<> ended(QNetworkReply *reply);
/// The HTTP status of an answered reply, 0 when none arrived.
int status(const QNetworkReply *reply);
/// The body length `reply` announced, -1 when it announced none or when its body cannot be
/// counted against it (a compressed body is counted after Qt unpacks it).
qint64 announcedLength(const QNetworkReply *reply);
/// Whether fewer than the announced bytes arrived. Qt now and then ends an answer whose server hung
/// up mid-body without an error, so a finished reply is no proof of a whole one.
bool endedEarly(const QNetworkReply *reply, qint64 received);
/// Whether the server refused `reply` with 401 although it carried the session or credentials.
bool sessionRefused(const QNetworkReply *reply);
/// After sessionRefused(`reply`): the client's one shared recovery login, then `done` on this
/// thread, told whether a new session is held (the request is worth repeating), if `context` lives.
void recoverSession(std::shared_ptr<FrigateApiClient> client,
    const QNetworkReply *reply,
    QObject *context,
    std::function<void(bool renewed)> done);
} // namespace MediaNetwork
