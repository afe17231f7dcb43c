#pragma once

#include "apierror.h"
#include "frigatecookiejar.h"
#include "frigateserverconfig.h"
#include "httprequest.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QNetworkRequest>
#include <QStringList>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

class HttpConnection;

/// Talks to the Frigate server's HTTP interface: keeps the cookie session (shared logins, the 401
/// recovery chain, the alternative-port login), offers the server operations, and builds media URLs
/// and media headers. Held by shared_ptr; every operation keeps its client alive until it ends, so
/// a replaced client finishes its pending logins on its own. UI thread only.
/// A JSON object answer and the body it came from: QJsonObject sorts its keys, the body keeps the
/// order the server wrote them in.
struct JsonObjectAnswer {
    QJsonObject object;
    QByteArray raw;
};

class FrigateApiClient : public std::enable_shared_from_this<FrigateApiClient>
{
public:
    static std::shared_ptr<FrigateApiClient> create(FrigateServerConfig config,
        std::shared_ptr<FrigateCookieJar> cookieJar = nullptr);
    ~FrigateApiClient();
    FrigateApiClient(const FrigateApiClient &) = delete;
    FrigateApiClient &operator=(const FrigateApiClient &) = delete;

    const FrigateServerConfig &config() const { return m_config; }
    const std::shared_ptr<FrigateCookieJar> &cookieJar() const { return m_jar; }
    /// The connection every request of this client goes out on; the network layer's own.
    const std::shared_ptr<HttpConnection> &connection() const { return m_connection; }
    /// The preferred base the requests are relative to.
    QUrl baseUrl() const;
    /// `path` against baseUrl(), the way a request's path is read.
    QUrl resolve(const QString &path, const QList<QPair<QString, QString>> &query = {}) const;

    /// Completes when a session is assured or a login attempt ended; never fails.
    QCoro::Task<> ensureLoggedIn();
    /// Fails with "Login failed: <last status>" or the HTTP client's error.
    QCoro::Task<ApiStatus> loginIfPossible();
    /// True when "/auth" answered 2xx.
    QCoro::Task<bool> authRefresh();
    /// Headers for a media request that a player sends itself: session cookie and Basic
    /// credentials only where mayCarryCredentials() allows, then "Accept".
    QMap<QString, QString> getAuthHeadersFor(const QString &url) const;
    /// Whether a request to `url` may carry the session cookie or Basic credentials: only the
    /// configured server's host (any port), never plain http when the base is https.
    bool mayCarryCredentials(const QUrl &url) const;
    /// A media request with getAuthHeadersFor's headers; when it carries credentials it follows
    /// no redirect that leaves the server's origin.
    QNetworkRequest mediaRequest(const QString &url) const;
    /// A login failure because the server refused the user name or password.
    static bool isCredentialsRefusal(const ApiError &error);

    /// After a request the client did not send itself (a picture, a stream) was refused with 401:
    /// the one shared recovery login. True when a session other than `rejectedCookieHeader`'s is
    /// now held, so the request is worth repeating.
    QCoro::Task<bool> recoverSession(QByteArray rejectedCookieHeader);

    /// The server's clock minus this machine's, in ms, from the "Date" of its last answer that had
    /// one; none before that. Good to a second or two.
    std::optional<qint64> serverClockOffsetMs() const;

    /// GET/POST/PUT... with the session, "Accept: application/json" and the 401 recovery.
    QCoro::Task<HttpResult> requestWithAutoLogin(HttpRequest request);

    /// Whether a request may log in: `Automatic` is requestWithAutoLogin; `None` sends it once with
    /// the session the jar holds and its own headers, and a 401 is its answer.
    enum class Login { Automatic, None };
    /// How a feature sends a request it built itself, on the request's scope.
    QCoro::Task<HttpResult> send(HttpRequest request, Login login);

    /// The failure of the newer operations: "<name> failed (<status>): <server message>".
    static ApiError asApiException(const QString &operation, const HttpResponse &response, const QString &fallback);
    static QString extractServerMessage(const QJsonValue &body, const QString &fallback);

    // Server operations. Each takes an optional scope last, so a page can cancel it; identifiers
    // go into paths percent-encoded, one segment each.

