/*
 * Drives a talk as a chain of callbacks: start() checks the name and the microphone and logs in,
 * tryAddress() walks the signalling addresses until one opens, onSocketOpen() builds the audio
 * pipeline, sendSignal() carries its offer, and the answer returns through handleSocketMessage()
 * to onAnswerApplied(). m_connecting and m_connected tell the phase; both false means idle. When
 * the chain cannot go on, fail() ends it. release() frees the resources but leaves those two flags
 * alone, so a caller that lives on sets them itself and emits sessionChanged().
 */
#include "twowaytalkpanelstate.h"

#include "frigateapiclient.h"
#include "log.h"
#include "playerstate.h"
#include "talksignalling.h"

#include <QCoroTask>
#include <QNetworkRequest>
#include <QWebSocket>

namespace
{

// Id, server name and display name together decide whether setCamera() sees another camera; a
// change in other fields does not end a running talk.
QString identity(const CameraDeviceEntity &camera)
{
    return camera.id + QLatin1Char('|') + camera.frigateCamera + QLatin1Char('|') + camera.name;
}

/// The address the media headers are looked up for: the relay shares the server's origin.
QString headerAddress(QUrl url)
{
    url.setScheme(url.scheme() == QLatin1String("wss") ? QStringLiteral("https") : QStringLiteral("http"));
    return url.toString(QUrl::FullyEncoded);
}

// Both parameters are taken by value because a coroutine keeps its copies across the suspension:
// the client stays alive until the login ends, even if the panel is gone. The login's result is
// not looked at, and `next` must check for itself whether it is still wanted.
QCoro::Task<> afterLogin(std::shared_ptr<FrigateApiClient> client, std::function<void()> next)
{
    co_await client->ensureLoggedIn();
    next();
}

} // namespace

// Lines are stored as text keys and turned into text when read, so a language change needs no more
// than linesChanged(). The answer timer is wired once here, whereas the connect timer gets a new
// handler for each address in tryAddress().
TwoWayTalkPanelState::TwoWayTalkPanelState(QObject *parent)
    : PageState(parent)
{
    connect(this, &PageState::servicesChanged, this, &TwoWayTalkPanelState::resolveDefaultStreamName);
    connect(this, &PageState::textsChanged, this, &TwoWayTalkPanelState::linesChanged);
    m_connectTimer.setSingleShot(true);
    m_answerTimer.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] {
        fail({ QStringLiteral("talk.noAnswer"), {} });
    });
}

TwoWayTalkPanelState::~TwoWayTalkPanelState()
{
    // Must happen here: the sockets are children and would otherwise go in the QObject destructor,
    // after the timers and flags their handlers use.
    release();
}

void TwoWayTalkPanelState::setCamera(const CameraDeviceEntity &camera)
{
    const bool changed = !m_hasCamera || identity(camera) != identity(m_camera);
    m_camera = camera;
    if (!changed)
        return;
    const bool first = !m_hasCamera;
    m_hasCamera = true;
    if (!first) {
        release();
        m_connecting = m_connected = m_muted = false;
        Q_EMIT sessionChanged();
    }
    // Shown at once; the lookup started at the end replaces it only if the relay lists a matching
    // stream.
    setStreamName(TalkSignalling::fallbackStreamName(camera.frigateCamera, camera.name));
    m_error = {};
    m_status = {};
    m_endpoint.clear();
    Q_EMIT linesChanged();
    Q_EMIT cameraChanged();
    resolveDefaultStreamName();
}

void TwoWayTalkPanelState::setStreamName(const QString &name)
{
    if (m_streamName == name)
        return;
    m_streamName = name;
    Q_EMIT streamNameChanged();
}

QString TwoWayTalkPanelState::status() const
{
    return render(m_status);
}

QString TwoWayTalkPanelState::error() const
{
    return render(m_error);
}

QString TwoWayTalkPanelState::render(const Line &line) const
{
    if (line.key.isEmpty())
        return line.tail;
    return textFor(line.key) + line.tail;
}

void TwoWayTalkPanelState::setStatus(Line line)
{
    m_status = std::move(line);
    Q_EMIT linesChanged();
}

void TwoWayTalkPanelState::setError(Line line)
{
    m_error = std::move(line);
    Q_EMIT linesChanged();
}

