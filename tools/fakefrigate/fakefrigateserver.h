#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;
class FakeMedia;

/// One request as the fake saw it.
struct FakeRequest {
    QByteArray method;
    QString rawPath; // as sent, percent-encoded
    QString path; // decoded
    QString rawQuery;
    QList<QPair<QString, QString>> query; // decoded, in order
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    quint16 localPort = 0;

    QByteArray header(const QByteArray &name) const;
    bool hasQuery(const QString &key) const;
    /// The value of `key`; of a repeated key, the last, as the real server reads it.
    QString queryValue(const QString &key) const;
    QJsonValue json() const;
    QString cookie(const QString &name) const;
    /// Segment `index` of the path as sent, decoded: a name holding "/" stays one segment.
    QString segment(int index) const;
    /// The decoded path with a "/" inside a segment kept as "%2F", for matching routes by segment.
    QString segmentPath() const;
};

/// One scripted or computed answer.
struct FakeResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    bool neverAnswer = false; // keep the connection open and say nothing
    bool closeWithoutAnswer = false; // drop the connection

    static FakeResponse json(const QJsonValue &value, int status = 200);
    static FakeResponse text(const QByteArray &text, int status = 200, const QByteArray &type = "text/plain");
    static FakeResponse html(const QByteArray &html, int status = 200);
    static FakeResponse bytes(const QByteArray &data, const QByteArray &type, int status = 200);
    /// An MP4 answer honouring a "bytes=" Range header (206, or 416 outside the file).
    static FakeResponse mp4(const QByteArray &all, const QByteArray &rangeHeader);
    FakeResponse &withHeader(const QByteArray &name, const QByteArray &value);
    FakeResponse &withDelay(int ms);
};

/// A Frigate server double on a loopback address: answers in the real server's shapes, requires a
/// session cookie on API paths when auth is on, records every request, and lets a test script any
/// route. Handlers for further endpoints are added with route(); streams take the raw socket.
class FakeFrigateServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<FakeResponse(const FakeRequest &)>;
    using StreamHandler = std::function<void(const FakeRequest &, QTcpSocket *)>;

    explicit FakeFrigateServer(QObject *parent = nullptr);
    ~FakeFrigateServer() override;

    /// Loopback only; port 0 picks a free one.
    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    void close();
    quint16 port() const;
    QHostAddress address() const;
    QUrl baseUrl() const; // http://<address>:<port>

    // Auth: with auth on, API paths need the cookie "frigate_token" of a live session.
    void setAuthEnabled(bool enabled) { m_authEnabled = enabled; }
    bool authEnabled() const { return m_authEnabled; }
    void setCredentials(const QString &user, const QString &password);
    /// Forgets every issued session: cookies that clients still hold are refused from now on.
    void invalidateSessions();
    /// Issues a session the way a login would (for tests that start logged in).
    QByteArray issueSession();
    bool hasSession(const QByteArray &token) const { return m_sessions.contains(token); }
    void setSessionMaxAge(int seconds) { m_sessionMaxAge = seconds; }

    /// Scripted answer for METHOD + decoded path, taking precedence over every route; `times` -1 = always.
    void script(const QByteArray &method, const QString &path, const FakeResponse &response, int times = -1);
    void clearScripts();
    /// A computed route for a path pattern (anchored regular expression on the decoded path).
    void route(const QByteArray &method, const QString &pattern, Handler handler);
    void streamRoute(const QByteArray &method, const QString &pattern, StreamHandler handler);
    /// Drops the route added last for METHOD + `pattern`: what answered there before answers again.
    void dropRoute(const QByteArray &method, const QString &pattern);

    // Data the built-in routes serve.
    void setCameras(const QStringList &cameras);
    QStringList cameras() const { return m_cameras; }
    /// Replaces the face library (name to image file names) from the next request on.
    void setFaces(const QMap<QString, QStringList> &faces) { m_faces = faces; }
    /// Replaces the classification models (model to category to files, and model to train files)
    /// from the next request on.
    void setClassification(const QMap<QString, QMap<QString, QStringList>> &datasets,
        const QMap<QString, QStringList> &trainImages)
    {
        m_classification = std::make_pair(datasets, trainImages);
    }
    void setBirdseyeEnabled(bool enabled) { m_birdseye = enabled; }
    void setVersion(const QString &version) { m_version = version; }
    /// Every answer carries "Date", this far from the machine's clock.
    void setClockOffset(std::chrono::seconds offset) { m_clockOffset = offset; }
    QString version() const { return m_version; }
    QJsonObject config() const;
    void setConfig(const QJsonObject &config) { m_configOverride = config; }
    /// The real server's shape; system and process usage move a little with every answer, so a
    /// status page's charts change.
    QJsonObject stats() const;

    /// MJPEG, latest frames and HLS made by ffmpeg, with scriptable stream faults (fakemedia.h).
    FakeMedia *media() const { return m_media; }
    /// Length of the recording that every clip and preview URL serves (recordingroutes.cpp), and
    /// every event's clip (eventcliproutes.cpp).
    void setRecordingLength(int seconds);
    /// For the demo: new events keep coming, as on a watched server, so the newest minutes of a
    /// camera have some (the seeded ones are an hour old and more).
    void setLiveActivity(bool on) { m_liveActivity = on; }
    /// A new event and its review item on `camera`, starting now, served from here on; both are
    /// returned as the server's MQTT messages would carry them ("after").
    std::pair<QJsonObject, QJsonObject> addActivity(const QString &camera, const QString &label, bool alert);
    /// Serves a test's own event or review item from here on, among the others by its start time.
    void addEvent(const QJsonObject &event);
    void addReviewItem(const QJsonObject &item);
    /// Client connections the server holds open right now.
    int openConnections() const { return static_cast<int>(m_buffers.size()); }

    const QList<FakeRequest> &requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(const QString &path, const QByteArray &method = {}) const;
    int count(const QString &path, const QByteArray &method = {}) const;
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void requestReceived(const FakeRequest &request);