    // Events and review items (frigateapioperations.cpp).
    QCoro::Task<ApiResult<QJsonArray>> searchEvents(QString after,
        int limit,
        std::optional<QStringList> cameras = std::nullopt,
        RequestScope::Handle scope = {});
    /// Newest first; `before` (exclusive, like `after`; empty for none) reads the older part of a
    /// list longer than `limit`.
    QCoro::Task<ApiResult<QJsonArray>> searchEventsBetween(QString after,
        QString before,
        int limit,
        std::optional<QStringList> cameras,
        RequestScope::Handle scope);
    /// Up to 50 review items, newest first, with the server's default time range.
    QCoro::Task<ApiResult<QJsonArray>> getReview(RequestScope::Handle scope = {});
    /// Newest first by start: `before` (exclusive) bounds the start, `after` the end (items still
    /// running have none); either empty for the server's default (now, a day ago).
    QCoro::Task<ApiResult<QJsonArray>>
    getReviewBetween(QString after, QString before, int limit, RequestScope::Handle scope = {});
    QCoro::Task<ApiResult<QJsonObject>> getReviewItem(QString reviewId, RequestScope::Handle scope = {});
    QCoro::Task<ApiStatus> setReviewsViewed(QStringList reviewIds, RequestScope::Handle scope = {});
    QCoro::Task<ApiResult<QJsonObject>> getEvent(QString eventId, RequestScope::Handle scope = {});
    /// The new event's id.
    QCoro::Task<ApiResult<QString>>
    createManualEvent(QString cameraName, QString label, QString subLabel = {}, RequestScope::Handle scope = {});
    QCoro::Task<ApiStatus> endManualEvent(QString eventId, RequestScope::Handle scope = {});

    // Configuration, status and system (frigateapioperations.cpp).
    QCoro::Task<ApiResult<QJsonObject>> getConfig(RequestScope::Handle scope = {});
    /// The same with the bytes it was read from, for readers that need the server's key order.
    QCoro::Task<ApiResult<JsonObjectAnswer>> getConfigWithRaw(RequestScope::Handle scope = {});
    QCoro::Task<ApiResult<QJsonObject>> getStats(RequestScope::Handle scope = {});
    /// Camera name to statistics; empty whatever the status when the answer has none.
    QCoro::Task<ApiResult<QJsonObject>> getStatsCameras(RequestScope::Handle scope = {});
    /// A JSON object; a plain version text arrives as {"version": text}.
    QCoro::Task<ApiResult<QJsonObject>> getVersion(RequestScope::Handle scope = {});
    QCoro::Task<ApiResult<QJsonObject>> getRecordingsStorage(RequestScope::Handle scope = {});
    /// The log as the server sent it (decoded JSON or text); a refusal or an HTML page fails.
    QCoro::Task<ApiResult<QJsonValue>> getLog(QString service, RequestScope::Handle scope = {});
    /// The same answer's bytes, not decoded here: a large log is read on another thread.
    QCoro::Task<ApiResult<QByteArray>> getLogBody(QString service, RequestScope::Handle scope = {});
    QCoro::Task<ApiStatus> restartSystem(RequestScope::Handle scope = {});
    QCoro::Task<ApiStatus> updateFcmTokens(QString token, QString username, RequestScope::Handle scope = {});
    QCoro::Task<ApiResult<QStringList>> getGo2RtcStreamNames(RequestScope::Handle scope = {});

    // Cameras, recordings and exports (frigateapioperations.cpp).
    QCoro::Task<ApiResult<QJsonObject>> getPtzInfo(QString cameraName, RequestScope::Handle scope = {});
    QCoro::Task<ApiResult<QJsonArray>>
    getRecordings(QString cameraName, qint64 after, qint64 before, RequestScope::Handle scope = {});
    QCoro::Task<ApiResult<QByteArray>> getLatestFrameBytes(QString cameraName, RequestScope::Handle scope = {});
    QCoro::Task<ApiResult<QJsonObject>> startRecordingExport(QString cameraName,
        qint64 startEpoch,
        qint64 endEpoch,
        std::optional<QString> name = std::nullopt,
        QString playback = {},
        QString source = {},
        RequestScope::Handle scope = {});
    QCoro::Task<ApiResult<QJsonObject>> getExport(QString exportId, RequestScope::Handle scope = {});