QString TwoWayTalkPanelState::stunServer() const
{
    const QString value = services() ? services()->preferences()->get(kStunServer).trimmed() : QString();
    if (value.isEmpty())
        return {};
    return value.startsWith(QLatin1String("stun://")) ? value : QStringLiteral("stun://") + value;
}

void TwoWayTalkPanelState::resolveDefaultStreamName()
{
    const QString base = m_camera.frigateCamera.trimmed();
    if (!apiClient() || base.isEmpty())
        return;
    resolveStream(beginLoad(), base);
}

// The checks after the await cover what can change while the request runs: start() may have
// dropped the ticket, a session may have made the name uneditable, and another camera gives
// another base. On failure or without a match the name stays as it is.
QCoro::Task<> TwoWayTalkPanelState::resolveStream(LoadTicket ticket, QString base)
{
    auto names = co_await call(&FrigateApiClient::getGo2RtcStreamNames);
    if (!ticket.current())
        co_return;
    if (!names) {
        Log::w(lcCamera, QStringLiteral("resolve two-way stream failed: ") + names.error().message);
        co_return;
    }
    if (!editable() || m_camera.frigateCamera.trimmed() != base)
        co_return;
    const auto pick = TalkSignalling::pickStreamName(*names, base);
    if (!pick)
        co_return;
    setStreamName(*pick);
    setStatus({ QStringLiteral("talk.selected"), *pick });
}

void TwoWayTalkPanelState::start()
{
    if (m_connecting || m_connected)
        return;
    // The name and the permission are checked before anything is released or any flag is set, so a
    // refusal only writes the error line.
    const QString stream = m_streamName.trimmed();
    if (stream.isEmpty()) {
        setError({ QStringLiteral("talk.enterName"), {} });
        return;
    }
    const auto permission =
        services() ? PlayerState::of(services())->requestMicPermission() : PlayerState::MicPermission::Granted;
    switch (permission) {
    case PlayerState::MicPermission::Granted:
        break;
    case PlayerState::MicPermission::Denied:
        setError({ QStringLiteral("talk.permissionDenied"), {} });
        return;
    case PlayerState::MicPermission::Unavailable:
        setError({ QStringLiteral("talk.permissionUnavailable"), {} });
        return;
    }
    const auto api = apiClient();
    // A proposal still on its way must not replace the name or the status of this start.
    dropLoads();
    release();
    m_connecting = true;
    m_connected = m_muted = false;
    m_error = {};
    m_status = { QStringLiteral("talk.connecting"), {} };
    Q_EMIT sessionChanged();
    Q_EMIT linesChanged();
    if (!api) {
        fail({ {}, QStringLiteral("Unable to connect go2rtc WebSocket") });
        return;
    }
    m_addresses = TalkSignalling::webSocketUris(api->config(), stream);
    QPointer<TwoWayTalkPanelState> self(this);
    // Tells this start from later ones: start (1), stop, start (2) leaves the first login's
    // callback holding 1 against an m_session of 2, so it does nothing. The QPointer covers a
    // panel destroyed meanwhile.
    const int session = ++m_session;
    afterLogin(api, [self, session] {
        // Only for this start: a stop and a new start may have come while the login ran.
        if (self && self->m_session == session && self->m_connecting && !self->m_socket)
            self->tryAddress(0, {});
    });
}