private:
    struct Scripted {
        QByteArray method;
        QString path;
        FakeResponse response;
        int remaining;
    };
    struct Route {
        QByteArray method;
        QRegularExpression pattern;
        Handler handler;
        StreamHandler stream;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void dispatch(QTcpSocket *socket, FakeRequest request);
    void respond(QTcpSocket *socket, const FakeRequest &request, FakeResponse response);
    void writeResponse(QTcpSocket *socket, const FakeResponse &response, bool close);
    bool needsSession(const FakeRequest &request) const;
    bool hasLiveSession(const FakeRequest &request) const;
    FakeResponse login(const FakeRequest &request);
    void installBuiltInRoutes();
    void installApiRoutes(); // apiroutes.cpp: events, review, recordings, exports, faces, ...
    void installMediaRoutes(); // mediaroutes.cpp: MJPEG, latest frames, HLS, clips
    void installReviewRoutes(); // reviewroutes.cpp: motion history
    void installRecordingRoutes(); // recordingroutes.cpp: recording clips and previews
    void installEventDetailRoutes(); // eventdetailroutes.cpp: event edits and pictures
    void installEventClipRoutes(); // eventcliproutes.cpp: event clips

    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QSet<QTcpSocket *> m_busy; // sockets waiting for a (delayed) answer or streaming
    QList<Scripted> m_scripts;
    QList<Route> m_routes;
    QList<FakeRequest> m_requests;
    bool m_authEnabled = false;
    QString m_user = QStringLiteral("admin");
    QString m_password = QStringLiteral("secret");
    QSet<QByteArray> m_sessions;
    int m_sessionMaxAge = 86400;
    QStringList m_cameras;
    std::optional<QMap<QString, QStringList>> m_faces;
    std::optional<std::pair<QMap<QString, QMap<QString, QStringList>>, QMap<QString, QStringList>>> m_classification;
    bool m_birdseye = false;
    bool m_liveActivity = false;
    std::function<std::pair<QJsonObject, QJsonObject>(const QString &, const QString &, bool)> m_addActivity;
    std::function<void(bool, const QJsonObject &)> m_addItem;
    QString m_version = QStringLiteral("0.17.2-abc1234");
    std::chrono::seconds m_clockOffset { 0 };
    mutable int m_statsServed = 0;
    QJsonObject m_configOverride;
    FakeMedia *m_media = nullptr;
    int m_recordingSeconds = 20;
};