    // Faces and classification (frigateapilibrary.cpp).
    QCoro::Task<ApiResult<QMap<QString, QStringList>>> getFaces(RequestScope::Handle scope = {});
    QCoro::Task<ApiStatus> createFace(QString name, RequestScope::Handle scope = {});
    QCoro::Task<ApiStatus> registerFaceFile(QString name, QString filePath, RequestScope::Handle scope = {});
    QCoro::Task<ApiStatus> deleteFaceImages(QString name, QStringList imageIds, RequestScope::Handle scope = {});
    QCoro::Task<ApiStatus> renameFace(QString currentName, QString newName, RequestScope::Handle scope = {});
    QCoro::Task<ApiResult<QStringList>> getClassificationModelNames(RequestScope::Handle scope = {});
    QCoro::Task<ApiResult<QJsonObject>> getClassificationDataset(QString modelName, RequestScope::Handle scope = {});
    QCoro::Task<ApiResult<QJsonArray>> getClassificationTrainImages(QString modelName, RequestScope::Handle scope = {});
    QCoro::Task<ApiStatus> deleteClassificationDatasetImages(QString modelName,
        QString category,
        QStringList imageIds,
        RequestScope::Handle scope = {});
    QCoro::Task<ApiStatus>
    deleteClassificationTrainImages(QString modelName, QStringList imageIds, RequestScope::Handle scope = {});
    QCoro::Task<ApiStatus> categorizeClassificationImage(QString modelName,
        QString category,
        QString imageId,
        RequestScope::Handle scope = {});
    QCoro::Task<ApiStatus> trainClassificationModel(QString modelName, RequestScope::Handle scope = {});

    // Media URLs: pure functions of the configuration (frigatemediaurls.cpp). An id that cannot
    // stand in its own path segment ("", ".", "..") gives an empty URL.
    /// The preferred base with its own path followed by `path`.
    QString buildUrl(const QString &path) const;
    QString mjpegUrl(const QString &camera) const;
    QString latestFrameUrl(const QString &camera) const;
    QString eventSnapshotUrl(const QString &eventId) const;
    QString eventClipUrl(const QString &eventId) const;
    QString reviewPreviewUrl(const QString &reviewId) const;
    QString recordingClipUrl(const QString &camera, qint64 startTs, qint64 endTs) const;
    QString recordingPreviewUrl(const QString &camera, qint64 startTs, qint64 endTs) const;
    QString vodHlsUrl(const QString &camera, qint64 startTs, qint64 endTs) const;

    /// Tests shorten the connection limits; applied to the alternative-port connection too.
    void
    setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds send, std::chrono::milliseconds receive);

private:
    enum class Gate { Ensure, Recovery, AltPort };
    enum class LoginOutcome { LoggedIn, NothingToDo, NotSupported, Refused, Failed };
    /// The logins one call has made: at most two, and none after one that failed.
    struct CallLogins {
        int count = 0;
        bool blocked = false;
    };
    struct LoginRun {
        LoginOutcome outcome = LoginOutcome::Failed;
        ApiStatus status;
    };

    FrigateApiClient(FrigateServerConfig config, std::shared_ptr<FrigateCookieJar> cookieJar);

    bool hasLoginCreds() const;
    bool hasUser() const;
    bool hasJwtCookie() const;
    std::optional<QUrl> altAuthBaseUri() const;
    std::shared_ptr<HttpConnection> makeConnection(const QUrl &base) const;

    QCoro::Task<LoginRun> runLogin(std::shared_ptr<HttpConnection> connection, bool alternative);
    QCoro::Task<LoginOutcome> login();
    QCoro::Task<LoginOutcome> runSingleFlight(Gate gate, QByteArray staleCookieHeader);
    QCoro::Task<LoginOutcome> gateWork(Gate gate, QByteArray staleCookieHeader);
    QCoro::Task<LoginOutcome> loginIfPossibleOnAltPort();
    QCoro::Task<> ensureFor(std::shared_ptr<CallLogins> call);
    QCoro::Task<HttpResult> attempt(HttpRequest request, std::shared_ptr<CallLogins> call);
    bool mayLogIn(const CallLogins &call) const;
    void noteOutcome(CallLogins &call, LoginOutcome outcome) const;

    struct PendingGate {
        std::optional<QFuture<void>> future;
        std::shared_ptr<LoginOutcome> outcome;
        quint64 generation = 0;
    };
    PendingGate &gateSlot(Gate gate);

    FrigateServerConfig m_config;
    std::shared_ptr<FrigateCookieJar> m_jar;
    std::shared_ptr<HttpConnection> m_connection;
    PendingGate m_ensureLogin;
    PendingGate m_loginRecovery;
    PendingGate m_altLoginRecovery;
    // Both login paths answered "not supported": automatic logins stop for this configuration.
    std::optional<int> m_noLoginStatus;
    // After refused credentials, automatic logins pause, so retries never lock the user out.
    QDeadlineTimer m_refusedPause;
    std::optional<qint64> m_serverClockOffsetMs;
    std::array<std::chrono::milliseconds, 3> m_timeouts;
};