// Tries one address and calls itself with index + 1 when that fails; past the end, the last
// failure becomes the error line. With three addresses the indexes run 0, 1, 2, and 3 ends the
// attempt. An empty list fails at index 0 with the general text.
void TwoWayTalkPanelState::tryAddress(int index, QString lastFailure)
{
    if (index >= m_addresses.size()) {
        fail({ {}, lastFailure.isEmpty() ? QStringLiteral("Unable to connect go2rtc WebSocket") : lastFailure });
        return;
    }
    const QUrl address = m_addresses.at(index);
    m_endpoint = TalkSignalling::displayAddress(address);
    setStatus({ QStringLiteral("talk.connecting"), {} });

    QNetworkRequest request(address);
    if (const auto api = apiClient()) {
        const auto headers = api->getAuthHeadersFor(headerAddress(address));
        for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
            if (it.key().compare(QLatin1String("accept"), Qt::CaseInsensitive) != 0)
                request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
        }
        if (address.scheme() == QLatin1String("wss") && api->config().allowBadCert) {
            // The user chose to accept the server's own certificate.
            QSslConfiguration ssl = request.sslConfiguration();
            ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
            request.setSslConfiguration(ssl);
        }
    }
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    auto failed = [this, socket, index, address](const QString &why) {
        // An error, a disconnect and a timeout can all report the same socket; the `settled` mark
        // lets only the first through, so the walk moves on by one address and not by two. The
        // handlers are cut before abort(), which may itself lead to a disconnected signal.
        if (m_socket || !m_connecting || socket->property("settled").toBool())
            return;
        socket->setProperty("settled", true);
        m_connectTimer.stop();
        m_connectTimer.disconnect(this);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        Log::w(lcCamera,
            QStringLiteral("two-way talk websocket candidate failed: ") + TalkSignalling::displayAddress(address)
                + QStringLiteral(" -> ") + why);
        tryAddress(index + 1, why);
    };
    connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (socket->property("settled").toBool())
            return;
        socket->setProperty("settled", true);
        m_connectTimer.stop();
        m_connectTimer.disconnect(this);
        socket->disconnect(this);
        m_socket = socket;
        onSocketOpen();
    });
    connect(socket,
        QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error),
        this,
        [socket, failed](QAbstractSocket::SocketError) {
            failed(socket->errorString());
        });
    connect(socket, &QWebSocket::disconnected, this, [socket, failed] {
        failed(socket->errorString().isEmpty() ? QStringLiteral("Connection closed") : socket->errorString());
    });
    m_connectTimer.disconnect(this);
    connect(&m_connectTimer, &QTimer::timeout, this, [failed] {
        failed(QStringLiteral("Connecting timed out"));
    });
    m_connectTimer.start(m_connectTimeoutMs);
    socket->open(request);
}

void TwoWayTalkPanelState::onSocketOpen()
{
    connect(m_socket, &QWebSocket::textMessageReceived, this, &TwoWayTalkPanelState::handleSocketMessage);
    connect(m_socket, &QWebSocket::disconnected, this, &TwoWayTalkPanelState::onSocketClosed);
    connect(m_socket,
        QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error),
        this,
        [this](QAbstractSocket::SocketError) {
            if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
                setError({ {}, m_socket->errorString() });
        });

    TalkPipeline::Options options = PlayerState::of(services())->talkOptions();
    options.stunServer = stunServer();
    QString why;
    m_pipeline = TalkPipeline::create(options, this, &why);
    if (!m_pipeline) {
        fail({ {}, why });
        return;
    }
    // The answer clock starts with the offer, not with start(), and runs until the answer is
    // applied. An offer that sendSignal() drops on a closed socket still starts it, so the wait
    // stays bounded.
    connect(m_pipeline, &TalkPipeline::offerReady, this, [this](const QString &sdp) {
        sendSignal(QLatin1String(TalkSignalling::kOffer), sdp);
        m_offerSent = true;
        m_answerTimer.start(m_answerTimeoutMs);
    });
    connect(m_pipeline, &TalkPipeline::localCandidate, this, [this](const QString &candidate) {
        if (!candidate.trimmed().isEmpty())
            sendSignal(QLatin1String(TalkSignalling::kCandidate), candidate);
    });
    connect(m_pipeline, &TalkPipeline::answerApplied, this, &TwoWayTalkPanelState::onAnswerApplied);
    connect(m_pipeline, &TalkPipeline::answerFailed, this, [this](const QString &why) {
        fail({ QStringLiteral("talk.answerFailed"), why });
    });
    connect(m_pipeline, &TalkPipeline::connectedChanged, this, [this](bool up) {
        // Not shown once audio has arrived, since that line says more. Audio may also come before
        // the answer is applied; m_audio keeps that for onAnswerApplied().
        if (up && m_connected && !m_audio)
            setStatus({ QStringLiteral("talk.established"), {} });
    });
    connect(m_pipeline, &TalkPipeline::audioReceived, this, [this] {
        m_audio = true;
        if (m_connected)
            setStatus({ QStringLiteral("talk.audioReceived"), {} });
    });
    connect(m_pipeline, &TalkPipeline::failed, this, [this](const QString &why) {
        failAudio(why);
    });
    if (!m_pipeline->start(&why))
        failAudio(why);
}

void TwoWayTalkPanelState::sendSignal(const QString &type, const QString &value)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->sendTextMessage(QString::fromUtf8(TalkSignalling::encode(type, value)));
}

