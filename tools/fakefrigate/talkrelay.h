#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

class FakeFrigateServer;
class QTcpSocket;
struct FakeRequest;

/// A go2rtc-like talk relay on the fake server's "/api/go2rtc/ws" and "/api/ws": a WebSocket that
/// takes a WebRTC offer, answers it from a webrtcbin of its own, sends a test tone and counts the
/// Opus RTP packets it receives. ICE gathers on 127.0.0.1 only. Faults are scripted with setMode.
class FakeTalkRelay : public QObject
{
    Q_OBJECT

public:
    enum class Mode {
        Answer,
        RefuseUpgrade, // 403 instead of the upgrade
        CloseOnOffer, // the socket closes when the offer arrives
        Garbage, // undecodable messages and no answer
        NeverAnswer,
        EarlyAnswer, // an answer before any offer, then as Answer
        BadAnswer, // an answer that cannot be applied
    };

    /// Installs the relay's routes on `server`; the relay is the server's child.
    static FakeTalkRelay *install(FakeFrigateServer *server);
    static FakeTalkRelay *of(const FakeFrigateServer *server);

    void setMode(Mode mode) { m_mode = mode; }
    int rtpPacketsReceived() const { return m_counters->rtp.load(); }
    int offersReceived() const { return m_offers; }
    int openSessions() const;
    /// Answering pipelines not yet freed.
    int livePipelines() const { return m_counters->pipelines.load(); }
    QString lastStream() const { return m_lastStream; }
    QByteArray lastCookie() const { return m_lastCookie; }
    QByteArray lastAccept() const { return m_lastAccept; }
    /// Ends every session as the relay: a close frame, then the connection.
    void closeAll();

    struct Counters {
        std::atomic<int> rtp { 0 };
        std::atomic<int> pipelines { 0 };
    };
    class Session;

Q_SIGNALS:
    void offerReceived();

private:
    explicit FakeTalkRelay(FakeFrigateServer *server);
    void accept(const FakeRequest &request, QTcpSocket *socket);

    FakeFrigateServer *m_server;
    Mode m_mode = Mode::Answer;
    int m_offers = 0;
    QString m_lastStream;
    QByteArray m_lastCookie;
    QByteArray m_lastAccept;
    std::shared_ptr<Counters> m_counters = std::make_shared<Counters>();
    QList<QPointer<Session>> m_sessions;
    friend class Session;
};