void TwoWayTalkPanelState::handleSocketMessage(const QString &message)
{
    if (message.isNull())
        return;
    bool invalid = false;
    const auto decoded = TalkSignalling::decode(message.toUtf8(), &invalid);
    if (invalid)
        Log::w(lcCamera, QStringLiteral("two-way talk invalid signaling message: ") + message.left(200));
    if (!decoded || !m_pipeline)
        return;
    if (decoded->type == QLatin1String(TalkSignalling::kAnswer)) {
        // Only the answer to our own offer counts, and only once.
        if (!m_offerSent || m_answered)
            return;
        // Set before the pipeline is called, so a second answer is ignored even while the first is
        // still being applied. Candidates have no such gate: they are passed on before and after
        // the answer.
        m_answered = true;
        m_pipeline->applyAnswer(decoded->value);
    } else if (decoded->type == QLatin1String(TalkSignalling::kCandidate) && !decoded->value.trimmed().isEmpty()) {
        m_pipeline->addRemoteCandidate(decoded->value);
    }
}

void TwoWayTalkPanelState::onAnswerApplied()
{
    m_answerTimer.stop();
    if (!m_connecting)
        return;
    m_connecting = false;
    m_connected = true;
    Q_EMIT sessionChanged();
    setStatus({ m_audio ? QStringLiteral("talk.audioReceived") : QStringLiteral("talk.connected"), {} });
}

void TwoWayTalkPanelState::onSocketClosed()
{
    if (m_connecting) {
        fail({ QStringLiteral("talk.closed"), {} });
        return;
    }
    // The relay ended the session: nothing is kept for the next start.
    release();
    const bool wasConnected = m_connected;
    m_connected = m_muted = false;
    Q_EMIT sessionChanged();
    if (wasConnected)
        setStatus({ QStringLiteral("talk.closed"), {} });
}

// The failure is rendered for the log before it is moved into m_error. The flags and both lines
// are set before the signals go out, so a handler that reads them sees the finished state.
void TwoWayTalkPanelState::fail(Line failure)
{
    Log::w(lcCamera, QStringLiteral("two-way talk start failed: ") + render(failure));
    release();
    m_connecting = m_connected = m_muted = false;
    m_error = std::move(failure);
    m_status = { QStringLiteral("talk.failed"), {} };
    Q_EMIT sessionChanged();
    Q_EMIT linesChanged();
}

void TwoWayTalkPanelState::failAudio(const QString &why)
{
    // GStreamer's own text ("Could not open device.") does not tell the user what is wrong.
    if (m_pipeline && m_pipeline->microphoneMissing()) {
        Log::w(lcCamera, QStringLiteral("two-way talk audio source failed: ") + why);
        fail({ QStringLiteral("talk.noMicrophone"), {} });
        return;
    }
    fail({ {}, why });
}

// Can be called in any state, also twice in a row, as each part is checked first. m_socket is
// cleared before the socket is closed, and deleteLater() is used because the call may come from
// that socket's own signal.
void TwoWayTalkPanelState::release()
{
    m_connectTimer.stop();
    m_connectTimer.disconnect(this);
    m_answerTimer.stop();
    m_offerSent = m_answered = m_audio = false;
    if (m_socket) {
        QWebSocket *socket = std::exchange(m_socket, nullptr);
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
    // Sockets still being tried.
    for (QWebSocket *pending : findChildren<QWebSocket *>(QString(), Qt::FindDirectChildrenOnly)) {
        pending->disconnect(this);
        pending->setProperty("settled", true);
        pending->abort();
        pending->deleteLater();
    }
    if (m_pipeline) {
        TalkPipeline *pipeline = std::exchange(m_pipeline, nullptr);
        pipeline->disconnect(this);
        delete pipeline;
    }
}

// A login still running is not cancelled; its callback finds m_connecting false and does nothing.
// An earlier error line stays.
void TwoWayTalkPanelState::stop()
{
    release();
    m_connecting = m_connected = m_muted = false;
    Q_EMIT sessionChanged();
    setStatus({ QStringLiteral("talk.stopped"), {} });
}

// Works as soon as the pipeline exists, so also before the answer is in. The choice does not
// outlast the session, since start() and each way of ending one reset m_muted.
void TwoWayTalkPanelState::toggleMute()
{
    if (!m_pipeline)
        return;
    m_muted = !m_muted;
    m_pipeline->setMuted(m_muted);
    Q_EMIT sessionChanged();
    setStatus({ m_muted ? QStringLiteral("talk.micMuted") : QStringLiteral("talk.micEnabled"), {} });
}
